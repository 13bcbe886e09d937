// Host chunks are outside input: a project file can hold anything. These cases are meant to run
// under AddressSanitizer as well (CANTIFLORA_SANITIZE=address; ctest -R StateChunk).
#include "TestSupport.h"

#include "core/CantifloraProcessor.h"
#include "core/XmlChunk.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace
{
using Bytes = std::vector<char>;

juce::int32 textBytes (const juce::String& text)
{
    return static_cast<juce::int32> (text.getNumBytesAsUTF8());
}

Bytes chunkBytes (const char* magic, juce::int32 length, const juce::String& text, bool terminate = true)
{
    Bytes bytes (magic, magic + 4);
    const auto stored = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (length));
    const auto* lengthBytes = reinterpret_cast<const char*> (&stored);
    bytes.insert (bytes.end(), lengthBytes, lengthBytes + 4);
    const auto* utf8 = text.toRawUTF8();
    bytes.insert (bytes.end(), utf8, utf8 + textBytes (text));
    if (terminate)
        bytes.push_back (0);
    return bytes;
}

juce::String stateText (const juce::String& root = "Cantiflora_SETTINGS")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + root + " Volume=\"0.0\" Preset=\"/elsewhere.qmp\" ParameterLock=\"Volume\" Page=\"1\"/>";
}

struct BadChunk
{
    const char* description;
    std::function<Bytes()> bytes;
};

void PrintTo (const BadChunk& c, std::ostream* os)
{
    *os << c.description;
}

class BadHostChunk : public testing::TestWithParam<BadChunk>
{
protected:
    testsupport::ProcessorFixture fixture;
};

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
    processor.setStateInformation (bytes.empty() ? nullptr : bytes.data(), static_cast<int> (bytes.size()));

    juce::MemoryBlock after;
    processor.getStateInformation (after);
    EXPECT_EQ (after, before);
    EXPECT_EQ (processor.lockedParameters, juce::StringArray { "Bias" });
    EXPECT_FALSE (processor.isSuspended());
}

Bytes deeplyNested()
{
    juce::String text = "<Cantiflora_SETTINGS>";
    text += juce::String::repeatedString ("<a>", 200000);
    return chunkBytes ("VC2!", textBytes (text), text);
}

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
        BadChunk { "foreign root", [] { return chunkBytes ("VC2!", textBytes (stateText ("Organ_SETTINGS")), stateText ("Organ_SETTINGS")); } },
        BadChunk { "not XML", [] { return chunkBytes ("VC2!", 11, "hello world"); } },
        BadChunk { "invalid UTF-8", [] { auto b = chunkBytes ("VC2!", 4, "<Ca", false); b.push_back (static_cast<char> (0xF0)); return b; } },
        BadChunk { "nesting deep enough to exhaust the stack", deeplyNested }));

TEST (HostChunk, LengthBeyondTheDataIsCutToTheBytesPresent)
{
    testsupport::ProcessorFixture fixture;
    const auto text = stateText();
    const auto bytes = chunkBytes ("VC2!", 1 << 30, text);

    fixture.processor->setStateInformation (bytes.data(), static_cast<int> (bytes.size()));

    EXPECT_EQ (fixture.processor->currentPreset, "/elsewhere.qmp");
    EXPECT_EQ (fixture.processor->page, 1);
    EXPECT_EQ (fixture.processor->params.volume->getValue(), 0.0f);
}

struct PageCase
{
    const char* stored;
    int expected;
};

class ChunkPage : public testing::TestWithParam<PageCase>
{
};

TEST_P (ChunkPage, IsLimitedToTheThreePages)
{
    testsupport::ProcessorFixture fixture;
    const auto text = stateText().replace ("Page=\"1\"", "Page=\"" + juce::String (GetParam().stored) + "\"");
    const auto bytes = chunkBytes ("VC2!", textBytes (text), text);

    fixture.processor->setStateInformation (bytes.data(), static_cast<int> (bytes.size()));

    EXPECT_EQ (fixture.processor->page, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (Pages,
                          ChunkPage,
                          testing::Values (PageCase { "0", 0 },
                                           PageCase { "2", 2 },
                                           PageCase { "7", 2 },
                                           PageCase { "-3", 0 },
                                           PageCase { "page", 0 }));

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
        EXPECT_EQ (fixture.processor->lockedParametersText, stored);
    }
}

TEST (HostChunk, RandomBytesNeverCrashAndNeverChangeTheState)
{
    testsupport::ProcessorFixture fixture;
    juce::MemoryBlock before;
    fixture.processor->getStateInformation (before);
    const auto validText = stateText();

    std::mt19937 random (20240607);
    for (int round = 0; round < 2000; ++round)
    {
        Bytes bytes;
        if (round % 2 == 0)
        {
            // Pure noise, sometimes behind a valid magic.
            bytes.resize (random() % 300);
            for (auto& b : bytes)
                b = static_cast<char> (random());
            if (round % 4 == 0 && bytes.size() >= 4)
                std::copy_n ("VC2!", 4, bytes.begin());
        }
        else
        {
            // A valid chunk with a few bytes flipped or cut away.
            bytes = chunkBytes ("VC2!", textBytes (validText), validText.replace ("Cantiflora_SETTINGS", "Cantiflora_XETTINGX"));
            for (int flip = 0; flip < 4; ++flip)
                bytes[random() % bytes.size()] = static_cast<char> (random());
            bytes.resize (random() % (bytes.size() + 1));
        }

        fixture.processor->setStateInformation (bytes.empty() ? nullptr : bytes.data(), static_cast<int> (bytes.size()));
    }

    juce::MemoryBlock after;
    fixture.processor->getStateInformation (after);
    EXPECT_EQ (after, before);
}

TEST (XmlChunk, WrittenChunkReadsBackToTheSameElement)
{
    juce::XmlElement element ("Cantiflora_SETTINGS");
    element.setAttribute ("KeyTuningC_sharp_", 0.75);
    element.setAttribute ("Preset", "/a/b <c> & \"d\".qmp");
    juce::MemoryBlock chunk;

    torvel::writeXmlChunk (element, chunk);
    const auto read = torvel::readXmlChunk (chunk.getData(), static_cast<int> (chunk.getSize()));

    ASSERT_NE (read, nullptr);
    EXPECT_TRUE (read->isEquivalentTo (&element, false));
}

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
