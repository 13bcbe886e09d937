// Notes played while the host loads a state, through both deliverables' entry points: the host's
// main thread loads the organ's own state (CLAP state.load, VST2 effSetChunk) while its audio
// thread plays a block against it. The deliverables' test hook (cantifloraHoldStateApplies) holds
// the load where the organ has its audio thread held off, until the block meets it: the block's
// process call has returned, or waits inside the plug-in. Such a block plays every event it holds
// once the load is in (note-offs, note-ons, a learned controller), and the whole render is the one
// the same blocks give without the load, sample for sample: no key sounds on after its note-off,
// none is missing, and none outlasts its release. The organ's own unchanged state set while keys
// are held changes nothing of the sound either, nor of the pedals and the reverb, loaded while
// they sound and while their repeats and tails sound on; a new "Oversampling" keeps the held keys sounding
// until their note-offs (VST2, which takes it up while it plays); and a CLAP reset ends every key,
// those the sustain pedal holds included.
#include "ClapHost.h"
#include "OrganHostFixture.h"
#include "ScopedDataHome.h"
#include "support/ThreadAsleep.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

namespace hosttest
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
/** The controller that the organs of these tests have learned for "Volume". */
constexpr std::uint8_t volumeController = 7;

using Blocks = std::vector<std::vector<std::vector<float>>>;

/** Holds the state loads of a loaded deliverable where the organ has its audio thread held off,
    each until the block played against it has met it. While it lives, every process call reports
    its thread. */
class LoadsMetByBlocks
{
public:
    LoadsMetByBlocks (Format format, PluginInstance& instanceToUse)
        : instance (instanceToUse)
    {
        handle = dlopen (deliverablePath (format).c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle != nullptr)
            holdApplies = reinterpret_cast<HoldApplies> (dlsym (handle, "cantifloraHoldStateApplies"));
        if (holdApplies != nullptr)
            holdApplies (&LoadsMetByBlocks::hold, this);
        instance.callBeforeEachProcess ([this] {
            callingThread.store (gettid());
            callBegun.store (true);
        });
    }

    ~LoadsMetByBlocks()
    {
        instance.callBeforeEachProcess ({});
        if (holdApplies != nullptr)
            holdApplies (nullptr, nullptr);
        if (handle != nullptr)
            dlclose (handle);
    }

    LoadsMetByBlocks (const LoadsMetByBlocks&) = delete;
    LoadsMetByBlocks& operator= (const LoadsMetByBlocks&) = delete;

    /** False when the deliverable offers no hook to hold its loads with. */
    bool isValid() const noexcept { return holdApplies != nullptr; }

    /** Loads state on this thread, the host's main thread, while a thread of the host's plays one
        block with events against the held load; returns the block. */
    std::vector<std::vector<float>> loadMetByBlock (const std::vector<std::uint8_t>& state, const std::vector<MidiEvent>& events)
    {
        callBegun.store (false);
        callEnded.store (false);
        isHeld.store (false);
        isArmed.store (true);

        std::vector<std::vector<float>> block (2, std::vector<float> (blockSize));
        std::thread audio ([&] {
            while (! isHeld.load())
                std::this_thread::yield();
            EXPECT_TRUE (instance.process (block, blockSize, events));
            callEnded.store (true);
        });
        instance.loadState (state);
        audio.join();
        isArmed.store (false);
        EXPECT_TRUE (isHeld.load()) << "the load was not held: it met no block";
        return block;
    }

private:
    using HoldApplies = void (*) (void (*) (void*), void*);

    static void hold (void* context)
    {
        auto& self = *static_cast<LoadsMetByBlocks*> (context);
        if (! self.isArmed.load())
            return;

        self.isHeld.store (true);
        // The block has met the load once its process call has returned, or once its thread waits
        // inside that call (for the audio thread the load holds off).
        while (! self.callEnded.load() && ! (self.callBegun.load() && testsupport::isThreadAsleep (self.callingThread.load())))
            std::this_thread::yield();
    }

    PluginInstance& instance;
    void* handle = nullptr;
    HoldApplies holdApplies = nullptr;
    std::atomic<bool> isArmed { false };
    std::atomic<bool> isHeld { false };
    std::atomic<bool> callBegun { false };
    std::atomic<bool> callEnded { false };
    std::atomic<pid_t> callingThread { 0 };
};

float peakOf (const Blocks& blocks, size_t from, size_t to)
{
    float result = 0.0f;
    for (size_t b = from; b < std::min (to, blocks.size()); ++b)
        for (const auto& channel : blocks[b])
            for (const float sample : channel)
                result = std::max (result, std::abs (sample));
    return result;
}

/** The first block and sample where two renders differ, in words; empty when they are the same. */
std::string firstDifference (const Blocks& a, const Blocks& b)
{
    if (a.size() != b.size())
        return std::to_string (a.size()) + " blocks against " + std::to_string (b.size());
    for (size_t block = 0; block < a.size(); ++block)
        for (size_t channel = 0; channel < a[block].size(); ++channel)
            for (size_t i = 0; i < a[block][channel].size(); ++i)
                if (a[block][channel][i] != b[block][channel][i])
                {
                    std::ostringstream difference;
                    difference << "block " << block << ", channel " << channel << ", sample " << i << ": " << a[block][channel][i] << " against " << b[block][channel][i] << " without the load";
                    return difference.str();
                }
    return {};
}

float largestDifference (const Blocks& a, const Blocks& b)
{
    float result = a.size() == b.size() ? 0.0f : 1.0f;
    for (size_t block = 0; block < std::min (a.size(), b.size()); ++block)
        for (size_t channel = 0; channel < a[block].size(); ++channel)
            for (size_t i = 0; i < a[block][channel].size(); ++i)
                result = std::max (result, std::abs (a[block][channel][i] - b[block][channel][i]));
    return result;
}

std::vector<MidiEvent> chord (bool on)
{
    std::vector<MidiEvent> events;
    for (const int key : { 60, 64, 67, 72 })
        events.push_back (on ? noteOn (key) : noteOff (key));
    return events;
}

/** One block of a script: its events, and whether a state load meets it. */
struct Step
{
    std::vector<MidiEvent> events;
    bool meetsALoad = false;
};

struct MetBlockCase
{
    const char* name;
    std::vector<Step> steps;
    /** Whether the organ still sounds at the end: the keys pressed, or released. */
    bool soundsAtTheEnd;
    /** Whether "Volume" ends at 0, moved by its learned controller. */
    bool turnsTheVolumeDown = false;
};

/** A block with first, blocksAfter blocks of none, then a block with last that meets a load when
    lastMeetsALoad, and then metBlocks blocks of no events that meet loads. */
std::vector<Step> script (std::vector<MidiEvent> first, int blocksAfter, std::vector<MidiEvent> last, bool lastMeetsALoad = true, int metBlocks = 0)
{
    std::vector<Step> steps { { std::move (first), false } };
    steps.resize (static_cast<size_t> (1 + blocksAfter));
    steps.push_back ({ std::move (last), lastMeetsALoad });
    for (int i = 0; i < metBlocks; ++i)
        steps.push_back ({ {}, true });
    return steps;
}

class StateLoadNotesHostTest : public OrganHostTest
{
protected:
    void SetUp() override
    {
        // Every organ made here has learned controller 7 for "Volume".
        const auto settings = dataHome.path() / "Quillmoore" / "Settings";
        std::filesystem::create_directories (settings);
        std::ofstream (settings / "Cantiflora.qma") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Cantiflora_MidiLearn Volume=\"" << int (volumeController) << "\"/>\n";
        OrganHostTest::SetUp();
    }

    /** A fresh organ, prepared, and the state it saves. */
    std::vector<std::uint8_t> freshPreparedOrgan()
    {
        freshInstance();
        EXPECT_TRUE (instance->prepare (sampleRate, blockSize));
        set ("Release", 0.05); // 5000 ms x 0.05^2 = 12.5 ms
        render (1, blockSize);
        return instance->saveState();
    }

    /** Plays the steps, then numBlocksAfter blocks of no events; with loads, each step that meets a
        load meets one of the organ's own state. */
    Blocks play (const std::vector<Step>& steps, int numBlocksAfter, bool withLoads)
    {
        const auto state = freshPreparedOrgan();
        LoadsMetByBlocks loads (GetParam(), *instance);
        EXPECT_TRUE (loads.isValid()) << "the deliverable does not export cantifloraHoldStateApplies";

        Blocks blocks;
        for (const auto& step : steps)
        {
            if (withLoads && step.meetsALoad && loads.isValid())
            {
                blocks.push_back (loads.loadMetByBlock (state, step.events));
                continue;
            }
            std::vector<std::vector<float>> block (2, std::vector<float> (blockSize));
            EXPECT_TRUE (instance->process (block, blockSize, step.events));
            blocks.push_back (std::move (block));
        }
        for (int i = 0; i < numBlocksAfter; ++i)
        {
            std::vector<std::vector<float>> block (2, std::vector<float> (blockSize));
            EXPECT_TRUE (instance->process (block, blockSize, {}));
            blocks.push_back (std::move (block));
        }
        return blocks;
    }

    /** Renders numBlocks blocks, events in the first, and appends them to blocks. */
    void appendRender (Blocks& blocks, int numBlocks, std::vector<MidiEvent> events)
    {
        const auto joined = render (numBlocks, blockSize, std::move (events));
        for (int b = 0; b < numBlocks; ++b)
        {
            std::vector<std::vector<float>> block;
            for (const auto& channel : joined)
                block.emplace_back (channel.begin() + b * blockSize, channel.begin() + (b + 1) * blockSize);
            blocks.push_back (std::move (block));
        }
    }

    ScopedDataHome dataHome { "state-load-notes" };
};

TEST_P (StateLoadNotesHostTest, ABlockThatMeetsAStateLoadPlaysEveryEventItHolds)
{
    const MetBlockCase cases[] = {
        { "four keys released in the block", script (chord (true), 20, chord (false)), false },
        { "four keys pressed in the block", script ({}, 2, chord (true)), true },
        { "four keys released, then eight blocks that meet loads", script (chord (true), 20, chord (false), false, 8), false },
        { "the learned controller of Volume, at 0, while keys are held", script (chord (true), 20, { { 0, 0xb0, volumeController, 0 } }), false, true },
    };
    constexpr int blocksAfter = 60; // 0.32 s

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto alone = play (c.steps, blocksAfter, false);
        const auto withLoads = play (c.steps, blocksAfter, true);
        const double volumeAfter = instance->parameterNormalised (indexOf ("Volume"));

        EXPECT_EQ (firstDifference (withLoads, alone), "");
        const auto end = withLoads.size();
        const float lastTenth = peakOf (withLoads, end - 19, end);
        if (c.soundsAtTheEnd)
        {
            EXPECT_GT (lastTenth, 0.01f) << "the keys pressed while the state loaded are missing";
        }
        else
        {
            EXPECT_LT (lastTenth, 1.0e-5f) << "the organ sounds on over 0.2 s after the keys' release (12.5 ms)";
        }
        if (c.turnsTheVolumeDown)
        {
            EXPECT_EQ (volumeAfter, 0.0) << "the learned controller did not reach its parameter";
        }
    }
}

TEST_P (StateLoadNotesHostTest, TheOrgansOwnStateSetWhileKeysAreHeldChangesNothingOfTheSound)
{
    const auto heldAndReleased = [this] (bool withLoad) {
        const auto state = freshPreparedOrgan();
        Blocks blocks;
        const auto renderInto = [&] (int numBlocks, std::vector<MidiEvent> events) { appendRender (blocks, numBlocks, std::move (events)); };
        renderInto (40, { noteOn (60), noteOn (64), noteOn (67) });
        if (withLoad)
            instance->loadState (state);
        renderInto (40, {});
        renderInto (60, { noteOff (60), noteOff (64), noteOff (67) });
        return blocks;
    };

    const auto alone = heldAndReleased (false);
    const auto withLoad = heldAndReleased (true);

    const float before = peakOf (withLoad, 20, 40);
    const float after = peakOf (withLoad, 60, 80);
    ASSERT_GT (before, 0.01f);
    EXPECT_GT (after, 0.9f * before) << "the held keys fell silent when the state was set";
    EXPECT_LT (peakOf (withLoad, 120, 140), 1.0e-5f) << "the keys sound on after their note-offs";
    EXPECT_EQ (firstDifference (withLoad, alone), "");
}

TEST_P (StateLoadNotesHostTest, TheOrgansOwnStateLoadedChangesNothingOfThePedalsOrTheReverb)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> switchedOn;
        /** The echo's loop noise and wobble are seeded from the clock, so two organs' echoes
            differ a little (their repeats' peaks by up to some 6 %, the more with every pedal on):
            there the repeats' level is compared, within 15 %, elsewhere every sample. An echo
            restarted by the load leaves a fraction of its repeats (under a third with every
            pedal on, under a hundredth alone). */
        bool withTheEcho;
        /** The flanger's noise, seeded from the clock as well: two organs differ by about 5e-5. */
        float noise = 0.0f;
    };
    const Case cases[] = {
        { "the echo", { "Echo Enable" }, true },
        { "the phaser", { "Phaser Enable" }, false },
        { "the flanger", { "Flanger Enable" }, false, 5.0e-4f },
        { "the reverb and the cabinet", { "Reverb", "Speakers" }, false },
        { "every pedal, the reverb and the cabinet", { "Echo Enable", "Phaser Enable", "Flanger Enable", "Reverb", "Speakers" }, true },
    };
    constexpr int releasedAt = 20;
    constexpr int numBlocks = releasedAt + 4 + 90; // 0.48 s after the second load: the echo's first repeats (1/8 at 120 bpm)

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto playedWith = [&] (bool withLoads) {
            freshPreparedOrgan();
            for (const char* name : c.switchedOn)
                set (name, 1.0);
            render (4, blockSize);
            const auto state = instance->saveState();

            // The organ's own state loaded while the keys are held, and again as the pedals'
            // repeats and the reverb's tail sound after their release.
            Blocks blocks;
            appendRender (blocks, releasedAt / 2, { noteOn (48), noteOn (55), noteOn (60) });
            if (withLoads)
                instance->loadState (state);
            appendRender (blocks, releasedAt / 2, {});
            appendRender (blocks, 4, { noteOff (48), noteOff (55), noteOff (60) });
            if (withLoads)
                instance->loadState (state);
            appendRender (blocks, numBlocks - releasedAt - 4, {});
            return blocks;
        };

        const auto alone = playedWith (false);
        const auto withLoads = playedWith (true);
        const auto tailFrom = static_cast<size_t> (releasedAt + 4 + 20);
        const auto end = alone.size();
        const float tail = peakOf (alone, tailFrom, end);
        const float tailWithLoads = peakOf (withLoads, tailFrom, end);
        if (c.withTheEcho)
        {
            ASSERT_GT (tail, 0.01f) << "no repeats";
            EXPECT_NEAR (tailWithLoads, tail, 0.15f * tail) << "the loads changed the repeats: their peak is " << tailWithLoads << " against " << tail << " without them";
            EXPECT_NEAR (peakOf (withLoads, 0, releasedAt), peakOf (alone, 0, releasedAt), 0.15f * peakOf (alone, 0, releasedAt));
        }
        else if (c.noise > 0.0f)
        {
            EXPECT_LT (largestDifference (withLoads, alone), c.noise);
        }
        else
        {
            EXPECT_EQ (firstDifference (withLoads, alone), "") << "peak after the loads " << tailWithLoads << " against " << tail << " without them";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, StateLoadNotesHostTest, testing::ValuesIn (allFormats()), formatLabel);

/** VST2: a new "Oversampling" while keys are held is taken up in the audio callback. */
class NewOversamplingHostTest : public OrganHostTest
{
};

TEST_P (NewOversamplingHostTest, KeepsTheHeldKeysSoundingUntilTheirNoteOffs)
{
    ASSERT_TRUE (instance->prepare (sampleRate, blockSize));
    set ("Release", 0.05);
    const auto held = render (40, blockSize, { noteOn (60), noteOn (64), noteOn (67) });
    const float before = peak (std::vector<float> (held[0].end() - 20 * blockSize, held[0].end()));
    ASSERT_GT (before, 0.01f);

    for (const double oversampling : { 0.25, 1.0, 0.0 }) // 2X, 16X, OFF
    {
        SCOPED_TRACE (oversampling);
        set ("Oversampling", oversampling);
        const auto after = render (40, blockSize);
        // The oversampler's filters shape the signal a little; the keys sound on at their level.
        const float level = peak (std::vector<float> (after[0].begin() + 20 * blockSize, after[0].end()));
        EXPECT_GT (level, 0.8f * before) << "the held keys fell silent";
        EXPECT_LT (level, 1.25f * before);
    }

    const auto released = render (60, blockSize, { noteOff (60), noteOff (64), noteOff (67) });
    EXPECT_LT (peak (std::vector<float> (released[0].end() - 20 * blockSize, released[0].end())), 1.0e-5f) << "the keys sound on after their note-offs";
}

INSTANTIATE_TEST_SUITE_P (Formats, NewOversamplingHostTest, testing::Values (Format::vst2), formatLabel);

/** CLAP: the host's reset silences every voice. */
class ClapResetHostTest : public OrganHostTest
{
};

TEST_P (ClapResetHostTest, EndsEveryKeyAfterAStateSetThoseThePedalHoldsIncluded)
{
    ASSERT_TRUE (instance->prepare (sampleRate, blockSize));
    set ("Release", 0.05);
    render (20, blockSize, { noteOn (60), noteOn (64), noteOn (67) });
    instance->loadState (instance->saveState());
    // The sustain pedal goes down and the keys come up: the pedal holds them.
    const auto pedalled = render (40, blockSize, { { 0, 0xb0, 64, 127 }, noteOff (60, 1), noteOff (64, 1), noteOff (67, 1) });
    ASSERT_GT (peak (std::vector<float> (pedalled[0].end() - 20 * blockSize, pedalled[0].end())), 0.01f);

    dynamic_cast<ClapInstance&> (*instance).resetPlugin();
    const auto afterReset = render (60, blockSize);
    EXPECT_LT (peak (std::vector<float> (afterReset[0].end() - 20 * blockSize, afterReset[0].end())), 1.0e-5f) << "a key sounds on after the reset";
}

INSTANTIATE_TEST_SUITE_P (Formats, ClapResetHostTest, testing::Values (Format::clap), formatLabel);
} // namespace
} // namespace hosttest
