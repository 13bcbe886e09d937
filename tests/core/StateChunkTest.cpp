// Host chunks are outside input: a project file can hold anything. These cases are meant to run
// under AddressSanitizer as well (CANTIFLORA_SANITIZE=address; ctest -R StateChunk).
#include "TestSupport.h"

#include "core/CantifloraProcessor.h"
#include "core/XmlChunk.h"
#include "support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iomanip>
#include <random>
#include <sstream>

namespace
{
using Bytes = std::vector<char>;

// The count leaves out the terminating zero, which matches what the length field of a chunk
// states.
juce::int32 textBytes (const juce::String& text)
{
    return static_cast<juce::int32> (text.getNumBytesAsUTF8());
}

// Layout: four bytes of magic, a four-byte length, the text, then a closing zero unless terminate
// is false. The length is written as given and never checked against the text, so a case can state
// a length that is wrong. The length does not count the closing zero.
Bytes chunkBytes (const char* magic, juce::int32 length, const juce::String& text, bool terminate = true)
{
    const auto numTextBytes = static_cast<size_t> (textBytes (text));
    // The vector starts out filled with zeros, so the closing zero needs no write of its own; the
    // extra byte is simply left alone.
    Bytes bytes (8 + numTextBytes + (terminate ? 1 : 0), 0);
    std::memcpy (bytes.data(), magic, 4);
    // The length is stored little-endian on any machine. A negative one keeps its bit pattern
    // through the cast: -5 is stored as FB FF FF FF.
    const auto stored = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (length));
    std::memcpy (bytes.data() + 4, &stored, 4);
    if (numTextBytes > 0)
        std::memcpy (bytes.data() + 8, text.toRawUTF8(), numTextBytes);
    return bytes;
}

juce::String stateText (const juce::String& root = "Cantiflora_SETTINGS")
{
    // ChunkPage and LocksSplitAtEachBar swap single attributes by searching for their exact
    // spelling, such as Page="1". String::replace leaves the text alone when nothing matches, so a
    // change of spelling or value here has to be carried over to those tests.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + root + " Volume=\"0.0\" Preset=\"/elsewhere.qmp\" ParameterLock=\"Volume\" Page=\"1\"/>";
}

// One refused chunk, paired with the name it is reported under.
struct BadChunk
{
    const char* description;
    // A function rather than finished bytes, so that the large chunks are built only while their
    // own case runs, not when the suite is registered.
    std::function<Bytes()> bytes;
};

// googletest finds this through the namespace of BadChunk and prints the description for a failing
// case. Without it the report would show a dump of the object's raw bytes.
void PrintTo (const BadChunk& c, std::ostream* os)
{
    *os << c.description;
}

// googletest creates this object anew for each chunk, so a processor altered by one case cannot
// influence the next.
class BadHostChunk : public testing::TestWithParam<BadChunk>
{
protected:
    testsupport::ProcessorFixture fixture;
};

// Gives the processor a state that differs from what stateText would load (page 2 against 1, lock
// "Bias" against "Volume", another preset), so that a chunk applied even in part shows up in the
// comparison.
TEST_P (BadHostChunk, ChangesNothingAtAll)
{
    auto& processor = *fixture.processor;
    processor.currentPreset = "/presets/Mine.qmp";
    processor.lockedParametersText = "Bias";
    processor.lockedParameters = { "Bias" };
    processor.page = 2;
    juce::MemoryBlock before;
    processor.getStateInformation (before);

    const auto bytes = GetParam().bytes();
    // data() of an empty vector may or may not be null, so the empty case passes a null pointer
    // with size 0 explicitly.
    processor.setStateInformation (bytes.empty() ? nullptr : bytes.data(), static_cast<int> (bytes.size()));

    juce::MemoryBlock after;
    processor.getStateInformation (after);
    EXPECT_EQ (after, before);
    // The list of locks is a member of its own beside lockedParametersText, so it is compared
    // directly as well as through the saved chunk.
    EXPECT_EQ (processor.lockedParameters, juce::StringArray { "Bias" });
    // A refused load must not leave the processor suspended either, which the saved bytes would
    // not reveal.
    EXPECT_FALSE (processor.isSuspended());
}

// States the true length, so a refusal of such a chunk has to come from the text and not from the
// header.
Bytes chunkOfText (const juce::String& text)
{
    return chunkBytes ("VC2!", textBytes (text), text);
}

// Deep enough to exhaust any thread's stack if the parser ever recursed this far.
constexpr int stackBreakingDepth = 200000;

Bytes deeplyNested()
{
    // None of the 200000 elements is closed, and neither is the root: 600000 bytes of tags behind
    // a root tag of 21.
    return chunkOfText ("<Cantiflora_SETTINGS>" + juce::String::repeatedString ("<a>", stackBreakingDepth));
}

// A declaration block is skipped by the parser as a whole, so closing tags inside it must not
// cancel the opening tags that follow.
Bytes nestingBehindDeclaredClosingTags()
{
    // A plain count of tags would fall to -200000 in the declaration block and climb back to only
    // 1 at the end, although the elements after the block nest 200001 deep with the root.
    return chunkOfText ("<!DOCTYPE x [" + juce::String::repeatedString ("</a>", stackBreakingDepth) + "]><Cantiflora_SETTINGS>" + juce::String::repeatedString ("<a>", stackBreakingDepth));
}

// A quote that is not an attribute value: the parser reads the tags after it as elements.
Bytes nestingBehindAStrayQuote()
{
    // The last quote pairs with the stray one, so a scan that takes any quote for the start of an
    // attribute value would skip all 200000 tags as quoted text.
    return chunkOfText ("<Cantiflora_SETTINGS><b \"" + juce::String::repeatedString ("<a>", stackBreakingDepth) + "\"");
}

// The parser takes the name of an unknown entity as text and parses text that starts with "<".
Bytes nestingInsideAnEntityName()
{
    // Everything between the ampersand and the semicolon is the name here. The root is properly
    // closed, so the depth hidden in that name is what this case turns on.
    return chunkOfText ("<Cantiflora_SETTINGS>&" + juce::String::repeatedString ("<a>", stackBreakingDepth) + ";</Cantiflora_SETTINGS>");
}

// Each entity holds ten references to the one before. l0 is 2 characters, l1 is 20, l2 is 200, and
// l9, which the Preset attribute uses, would expand to 2 * 10^9 characters from roughly 500 bytes
// of declarations.
Bytes billionLaughs()
{
    juce::String declarations = "<!ENTITY l0 \"ha\">";
    for (int level = 1; level < 10; ++level)
        declarations << "<!ENTITY l" << level << " \"" << juce::String::repeatedString ("&l" + juce::String (level - 1) + ";", 10) << "\">";
    return chunkOfText ("<!DOCTYPE Cantiflora_SETTINGS [" + declarations + "]><Cantiflora_SETTINGS Preset=\"&l9;\"/>");
}

Bytes hugeAttribute()
{
    // 3 << 20 is 3145728 characters in one value. The markup is otherwise well formed, so size is
    // the only thing that sets this text apart.
    return chunkOfText ("<Cantiflora_SETTINGS Preset=\"" + juce::String::repeatedString ("x", 3 << 20) + "\" Volume=\"0\"/>");
}

// The cases are numbered by position, so inserting one in the middle renames those after it. "Zero
// byte inside the stated text" overwrites the "<" of "<b/>" and its eight added bytes: a reader
// stopping at the zero would see a complete document although the header promises eight bytes
// more. "Invalid UTF-8" ends on 0xF0, the first byte of a four-byte character, with no closing
// zero, so a decoder that trusts it would read beyond the buffer.
INSTANTIATE_TEST_SUITE_P (
    Chunks,
    BadHostChunk,
    testing::Values (
        BadChunk { "empty", [] { return Bytes(); } },
        BadChunk { "magic alone", [] { return Bytes { 'V', 'C', '2', '!' }; } },
        BadChunk { "header without text", [] { return chunkBytes ("VC2!", 0, "", false); } },
        BadChunk { "eight bytes", [] { return chunkBytes ("VC2!", 40, "", false); } },
        BadChunk { "wrong magic", [] { return chunkBytes ("VC3!", textBytes (stateText()), stateText()); } },
        BadChunk { "zero length", [] { return chunkBytes ("VC2!", 0, stateText()); } },
        BadChunk { "negative length", [] { return chunkBytes ("VC2!", -5, stateText()); } },
        BadChunk { "length cutting the text short", [] { return chunkBytes ("VC2!", 30, stateText()); } },
        BadChunk { "length beyond the bytes received", [] { return chunkBytes ("VC2!", 1 << 30, stateText()); } },
        BadChunk { "length one beyond the text and no closing zero", [] { return chunkBytes ("VC2!", textBytes (stateText()) + 1, stateText(), false); } },
        BadChunk { "zero byte inside the stated text", [] { auto b = chunkBytes ("VC2!", textBytes (stateText()) + 8, stateText() + "<b/>    "); b[8 + static_cast<size_t> (textBytes (stateText()))] = 0; return b; } },
        BadChunk { "root element never closed", [] { return chunkOfText ("<Cantiflora_SETTINGS Volume=\"0.0\" Page=\"1\">"); } },
        BadChunk { "self-referencing entity", [] { return chunkOfText ("<!DOCTYPE r [<!ENTITY a \"&a;\">]><Cantiflora_SETTINGS Volume=\"&a;\" Page=\"1\"/>"); } },
        BadChunk { "billion laughs", billionLaughs },
        BadChunk { "external entity", [] { return chunkOfText ("<!DOCTYPE r [<!ENTITY z SYSTEM \"/dev/zero\">]><Cantiflora_SETTINGS Preset=\"&z;\"/>"); } },
        BadChunk { "external DTD", [] { return chunkOfText ("<!DOCTYPE r SYSTEM \"/dev/zero\"><Cantiflora_SETTINGS Preset=\"&z;\"/>"); } },
        BadChunk { "entity declaration without DOCTYPE", [] { return chunkOfText ("<!ENTITY a \"b\"><Cantiflora_SETTINGS Page=\"1\"/>"); } },
        BadChunk { "unknown entity (the parser would read its name, silencing Volume)", [] { return chunkOfText ("<Cantiflora_SETTINGS Volume=\"&zero;\" Page=\"1\"/>"); } },
        BadChunk { "character reference to no character", [] { return chunkOfText ("<Cantiflora_SETTINGS Preset=\"&#x110000;\" Page=\"1\"/>"); } },
        BadChunk { "processing instruction followed by text inside the root", [] { return chunkOfText ("<Cantiflora_SETTINGS Page=\"1\"><?pi?>text</Cantiflora_SETTINGS>"); } },
        BadChunk { "closing tag of another element", [] { return chunkOfText ("<Cantiflora_SETTINGS Page=\"1\"><a></b></Cantiflora_SETTINGS>"); } },
        BadChunk { "attribute given twice", [] { return chunkOfText ("<Cantiflora_SETTINGS Page=\"1\" Page=\"2\"/>"); } },
        BadChunk { "unquoted attribute", [] { return chunkOfText ("<Cantiflora_SETTINGS Page=1 Volume=\"0\"/>"); } },
        BadChunk { "text after the root", [] { return chunkOfText ("<Cantiflora_SETTINGS Page=\"1\"/>trailing"); } },
        BadChunk { "attribute above the size limit", hugeAttribute },
        BadChunk { "nesting behind closing tags in a DOCTYPE", nestingBehindDeclaredClosingTags },
        BadChunk { "nesting behind a stray quote", nestingBehindAStrayQuote },
        BadChunk { "nesting inside an entity name", nestingInsideAnEntityName },
        BadChunk { "foreign root", [] { return chunkBytes ("VC2!", textBytes (stateText ("Organ_SETTINGS")), stateText ("Organ_SETTINGS")); } },
        BadChunk { "not XML", [] { return chunkBytes ("VC2!", 11, "hello world"); } },
        BadChunk { "invalid UTF-8", [] { auto b = chunkBytes ("VC2!", 4, "<Ca", false); b.push_back (static_cast<char> (0xF0)); return b; } },
        BadChunk { "nesting deep enough to exhaust the stack", deeplyNested }));

// The stored page is text rather than a number, so that a value that is no number at all can be a
// case too.
struct PageCase
{
    const char* stored;
    int expected;
};

class ChunkPage : public testing::TestWithParam<PageCase>
{
};

// A page out of range does not make the chunk invalid: it is still applied, with the page brought
// into 0..2.
TEST_P (ChunkPage, IsLimitedToTheThreePages)
{
    testsupport::ProcessorFixture fixture;
    const auto text = stateText().replace ("Page=\"1\"", "Page=\"" + juce::String (GetParam().stored) + "\"");
    const auto bytes = chunkBytes ("VC2!", textBytes (text), text);

    fixture.processor->setStateInformation (bytes.data(), static_cast<int> (bytes.size()));

    EXPECT_EQ (fixture.processor->page, GetParam().expected);
}

// 0 and 2 are the ends of the range and stay as they are, 7 and -3 lie beyond either end, and
// "page" holds no digits and has to come out as 0.
INSTANTIATE_TEST_SUITE_P (Pages,
                          ChunkPage,
                          testing::Values (PageCase { "0", 0 },
                                           PageCase { "2", 2 },
                                           PageCase { "7", 2 },
                                           PageCase { "-3", 0 },
                                           PageCase { "page", 0 }));

// Both texts go into the same processor, so the second one also has to clear the three entries
// left by the first. A closing bar yields an empty last entry, whereas an empty text yields no
// entries rather than one empty entry.
TEST (HostChunk, LocksSplitAtEachBar)
{
    testsupport::ProcessorFixture fixture;
    for (const auto& [stored, expected] : { std::pair { juce::String ("Volume|Bias|"), juce::StringArray { "Volume", "Bias", "" } },
                                            std::pair { juce::String(), juce::StringArray() } })
    {
        const auto text = stateText().replace ("ParameterLock=\"Volume\"", "ParameterLock=\"" + stored + "\"");
        const auto bytes = chunkBytes ("VC2!", textBytes (text), text);
        fixture.processor->setStateInformation (bytes.data(), static_cast<int> (bytes.size()));
        EXPECT_EQ (fixture.processor->lockedParameters, expected) << stored;
        // The text is kept exactly as stored, closing bar included, and is not rebuilt from the
        // list.
        EXPECT_EQ (fixture.processor->lockedParametersText, stored);
    }
}

TEST (HostChunk, RandomBytesNeverCrashAndNeverChangeTheState)
{
    testsupport::ProcessorFixture fixture;
    juce::MemoryBlock before;
    fixture.processor->getStateInformation (before);
    const auto validText = stateText();

    // The fixed seed makes each run go through the same chunks, so a failure can be repeated.
    std::mt19937 random (20240607);
    for (int round = 0; round < 2000; ++round)
    {
        Bytes bytes;
        // Odd rounds alter a chunk whose root name has its first and last S of SETTINGS replaced
        // by X. The name keeps its length, so the stated length still fits, but the root is
        // foreign: even a chunk that came through unharmed must be refused, and one changed byte
        // cannot restore the name.
        if (round % 2 == 0)
        {
            // Pure noise, sometimes behind a valid magic.
            bytes.resize (random() % 300);
            for (auto& b : bytes)
                b = static_cast<char> (random());
            // Every second noise round gets the magic, so that the noise also reaches the checks
            // behind it. The size test keeps the copy inside a buffer that may hold fewer than
            // four bytes.
            if (round % 4 == 0 && bytes.size() >= 4)
                std::copy_n ("VC2!", 4, bytes.begin());
        }
        else
        {
            // A valid chunk with a few bytes flipped or cut away.
            bytes = chunkBytes ("VC2!", textBytes (validText), validText.replace ("Cantiflora_SETTINGS", "Cantiflora_XETTINGX"));
            // Four draws of a position and a value. The same position, or the value already there,
            // can come up, so fewer than four bytes may really differ.
            for (int flip = 0; flip < 4; ++flip)
                bytes[random() % bytes.size()] = static_cast<char> (random());
            // The new size runs from 0 up to and including the full size, so some chunks are
            // emptied and some stay uncut.
            bytes.resize (random() % (bytes.size() + 1));
        }

        fixture.processor->setStateInformation (bytes.empty() ? nullptr : bytes.data(), static_cast<int> (bytes.size()));
    }

    juce::MemoryBlock after;
    fixture.processor->getStateInformation (after);
    EXPECT_EQ (after, before);
}

/** A processor whose state differs from a fresh one's, and that state's chunk. */
struct SavedState
{
    // The chunk is taken last, after both parameters and the page have been set, because it has to
    // describe the finished state.
    SavedState()
    {
        auto& processor = *fixture.processor;
        testsupport::parameterNamed (processor, "Volume").setValueNotifyingHost (0.8f);
        testsupport::parameterNamed (processor, "Vibrato Amount").setValueNotifyingHost (0.6f);
        processor.page = 2;
        processor.getStateInformation (chunk);
    }

    testsupport::ProcessorFixture fixture;
    juce::MemoryBlock chunk;
};

// Saves into a new block each time, so two results can be compared as whole states with ==.
juce::MemoryBlock stateOf (CantifloraProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

// For a chunk of 100 bytes (8 of header, 91 of text, the closing zero) the loop tries the sizes 0
// to 98. Size 99 is left out because it loses only the closing zero and no text.
TEST (HostChunk, CutAtEveryLengthIsRefused)
{
    const SavedState saved;
    testsupport::ProcessorFixture target;
    const auto before = stateOf (*target.processor);

    // What a host hands back when it lost the end of the chunk: the stated length is whole.
    for (size_t length = 0; length + 1 < saved.chunk.getSize(); ++length)
    {
        ASSERT_FALSE (target.processor->restoreStateInformation (saved.chunk.getData(), static_cast<int> (length))) << "cut to " << length << " bytes";
        ASSERT_EQ (stateOf (*target.processor), before) << "cut to " << length << " bytes";
    }

    // The same target accepts the whole chunk, which shows that the refusals above were due to the
    // cuts and not to the chunk or the processor.
    EXPECT_TRUE (target.processor->restoreStateInformation (saved.chunk.getData(), static_cast<int> (saved.chunk.getSize())));
    EXPECT_EQ (stateOf (*target.processor), saved.chunk);
}

// Here the header agrees with the shortened text each time, so comparing lengths cannot expose the
// cut; only reading the text as XML can.
TEST (HostChunk, TextCutAtEveryLengthIsRefusedEvenWhenTheLengthMatches)
{
    const SavedState saved;
    testsupport::ProcessorFixture target;
    const auto before = stateOf (*target.processor);
    // Skips the 8 bytes of header; the 9 taken off the size are that header plus the closing zero.
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (saved.chunk.getData()) + 8, static_cast<int> (saved.chunk.getSize()) - 9);

    // Each cut loses the end of the root element: a cut inside "Volume" must not silence the
    // organ, and one before "Version" must not halve "Vibrato Amount".
    for (int length = 1; length < textBytes (text); ++length)
    {
        // substring counts characters while the loop limit counts bytes. The two agree only as
        // long as the saved text is plain ASCII; with a longer character in it, the last rounds
        // would pass the uncut text and the refusal expected below would fail.
        const auto cut = text.substring (0, length);
        const auto bytes = chunkBytes ("VC2!", textBytes (cut), cut);
        ASSERT_FALSE (target.processor->restoreStateInformation (bytes.data(), static_cast<int> (bytes.size()))) << cut.getLastCharacters (20);
        ASSERT_EQ (stateOf (*target.processor), before) << cut.getLastCharacters (20);
    }
}

// The counterpart of the nesting cases above: a check on depth must not refuse tags that are only
// text. Such tags appear in a comment before the root, in an attribute value, in a comment within
// the root and in a CDATA section.
TEST (HostChunk, TagsInsideCommentsAttributesAndCdataAreNotNesting)
{
    testsupport::ProcessorFixture fixture;
    // Far deeper than any document may nest, while the whole text stays within the size limit.
    constexpr int levels = 20000;
    const auto deepLooking = juce::String::repeatedString ("<a>", levels);
    // "<!-->" opens a comment and does not close it, so a scan that accepts its last three
    // characters as the end would count the tags that follow. Each level costs 3 + 6 + 3 + 3 bytes
    // in the four places, about 300000 bytes in all.
    const auto text = "<?xml version=\"1.0\"?><!-- " + deepLooking + " --><Cantiflora_SETTINGS Page=\"1\" Preset=\"" + juce::String::repeatedString ("&lt;a>", levels) + "\"><!-->" + deepLooking + "--><![CDATA[" + deepLooking + "]]></Cantiflora_SETTINGS>";
    const auto bytes = chunkOfText (text);

    EXPECT_TRUE (fixture.processor->restoreStateInformation (bytes.data(), static_cast<int> (bytes.size())));
    EXPECT_EQ (fixture.processor->page, 1);
    // The attribute stores "&lt;a>" for each level, so getting plain "<a>" back proves that the
    // entities were decoded and that nothing was cut off.
    EXPECT_EQ (fixture.processor->currentPreset, deepLooking);
}

// Puts pieces of markup into a genuine saved text, which gets further into the reading than random
// bytes would. Any outcome is allowed as long as a refusal leaves the state alone and the
// processor is never left suspended.
TEST (HostChunk, StructuredNoiseIsAppliedWholeOrNotAtAll)
{
    const SavedState saved;
    testsupport::ProcessorFixture target;
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (saved.chunk.getData()) + 8, static_cast<int> (saved.chunk.getSize()) - 9);
    const char* const pieces[] = { "<!DOCTYPE r [<!ENTITY a \"&a;\">]>", "<!ENTITY b \"x\">", "&a;", "&b;", "&amp;", "&#0;", "&#60;", "<a>", "</a>", "<a/>", "<!--", "-->", "\"", "'", "<?", "?>", "<![CDATA[", "]]>", "<", ">", "=", " ", "\r\n", "\xc3\xa9", "\xff" };

    std::mt19937 random (20261214);
    for (int round = 0; round < 3000; ++round)
    {
        auto mutated = text;
        // Makes one to three edits: a start value of 1 is lowered to 0 and runs once, then reaches
        // -1 and stops.
        for (int edit = 1 + static_cast<int> (random() % 3); --edit >= 0;)
        {
            // The + 1 lets a piece also land behind the last character.
            const auto at = static_cast<int> (random() % static_cast<unsigned> (mutated.length() + 1));
            // Inserts a piece and drops up to two of the characters after it. With "&a;" at
            // position 5 and one character dropped, Page="2" becomes Page=&a;2". Close to the end
            // there may be nothing left to drop, and substring then gives an empty text.
            mutated = mutated.substring (0, at) + juce::String::fromUTF8 (pieces[random() % std::size (pieces)]) + mutated.substring (at + static_cast<int> (random() % 3));
        }

        // The stated length either fits the text or is what the original chunk said.
        auto bytes = chunkBytes ("VC2!", round % 3 == 0 ? textBytes (text) : textBytes (mutated), mutated);
        // Taken anew each round, because a mutated text may be accepted and the next round then
        // starts from the state it brought.
        const auto before = stateOf (*target.processor);
        const bool applied = target.processor->restoreStateInformation (bytes.data(), static_cast<int> (bytes.size()));
        ASSERT_FALSE (target.processor->isSuspended());
        if (! applied)
        {
            ASSERT_EQ (stateOf (*target.processor), before) << mutated;
        }
    }
}

/** A normalised value for a parameter as a host, the window or a learned controller may give it:
    anywhere on the travel, at or next to its ends, tiny, or on a coarse grid. Switches and the
    choice take their own positions as well as values in between. */
float randomValueFor (const juce::AudioProcessorParameter& parameter, std::mt19937& random)
{
    // For a continuous parameter, picks 0 to 4 select the special cases below and 5 to 7 an even
    // spread. Switches and choices use 0 to 5 for their own positions, so only 6 and 7 get through
    // to the switch, where both take the even spread.
    const auto pick = random() % 8;
    if (parameter.isBoolean() && pick < 6)
        return static_cast<float> (random() % 2);
    // Three steps give 0, 0.5 and 1. The division needs at least two steps.
    if (parameter.isDiscrete() && pick < 6)
        return static_cast<float> (random() % static_cast<unsigned> (parameter.getNumSteps())) / static_cast<float> (parameter.getNumSteps() - 1);

    switch (pick)
    {
        case 0:
            return 0.0f;
        case 1:
            return 1.0f;
        case 2:
            // The largest float below 1, where a rounding error on the way through the chunk would
            // most easily turn into a full 1.
            return std::nextafter (1.0f, 0.0f);
        case 3:
        {
            // Any float of 0..1 by its bits: most of them tiny.
            const auto bits = static_cast<juce::uint32> (random() % 0x3f800001u);
            float value = 0.0f;
            // 0x3f800000 is the bit pattern of 1.0f, and the patterns of positive floats rise with
            // their values, so the draw covers 0 to 1 with both ends included. Only patterns from
            // 0x3f000000 upwards are 0.5 or more, which is why small values dominate.
            std::memcpy (&value, &bits, sizeof (value));
            return value;
        }
        case 4:
            return static_cast<float> (random() % 101) / 100.0f;
        default:
            return std::uniform_real_distribution<float> (0.0f, 1.0f) (random);
    }
}

/** Every parameter and everything else a host chunk holds, set at random. */
void randomiseState (CantifloraProcessor& processor, std::mt19937& random, int round)
{
    juce::StringArray locks;
    for (auto* parameter : processor.getParameters())
    {
        parameter->setValueNotifyingHost (randomValueFor (*parameter, random));
        if (random() % 6 == 0)
            locks.add (parameter->getName (50));
    }

    // Shuffling 0, 1, 2 rather than drawing three numbers keeps each index in the order exactly
    // once.
    std::array<int, 3> order { { 0, 1, 2 } };
    std::shuffle (order.begin(), order.end(), random);
    processor.effectOrder = order;
    processor.lockedParameters = locks;
    // The list and its joined text are set together and have to agree, since a reload splits the
    // text at the bars to get the list back. No locks at all gives an empty text, which reads back
    // as an empty list.
    processor.lockedParametersText = locks.joinIntoString ("|");
    processor.page = static_cast<int> (random() % 3);
    processor.currentPreset = "/presets/Bank/State " + juce::String (round) + ".qmp";
}

/** Every parameter's normalised value and, for the continuous ones, the plain value the sound
    engine reads. */
std::vector<float> valuesAndPlainValuesOf (CantifloraProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
    {
        values.push_back (parameter->getValue());
        if (const auto* continuous = dynamic_cast<const torvel::TorvelParameterFloat*> (parameter))
            values.push_back (continuous->value.load());
    }
    return values;
}

/** The parameters whose normalised values differ, with both values to nine digits. */
std::string differingValues (CantifloraProcessor& expected, CantifloraProcessor& actual)
{
    std::ostringstream out;
    out << std::setprecision (9);
    for (int i = 0; i < expected.getParameters().size(); ++i)
    {
        const float want = expected.getParameters()[i]->getValue();
        const float got = actual.getParameters()[i]->getValue();
        if (want != got)
            out << expected.getParameters()[i]->getName (50) << ": " << want << " came back as " << got << "\n";
    }
    return out.str();
}

/** Whether two chunks are the same bytes; when not, the text around the first difference. */
testing::AssertionResult sameBytes (const juce::MemoryBlock& expected, const juce::MemoryBlock& actual)
{
    if (expected == actual)
        return testing::AssertionSuccess();

    const auto* a = static_cast<const char*> (expected.getData());
    const auto* b = static_cast<const char*> (actual.getData());
    // Stops at the end of the shorter chunk at the latest, so when one chunk is the beginning of
    // the other, the position reported is the shorter one's size.
    size_t at = 0;
    while (at < expected.getSize() && at < actual.getSize() && a[at] == b[at])
        ++at;

    const auto around = [at] (const char* bytes, size_t size) {
        // Starts up to 40 bytes before the difference and shows at most 100. As at never exceeds
        // either size, size - from cannot wrap around: at 120 in a chunk of 130 bytes, from is 80
        // and 50 bytes are shown.
        const size_t from = at > 40 ? at - 40 : 0;
        return juce::String::fromUTF8 (bytes + from, static_cast<int> (std::min<size_t> (size - from, 100)));
    };
    return testing::AssertionFailure() << "the chunks differ from byte " << at << "\n  saved:    ..." << around (a, expected.getSize())
                                       << "\n  reloaded: ..." << around (b, actual.getSize());
}

// The state goes from the first processor into a new one and back again, and the bytes must match
// the first chunk after both trips. A value that shifted slightly with each save and load would
// show here.
TEST (HostChunk, RandomStatesReloadIntoAFreshProcessorToTheSameBytesAndValues)
{
    testsupport::ProcessorFixture fixture;
    auto& processor = *fixture.processor;
    std::mt19937 random (20261216);

    for (int round = 0; round < sanitizerbuild::repetitions (40); ++round)
    {
        randomiseState (processor, random, round);
        const auto chunk = stateOf (processor);

        const auto fresh = fixture.makeProcessor();
        ASSERT_TRUE (fresh->restoreStateInformation (chunk.getData(), static_cast<int> (chunk.getSize())));

        EXPECT_EQ (differingValues (processor, *fresh), "") << "state " << round;
        EXPECT_EQ (valuesAndPlainValuesOf (*fresh), valuesAndPlainValuesOf (processor)) << "state " << round;
        EXPECT_TRUE (sameBytes (chunk, stateOf (*fresh))) << "state " << round;

        // And once more from the reloaded instance's own chunk.
        const auto again = stateOf (*fresh);
        ASSERT_TRUE (processor.restoreStateInformation (again.getData(), static_cast<int> (again.getSize())));
        EXPECT_TRUE (sameBytes (chunk, stateOf (processor))) << "state " << round;
    }
}

// Uses setValue, the call a host makes, and compares floats exactly, both in the processor that
// received them and in a new one loaded from its chunk.
TEST (HostChunk, ValuesTheHostSetReadBackAsSetAndSurviveAReload)
{
    testsupport::ProcessorFixture fixture;
    auto& processor = *fixture.processor;
    std::mt19937 random (4105);

    std::ostringstream notKept;
    notKept << std::setprecision (9);
    for (int round = 0; round < sanitizerbuild::repetitions (20); ++round)
    {
        // Kept in the order of getParameters, so that index i means the same parameter in the
        // list, in the processor and in the reloaded one.
        std::vector<float> sent;
        for (auto* parameter : processor.getParameters())
        {
            sent.push_back (randomValueFor (*parameter, random));
            parameter->setValue (sent.back());
        }

        const auto chunk = stateOf (processor);
        const auto fresh = fixture.makeProcessor();
        ASSERT_TRUE (fresh->restoreStateInformation (chunk.getData(), static_cast<int> (chunk.getSize())));

        // The choice reads back as its nearest choice; every other parameter as the value sent.
        for (size_t i = 0; i < sent.size(); ++i)
        {
            auto* parameter = fresh->getParameters()[static_cast<int> (i)];
            const bool isChoice = parameter->isDiscrete() && ! parameter->isBoolean();
            // A choice is compared with what the first processor made of the value: with three
            // choices, 0.3 would become 0.5. A switch is held to the value sent, even one between
            // its two positions.
            const float expected = isChoice ? processor.getParameters()[static_cast<int> (i)]->getValue() : sent[i];
            if (processor.getParameters()[static_cast<int> (i)]->getValue() != expected || parameter->getValue() != expected)
                notKept << parameter->getName (50) << ": set " << sent[i] << ", read " << processor.getParameters()[static_cast<int> (i)]->getValue() << ", after a reload " << parameter->getValue() << "\n";
        }
    }
    // Differences are collected over all rounds and checked once, so a failure lists each
    // parameter concerned instead of only the first.
    EXPECT_EQ (notKept.str(), "");
}

// 0.75 has an exact binary form, so its text reads back without rounding. The preset contains <,
// >, & and quotes, which survive only if they are escaped in writing and decoded in reading.
TEST (XmlChunk, WrittenChunkReadsBackToTheSameElement)
{
    juce::XmlElement element ("Cantiflora_SETTINGS");
    element.setAttribute ("KeyTuningC_sharp_", 0.75);
    element.setAttribute ("Preset", "/a/b <c> & \"d\".qmp");
    juce::MemoryBlock chunk;

    torvel::writeXmlChunk (element, chunk);
    const auto read = torvel::readXmlChunk (chunk.getData(), static_cast<int> (chunk.getSize()));

    // Has to stop the test on failure, because the next line dereferences the pointer.
    ASSERT_NE (read, nullptr);
    // With false, the order of the attributes has to match too, not just their names and values.
    EXPECT_TRUE (read->isEquivalentTo (&element, false));
}

// Equal bytes mean that a chunk from either writer can stand in for one from the other, down to
// the header and the closing zero.
TEST (XmlChunk, ChunkOfTheFrameworksOwnWriterReads)
{
    juce::XmlElement element ("Cantiflora_SETTINGS");
    element.setAttribute ("Page", 2);
    juce::MemoryBlock ours;
    juce::MemoryBlock frameworks;

    torvel::writeXmlChunk (element, ours);
    juce::AudioProcessor::copyXmlToBinary (element, frameworks);

    EXPECT_EQ (ours, frameworks);
}
} // namespace
