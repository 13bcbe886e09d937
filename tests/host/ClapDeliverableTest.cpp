// The built Cantiflora.clap as a host sees it: entry, descriptor, extensions, state through
// streams, the embedded editor, and loading it many times in one process.
#include "ClapHost.h"
#include "ProcessThreads.h"
#include "support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <set>
#include <string>

namespace
{
using hosttest::ClapHostOptions;
using hosttest::ClapInstance;
using hosttest::ClapLibrary;

const std::string clapPath = CANTIFLORA_CLAP_PATH;

// A function that returns a value cannot use ASSERT, so a failure is only recorded here, with the
// loader's error text. Callers must check the result for null before they use it.
std::unique_ptr<ClapLibrary> load (const ClapHostOptions& options = {})
{
    std::string error;
    auto library = hosttest::loadClapLibrary (clapPath, error, options);
    EXPECT_NE (library, nullptr) << error;
    return library;
}

// The message after << is evaluated only when the check fails, so front() is not called on an
// empty list.
void expectNoViolations (ClapInstance& instance)
{
    const auto violations = instance.notices().violations;
    EXPECT_TRUE (violations.empty()) << violations.front();
}

TEST (ClapDeliverable, EntryAndDescriptorIdentifyTheOrgan)
{
    auto library = load();
    ASSERT_NE (library, nullptr);

    const auto& entry = library->entry();
    EXPECT_EQ (entry.clap_version.major, 1u);
    EXPECT_EQ (entry.clap_version.minor, 2u);
    EXPECT_EQ (entry.clap_version.revision, 7u);
    // An unknown factory id must give null rather than the plug-in factory, since a host may ask
    // for factories this library does not have.
    EXPECT_EQ (entry.get_factory ("clap.no-such-factory"), nullptr);

    const auto& factory = library->factory();
    ASSERT_EQ (factory.get_plugin_count (&factory), 1u);
    // With one plug-in the valid index is 0, so index 1 is the first one out of range.
    EXPECT_EQ (factory.get_plugin_descriptor (&factory, 1), nullptr);

    const auto* descriptor = factory.get_plugin_descriptor (&factory, 0);
    ASSERT_NE (descriptor, nullptr);
    EXPECT_STREQ (descriptor->id, "com.quillmoore.cantiflora");
    EXPECT_STREQ (descriptor->name, "Cantiflora");
    EXPECT_STREQ (descriptor->vendor, "Quillmoore");
    // The identity is compared with fixed text, so a change of the version or the id has to be
    // made here as well.
    EXPECT_STREQ (descriptor->version, "1.2.1");
    EXPECT_EQ (descriptor->clap_version.major, 1u);
    EXPECT_EQ (descriptor->clap_version.minor, 2u);
    EXPECT_EQ (descriptor->clap_version.revision, 7u);
    for (const char* text : { descriptor->url, descriptor->manual_url, descriptor->support_url, descriptor->description })
        EXPECT_NE (text, nullptr);

    std::vector<std::string> features;
    // The feature list has no length and ends with a null pointer. It is compared whole, so its
    // order counts too.
    for (auto* feature = descriptor->features; *feature != nullptr; ++feature)
        features.emplace_back (*feature);
    EXPECT_EQ (features, (std::vector<std::string> { "instrument", "synthesizer", "stereo" }));
}

// The library is opened directly, without the test host, to look at its symbols. A lookup through
// the handle also searches the libraries it depends on, so a hidden name must not turn up there
// either.
TEST (ClapDeliverable, ExportsTheEntryAndTheTestsHoldOnStateLoadsOnly)
{
    void* handle = dlopen (clapPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();
    EXPECT_NE (dlsym (handle, "clap_entry"), nullptr);
    // Inert unless a test sets a hold (see StateLoadNotesHostTest).
    EXPECT_NE (dlsym (handle, "cantifloraHoldStateApplies"), nullptr);
    // The second name is the C++ mangled form of the first, so the function is caught whether it
    // was exported with C or C++ linkage.
    for (const char* hidden : { "createPluginFilter", "_Z18createPluginFilterv", "VSTPluginMain", "main" })
        EXPECT_EQ (dlsym (handle, hidden), nullptr) << hidden;
    dlclose (handle);
}

TEST (ClapDeliverable, RefusesUnknownIdsAndHostsOfAnotherMajorVersion)
{
    auto library = load();
    ASSERT_NE (library, nullptr);
    const auto& factory = library->factory();

    // Only the version is filled in and the callbacks stay null, so the factory has to refuse
    // before it calls into the host.
    clapabi::clap_host host {};
    host.clap_version = clapabi::CLAP_VERSION;
    EXPECT_EQ (factory.create_plugin (&factory, &host, "com.quillmoore.other"), nullptr);
    EXPECT_EQ (factory.create_plugin (&factory, nullptr, "com.quillmoore.cantiflora"), nullptr);

    // The id is a valid one this time, which leaves the major version 0 as the reason to refuse.
    host.clap_version = { 0, 9, 0 };
    EXPECT_EQ (factory.create_plugin (&factory, &host, "com.quillmoore.cantiflora"), nullptr);
}

// A synthesizer has no audio input and no note output, so the tests ask for both directions of
// each port list and expect one port on one side and none on the other.
TEST (ClapDeliverable, OffersItsExtensionsAndPorts)
{
    auto library = load();
    ASSERT_NE (library, nullptr);
    auto instance = library->createClapInstance();
    ASSERT_NE (instance, nullptr);

    for (const char* id : { "clap.audio-ports", "clap.note-ports", "clap.params", "clap.state", "clap.latency", "clap.tail", "clap.render", "clap.gui", "clap.timer-support", "clap.posix-fd-support" })
        EXPECT_NE (instance->extension<void> (id), nullptr) << id;
    EXPECT_EQ (instance->extension<void> ("clap.no-such-extension"), nullptr);

    const auto& plugin = instance->clapPlugin();
    const auto* audioPorts = instance->extension<clapabi::clap_plugin_audio_ports> (clapabi::CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE (audioPorts, nullptr);
    EXPECT_EQ (audioPorts->count (&plugin, true), 0u);
    ASSERT_EQ (audioPorts->count (&plugin, false), 1u);
    clapabi::clap_audio_port_info audio {};
    ASSERT_TRUE (audioPorts->get (&plugin, 0, false, &audio));
    EXPECT_EQ (audio.channel_count, 2u);
    // Flags are tested bit by bit, so others may be added without failing here. The 64-bit flag
    // must stay clear: a host that saw it could send double buffers.
    EXPECT_EQ (audio.flags & clapabi::CLAP_AUDIO_PORT_IS_MAIN, clapabi::CLAP_AUDIO_PORT_IS_MAIN);
    EXPECT_EQ (audio.flags & clapabi::CLAP_AUDIO_PORT_SUPPORTS_64BITS, 0u);
    EXPECT_STREQ (audio.port_type, "stereo");
    // In-place processing pairs an output with an input port, and there is no input to name.
    EXPECT_EQ (audio.in_place_pair, clapabi::CLAP_INVALID_ID);
    EXPECT_FALSE (audioPorts->get (&plugin, 0, true, &audio));

    const auto* notePorts = instance->extension<clapabi::clap_plugin_note_ports> (clapabi::CLAP_EXT_NOTE_PORTS);
    ASSERT_NE (notePorts, nullptr);
    EXPECT_EQ (notePorts->count (&plugin, false), 0u);
    ASSERT_EQ (notePorts->count (&plugin, true), 1u);
    clapabi::clap_note_port_info notes {};
    ASSERT_TRUE (notePorts->get (&plugin, 0, true, &notes));
    // The comparison is exact: adding a further dialect to the port fails here until the
    // expectation is changed.
    EXPECT_EQ (notes.supported_dialects, clapabi::CLAP_NOTE_DIALECT_CLAP | clapabi::CLAP_NOTE_DIALECT_MIDI);
    EXPECT_EQ (notes.preferred_dialect, clapabi::CLAP_NOTE_DIALECT_CLAP);

    const auto* render = instance->extension<clapabi::clap_plugin_render> (clapabi::CLAP_EXT_RENDER);
    ASSERT_NE (render, nullptr);
    EXPECT_FALSE (render->has_hard_realtime_requirement (&plugin));
    EXPECT_TRUE (render->set (&plugin, clapabi::CLAP_RENDER_OFFLINE));
    EXPECT_TRUE (render->set (&plugin, clapabi::CLAP_RENDER_REALTIME));
    // 7 is neither of the two render modes, and an unknown mode must be refused rather than taken
    // for one of them.
    EXPECT_FALSE (render->set (&plugin, 7));
    expectNoViolations (*instance);
}

TEST (ClapDeliverable, DrivesJuceFromTheHostsTimerAndDescriptors)
{
    auto library = load();
    ASSERT_NE (library, nullptr);
    auto instance = library->createClapInstance();
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (instance->registeredTimerPeriods(), std::vector<std::uint32_t> { 20 });
    // At least JUCE's internal message queue is watched by the host.
    EXPECT_FALSE (instance->registeredFds().empty());
    // Idling comes before the check, so that violations made while the host serves its timers and
    // descriptors are counted too.
    instance->idle (60);
    expectNoViolations (*instance);
}

struct StreamCase
{
    std::size_t bytesPerCall;
};

class ClapDeliverableState : public testing::TestWithParam<StreamCase>
{
};

// CLAP streams may move fewer bytes than asked for, so saving and loading both have to repeat the
// call until they are done. The reference is saved with the chunk size at 0; the same state saved
// in small pieces must match it byte for byte.
TEST_P (ClapDeliverableState, RoundTripsThroughStreamsThatMoveFewBytesAtATime)
{
    auto library = load();
    ASSERT_NE (library, nullptr);
    auto first = library->createClapInstance();
    auto second = library->createClapInstance();
    ASSERT_TRUE (first != nullptr && second != nullptr);

    first->setStreamChunkBytes (0);
    const auto original = first->saveState();

    first->setStreamChunkBytes (GetParam().bytesPerCall);
    EXPECT_EQ (first->saveState(), original);

    second->setStreamChunkBytes (GetParam().bytesPerCall);
    ASSERT_TRUE (second->loadState (original));
    // The chunk size goes back to 0 for the last save, so a difference found there comes from the
    // load and not from a save in pieces.
    second->setStreamChunkBytes (0);
    EXPECT_EQ (second->saveState(), original);
    expectNoViolations (*second);
}

// The sizes 1, 3 and 7 cut multi-byte values in the middle, while 4096 moves larger pieces.
INSTANTIATE_TEST_SUITE_P (Chunks, ClapDeliverableState, testing::Values (StreamCase { 1 }, StreamCase { 3 }, StreamCase { 7 }, StreamCase { 4096 }));

TEST (ClapDeliverable, SurvivesManyLoadRunUnloadCyclesWithoutLeavingThreads)
{
    // Twenty cycles; five under a sanitizer, where a cycle takes seconds.
    const int threadsBefore = hosttest::threadCount();

    for (int cycle = 0; cycle < sanitizerbuild::repetitions (20, 4); ++cycle)
    {
        auto library = load();
        // The inner scope ends the instance before the library is unloaded, because the plug-in's
        // code, its destruction included, lives in that library.
        ASSERT_NE (library, nullptr);
        {
            auto instance = library->createClapInstance();
            ASSERT_NE (instance, nullptr);
            ASSERT_TRUE (instance->prepare (48000.0, 256));
            std::vector<std::vector<float>> outputs (2);
            for (int block = 0; block < 4; ++block)
                ASSERT_TRUE (instance->process (outputs, 256, { { 0, 0x90, 60, 100 }, { 128, 0x80, 60, 0 } }));
            instance->idle (25);
            expectNoViolations (*instance);
        }
        library.reset();

        // Nothing of the library stays loaded, and no thread of it lives on.
        EXPECT_EQ (dlopen (clapPath.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "cycle " << cycle;
        // A thread that has ended can take a moment to leave the process's count, so the count is
        // given time to settle before it is compared.
        EXPECT_EQ (hosttest::threadCountSettlingAt (threadsBefore), threadsBefore) << "cycle " << cycle;
    }
}

// The instances share one loaded library, and so its static data, but run at different rates and
// block sizes. Their blocks are interleaved, so state kept per library instead of per instance
// would be exposed to the others.
TEST (ClapDeliverable, RunsSeveralInstancesAtOnce)
{
    auto library = load();
    ASSERT_NE (library, nullptr);

    // Declared after the library, the vector is destroyed before it, and the instances end while
    // their code is still loaded.
    std::vector<std::unique_ptr<ClapInstance>> instances;
    for (int i = 0; i < 3; ++i)
    {
        instances.push_back (library->createClapInstance());
        ASSERT_NE (instances.back(), nullptr);
        // This gives 44100, 48200 and 52300 Hz with blocks of up to 128, 256 and 512 frames. The
        // 100 frames sent below fit the smallest.
        ASSERT_TRUE (instances.back()->prepare (44100.0 + 4100.0 * i, 128 << i));
    }

    std::vector<std::vector<float>> outputs (2);
    for (int block = 0; block < 8; ++block)
        for (auto& instance : instances)
            ASSERT_TRUE (instance->process (outputs, 100, { { 3, 0x90, 48, 90 } }));

    instances[1]->idle (30);
    // Removing the middle instance must leave what the other two share intact, such as JUCE's
    // message handling; both process again afterwards.
    instances.erase (instances.begin() + 1);
    for (auto& instance : instances)
    {
        ASSERT_TRUE (instance->process (outputs, 64, {}));
        expectNoViolations (*instance);
    }
}

TEST (ClapDeliverable, WorksOnItsOwnMessageThreadWhenTheHostHasNoTimer)
{
    // The baseline is taken outside the scope below. At its end the instance goes first, then the
    // library, and only then are the threads counted, so the plug-in's own message thread must
    // have stopped by that time.
    const int threadsBefore = hosttest::threadCount();
    {
        // The options are handed over with the load, so they have to be set before it.
        ClapHostOptions options;
        options.offerTimerSupport = false;
        options.offerPosixFdSupport = false;
        auto library = load (options);
        ASSERT_NE (library, nullptr);
        auto instance = library->createClapInstance();
        ASSERT_NE (instance, nullptr);
        EXPECT_TRUE (instance->registeredTimerPeriods().empty());

        ASSERT_TRUE (instance->prepare (44100.0, 512));
        std::vector<std::vector<float>> outputs (2);
        ASSERT_TRUE (instance->process (outputs, 512, { { 0, 0x90, 60, 100 } }));
        instance->idle (50);
        expectNoViolations (*instance);
    }
    EXPECT_EQ (hosttest::threadCountSettlingAt (threadsBefore), threadsBefore);
}
} // namespace
