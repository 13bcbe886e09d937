// Every XML document from outside passes GuardedXmlReader. These cases are meant to run under
// AddressSanitizer as well (tools/run-tests.sh).
#include "TestSupport.h"

#include "core/GuardedXmlReader.h"
#include "support/OutsideFiles.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace
{
using torvel::GuardedXmlReader;

constexpr GuardedXmlReader::Limits smallLimits { 4096, 3 };

std::unique_ptr<juce::XmlElement> parse (const juce::String& text, GuardedXmlReader::Limits limits = GuardedXmlReader::presetFile)
{
    return GuardedXmlReader::parse (text, limits);
}

TEST (GuardedXmlReader, ReadsWhatTheFrameworkWritesExactlyAsItsParserDoes)
{
    juce::XmlElement root ("Cantiflora_SETTINGS");
    root.setAttribute ("Preset", juce::String::fromUTF8 ("/a/b <c> & \"d\" 'e'\t\r\nf \xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9.qmp"));
    root.setAttribute ("KeyTuningC_sharp_", 0.75);
    auto* metadata = root.createNewChildElement ("PresetMetadata");
    metadata->setAttribute ("tags", juce::String::fromUTF8 ("warm, \xc3\xa9glise"));
    metadata->addTextElement ("text <with> & marks\nover lines");
    root.createNewChildElement ("Empty");

    for (const auto& text : { root.toString(), root.toString (juce::XmlElement::TextFormat().singleLine()), root.toString (juce::XmlElement::TextFormat().withoutHeader()) })
    {
        const auto guarded = parse (text);
        const auto plain = juce::parseXML (text);
        ASSERT_NE (guarded, nullptr) << text;
        ASSERT_NE (plain, nullptr);
        EXPECT_TRUE (guarded->isEquivalentTo (plain.get(), false));
        EXPECT_TRUE (guarded->isEquivalentTo (&root, false));
    }
}

TEST (GuardedXmlReader, TakesCommentsCdataAndProcessingInstructionsWhereTheParserDoes)
{
    const juce::String text = "<?xml version=\"1.0\"?>\n<!-- a <b> comment -->\n<?app data?>\n<r a='1' b = \"&#60;&#x3e;&amp;&lt;&gt;&quot;&apos;\">"
                              "text<!-- c --><![CDATA[<not> & nested]]><c/>\n</r >\n<!-- after -->\n";
    const auto withByteOrderMark = juce::String::fromUTF8 ("\xef\xbb\xbf") + text;

    const auto element = parse (withByteOrderMark);

    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("a"), "1");
    EXPECT_EQ (element->getStringAttribute ("b"), "<>&<>\"'");
    EXPECT_TRUE (element->isEquivalentTo (juce::parseXML (text).get(), false));
}

TEST (GuardedXmlReader, DepthAndSizeLimitsHoldAtTheirEdges)
{
    EXPECT_NE (parse ("<a><b><c/></b></a>", smallLimits), nullptr);
    EXPECT_EQ (parse ("<a><b><c><d/></c></b></a>", smallLimits), nullptr);
    EXPECT_EQ (parse ("<a><b><c><d></d></c></b></a>", smallLimits), nullptr);

    const juce::String shell = "<a x=\"\"/>";
    const auto filled = [&shell] (int bytes) { return shell.replace ("\"\"", "\"" + juce::String::repeatedString ("y", bytes - shell.length()) + "\""); };
    EXPECT_NE (parse (filled (static_cast<int> (smallLimits.maxBytes)), smallLimits), nullptr);
    EXPECT_EQ (parse (filled (static_cast<int> (smallLimits.maxBytes) + 1), smallLimits), nullptr);
}

TEST (GuardedXmlReader, CheckSaysWhyADocumentIsRefused)
{
    using Refusal = GuardedXmlReader::Refusal;
    const auto check = [] (const juce::String& text) { return GuardedXmlReader::check (text.toRawUTF8(), text.getNumBytesAsUTF8(), smallLimits); };
    const juce::String shell = "<a x=\"\"/>";
    const auto filled = [&shell] (int bytes) { return shell.replace ("\"\"", "\"" + juce::String::repeatedString ("y", bytes - shell.length()) + "\""); };

    const std::pair<juce::String, Refusal> cases[] = {
        { "<a><b><c/></b></a>", Refusal::none },
        { juce::String (juce::CharPointer_UTF8 ("\xef\xbb\xbf<a/>")), Refusal::none },
        { filled (static_cast<int> (smallLimits.maxBytes)), Refusal::none },
        { filled (static_cast<int> (smallLimits.maxBytes) + 1), Refusal::tooLarge },
        { "<a><b><c><d/></c></b></a>", Refusal::tooDeep },
        { "<a><b><c><d></d></c></b></a>", Refusal::tooDeep },
        // Deeper than the limit and broken as well: not a document that only its depth refuses.
        { "<a><b><c><d></c></b></a>", Refusal::notPlainXml },
        { "<a><b/>", Refusal::notPlainXml },
        { "just text", Refusal::notPlainXml },
        { "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", Refusal::notPlainXml },
        { "", Refusal::notPlainXml },
    };
    for (const auto& [text, refusal] : cases)
    {
        EXPECT_EQ (check (text), refusal) << text.substring (0, 60);
        EXPECT_EQ (refusal == Refusal::none, parse (text, smallLimits) != nullptr) << text.substring (0, 60);
    }
    EXPECT_EQ (GuardedXmlReader::check (nullptr, 0, smallLimits), Refusal::notPlainXml);
}

TEST (GuardedXmlReader, CheckFileSaysTooLargeWithoutReadingAndOtherwiseChecksTheText)
{
    using Refusal = GuardedXmlReader::Refusal;
    const juce::TemporaryFile temporary;
    const auto& file = temporary.getFile();
    EXPECT_EQ (GuardedXmlReader::checkFile (file, smallLimits), Refusal::notPlainXml) << "missing";
    ASSERT_TRUE (file.replaceWithText ("<a><b><c><d/></c></b></a>"));
    EXPECT_EQ (GuardedXmlReader::checkFile (file, smallLimits), Refusal::tooDeep);
    ASSERT_TRUE (file.replaceWithText ("<a/>"));
    EXPECT_EQ (GuardedXmlReader::checkFile (file, smallLimits), Refusal::none);
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString (" ", static_cast<int> (smallLimits.maxBytes)) + "<a/>"));
    EXPECT_EQ (GuardedXmlReader::checkFile (file, smallLimits), Refusal::tooLarge);
}

struct RefusedText
{
    const char* description;
    const char* text;
};

void PrintTo (const RefusedText& c, std::ostream* os)
{
    *os << c.description;
}

class GuardedXmlReaderRefuses : public testing::TestWithParam<RefusedText>
{
};

TEST_P (GuardedXmlReaderRefuses, TheWholeDocument)
{
    EXPECT_EQ (parse (juce::String::fromUTF8 (GetParam().text)), nullptr);
}

INSTANTIATE_TEST_SUITE_P (
    Texts,
    GuardedXmlReaderRefuses,
    testing::Values (RefusedText { "empty", "" },
                     RefusedText { "white space only", " \n" },
                     RefusedText { "DOCTYPE", "<!DOCTYPE r><r/>" },
                     RefusedText { "DOCTYPE after a comment", "<!-- x --><!DOCTYPE r [<!ENTITY a \"b\">]><r a=\"&a;\"/>" },
                     RefusedText { "ENTITY inside the root", "<r><!ENTITY a \"b\"></r>" },
                     RefusedText { "other declaration", "<r><!ELEMENT r ANY></r>" },
                     RefusedText { "unknown entity in an attribute", "<r a=\"&b;\"/>" },
                     RefusedText { "unknown entity in text", "<r>&b;</r>" },
                     RefusedText { "entity name holding elements", "<r>&<a><a>;</r>" },
                     RefusedText { "predefined entity in upper case", "<r a=\"&AMP;\"/>" },
                     RefusedText { "ampersand without a name", "<r a=\"& b\"/>" },
                     RefusedText { "character reference to NUL", "<r a=\"&#0;\"/>" },
                     RefusedText { "character reference to a surrogate", "<r a=\"&#xD800;\"/>" },
                     RefusedText { "character reference past Unicode", "<r a=\"&#1114112;\"/>" },
                     RefusedText { "character reference without digits", "<r a=\"&#x;\"/>" },
                     RefusedText { "character reference with letters", "<r a=\"&#12a;\"/>" },
                     RefusedText { "raw control character", "<r a=\"\x01\"/>" },
                     RefusedText { "less-than in an attribute", "<r a=\"<b>\"/>" },
                     RefusedText { "unterminated attribute", "<r a=\"1/>" },
                     RefusedText { "unquoted attribute", "<r a=1/>" },
                     RefusedText { "attribute without value", "<r a/>" },
                     RefusedText { "attributes without space between", "<r a=\"1\"b=\"2\"/>" },
                     RefusedText { "duplicate attribute", "<r a=\"1\" a=\"2\"/>" },
                     RefusedText { "comment inside a tag", "<r <!-- > --> a=\"1\"/>" },
                     RefusedText { "processing instruction inside a tag", "<r <?x?> a=\"1\"/>" },
                     RefusedText { "processing instruction inside the root", "<r><?x?>text</r>" },
                     RefusedText { "root left open", "<r a=\"1\">" },
                     RefusedText { "child left open", "<r><a></r>" },
                     RefusedText { "closing tag of another element", "<r></s>" },
                     RefusedText { "closing tag without a name", "<r></>" },
                     RefusedText { "unterminated comment", "<r><!-- </r>" },
                     RefusedText { "unterminated CDATA", "<r><![CDATA[ </r>" },
                     RefusedText { "unterminated processing instruction", "<?xml version=\"1.0\"<r/>" },
                     RefusedText { "CDATA outside the root", "<![CDATA[x]]><r/>" },
                     RefusedText { "text before the root", "x<r/>" },
                     RefusedText { "second root", "<r/><s/>" },
                     RefusedText { "text after the root", "<r/>x" },
                     RefusedText { "space between < and the name", "< r/>" },
                     RefusedText { "name that starts with a digit", "<1r/>" },
                     RefusedText { "invalid UTF-8", "<r a=\"\xc3\x28\"/>" }));

TEST (GuardedXmlReader, RefusesBytesThatAreNotOneUtf8Document)
{
    const std::string utf16 ("\xff\xfe<\0r\0/\0>\0", 10);
    const std::string zeroInside ("<r/>\0<s/>", 9);
    const std::string overlong ("<r a=\"\xc0\xaf\"/>", 11);

    for (const auto& bytes : { utf16, zeroInside, overlong })
        EXPECT_EQ (GuardedXmlReader::parse (bytes.data(), bytes.size(), GuardedXmlReader::hostChunk), nullptr);
    EXPECT_EQ (GuardedXmlReader::parse (nullptr, 0, GuardedXmlReader::hostChunk), nullptr);
}

TEST (GuardedXmlReader, TextThatTheFrameworkTookInUncheckedIsCheckedByItsBytes)
{
    // As JUCE hands on the X clipboard's text: the bytes as they came, a whole document and then
    // Latin-1. JUCE's own count of its bytes decodes "\xe0" before ASCII as the end of the text,
    // so that only the document before it would be checked.
    const std::string bytes = "<Cantiflora_SETTINGS Volume=\"0.3\"/>\xe0 tirettes";
    const auto text = juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
    EXPECT_EQ (GuardedXmlReader::parse (text, GuardedXmlReader::clipboardText), nullptr);
}

/** A document as bytes, how a kind of document reads it, and what it gives. */
struct DeclaredEncodingCase
{
    const char* description;
    std::string bytes;
    GuardedXmlReader::Limits limits;
    /** The root's attribute "a" as UTF-8; nothing when the document is refused. */
    std::optional<std::string> expected;
};

void PrintTo (const DeclaredEncodingCase& c, std::ostream* os)
{
    *os << c.description;
}

class DeclaredEncoding : public testing::TestWithParam<DeclaredEncodingCase>
{
};

TEST_P (DeclaredEncoding, ReadsLatin1OnlyWhereDeclaredAndKeepsEveryOtherGuard)
{
    const auto& c = GetParam();
    const auto element = GuardedXmlReader::parse (c.bytes.data(), c.bytes.size(), c.limits);
    const auto refusal = GuardedXmlReader::check (c.bytes.data(), c.bytes.size(), c.limits);
    if (! c.expected.has_value())
    {
        EXPECT_EQ (element, nullptr);
        EXPECT_NE (refusal, GuardedXmlReader::Refusal::none);
        return;
    }
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (refusal, GuardedXmlReader::Refusal::none);
    EXPECT_EQ (element->getStringAttribute ("a"), juce::String::fromUTF8 (c.expected->data(), static_cast<int> (c.expected->size())));
}

constexpr GuardedXmlReader::Limits smallPresetLimits { 4096, 3, true };

/** A document of exactly numBytes bytes whose attribute a is "\xe9" (one byte in Latin-1)
    repeated; every byte past the declaration and the element's own marks is one. */
std::string latin1DocumentOf (std::size_t numBytes)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"";
    const std::string tail = "\"/>";
    return head + std::string (numBytes - head.size() - tail.size(), '\xe9') + tail;
}

/** The attribute of latin1DocumentOf (numBytes) in UTF-8. */
std::string latin1ValueOf (std::size_t numBytes)
{
    std::string value;
    for (std::size_t i = latin1DocumentOf (numBytes).find ('\xe9'); i < numBytes - 3; ++i)
        value += "\xc3\xa9";
    return value;
}

const std::string latin1Declaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";

INSTANTIATE_TEST_SUITE_P (
    Documents,
    DeclaredEncoding,
    testing::Values (
        DeclaredEncodingCase { "Latin-1 declared", latin1Declaration + "<r a=\"Pr\xe9lude \xe0 l'orgue\"/>", GuardedXmlReader::presetFile, "Pr\xc3\xa9lude \xc3\xa0 l'orgue" },
        DeclaredEncodingCase { "every byte above 0x7F is its own character", latin1Declaration + "<r a=\"\x80\x9f\xa0\xff\"/>", GuardedXmlReader::presetFile, "\xc2\x80\xc2\x9f\xc2\xa0\xc3\xbf" },
        DeclaredEncodingCase { "declared Latin-1 is read so even where its bytes would be UTF-8", latin1Declaration + "<r a=\"\xc3\xa9\"/>", GuardedXmlReader::presetFile, "\xc3\x83\xc2\xa9" },
        DeclaredEncodingCase { "single quotes, space around =, standalone after it", "<?xml version='1.0' encoding = 'iso-8859-1' standalone='yes'?><r a=\"\xe9\"/>", GuardedXmlReader::presetFile, "\xc3\xa9" },
        DeclaredEncodingCase { "latin1", "<?xml version=\"1.0\" encoding=\"latin1\"?><r a=\"\xe9\"/>", GuardedXmlReader::presetFile, "\xc3\xa9" },
        DeclaredEncodingCase { "ISO8859-1", "<?xml version=\"1.0\" encoding=\"ISO8859-1\"?><r a=\"\xe9\"/>", GuardedXmlReader::presetFile, "\xc3\xa9" },
        DeclaredEncodingCase { "ISO_8859-1", "<?xml version=\"1.0\" encoding=\"ISO_8859-1\"?><r a=\"\xe9\"/>", GuardedXmlReader::presetFile, "\xc3\xa9" },
        DeclaredEncodingCase { "CP819", "<?xml version=\"1.0\" encoding=\"CP819\"?><r a=\"\xe9\"/>", GuardedXmlReader::presetFile, "\xc3\xa9" },
        DeclaredEncodingCase { "Latin-1 within the byte limit, counted before it becomes UTF-8", latin1DocumentOf (4096), smallPresetLimits, latin1ValueOf (4096) },
        DeclaredEncodingCase { "Latin-1 within the depth limit", latin1Declaration + "<r a=\"\xe9\"><b><c/></b></r>", smallPresetLimits, "\xc3\xa9" },
        DeclaredEncodingCase { "UTF-8 declared as UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a=\"\xc3\xa9\"/>", GuardedXmlReader::presetFile, "\xc3\xa9" },
        DeclaredEncodingCase { "Latin-1 without a declaration", "<r a=\"\xe9\"/>", GuardedXmlReader::presetFile, std::nullopt },
        DeclaredEncodingCase { "Latin-1 with a declaration that names no encoding", "<?xml version=\"1.0\"?><r a=\"\xe9\"/>", GuardedXmlReader::presetFile, std::nullopt },
        DeclaredEncodingCase { "Latin-1 declared as UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a=\"\xe9\"/>", GuardedXmlReader::presetFile, std::nullopt },
        DeclaredEncodingCase { "windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r a=\"\xe9\"/>", GuardedXmlReader::presetFile, std::nullopt },
        DeclaredEncodingCase { "byte-order mark before a Latin-1 declaration", "\xef\xbb\xbf" + latin1Declaration + "<r a=\"\xe9\"/>", GuardedXmlReader::presetFile, std::nullopt },
        DeclaredEncodingCase { "declaration after white space", " " + latin1Declaration + "<r a=\"\xe9\"/>", GuardedXmlReader::presetFile, std::nullopt },
        DeclaredEncodingCase { "encoding named in a comment", "<!-- encoding=\"ISO-8859-1\" --><r a=\"\xe9\"/>", GuardedXmlReader::presetFile, std::nullopt },
        DeclaredEncodingCase { "encoding named in another processing instruction", "<?xml-stylesheet encoding=\"ISO-8859-1\"?><r a=\"\xe9\"/>", GuardedXmlReader::presetFile, std::nullopt },
        DeclaredEncodingCase { "Latin-1 declared by a kind that reads only UTF-8", latin1Declaration + "<r a=\"\xe9\"/>", GuardedXmlReader::hostChunk, std::nullopt },
        DeclaredEncodingCase { "Latin-1 settings store", latin1Declaration + "<r a=\"\xe9\"/>", GuardedXmlReader::settingsStore, std::nullopt },
        DeclaredEncodingCase { "Latin-1 with a zero byte", latin1Declaration + std::string ("<r a=\"x\"/>\0<s/>", 15), GuardedXmlReader::presetFile, std::nullopt },
        DeclaredEncodingCase { "Latin-1 with a control character", latin1Declaration + "<r a=\"\x01\xe9\"/>", GuardedXmlReader::presetFile, std::nullopt },
        DeclaredEncodingCase { "Latin-1 with entities", latin1Declaration + "<!DOCTYPE r [<!ENTITY e \"\xe9\">]><r a=\"&e;\"/>", GuardedXmlReader::presetFile, std::nullopt },
        DeclaredEncodingCase { "Latin-1 root left open", latin1Declaration + "<r a=\"\xe9\">", GuardedXmlReader::presetFile, std::nullopt },
        DeclaredEncodingCase { "Latin-1 past the byte limit", latin1DocumentOf (4097), smallPresetLimits, std::nullopt },
        DeclaredEncodingCase { "Latin-1 past the depth limit", latin1Declaration + "<r a=\"\xe9\"><b><c><d/></c></b></r>", smallPresetLimits, std::nullopt }));

TEST (DeclaredEncoding, IsReadFromTheDeclarationAtTheStartOnly)
{
    const std::pair<std::string, const char*> cases[] = {
        { "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r/>", "ISO-8859-1" },
        { "\xef\xbb\xbf<?xml version='1.0' encoding = 'windows-1252'?><r/>", "windows-1252" },
        { "<?xml version=\"1.0\"?><r/>", "" },
        { "<r/>", "" },
        { "<?xml version=\"1.0\" encoding=\"\"?><r/>", "" },
        { "<?xml version=\"1.0\" encoding=\"ISO 8859-1\"?><r/>", "" },
        { "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"", "" },
        { "<?xmlencoding=\"ISO-8859-1\"?><r/>", "" },
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ (GuardedXmlReader::declaredEncoding (bytes.data(), bytes.size()), expected) << bytes;
    EXPECT_EQ (GuardedXmlReader::declaredEncoding (nullptr, 0), "");

    for (const auto* name : { "ISO-8859-1", "iso-8859-1", "ISO_8859-1", "ISO8859-1", "latin1", "LATIN1", "l1", "iso-ir-100", "IBM819", "CP819", "csISOLatin1" })
        EXPECT_TRUE (GuardedXmlReader::isLatin1Name (name)) << name;
    for (const auto* name : { "", "UTF-8", "windows-1252", "ISO-8859-15", "latin9", "ISO-8859-1 ", "US-ASCII" })
        EXPECT_FALSE (GuardedXmlReader::isLatin1Name (name)) << name;
}

class OutsideXmlFile : public testing::TestWithParam<outsidefiles::Kind>
{
protected:
    testsupport::ScopedDataFolder data;
};

TEST_P (OutsideXmlFile, IsRefusedWithoutWaitingOrReadingWithoutEnd)
{
    const auto file = data.root().getChildFile ("outside.xml");
    outsidefiles::make (GetParam(), file.getFullPathName().toStdString(), "Cantiflora_SETTINGS");

    EXPECT_EQ (GuardedXmlReader::readFile (file, GuardedXmlReader::settingsStore), nullptr);
    outsidefiles::remove (file.getFullPathName().toStdString());
}

INSTANTIATE_TEST_SUITE_P (Kinds,
                          OutsideXmlFile,
                          testing::ValuesIn (outsidefiles::allKinds()),
                          outsidefiles::KindName());

TEST (OutsideXmlFile, RegularFileAndALinkToOneAreRead)
{
    testsupport::ScopedDataFolder data;
    const auto file = data.root().getChildFile ("store.xml");
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\"?><r a=\"1\"/>"));
    const auto link = data.root().getChildFile ("link.xml");
    ASSERT_TRUE (file.createSymbolicLink (link, true));

    for (const auto& path : { file, link })
    {
        const auto element = GuardedXmlReader::readFile (path, GuardedXmlReader::settingsStore);
        ASSERT_NE (element, nullptr) << path.getFullPathName();
        EXPECT_EQ (element->getIntAttribute ("a"), 1);
    }
}
} // namespace
