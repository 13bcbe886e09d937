// "Oversampling" changed while the organ plays, as the host hears it. A CLAP host hears of a new
// latency only while it activates the plug-in: the latency told in activate, and the delay of what
// the organ renders, hold until the activation the organ asks for (asked for before state.load
// returns, when a state the host loads brings the change). A VST2 host is told of the new delay as
// soon as the organ takes up the new oversampling, while it plays.
#include "AllocationWatch.h"
#include "ClapHost.h"
#include "HostChunkAttributes.h"
#include "OrganHostFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace hosttest::oversamplinglatency
{
namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr int settleBlocks = 4; // longer than the 10 ms parameter ramps
constexpr int heardBlocks = 12;
constexpr int longestDelay = 64; // well above the latency of "16X"

/** The lag (0 .. longestDelay) at which heard best matches expected. */
int delayOf (const std::vector<float>& heard, const std::vector<float>& expected)
{
    int best = 0;
    double bestScore = -1.0e300;
    for (int lag = 0; lag <= longestDelay; ++lag)
    {
        double score = 0.0;
        for (size_t i = 0; i + static_cast<size_t> (lag) < heard.size(); ++i)
            score += static_cast<double> (expected[i]) * static_cast<double> (heard[i + static_cast<size_t> (lag)]);
        if (score > bestScore)
        {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

/** Polls condition until it holds or a generous deadline passes. */
bool waitFor (const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (! condition())
        if (std::chrono::steady_clock::now() > deadline)
            return false;
    return true;
}

/** The normalised value of an "Oversampling" choice ("OFF", "2X", "4X", "8X", "16X"). */
double oversamplingChoice (int index)
{
    return index / 4.0;
}

/** One instance as the test drives it: parameters by name, blocks rendered and joined. */
struct Organ
{
    explicit Organ (std::unique_ptr<PluginInstance> instanceToUse)
        : instance (std::move (instanceToUse))
    {
    }

    int indexOf (const std::string& name)
    {
        for (int i = 0; i < instance->numParameters(); ++i)
            if (instance->parameterInfo (i).name == name)
                return i;
        ADD_FAILURE() << "no parameter " << name;
        return 0;
    }

    void set (const std::string& name, double normalised) { instance->setParameterNormalised (indexOf (name), normalised); }

    /** One bus and one footage, nothing else; every stage after the voice off, so that the
        output is the oversampler's (at no overdrive depth it passes the voice as it is, delayed). */
    void plainOrgan()
    {
        setPlainOrgan ([this] (const char* name, double normalised) { set (name, normalised); });
    }

    /** numBlocks blocks, the events in the first; the left channel joined end to end. */
    std::vector<float> render (int numBlocks, const std::vector<MidiEvent>& firstBlockEvents = {})
    {
        std::vector<float> left;
        std::vector<std::vector<float>> outputs (2, std::vector<float> (static_cast<size_t> (block)));
        for (int i = 0; i < numBlocks; ++i)
        {
            EXPECT_TRUE (instance->process (outputs, block, i == 0 ? firstBlockEvents : std::vector<MidiEvent> {}));
            left.insert (left.end(), outputs[0].begin(), outputs[0].end());
        }
        return left;
    }

    std::unique_ptr<PluginInstance> instance;
};

/** The n-th chord: the one before released and a triad struck at the start of a block, so that
    every stretch the test listens to starts with a sound of its own. */
std::vector<MidiEvent> chord (int n)
{
    const int root = 48 + 2 * n;
    std::vector<MidiEvent> events;
    if (n > 0)
        for (const int interval : { 0, 7, 12 })
            events.push_back (noteOff (root - 2 + interval));
    for (const int interval : { 0, 7, 12 })
        events.push_back (noteOn (root + interval));
    return events;
}

struct ChangePath
{
    const char* name;
    /** The host sends the new value through params.flush, else as an event of a process call. */
    bool throughFlush;
};

/** Two instances of the CLAP organ driven alike, block by block: the played one, whose
    "Oversampling" the host automates, and one that stays at "OFF" to give the undelayed sound. The
    host restarts the plug-in only when the test says so, as a host may take its time. */
class ClapOversamplingWhileActive : public testing::TestWithParam<ChangePath>
{
protected:
    void SetUp() override
    {
        ClapHostOptions options;
        options.restartsWhenAsked = false;
        std::string error;
        library = loadClapLibrary (deliverablePath (Format::clap), error, options);
        ASSERT_NE (library, nullptr) << error;
        auto first = library->createClapInstance();
        auto second = library->createClapInstance();
        ASSERT_NE (first, nullptr);
        ASSERT_NE (second, nullptr);
        played = first.get();
        reference = second.get();
        playedOrgan = std::make_unique<Organ> (std::move (first));
        referenceOrgan = std::make_unique<Organ> (std::move (second));
    }

    void TearDown() override
    {
        for (auto* instance : { played, reference })
            if (instance != nullptr)
                for (const auto& violation : instance->notices().violations)
                    ADD_FAILURE() << violation;
        playedOrgan.reset();
        referenceOrgan.reset();
        library.reset();
    }

    /** Renders both alike; returns (played, reference), the left channels. */
    std::pair<std::vector<float>, std::vector<float>> renderBoth (int numBlocks, const std::vector<MidiEvent>& firstBlockEvents = {})
    {
        auto heard = playedOrgan->render (numBlocks, firstBlockEvents);
        auto expected = referenceOrgan->render (numBlocks, firstBlockEvents);
        return { std::move (heard), std::move (expected) };
    }

    /** The host automates "Oversampling" of the played instance while it is active. */
    void automateOversampling (int choice)
    {
        playedOrgan->set ("Oversampling", oversamplingChoice (choice));
        if (GetParam().throughFlush)
            played->flushParameters(); // on the audio thread, the plug-in being active
    }

    std::unique_ptr<ClapLibrary> library;
    std::unique_ptr<Organ> playedOrgan;
    std::unique_ptr<Organ> referenceOrgan;
    ClapInstance* played = nullptr;
    ClapInstance* reference = nullptr;
};

TEST_P (ClapOversamplingWhileActive, TheLatencyOfActivateHoldsUntilTheRestartTheOrganAsksFor)
{
    for (auto* organ : { playedOrgan.get(), referenceOrgan.get() })
    {
        ASSERT_TRUE (organ->instance->prepare (rate, block));
        organ->plainOrgan();
    }
    const int latencyAtActivation = played->latencySamples();
    EXPECT_EQ (latencyAtActivation, 0); // "OFF"
    renderBoth (settleBlocks);

    int chords = 0;
    for (const int choice : { 1, 2 }) // "2X", then "4X", the host not restarting in between
    {
        SCOPED_TRACE ("oversampling choice " + std::to_string (choice));
        AllocationWatch::reset();
        played->runOnAudioThread ([] { AllocationWatch::watchThisThread (true); });
        automateOversampling (choice);
        const auto [heard, expected] = renderBoth (heardBlocks, chord (chords++));
        played->runOnAudioThread ([] { AllocationWatch::watchThisThread (false); });
        EXPECT_EQ (AllocationWatch::count(), 0) << "allocations on the audio thread";

        // The parameter shows the new value; the organ goes on with the oversampling of activate.
        EXPECT_DOUBLE_EQ (played->parameterNormalised (playedOrgan->indexOf ("Oversampling")), oversamplingChoice (choice));
        EXPECT_EQ (played->latencySamples(), latencyAtActivation);
        EXPECT_EQ (delayOf (heard, expected), latencyAtActivation);

        // The organ asks for the activation that brings the new oversampling, from the main thread.
        EXPECT_TRUE (waitFor ([&] {
            played->idle (5);
            return played->notices().restartRequests > 0;
        }));
        EXPECT_EQ (played->latencySamples(), latencyAtActivation);
        EXPECT_FALSE (played->takeLatencyChangedNotice());
    }

    // The host restarts the played instance as asked, and the reference alike.
    ASSERT_TRUE (played->restartAsRequested());
    ASSERT_TRUE (reference->prepare (rate, block));
    EXPECT_TRUE (played->takeLatencyChangedNotice());
    const int latencyOf4x = played->latencySamples();
    EXPECT_GT (latencyOf4x, latencyAtActivation);

    renderBoth (settleBlocks);
    const auto [heard, expected] = renderBoth (heardBlocks, chord (chords++));
    EXPECT_NEAR (delayOf (heard, expected), latencyOf4x, 1);
    EXPECT_EQ (played->latencySamples(), latencyOf4x);
    EXPECT_EQ (played->notices().latencyChanged, 1);
}

TEST_P (ClapOversamplingWhileActive, AChangeTakenBackAsksForNoRestartAndALaterOneDoes)
{
    ASSERT_TRUE (played->prepare (rate, block));
    playedOrgan->render (settleBlocks);

    // "2X" and back to "OFF" before the host does its main-thread work: nothing waits any more.
    automateOversampling (1);
    playedOrgan->render (1);
    automateOversampling (0);
    playedOrgan->render (1);
    played->idle (1); // serves the plug-in's callback request at once
    EXPECT_EQ (played->notices().restartRequests, 0);

    automateOversampling (2);
    playedOrgan->render (1);
    EXPECT_TRUE (waitFor ([&] {
        played->idle (5);
        return played->notices().restartRequests > 0;
    }));
    EXPECT_EQ (played->latencySamples(), 0);

    ASSERT_TRUE (played->restartAsRequested());
    EXPECT_GT (played->latencySamples(), 0);
}

INSTANTIATE_TEST_SUITE_P (Paths,
                          ClapOversamplingWhileActive,
                          testing::Values (ChangePath { "ParameterEventsInProcess", false }, ChangePath { "Flush", true }),
                          [] (const testing::TestParamInfo<ChangePath>& path) { return std::string (path.param.name); });

TEST (ClapOversamplingStateLoad, AStateLoadedWhileActiveAsksForTheRestartBeforeItReturns)
{
    ClapHostOptions options;
    options.restartsWhenAsked = false;
    std::string error;
    auto library = loadClapLibrary (deliverablePath (Format::clap), error, options);
    ASSERT_NE (library, nullptr) << error;
    auto instance = library->createClapInstance();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->prepare (rate, block));
    const auto saved = instance->saveState();
    ASSERT_EQ (attribute (saved, "Oversampling"), "OFF");

    // The host loads a state with "4X" on its main thread and neither processes nor flushes.
    ASSERT_TRUE (instance->loadState (withAttribute (saved, "Oversampling", "4X")));
    EXPECT_EQ (instance->notices().restartRequests, 1);
    EXPECT_EQ (instance->latencySamples(), 0);

    // The activation asked for brings "4X" and its latency.
    ASSERT_TRUE (instance->restartAsRequested());
    EXPECT_TRUE (instance->takeLatencyChangedNotice());
    EXPECT_GT (instance->latencySamples(), 0);
    for (const auto& violation : instance->notices().violations)
        ADD_FAILURE() << violation;
}

TEST (Vst2OversamplingWhileActive, TheHostIsToldOfTheNewDelayWhileTheOrganPlays)
{
    std::string error;
    auto library = loadLibrary (Format::vst2, deliverablePath (Format::vst2), error);
    ASSERT_NE (library, nullptr) << error;
    Organ played (library->createInstance());
    Organ reference (library->createInstance());
    for (auto* organ : { &played, &reference })
    {
        ASSERT_TRUE (organ->instance->prepare (rate, block));
        organ->plainOrgan();
        organ->render (settleBlocks);
    }
    EXPECT_EQ (played.instance->latencySamples(), 0);
    played.instance->takeLatencyChangedNotice();

    // The played organ takes "4X" up in its next block and prepares itself again there; the
    // reference is prepared again at the same point, so that both have the same history.
    played.set ("Oversampling", oversamplingChoice (2));
    played.render (1);
    reference.instance->release();
    ASSERT_TRUE (reference.instance->prepare (rate, block));
    reference.render (1);

    // The notice reaches the host at its next editor idle call.
    EXPECT_TRUE (waitFor ([&] {
        played.instance->idle (5);
        return played.instance->takeLatencyChangedNotice();
    }));
    const int latencyOf4x = played.instance->latencySamples();
    EXPECT_GT (latencyOf4x, 0);

    played.render (settleBlocks);
    reference.render (settleBlocks);
    const auto heard = played.render (heardBlocks, chord (0));
    const auto expected = reference.render (heardBlocks, chord (0));
    EXPECT_NEAR (delayOf (heard, expected), latencyOf4x, 1);
}
} // namespace
} // namespace hosttest::oversamplinglatency
