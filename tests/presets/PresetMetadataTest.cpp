/*
 * Runs the preset metadata reader and writer on real files in a temporary library and checks what
 * is on disk afterwards. Rating texts are parsed first; the fixture tests then write a raw preset,
 * go through a PresetBrowser, and mostly parse the result again on their own, so that a mistake in
 * the browser's reader cannot hide one in its writer. A document the reader turns down gives empty
 * metadata, and a write to it must fail and leave it alone. The last tests put a FIFO, links and
 * read-only entries in the way.
 */
#include "PresetTestSupport.h"
#include "core/OutsideText.h"
#include "presets/PresetMetadataFile.h"

#include <unistd.h>

namespace
{
using presetstest::presetNested;
using presetstest::presetOfBytes;
using presetstest::presetXml;
using Metadata = torvel::PresetBrowser::PresetMetadata;

struct RatingCase
{
    const char* text;
    int rating;
};

class RatingText : public testing::TestWithParam<RatingCase>
{
};

TEST_P (RatingText, ReadsLikeStrtolClampedToFive)
{
    EXPECT_EQ (torvel::PresetMetadataFile::parseRating (GetParam().text), GetParam().rating) << "'" << GetParam().text << "'";
}

// Leading spaces, a sign and trailing text are taken as strtol takes them, and text without a
// number gives 0. The last case pins the order of the steps: 4294967299 is 2^32 + 3, which is 3
// once cut to 32 bits; clamping the wide value first would give 5.
INSTANTIATE_TEST_SUITE_P (Texts,
                          RatingText,
                          testing::Values (RatingCase { "", 0 },
                                           RatingCase { " 3 stars", 3 },
                                           RatingCase { "-2", 0 },
                                           RatingCase { "+4", 4 },
                                           RatingCase { "9", 5 },
                                           RatingCase { "great", 0 },
                                           RatingCase { "4294967299", 3 }));

struct PresetMetadataFixture : presetstest::PresetLibraryFixture
{
    std::unique_ptr<torvel::PresetBrowser> browser = makeBrowser();

    juce::File writeRaw (const juce::String& name, const juce::String& text)
    {
        const auto file = root.getChildFile ("User").getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }

    static std::unique_ptr<juce::XmlElement> parse (const juce::File& file) { return juce::parseXML (file); }
};

TEST_F (PresetMetadataFixture, AWriteKeepsTheStateForeignAttributesAndTheLegacyRootAttributes)
{
    const auto file = writeRaw ("Organ.qmp",
                                presetXml ("<Other keep=\"1\"/><metadata Rating=\"4\" colour=\"red\"/>",
                                           " presetRating=\"2\" presetTags=\"old\" presetAuthor=\"Ann\""));
    // The element is found under a lower-case name and its Rating under a capital letter, and it
    // wins over the presetRating of 2 on the root.
    EXPECT_EQ (browser->readPresetMetadata (file).rating, 4);

    ASSERT_TRUE (browser->writePresetMetadata (file, { 5, "warm, soft", "Bea" }).wasOk());

    const auto document = parse (file);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getStringAttribute ("Volume"), "0.5");
    EXPECT_EQ (document->getStringAttribute ("presetRating"), "2");
    EXPECT_EQ (document->getStringAttribute ("presetTags"), "old");
    EXPECT_EQ (document->getStringAttribute ("presetAuthor"), "Ann");
    EXPECT_EQ (document->getChildByName ("Other")->getStringAttribute ("keep"), "1");

    const auto* metadata = document->getChildByName ("metadata");
    ASSERT_NE (metadata, nullptr);
    // Still Other and metadata: the write updated the element it found and added no PresetMetadata
    // next to it.
    EXPECT_EQ (document->getNumChildElements(), 2);
    // The existing attributes keep their places; the exact names are appended after them.
    juce::StringArray names;
    for (int i = 0; i < metadata->getNumAttributes(); ++i)
        names.add (metadata->getAttributeName (i) + "=" + metadata->getAttributeValue (i));
    EXPECT_EQ (names.joinIntoString (","), "Rating=4,colour=red,rating=5,tags=warm, soft,author=Bea");

    // The element now holds both Rating=4 and rating=5, so the reader has to prefer the exact
    // name; taking the first match without regard to case would give 4.
    const auto reread = browser->readPresetMetadata (file);
    EXPECT_EQ (reread.rating, 5);
    EXPECT_EQ (reread.tags, "warm, soft");
    EXPECT_EQ (reread.author, "Bea");
}

TEST_F (PresetMetadataFixture, LegacyRootAttributesAreReadAndANewElementIsAddedBesideThem)
{
    const auto file = writeRaw ("Legacy.qmp", presetXml ({}, " presetRating=\"9\" presetTags=\"t\""));
    const auto before = browser->readPresetMetadata (file);
    EXPECT_EQ (before.rating, 5);
    EXPECT_EQ (before.tags, "t");

    // Writing the values just read puts them into a new element, with the attributes in the fixed
    // order rating, tags, author. The root keeps its unclamped 9, so a later read depends on the
    // element taking precedence.
    ASSERT_TRUE (browser->writePresetMetadata (file, before).wasOk());
    const auto document = parse (file);
    const auto* element = document->getChildByName ("PresetMetadata");
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getAttributeName (0), "rating");
    EXPECT_EQ (element->getAttributeName (1), "tags");
    EXPECT_EQ (element->getAttributeName (2), "author");
    EXPECT_EQ (document->getStringAttribute ("presetRating"), "9");
}

TEST_F (PresetMetadataFixture, OnlyTheFirstOfTwoMetadataChildrenIsReadAndUpdated)
{
    const auto file = writeRaw ("Two.qmp", presetXml ("<PresetMetadata rating=\"1\"/><QuillmoorePresetMetadata rating=\"4\"/>"));
    // Document order decides: the 1 is read, the write turns it into 3, and the 4 in the second
    // child stays.
    EXPECT_EQ (browser->readPresetMetadata (file).rating, 1);
    ASSERT_TRUE (browser->writePresetMetadata (file, { 3, {}, {} }).wasOk());
    const auto document = parse (file);
    EXPECT_EQ (document->getChildElement (0)->getStringAttribute ("rating"), "3");
    EXPECT_EQ (document->getChildElement (1)->getStringAttribute ("rating"), "4");
}

TEST_F (PresetMetadataFixture, AWriteGoesThroughAHiddenSiblingThatIsNeverListed)
{
    const auto file = writeRaw ("Organ.qmp", presetXml());
    ASSERT_TRUE (browser->writePresetMetadata (file, { 2, {}, {} }).wasOk());
    // No flag excludes hidden files here, so a sibling left behind would make the count 2.
    const auto left = file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*");
    ASSERT_EQ (left.size(), 1);
    EXPECT_EQ (left[0], file);
    // No temporary file of the framework's own naming scheme (name_temp<hex>.qmp) either.
    scan (*browser);
    EXPECT_EQ (listedPresets (*browser), "User/Organ.qmp");
}

struct RefusedDocument
{
    const char* name;
    std::string text;
    const char* message;
};

class RefusedPresetDocument : public presetstest::PresetLibraryFixture, public testing::WithParamInterface<RefusedDocument>
{
};

TEST_P (RefusedPresetDocument, IsReadAsEmptyAndNeverRewritten)
{
    const auto file = root.getChildFile ("User/Bad.qmp");
    file.getParentDirectory().createDirectory();
    file.replaceWithText (GetParam().text);
    const auto browser = makeBrowser();

    const auto metadata = browser->readPresetMetadata (file);
    EXPECT_EQ (metadata.rating, 0);
    EXPECT_TRUE (metadata.tags.isEmpty());
    const auto result = browser->writePresetMetadata (file, { 4, "x", "y" });
    EXPECT_EQ (result.getErrorMessage(), GetParam().message);
    EXPECT_EQ (file.loadFileAsString(), juce::String (GetParam().text));
}

// The limits are tested one step beyond: (1 << 20) + 1 is 1048577 bytes against 1048576 in 1 MiB,
// and 17 levels against 16. The Entity document carries a document type with an entity of its own
// and is refused as if it were invalid. In DeepAndUnclosed the text is cut after 150 characters,
// and the broken XML is reported in preference to the depth. The names become part of the test
// names, where GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (Documents,
                          RefusedPresetDocument,
                          testing::Values (RefusedDocument { "NotXml", "just text", "Preset is not valid XML" },
                                           RefusedDocument { "Entity", "<!DOCTYPE r [<!ENTITY e \"x\">]><r><PresetMetadata rating=\"&e;\"/></r>", "Preset is not valid XML" },
                                           RefusedDocument { "Unclosed", "<Cantiflora_SETTINGS><PresetMetadata rating=\"2\"/>", "Preset is not valid XML" },
                                           RefusedDocument { "AboveTheSizeLimit", presetOfBytes ((1 << 20) + 1), "Preset is larger than 1 MiB" },
                                           RefusedDocument { "DeeperThanTheLimit", presetNested (17), "Preset is nested deeper than 16 levels" },
                                           RefusedDocument { "DeepAndUnclosed", presetNested (17).substr (0, 150), "Preset is not valid XML" }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (PresetMetadataFixture, APresetNestedToTheReadersLimitTakesItsMetadata)
{
    // Sixteen levels: the metadata element goes under the root, so the document stays within them.
    const auto file = root.getChildFile ("User/Deep.qmp");
    file.getParentDirectory().createDirectory();
    const auto text = presetNested (16);
    ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
    EXPECT_TRUE (browser->writePresetMetadata (file, { 3, "t", "a" }).wasOk());
    EXPECT_EQ (browser->readPresetMetadata (file).rating, 3);
}

TEST_F (PresetMetadataFixture, APresetDeclaredInLatin1IsReadSoByTheScanAndWrittenBackInUtf8)
{
    const auto file = root.getChildFile ("User/Vieux.qmp");
    file.getParentDirectory().createDirectory();
    // Byte E9 is é in ISO-8859-1, but followed by a plain letter it is not valid UTF-8, so the
    // reader gets these texts right only by obeying the declared encoding. They are written as raw
    // bytes because replaceWithText would encode them itself.
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Cantiflora_SETTINGS Volume=\"0.25\" Name=\"Pr\xe9lude\">"
                               "<PresetMetadata rating=\"2\" tags=\"\xe9glise\" author=\"Am\xe9lie\"/></Cantiflora_SETTINGS>\n";
    ASSERT_TRUE (file.replaceWithData (latin1.data(), latin1.size()));
    const auto amelie = juce::String::fromUTF8 ("Am\xc3\xa9lie");

    scan (*browser);
    const auto* entry = entryNamed (*browser, "Vieux.qmp");
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->rating, 2);
    EXPECT_EQ (entry->tags, juce::String::fromUTF8 ("\xc3\xa9glise"));
    EXPECT_EQ (entry->author, amelie);

    // The values go from the scanned entry back into the file, so accented text makes the whole
    // trip from Latin-1 through a string to UTF-8.
    ASSERT_TRUE (browser->writePresetMetadata (file, { 4, entry->tags, entry->author }).wasOk());
    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    const auto text = written.toString();
    EXPECT_TRUE (torvel::OutsideText::isStrictUtf8 (static_cast<const char*> (written.getData()), written.getSize()));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;
    const auto rewritten = juce::parseXML (text);
    ASSERT_NE (rewritten, nullptr);
    EXPECT_EQ (rewritten->getStringAttribute ("Name"), juce::String::fromUTF8 ("Pr\xc3\xa9lude")) << "the whole document is read again as written";
    const auto metadata = browser->readPresetMetadata (file);
    EXPECT_EQ (metadata.rating, 4);
    EXPECT_EQ (metadata.author, amelie);
}

TEST_F (PresetMetadataFixture, AFifoInPlaceOfAPresetIsNeitherWaitedOnNorReplaced)
{
    const auto fifo = root.getChildFile ("User/Pipe.qmp");
    fifo.getParentDirectory().createDirectory();
    // Opening a FIFO for reading normally blocks until someone opens it for writing, which no one
    // does here, so a reader that simply opened the path would hang the test. It has to come back
    // as an empty document instead, hence the XML message.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (browser->readPresetMetadata (fifo).rating, 0);
    EXPECT_EQ (browser->writePresetMetadata (fifo, { 1, {}, {} }).getErrorMessage(), "Preset is not valid XML");
}

TEST_F (PresetMetadataFixture, APresetOutsideTheLibraryOrThroughALinkedFolderIsNotWritten)
{
    const auto outside = data.root().getChildFile ("elsewhere");
    outside.createDirectory();
    const auto outsideFile = outside.getChildFile ("Organ.qmp");
    outsideFile.replaceWithText (presetXml());
    presetstest::makeLink (root.getChildFile ("Linked"), outside);
    const auto before = outsideFile.loadFileAsString();

    // Both paths reach the same file. The second one begins with the library root, so comparing
    // path text would accept it; the link has to be resolved first.
    for (const auto& file : { outsideFile, root.getChildFile ("Linked/Organ.qmp") })
    {
        EXPECT_EQ (browser->writePresetMetadata (file, { 5, {}, {} }).getErrorMessage(), "Preset is not in the preset library");
        EXPECT_EQ (outsideFile.loadFileAsString(), before);
    }
}

TEST_F (PresetMetadataFixture, AReadOnlyPresetOrFolderIsLeftAsItWas)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";

    const auto file = writeRaw ("Locked.qmp", presetXml());
    const auto before = file.loadFileAsString();
    file.setReadOnly (true);
    EXPECT_EQ (browser->writePresetMetadata (file, { 5, {}, {} }).getErrorMessage(), "Could not write preset metadata");
    // Undone before the next step, so that the folder's permission alone can make the second write
    // fail.
    file.setReadOnly (false);

    const auto folder = file.getParentDirectory();
    // The file itself is writable now, but a write goes through a sibling, and neither creating
    // one nor renaming it is possible without write permission on the folder.
    folder.setReadOnly (true);
    EXPECT_EQ (browser->writePresetMetadata (file, { 5, {}, {} }).getErrorMessage(), "Could not write preset metadata");
    folder.setReadOnly (false);
    EXPECT_EQ (file.loadFileAsString(), before);
}
} // namespace
