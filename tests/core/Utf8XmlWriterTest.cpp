// The UTF-8 XML writer: ASCII comes out byte for byte as the framework's writer makes it (its
// layout, wrapping and references), text beyond ASCII as its UTF-8 bytes, and every document reads
// back through the guarded reader as the element it was written from.
#include "core/Utf8XmlWriter.h"
#include "core/GuardedXmlReader.h"

#include <gtest/gtest.h>

namespace
{
struct WriterCase
{
    const char* name;
    const char* text;
};

/** An element with attributes long enough to wrap, a child with text and markup characters, a
    nested empty child, and the given text in attributes and a text node. */
std::unique_ptr<juce::XmlElement> elementWith (const juce::String& text)
{
    auto root = std::make_unique<juce::XmlElement> ("Cantiflora_SETTINGS");
    root->setAttribute ("Volume", 0.5);
    root->setAttribute ("Locks", "Reverb Amount|Chorus Depth|Drive & Tone <all> \"quoted\" 'single'");
    root->setAttribute ("Lines", "one\ntwo\r\tthree ^`");
    // Last, so that the places where a line wraps (counted in bytes) are the same for both writers.
    root->setAttribute ("Name", text);
    auto* metadata = root->createNewChildElement ("PresetMetadata");
    metadata->setAttribute ("tags", text);
    metadata->addTextElement ("a < b & " + text + "\nnext line");
    metadata->createNewChildElement ("Empty");
    root->createNewChildElement ("Other")->setAttribute ("x", 1);
    return root;
}

class Utf8XmlWriterDocument : public testing::TestWithParam<WriterCase>
{
};

TEST_P (Utf8XmlWriterDocument, ReadsBackAsWrittenAndSpellsOnlyMarkupAsReferences)
{
    const auto text = juce::String::fromUTF8 (GetParam().text);
    const auto element = elementWith (text);
    const auto written = torvel::Utf8XmlWriter::document (*element);

    const auto read = torvel::GuardedXmlReader::parse (written.data(), written.size(), torvel::GuardedXmlReader::hostChunk);
    ASSERT_NE (read, nullptr) << written;
    EXPECT_TRUE (read->isEquivalentTo (element.get(), false)) << written;

    // The framework's writer, with every reference to a character beyond ASCII put back as the
    // character itself, gives the same bytes.
    auto expected = element->toString();
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c >= 0x80)
            expected = expected.replace ("&#" + juce::String (static_cast<int> (c)) + ";", juce::String::charToString (c));
    }
    EXPECT_EQ (written, expected.toStdString());
    EXPECT_EQ (written.find ("&#" + std::to_string (0xe9)), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P (Texts,
                          Utf8XmlWriterDocument,
                          testing::Values (WriterCase { "ascii", "Night Drive" },
                                           WriterCase { "latin_letters", "Pr\xc3\xa9lude \xc3\xa0 l'\xc3\xa9glise" },
                                           WriterCase { "other_scripts", "\xe6\x97\xa5\xe6\x9c\xac \xd0\x9e\xd1\x80\xd0\xb3\xd0\xb0\xd0\xbd \xf0\x9f\x8e\xb9" },
                                           WriterCase { "thirty_letters", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9" }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (Utf8XmlWriter, TextOfTwoByteLettersKeepsItsSizeWhereReferencesWouldTripleIt)
{
    const auto letters = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 200000);
    juce::XmlElement element ("Cantiflora_SETTINGS");
    element.setAttribute ("Name", letters);

    const auto written = torvel::Utf8XmlWriter::document (element);
    EXPECT_LT (written.size(), letters.getNumBytesAsUTF8() + 100);
    EXPECT_GT (element.toString().getNumBytesAsUTF8(), 3 * letters.getNumBytesAsUTF8()) << "the framework's own writer";
    const auto read = torvel::GuardedXmlReader::parse (written.data(), written.size(), torvel::GuardedXmlReader::presetFile);
    ASSERT_NE (read, nullptr);
    EXPECT_EQ (read->getStringAttribute ("Name"), letters);
}

TEST (Utf8XmlWriter, CharactersXmlCannotHoldAreWrittenSoThatTheReaderRefusesThem)
{
    juce::XmlElement element ("Cantiflora_SETTINGS");
    element.setAttribute ("Name", juce::String::charToString (static_cast<juce::juce_wchar> (1)) + "x" + juce::String::charToString (static_cast<juce::juce_wchar> (0xFFFE)));
    const auto written = torvel::Utf8XmlWriter::document (element);
    EXPECT_NE (written.find ("&#1;x&#65534;"), std::string::npos) << written;
    EXPECT_EQ (torvel::GuardedXmlReader::parse (written.data(), written.size(), torvel::GuardedXmlReader::presetFile), nullptr);
}
} // namespace
