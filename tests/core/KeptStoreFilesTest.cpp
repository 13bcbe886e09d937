// The files the organ keeps for itself (the product and shared settings stores, the MIDI-learn map,
// the preset favourites) when they hold what their readers refuse: one change saved through each
// store's own writer, and the file's bytes are still there, under a name that says so, beside a
// new file that holds the change; nothing kept is ever replaced, by a later write of this process
// or of others.
#include "TestSupport.h"

#include "core/CantifloraProcessor.h"
#include "core/GuardedXmlReader.h"
#include "core/KeptFileNotices.h"
#include "core/ProductInfo.h"
#include "presets/PresetFavouritesFile.h"
#include "support/ProcessesAtOnce.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
/** One of the organ's own stores: its file, a document of its kind, one change saved through its
    writer, and its reader's view of the change. */
struct Store
{
    const char* name;
    const char* fileName;
    /** A document of the store's kind whose one non-ASCII letter is written by letter. */
    std::function<std::string (const std::string& letter)> document;
    /** Saves one change through the store's own writer; true when the writer says it wrote. */
    std::function<bool (testsupport::ProcessorFixture&)> saveChange;
    /** True when the store's file, read as its reader reads it, holds that change. */
    std::function<bool (const juce::File&)> holdsChange;
    /** The title of the bell's notice ("settings file"); empty for the favourites, which the
        browser tells. */
    const char* noticeName;
};

/** What a file holds: a document with one Latin-1 letter, one cut short, one beyond the limits. */
struct Content
{
    const char* name;
    std::function<std::string (const Store&)> bytes;
    const char* why;
};

const std::string latin1E = "\xe9";
const std::string utf8E = "\xc3\xa9";
// Beyond the largest limit of the four stores (4 MiB).
constexpr std::size_t oversizedBytes = 5u << 20;

std::vector<Store> stores()
{
    return {
        { "ProductSettings",
          "Cantiflora.qms",
          [] (const std::string& e) { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Cantiflora_GLOBAL_SETTINGS CaseSound=\"0\" CustomSamplesPath=\"/samples/Caf" + e + "\" MIDIchannel=\"3\"/>\n"; },
          [] (testsupport::ProcessorFixture& fixture) {
              // The options writer the editor calls after a resize settles.
              fixture.processor->windowScale = 1.5;
              fixture.processor->saveGlobalOptions();
              return true;
          },
          [] (const juce::File&) { return ProductInfo().getProductDouble ("WindowSize", 0.0) == 1.5; },
          "settings file" },
        { "SharedSettings",
          "Quillmoore.qms",
          [] (const std::string& e) { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QUILLMOORE_GLOBAL_SETTINGS QM-DarkMode=\"0\" QM-Owner=\"Ren" + e + "e\"/>\n"; },
          [] (testsupport::ProcessorFixture&) {
              ProductInfo info;
              info.loadGlobalSettings (true);
              info.setGlobalInt ("QM-LHMouse", 1, false);
              info.saveGlobalSettings();
              return true;
          },
          [] (const juce::File&) { return ProductInfo().getGlobalInt ("QM-LHMouse", 0) == 1; },
          "settings file" },
        { "MidiLearnMap",
          "Cantiflora.qma",
          [] (const std::string& e) { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Cantiflora_MidiLearn VibratoAmount=\"12\" Volume=\"7\" Caf" + e + "=\"9\"/>\r\n"; },
          [] (testsupport::ProcessorFixture& fixture) {
              auto& learn = fixture.processor->midiLearn;
              learn.bindController (testsupport::parameterNamed (*fixture.processor, "Volume").getParameterIndex(), 21);
              return learn.saveMap();
          },
          [] (const juce::File& file) {
              const auto map = torvel::GuardedXmlReader::readFile (file, torvel::GuardedXmlReader::midiLearnMap);
              return map != nullptr && map->getIntAttribute ("Volume", -1) == 21;
          },
          "MIDI-learn file" },
        { "Favourites",
          "Cantiflora.fav",
          [] (const std::string& e) {
              return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QuillmoorePresetFavorites>\r\n  <Preset path=\"User/a.qmp\"/>\r\n  <Preset path=\"User/Caf" + e + ".qmp\"/>\r\n  <Preset path=\"Jazz/c.qmp\"/>\r\n</QuillmoorePresetFavorites>\r\n";
          },
          [] (testsupport::ProcessorFixture& fixture) {
              // The writer of the browser's star click.
              const auto file = fixture.data.settingsFolder().getChildFile ("Cantiflora.fav");
              juce::StringArray keys;
              torvel::StoreFileWriter::Outcome outcome;
              return torvel::PresetFavouritesFile::update (file, { "User/Pads/b.qmp" }, {}, keys, outcome).wasOk() && keys == juce::StringArray ("User/Pads/b.qmp");
          },
          [] (const juce::File& file) { return torvel::PresetFavouritesFile::read (file) == juce::StringArray ("User/Pads/b.qmp"); },
          "" },
    };
}

std::vector<Content> contents()
{
    return {
        { "OneLatin1Byte", [] (const Store& store) { return store.document (latin1E); }, "is not valid UTF-8" },
        { "Malformed",
          [] (const Store& store) {
              const auto whole = store.document (utf8E);
              return whole.substr (0, whole.size() / 2);
          },
          "is not plain XML" },
        { "TooLarge",
          [] (const Store& store) {
              // A valid document behind a comment that takes it past every store's limit.
              auto bytes = "<!--" + std::string (oversizedBytes, '-') + "-->\n";
              return bytes + store.document (utf8E).substr (std::string ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>").size());
          },
          "is too large" },
    };
}

struct KeptFileCase
{
    Store store;
    Content content;
};

/** Prints a case by its name (GoogleTest finds this beside the type). */
void PrintTo (const KeptFileCase& c, std::ostream* os)
{
    *os << c.store.name << " holding " << c.content.name;
}

std::vector<KeptFileCase> allCases()
{
    std::vector<KeptFileCase> cases;
    for (const auto& store : stores())
        for (const auto& content : contents())
            cases.push_back ({ store, content });
    return cases;
}

std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    if (! file.loadFileAsData (block))
        return "<unreadable>";
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

void writeBytes (const juce::File& file, const std::string& bytes)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
}

bool hasNotice (const juce::String& title, const juce::String& text)
{
    for (const auto& notice : torvel::KeptFileNotices::getAll())
        if (notice.title == title && notice.text == text)
            return true;
    return false;
}

class KeptStoreFile : public testing::TestWithParam<KeptFileCase>
{
protected:
    juce::File fileOf (const Store& store) const { return fixture.data.settingsFolder().getChildFile (store.fileName); }
    static juce::File keptAs (const juce::File& file, int n) { return file.getSiblingFile (file.getFileName() + ".unreadable-" + juce::String (n)); }

    testsupport::ProcessorFixture fixture;
};

TEST_P (KeptStoreFile, OneSavedChangeKeepsTheRefusedBytesAndIsSavedInANewFile)
{
    const auto& [store, content] = GetParam();
    const auto file = fileOf (store);
    const auto original = content.bytes (store);
    writeBytes (file, original);

    ASSERT_TRUE (store.saveChange (fixture)) << "the change is saved";

    EXPECT_EQ (bytesOf (keptAs (file, 1)), original) << "the refused file's bytes survive beside it";
    EXPECT_FALSE (keptAs (file, 2).exists()) << "kept once";
    EXPECT_TRUE (store.holdsChange (file)) << "the new file holds the change";

    const juce::String told = juce::String (store.fileName) + " " + content.why + ". It is kept as " + store.fileName + ".unreadable-1.";
    if (juce::String (store.noticeName).isNotEmpty())
    {
        EXPECT_TRUE (hasNotice ("Unreadable " + juce::String (store.noticeName), told)) << "the window's bell is told: " << told;
    }
}

/** Names the cases by store and content. */
struct KeptFileCaseName
{
    std::string operator() (const testing::TestParamInfo<KeptFileCase>& param) const { return std::string (param.param.store.name) + "_" + param.param.content.name; }
};

INSTANTIATE_TEST_SUITE_P (Stores,
                          KeptStoreFile,
                          testing::ValuesIn (allCases()),
                          KeptFileCaseName());

/** A data folder of its own and no processor (nor any thread): the test forks. */
class KeptStoreFiles : public testing::Test
{
protected:
    juce::File productFile() const { return data.settingsFolder().getChildFile ("Cantiflora.qms"); }
    static juce::File keptAs (const juce::File& file, int n) { return file.getSiblingFile (file.getFileName() + ".unreadable-" + juce::String (n)); }

    testsupport::ScopedDataFolder data;
    const std::string refused = "<Cantiflora_GLOBAL_SETTINGS MIDIchannel=\"3\" CustomSamplesPath=\"/Caf" + latin1E + "\"/>";
};

TEST_F (KeptStoreFiles, AnEarlierKeptFileIsNeverReplaced)
{
    const std::string earlier = "<Cantiflora_GLOBAL_SETTINGS MIDIchannel=\"9\" CustomSamplesPath=\"/Old" + latin1E + "\"/>";
    writeBytes (keptAs (productFile(), 1), earlier);
    writeBytes (productFile(), refused);

    ProductInfo info;
    info.setProductInt ("CaseSound", 0, true);

    EXPECT_EQ (bytesOf (keptAs (productFile(), 1)), earlier);
    EXPECT_EQ (bytesOf (keptAs (productFile(), 2)), refused);
    EXPECT_EQ (ProductInfo().getProductInt ("CaseSound", 1), 0);
}

TEST_F (KeptStoreFiles, TwoHoldersThatReadTheRefusedFileKeepItOnce)
{
    writeBytes (productFile(), refused);
    ProductInfo first, second;
    first.loadProductSettings (true);
    second.loadProductSettings (true);

    first.setProductInt ("CaseSound", 0, true);
    // The second holder still holds the fresh root it made for the refused file.
    second.setProductInt ("GlobalTuning", 1, true);

    EXPECT_EQ (bytesOf (keptAs (productFile(), 1)), refused);
    EXPECT_FALSE (keptAs (productFile(), 2).exists()) << "the first holder's new file is not taken for a refused one";
    EXPECT_EQ (ProductInfo().getProductInt ("GlobalTuning", 0), 1);
}

TEST_F (KeptStoreFiles, WritersInSeveralProcessesKeepTheRefusedFileOnce)
{
    // Each round puts a refused file in place and lets several processes, started together, save
    // a change of their own; without the writers' lock a later one would take an earlier one's
    // new file for the refused one, or find none where it looked.
    constexpr int rounds = 10;
    constexpr int numProcesses = 6;
    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        for (const auto& kept : productFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "Cantiflora.qms.unreadable-*"))
            ASSERT_TRUE (kept.deleteFile());
        writeBytes (productFile(), refused);

        const auto exits = exitsOfProcessesAtOnce (numProcesses, [] (int p) {
            ProductInfo info;
            info.loadProductSettings (true);
            info.setProductInt ("Writer" + juce::String (p), 1, false);
            return info.saveProductSettings() ? 0 : 2;
        });
        for (const auto status : exits)
            EXPECT_EQ (status, 0) << "a writer failed";

        EXPECT_EQ (bytesOf (keptAs (productFile(), 1)), refused);
        EXPECT_FALSE (keptAs (productFile(), 2).exists()) << "a writer's new file was taken for a refused one";
        const auto saved = torvel::GuardedXmlReader::readFile (productFile(), torvel::GuardedXmlReader::settingsStore);
        ASSERT_NE (saved, nullptr) << "the last writer's store";
        EXPECT_GE (saved->getNumAttributes(), 1);
        for (int i = 0; i < saved->getNumAttributes(); ++i)
            EXPECT_TRUE (saved->getAttributeName (i).startsWith ("Writer")) << "nothing of the refused file";
    }
}

TEST_F (KeptStoreFiles, AFolderInTheFilesPlaceIsLeftAloneAndTheBellIsToldOnce)
{
    ASSERT_TRUE (productFile().getChildFile ("notes").create());
    ProductInfo info;

    info.setProductInt ("CaseSound", 0, false);
    EXPECT_FALSE (info.saveProductSettings());
    info.setProductInt ("CaseSound", 1, false);
    EXPECT_FALSE (info.saveProductSettings());

    EXPECT_TRUE (productFile().getChildFile ("notes").existsAsFile()) << "the folder is left as it is";
    EXPECT_FALSE (keptAs (productFile(), 1).exists());
    EXPECT_EQ (info.getProductInt ("CaseSound", 0), 1) << "the change lives on in memory";
    const juce::String told = "Cantiflora.qms is a folder. It is left as it is, and your change could not be saved.";
    int times = 0;
    for (const auto& notice : torvel::KeptFileNotices::getAll())
        times += notice.text == told && notice.title == "Unreadable settings file" ? 1 : 0;
    EXPECT_EQ (times, 1);
}
} // namespace
