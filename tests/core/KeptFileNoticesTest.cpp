// What the window's bell is told of the organ's own files (the product and shared settings stores,
// the MIDI-learn map): a file its reader refuses, when it is read, once, and each further refused
// file at the same place again; a save that fails, once per cause until a save succeeds. The
// failures are made for real in a process of their own: a folder where the lock file goes, a file
// size limit that leaves no room, the settings folder mounted read-only.
#include "TestSupport.h"

#include "core/CantifloraProcessor.h"
#include "core/KeptFileNotices.h"
#include "core/ProductInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
/** The processor the MIDI-learn map needs, made only for that store. */
struct StoreOrgan
{
    CantifloraProcessor& processor()
    {
        if (made == nullptr)
        {
            juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
            made = std::make_unique<CantifloraProcessor>();
        }
        return *made;
    }

    ProductInfo info;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    std::unique_ptr<CantifloraProcessor> made;
};

/** One of the stores the bell tells of. */
struct ToldStore
{
    const char* name;
    const char* fileName;
    /** "settings file" or "MIDI-learn file". */
    const char* noticeName;
    std::function<void (StoreOrgan&)> load;
    /** Saves a change to value (small, distinct per call); true when the writer says it wrote. */
    std::function<bool (StoreOrgan&, int value)> saveChange;
    /** The file's value of the change, as a fresh reader reads it. */
    std::function<int (StoreOrgan&)> savedValue;
};

int volumeParameterIndex (CantifloraProcessor& processor)
{
    return testsupport::parameterNamed (processor, "Volume").getParameterIndex();
}

std::vector<ToldStore> toldStores()
{
    return {
        { "ProductSettings",
          "Cantiflora.qms",
          "settings file",
          [] (StoreOrgan& organ) { organ.info.loadProductSettings (true); },
          [] (StoreOrgan& organ, int value) {
              organ.info.setProductInt ("CaseSound", value, false);
              return organ.info.saveProductSettings();
          },
          [] (StoreOrgan&) { return ProductInfo().getProductInt ("CaseSound", -1); } },
        { "SharedSettings",
          "Quillmoore.qms",
          "settings file",
          [] (StoreOrgan& organ) { organ.info.loadGlobalSettings (true); },
          [] (StoreOrgan& organ, int value) {
              organ.info.setGlobalInt ("QM-LHMouse", value, false);
              organ.info.saveGlobalSettings();
              return ProductInfo().getGlobalInt ("QM-LHMouse", -1) == value;
          },
          [] (StoreOrgan&) { return ProductInfo().getGlobalInt ("QM-LHMouse", -1); } },
        { "MidiLearnMap",
          "Cantiflora.qma",
          "MIDI-learn file",
          [] (StoreOrgan& organ) { organ.processor().midiLearn.loadMap(); },
          [] (StoreOrgan& organ, int value) {
              auto& learn = organ.processor().midiLearn;
              learn.bindController (volumeParameterIndex (organ.processor()), value);
              return learn.saveMap();
          },
          [] (StoreOrgan& organ) {
              const auto map = juce::XmlDocument::parse (juce::File (organ.info.getMidiLearnFile()));
              return map != nullptr ? map->getIntAttribute ("Volume", -1) : -1;
          } },
    };
}

/** Every notice posted, "title: text", one a line. */
std::string toldNoticeLines()
{
    juce::StringArray lines;
    for (const auto& notice : torvel::KeptFileNotices::getAll())
        lines.add (notice.title + ": " + notice.text);
    return lines.joinIntoString ("\n").toStdString();
}

std::string linesOf (std::initializer_list<juce::String> texts)
{
    return juce::StringArray (texts.begin(), static_cast<int> (texts.size())).joinIntoString ("\n").toStdString();
}

/** Prints a store by its name (GoogleTest finds this beside the type). */
void PrintTo (const ToldStore& store, std::ostream* os)
{
    *os << store.name;
}

class RefusedStoreFile : public testing::TestWithParam<ToldStore>
{
protected:
    juce::File file() const { return data.settingsFolder().getChildFile (GetParam().fileName); }

    void writeRefused() const
    {
        // A samples path an older tool wrote in Latin-1: the same bytes each time.
        const std::string refused = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings Path=\"/Caf\xe9\" Volume=\"7\"/>\n";
        ASSERT_TRUE (file().getParentDirectory().createDirectory());
        ASSERT_TRUE (file().replaceWithData (refused.data(), refused.size()));
    }

    testsupport::ScopedDataFolder data;
    StoreOrgan organ;
};

TEST_P (RefusedStoreFile, IsToldWhenItIsReadAndEachFurtherOneIsToldAgain)
{
    const auto& store = GetParam();
    const juce::String name = store.fileName;
    const auto title = "Unreadable " + juce::String (store.noticeName) + ": ";
    const auto atRead = title + name + " is not valid UTF-8. It is not used, and it is kept aside when a change is saved.";
    const auto keptAs = [&] (int n) { return title + name + " is not valid UTF-8. It is kept as " + name + ".unreadable-" + juce::String (n) + "."; };

    writeRefused();
    store.load (organ);
    store.load (organ);
    EXPECT_EQ (toldNoticeLines(), linesOf ({ atRead })) << "told when read, once";
    ASSERT_TRUE (store.saveChange (organ, 21));
    EXPECT_EQ (toldNoticeLines(), linesOf ({ keptAs (1) })) << "what the save did with it, in the same notice";

    // The same bytes again, a new file: a refusal of its own, though it reads as the first did.
    writeRefused();
    store.load (organ);
    EXPECT_EQ (toldNoticeLines(), linesOf ({ keptAs (1), atRead }));
    ASSERT_TRUE (store.saveChange (organ, 22));
    EXPECT_EQ (toldNoticeLines(), linesOf ({ keptAs (1), keptAs (2) }));
    EXPECT_EQ (store.savedValue (organ), 22);
}

INSTANTIATE_TEST_SUITE_P (Stores, RefusedStoreFile, testing::ValuesIn (toldStores()), [] (const testing::TestParamInfo<ToldStore>& param) { return std::string (param.param.name); });

/** A cause that makes a store's save fail, made and taken away for real in a child process. */
struct SaveFailureCause
{
    const char* name;
    /** Why, as the notice says it of the store's file. */
    std::function<std::string (const ToldStore&)> why;
    /** Called once, before the organ is made; false when this machine cannot make the cause. */
    std::function<bool (const juce::File& folder)> prepare;
    std::function<bool (const juce::File& folder, const ToldStore&)> makeFail;
    std::function<bool (const juce::File& folder, const ToldStore&)> letSucceed;
};

juce::File storeLockFile (const juce::File& folder, const ToldStore& store)
{
    return folder.getChildFile (".torvel-" + juce::String (store.fileName) + ".lock");
}

std::vector<SaveFailureCause> saveFailureCauses()
{
    return {
        { "LockFileCannotBeMade",
          [] (const ToldStore&) { return std::string ("its lock file cannot be made"); },
          [] (const juce::File&) { return true; },
          // A folder that is not empty where the lock file goes.
          [] (const juce::File& folder, const ToldStore& store) {
              const auto lockFile = storeLockFile (folder, store);
              return lockFile.deleteFile() && lockFile.getChildFile ("x").create().wasOk();
          },
          [] (const juce::File& folder, const ToldStore& store) { return storeLockFile (folder, store).deleteRecursively(); } },
        { "NoRoomOnTheDisk",
          [] (const ToldStore&) { return std::string ("the disk is full"); },
          [] (const juce::File&) { return std::signal (SIGXFSZ, SIG_IGN) != SIG_ERR; },
          // A file size limit of one byte: every write of a store's file stops short.
          [] (const juce::File&, const ToldStore&) {
              rlimit limit {};
              getrlimit (RLIMIT_FSIZE, &limit);
              limit.rlim_cur = 1;
              return setrlimit (RLIMIT_FSIZE, &limit) == 0;
          },
          [] (const juce::File&, const ToldStore&) {
              rlimit limit {};
              getrlimit (RLIMIT_FSIZE, &limit);
              limit.rlim_cur = limit.rlim_max;
              return setrlimit (RLIMIT_FSIZE, &limit) == 0;
          } },
        { "FolderCannotBeWritten",
          [] (const ToldStore&) { return std::string ("its folder cannot be written"); },
          // Root writes into any folder whatever its mode says: the folder is mounted read-only,
          // in a mount namespace of the child's own.
          [] (const juce::File&) { return unshare (CLONE_NEWNS) == 0 && mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0; },
          [] (const juce::File& folder, const ToldStore&) {
              const auto path = folder.getFullPathName().toRawUTF8();
              return mount (path, path, nullptr, MS_BIND, nullptr) == 0 && mount (nullptr, path, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
          },
          [] (const juce::File& folder, const ToldStore&) { return umount2 (folder.getFullPathName().toRawUTF8(), 0) == 0; } },
    };
}

struct SaveFailureCase
{
    ToldStore store;
    SaveFailureCause cause;
};

/** Prints a case by its names (GoogleTest finds this beside the type). */
void PrintTo (const SaveFailureCase& c, std::ostream* os)
{
    *os << c.store.name << " where " << c.cause.name;
}

std::vector<SaveFailureCase> saveFailureCases()
{
    std::vector<SaveFailureCase> cases;
    for (const auto& store : toldStores())
        for (const auto& cause : saveFailureCauses())
            cases.push_back ({ store, cause });
    return cases;
}

/** A data folder of its own and no thread: the test forks. */
class FailedStoreSave : public testing::TestWithParam<SaveFailureCase>
{
protected:
    /** Exit codes of the child. */
    static constexpr int causeUnavailable = 77;
    static constexpr int stepFailed = 3;

    testsupport::ScopedDataFolder data;
};

TEST_P (FailedStoreSave, IsToldOncePerCauseAndAgainAfterASaveSucceeded)
{
    const auto& [store, cause] = GetParam();
    const auto folder = data.settingsFolder();
    ASSERT_TRUE (folder.createDirectory());

    // The child saves twice while the cause holds, once when it is gone, and once when it is back,
    // then hands every notice over, one per line.
    int notices[2];
    ASSERT_EQ (pipe (notices), 0);
    const pid_t child = fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        close (notices[0]);
        if (! cause.prepare (folder))
            _exit (causeUnavailable);
        StoreOrgan organ;
        store.load (organ);
        const bool isTold = cause.makeFail (folder, store) && ! store.saveChange (organ, 1) && ! store.saveChange (organ, 2) && cause.letSucceed (folder, store) && store.saveChange (organ, 3) && cause.makeFail (folder, store) && ! store.saveChange (organ, 4) && cause.letSucceed (folder, store);
        const auto lines = toldNoticeLines();
        const bool isHandedOver = write (notices[1], lines.data(), lines.size()) == static_cast<ssize_t> (lines.size());
        _exit (isTold && isHandedOver ? 0 : stepFailed);
    }
    close (notices[1]);
    std::string told;
    char buffer[512];
    for (ssize_t got; (got = read (notices[0], buffer, sizeof (buffer))) != 0;)
        if (got > 0)
            told.append (buffer, static_cast<size_t> (got));
    close (notices[0]);
    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status));
    if (WEXITSTATUS (status) == causeUnavailable)
        GTEST_SKIP() << "this machine cannot make the cause (a mount namespace needs CAP_SYS_ADMIN)";
    EXPECT_EQ (WEXITSTATUS (status), 0) << "a save that should have failed did not, or the other way round";

    const auto notice = juce::String (store.noticeName).substring (0, 1).toUpperCase() + juce::String (store.noticeName).substring (1) + " not saved: " + store.fileName + " was not saved: " + cause.why (store) + ". Your change waits for the next save.";
    EXPECT_EQ (told, linesOf ({ notice, notice }))
        << "once for the two failed saves, once for the failure after the save that succeeded";
    StoreOrgan reader;
    EXPECT_EQ (store.savedValue (reader), 3) << "the save in between wrote its change";
}

/** Names the cases by store and cause. */
struct SaveFailureCaseName
{
    std::string operator() (const testing::TestParamInfo<SaveFailureCase>& param) const { return std::string (param.param.store.name) + "_" + param.param.cause.name; }
};

INSTANTIATE_TEST_SUITE_P (Causes, FailedStoreSave, testing::ValuesIn (saveFailureCases()), SaveFailureCaseName());
} // namespace
