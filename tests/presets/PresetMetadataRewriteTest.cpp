// A rating, tag or author change rewrites only the metadata of a preset file: everything else in
// the file (comments, layout, text beyond ASCII) stays as it was, text is written in UTF-8, and
// the file stays one the preset reader reads. A change whose file the reader would refuse is not
// written: the file stays as it was, the row shows what is on disk and the user is told.
#include "PresetTestSupport.h"
#include "core/GuardedXmlReader.h"

namespace
{
// Kept as a string of its own because a hex escape also takes in any hex digits right after it.
// The constants here are used to build the tables below, so they have to stay above them:
// initialisation follows the order in the file.
const std::string eAcute = "\xc3\xa9";
const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

std::string repeated (const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// The length is passed on, so the text need not end at a zero byte.
juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

// Returns an empty string for an empty file and for one that cannot be read. The block's data
// pointer is not used when the size is 0.
std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block.getSize() == 0 ? std::string() : std::string (static_cast<const char*> (block.getData()), block.getSize());
}

struct RewriteCase
{
    const char* name;
    std::string before;
    std::string after;
};

// Has to match the values passed to writePresetMetadata() below, in the order in which the
// attributes are written.
const std::string newMetadata = "rating=\"3\" tags=\"warm " + eAcute + "glise\" author=\"Zo\xc3\xab\"";

// The expected texts show what a rewrite may touch. Other attributes of the metadata element stay,
// with character references such as &#233; turned into plain letters. A new element copies the
// line ends and indentation of the file, a missing declaration is added, and metadata nested in
// another element or in CDATA is left alone. In Latin-1 files the byte E9 becomes C3 A9, even in
// comments.
const RewriteCase rewriteCases[] = {
    { "comments_and_layout_stay",
      declaration + "\n<!-- made by hand -->\n<Cantiflora_SETTINGS Volume=\"0.5\" Name=\"Pr" + eAcute + "lude\">\n  <!-- the stops -->\n  <PresetMetadata rating=\"1\" tags=\"old\" author=\"Ann\" colour=\"&#233;t&#xE9;\"><!-- inside --></PresetMetadata>\n</Cantiflora_SETTINGS>\n<!-- after -->\n",
      declaration + "\n<!-- made by hand -->\n<Cantiflora_SETTINGS Volume=\"0.5\" Name=\"Pr" + eAcute + "lude\">\n  <!-- the stops -->\n  <PresetMetadata " + newMetadata + " colour=\"" + eAcute + "t" + eAcute + "\"><!-- inside --></PresetMetadata>\n</Cantiflora_SETTINGS>\n<!-- after -->\n" },
    { "new_element_on_its_own_line",
      declaration + "\r\n\r\n<Cantiflora_SETTINGS Volume=\"0.5\">\r\n  <Other a=\"1\"/>\r\n</Cantiflora_SETTINGS>\r\n",
      declaration + "\r\n\r\n<Cantiflora_SETTINGS Volume=\"0.5\">\r\n  <Other a=\"1\"/>\r\n  <PresetMetadata " + newMetadata + "/>\r\n</Cantiflora_SETTINGS>\r\n" },
    { "empty_root_opens",
      declaration + "\n<Cantiflora_SETTINGS Volume=\"0.5\"/>\n<!-- end -->\n",
      declaration + "\n<Cantiflora_SETTINGS Volume=\"0.5\">\n  <PresetMetadata " + newMetadata + "/>\n</Cantiflora_SETTINGS>\n<!-- end -->\n" },
    { "declaration_added_where_none",
      "<Cantiflora_SETTINGS Volume=\"0.5\"><!-- c --><Metadata rating=\"2\"/></Cantiflora_SETTINGS>",
      declaration + "\n<Cantiflora_SETTINGS Volume=\"0.5\"><!-- c --><Metadata " + newMetadata + "/></Cantiflora_SETTINGS>" },
    { "only_the_roots_own_child_changes",
      declaration + "<Cantiflora_SETTINGS Note='a>b' Other=\"x/> &gt;\"><Group><Metadata rating=\"5\"/></Group><![CDATA[<Metadata rating=\"4\"/>]]><PresetMetadata rating='1'>text</PresetMetadata></Cantiflora_SETTINGS>",
      declaration + "<Cantiflora_SETTINGS Note='a>b' Other=\"x/> &gt;\"><Group><Metadata rating=\"5\"/></Group><![CDATA[<Metadata rating=\"4\"/>]]><PresetMetadata " + newMetadata + ">text</PresetMetadata></Cantiflora_SETTINGS>" },
    { "latin1_becomes_utf8",
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!-- \xe9t\xe9 -->\n<Cantiflora_SETTINGS Name=\"Pr\xe9lude\"><PresetMetadata rating=\"2\"/></Cantiflora_SETTINGS>\n",
      declaration + "\n<!-- " + eAcute + "t" + eAcute + " -->\n<Cantiflora_SETTINGS Name=\"Pr" + eAcute + "lude\"><PresetMetadata " + newMetadata + "/></Cantiflora_SETTINGS>\n" },
};

class MetadataRewrite : public presetstest::PresetLibraryFixture, public testing::WithParamInterface<RewriteCase>
{
};

TEST_P (MetadataRewrite, ChangesTheMetadataAloneAndReadsBack)
{
    const auto file = root.getChildFile ("User/Hand.qmp");
    file.getParentDirectory().createDirectory();
    // Written as raw bytes, so that line ends and encoding reach the browser just as the table has
    // them.
    ASSERT_TRUE (file.replaceWithData (GetParam().before.data(), GetParam().before.size()));
    const auto browser = makeBrowser();

    // No scan is needed first, since the method works on the file it is given.
    const auto result = browser->writePresetMetadata (file, { 3, utf8 ("warm " + eAcute + "glise"), utf8 ("Zo\xc3\xab") });
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (bytesOf (file), GetParam().after);
    const auto metadata = browser->readPresetMetadata (file);
    EXPECT_EQ (metadata.rating, 3);
    EXPECT_EQ (metadata.tags, utf8 ("warm " + eAcute + "glise"));
    EXPECT_EQ (metadata.author, utf8 ("Zo\xc3\xab"));
}

INSTANTIATE_TEST_SUITE_P (Documents, MetadataRewrite, testing::ValuesIn (rewriteCases), [] (const auto& testInfo) { return std::string (testInfo.param.name); });

/** A preset whose Name is filled with characters to exactly totalBytes bytes: "é" in UTF-8, or
    byte 0xE9 in a document that declares ISO-8859-1. */
std::string presetFilledTo (std::size_t totalBytes, bool isLatin1, const std::string& metadata)
{
    // The head names the encoding that the filling really uses. A mismatch would make the reader
    // take the letters for something else.
    const std::string head = std::string ("<?xml version=\"1.0\" encoding=\"") + (isLatin1 ? "ISO-8859-1" : "UTF-8") + "\"?>\n<Cantiflora_SETTINGS Volume=\"0.5\" Name=\"";
    const std::string tail = "\">" + metadata + "</Cantiflora_SETTINGS>\n";
    // totalBytes must not be smaller than head and tail together, as the unsigned subtraction
    // would wrap round to a huge number.
    const auto fill = totalBytes - head.size() - tail.size();
    const std::string letter = isLatin1 ? "\xe9" : eAcute;
    // A UTF-8 letter takes two bytes, so an odd remainder is made up with one x: 5 bytes to fill
    // give two letters and an x.
    auto name = repeated (letter, static_cast<int> (fill / letter.size()));
    name.append (fill - name.size(), 'x');
    return head + name + tail;
}

const std::string unrated = "<PresetMetadata rating=\"0\" tags=\"\" author=\"\"/>";

struct LimitCase
{
    const char* name;
    std::string before;
    bool isWritten;
};

// The limit applies to the text as UTF-8 after the change. Half a MiB less 100 bytes in Latin-1 is
// 524,188 bytes and at most doubles to 1,048,376, just below 1,048,576. A full MiB in Latin-1
// comes close to 2 MiB, and a UTF-8 file of exactly 1 MiB has no room for a new metadata element.
const LimitCase limitCases[] = {
    { "utf8_of_400_kb", presetFilledTo (400 << 10, false, unrated), true },
    { "utf8_one_byte_under_1_mib", presetFilledTo ((1 << 20) - 1, false, unrated), true },
    { "latin1_of_half_a_mib", presetFilledTo ((1 << 19) - 100, true, unrated), true },
    { "utf8_of_1_mib_without_metadata", presetFilledTo (1 << 20, false, {}), false },
    { "latin1_of_1_mib", presetFilledTo (1 << 20, true, unrated), false },
};

class RatingAtTheReadersLimit : public presetstest::PresetLibraryFixture, public testing::WithParamInterface<LimitCase>
{
};

TEST_P (RatingAtTheReadersLimit, IsWrittenSoThatThePresetStillLoadsOrRefusedAndTold)
{
    const auto file = root.getChildFile ("User/Full.qmp");
    file.getParentDirectory().createDirectory();
    const auto& before = GetParam().before;
    ASSERT_TRUE (file.replaceWithData (before.data(), before.size()));
    // The result is used without a null check, so each document in the table has to be one that
    // the reader accepts before the change.
    const auto nameBefore = torvel::GuardedXmlReader::parse (before.data(), before.size(), torvel::GuardedXmlReader::presetFile)->getStringAttribute ("Name");
    const auto browser = makeBrowser();
    // The click further down is aimed by its x position, so the columns need their widths first.
    placeInWindowPanel (*browser);
    scan (*browser);
    // A row is a position in the visible list, not an index into the entries, so the file is
    // looked up through both. It stays -1 if the preset is not listed.
    int row = -1;
    for (int r = 0; r < browser->getVisiblePresets().size(); ++r)
        if (browser->getPresetEntries()[browser->getVisiblePresets()[r]].file == file)
            row = r;
    ASSERT_GE (row, 0);

    browser->clickPresetRow (row, 232); // the second rating dot

    if (GetParam().isWritten)
    {
        // The text after << is evaluated only when the check fails, so back() is not called on an
        // empty list.
        EXPECT_TRUE (desktop.boxes.empty()) << desktop.boxes.back().box.text;
        const auto document = torvel::GuardedXmlReader::readFile (file, torvel::GuardedXmlReader::presetFile);
        ASSERT_NE (document, nullptr) << "the preset reader takes the file: " << file.getSize() << " bytes";
        EXPECT_EQ (document->getStringAttribute ("Name"), nameBefore);
        EXPECT_EQ (browser->readPresetMetadata (file).rating, 2);
        const auto readText = torvel::GuardedXmlReader::readableText (before.data(), before.size(), torvel::GuardedXmlReader::presetFile);
        // The rating changes from 0 to 2, one digit for another, so the metadata adds no bytes.
        // Measuring the old text in UTF-8 counts two bytes for each accented Latin-1 letter.
        EXPECT_EQ (file.getSize(), static_cast<juce::int64> (readText->size())) << "the text keeps the size it has in UTF-8";
        return;
    }
    const juce::String told = "Preset would be larger than 1 MiB: the change was not saved";
    EXPECT_EQ (bytesOf (file), before) << "the file is left as it was";
    // The click must not leave its new rating in the list once the write has been refused.
    EXPECT_EQ (entryNamed (*browser, "Full.qmp")->rating, 0) << "the row shows what is on disk";
    EXPECT_EQ (browser->getStatusText(), told);
    ASSERT_EQ (desktop.boxes.size(), 1u);
    EXPECT_EQ (desktop.boxes[0].box.text, told);
}

// Uses the parameterised fixture without being parameterised itself, so it runs once and must not
// call GetParam().
TEST_F (RatingAtTheReadersLimit, OfAUtf16PresetIsToldForItsEncodingAndNothingIsWritten)
{
    const auto file = root.getChildFile ("User/Wide.qmp");
    file.getParentDirectory().createDirectory();
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end: a byte order mark of 2 bytes and 7 characters of 2 bytes each make 16.
    const std::string wide ("\xff\xfe<\0C\0a\0n\0t\0/\0>\0", 16);
    ASSERT_TRUE (file.replaceWithData (wide.data(), wide.size()));
    const auto browser = makeBrowser();

    const auto result = browser->writePresetMetadata (file, { 2, {}, {} });
    // The message names the encoding, so this refusal can be told apart from the one for size.
    EXPECT_EQ (result.getErrorMessage(), "Preset is written in UTF-16, which cannot be read");
    EXPECT_EQ (bytesOf (file), wide);
}

INSTANTIATE_TEST_SUITE_P (Presets, RatingAtTheReadersLimit, testing::ValuesIn (limitCases), [] (const auto& testInfo) { return std::string (testInfo.param.name); });
} // namespace
