// The audio callback of a live set, watched for heap allocations and for calls that lock or wait:
// every stage of the organ on and many keys held, host automation and learned controllers arriving
// on the audio thread at the pace of a sound card, while the message thread moves parameters,
// loads presets and host chunks, reorders the pedals, knocks on the case and plays the on-screen
// keyboard.
#include "TestSupport.h"

#include "core/CantifloraProcessor.h"
#include "support/LockProbe.h"
#include "support/SanitizerBuild.h"
#include "support/SoundCardPace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <iostream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int liveBlockSize = 256;
constexpr int blocksPerSecond = static_cast<int> (sampleRate) / liveBlockSize;
constexpr int blocksPerMessageStep = 4;
constexpr float fourTimesOversampling = 0.5f; // "4X" of "OFF", "2X", "4X", "8X", "16X"
constexpr int boundControllers[] = { 1, 7, 11, 74 };
constexpr const char* controlledParameters[] = { "Vibrato Amount", "Volume", "Overdrive Amount", "Phaser Rate" };
// Moved by the host's automation at the start of every block, as a host's parameter events arrive.
constexpr const char* automatedParameters[] = { "Echo Mix", "Flanger Mix", "Reverb Amount", "Bias" };
// Moved by the window on the message thread; none of them switches a stage off.
constexpr const char* windowParameters[] = { "Echo Feedback", "Phaser Mix", "Flanger Rate", "Vibrato Rate", "Leakage", "Attack" };

/** What one audio callback did on the audio thread. */
struct BlockRecord
{
    std::size_t allocations = 0;
    std::size_t locks = 0;
    std::size_t waits = 0;
    const char* firstWait = nullptr;
    std::array<const void*, lockprobe::ScopedCount::maxWaitedObjects> waitedOn {};
    /** The block re-prepared for a new oversampling factor (automation, or a state that set it). */
    bool newOversampling = false;
    bool suspended = false;
    float peak = 0.0f;
};

void set (CantifloraProcessor& processor, const char* name, float value)
{
    testsupport::parameterNamed (processor, name).setValueNotifyingHost (value);
}

int indexOf (CantifloraProcessor& processor, const char* name)
{
    return testsupport::parameterNamed (processor, name).getParameterIndex();
}

/** All five tabs and three footages, vibrato, key clicks, overdrive at 4X, reverb, speakers and the
    three pedals. */
void switchEverythingOn (CantifloraProcessor& processor)
{
    for (const char* name : { "VOX I", "VOX II", "VOX III", "VOX IV", "VOX V", "Octave 8", "Octave 4", "Octave 2", "Vibrato", "Reverb", "Overdrive", "Speakers", "Echo Enable", "Phaser Enable", "Flanger Enable", "Bypass" })
        set (processor, name, 1.0f);
    for (const char* name : { "Key Click", "Overdrive Amount", "Reverb Amount", "Echo Mix", "Phaser Mix", "Flanger Mix" })
        set (processor, name, 0.6f);
    set (processor, "Oversampling", fourTimesOversampling);
}

struct LiveSetCase
{
    const char* name;
    /** The host's automation also steps "Oversampling" through its five choices. */
    bool automateOversampling;
};

void PrintTo (const LiveSetCase& liveSet, std::ostream* out)
{
    *out << liveSet.name;
}

class RealTimeSafety : public testing::TestWithParam<LiveSetCase>
{
protected:
    RealTimeSafety()
    {
        switchEverythingOn (processor);
        for (size_t i = 0; i < std::size (boundControllers); ++i)
            processor.midiLearn.bindController (indexOf (processor, controlledParameters[i]), boundControllers[i]);

        // Two presets and two host chunks that differ in their mixes but keep every stage on.
        set (processor, "Echo Mix", 0.3f);
        presetA = fixture.data.root().getChildFile ("A.qmp");
        EXPECT_TRUE (processor.savePresetFile (presetA.getFullPathName()).wasOk());
        processor.getStateInformation (chunkA);
        set (processor, "Echo Mix", 0.8f);
        set (processor, "Vibrato Rate", 0.9f);
        presetB = fixture.data.root().getChildFile ("B.qmp");
        EXPECT_TRUE (processor.savePresetFile (presetB.getFullPathName()).wasOk());
        processor.getStateInformation (chunkB);

        // As the format adapters do: the re-prepare step takes the rate and block size from the base.
        processor.setRateAndBufferSizeDetails (sampleRate, liveBlockSize);
        processor.prepareToPlay (sampleRate, liveBlockSize);

        // The listener lock is a member of each parameter's base class; a late background step is
        // waited for inside its channel convolver.
        for (auto* parameter : processor.getParameters())
            parameterObjects.push_back ({ static_cast<const void*> (static_cast<const juce::AudioProcessorParameter*> (parameter)), sizeof (juce::AudioProcessorParameter) });
        for (const auto* engine : { &processor.reverbEngine, &processor.speakerEngine })
            for (int channel = 0; channel < 2; ++channel)
                if (const auto* convolver = engine->getConvolver (channel))
                    convolverObjects.push_back ({ static_cast<const void*> (convolver), sizeof (torvel::Convolver) });
        EXPECT_FALSE (convolverObjects.empty());
    }

    /** An object's place in memory: a wait for anything inside it is a wait on that object. */
    struct ObjectSpan
    {
        const void* start;
        std::size_t size;
    };

    /** How many of a block's kept waits were for something inside one of objects. The slots past
        the kept waits hold nullptr, which lies in no object. */
    static std::size_t waitsInside (const BlockRecord& record, const std::vector<ObjectSpan>& objects)
    {
        const auto isInside = [&objects] (const void* waitedOn) {
            const auto address = reinterpret_cast<std::uintptr_t> (waitedOn);
            return std::any_of (objects.begin(), objects.end(), [address] (const ObjectSpan& object) {
                const auto start = reinterpret_cast<std::uintptr_t> (object.start);
                return address >= start && address < start + object.size;
            });
        };
        return static_cast<std::size_t> (std::count_if (record.waitedOn.begin(), record.waitedOn.end(), isInside));
    }

    /** The waits a block may make. A learned controller tells the host of its new value on the
        audio thread, and JUCE holds that parameter's listener lock while it calls the parameter's
        and the host's listeners, from whichever thread notifies them: the message thread does so
        for every value of a preset it loaded. When both meet on one parameter the audio thread
        waits for the other's listeners; that is the price of notifying the host from the audio
        thread. And when the reverb's or the speakers' background step has not come back by the
        time its result is due, the audio thread waits for it, within the hand-over's bound
        (DoubleConvolver::backgroundWaitLimitMs): the one wait the design has, which a busy machine
        can make happen even at a sound card's pace. Any other wait fails the test, and so does a
        wait beyond the ones the probe keeps. */
    std::size_t waitsOnListenerLocks (const BlockRecord& record) const { return waitsInside (record, parameterObjects); }
    std::size_t waitsOnBackgroundSteps (const BlockRecord& record) const { return waitsInside (record, convolverObjects); }

    /** The host's audio thread for numBlocks blocks at a sound card's pace (a block at most once a
        block's duration, so the reverb's background step has the real time of a tail block to
        come back in, as in a host): automation first (the CLAP adapter applies parameter events
        inside its process call), then the block's notes and learned controllers, then
        processBlock under the processor's callback lock, as both format adapters call it. */
    void renderOnAudioThread (std::vector<BlockRecord>& records, bool automateOversampling, std::atomic<int>& blocksDone)
    {
        juce::AudioBuffer<float> buffer (2, liveBlockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (8192);
        std::vector<juce::AudioProcessorParameter*> automated;
        for (const char* name : automatedParameters)
            automated.push_back (&testsupport::parameterNamed (processor, name));
        auto& oversampling = testsupport::parameterNamed (processor, "Oversampling");

        SoundCardPace pace (sampleRate);
        for (size_t block = 0; block < records.size(); ++block)
        {
            const auto b = static_cast<int> (block);
            pace.startBlock (liveBlockSize);
            midi.clear();
            if (block == 0)
                for (int key = 36; key <= 96; key += 2) // 31 keys held throughout
                    midi.addEvent (juce::MidiMessage::noteOn (1, key, 0.9f), 0);
            // A run of single keys over the held chord: one released and one struck per block.
            midi.addEvent (juce::MidiMessage::noteOff (1, 37 + (b + 59) % 60), 3);
            midi.addEvent (juce::MidiMessage::noteOn (1, 37 + b % 60, 0.8f), 5);
            for (const int controller : boundControllers)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, (b * 7 + controller) % 128), (b * 13 + controller) % liveBlockSize);

            auto& record = records[block];
            {
                const juce::ScopedLock callbackLock (processor.getCallbackLock());
                record.suspended = processor.isSuspended();
                const int factorBefore = processor.oversamplingFactor;
                {
                    const allocationprobe::ScopedCount allocations;
                    const lockprobe::ScopedCount waits;

                    for (size_t i = 0; i < automated.size(); ++i)
                        automated[i]->setValue (static_cast<float> ((b * 3 + static_cast<int> (i) * 17) % 100) / 100.0f);
                    if (automateOversampling && block % 32 == 16)
                        oversampling.setValue (static_cast<float> ((block / 32) % 5) / 4.0f);

                    if (record.suspended)
                        buffer.clear();
                    else
                        processor.processBlock (buffer, midi);

                    record.allocations = allocations.allocations();
                    record.locks = waits.locks();
                    record.waits = waits.waits();
                    record.firstWait = waits.firstWait();
                    record.waitedOn = waits.waitedObjects();
                }
                record.newOversampling = processor.oversamplingFactor != factorBefore;
            }
            record.peak = buffer.getMagnitude (0, liveBlockSize);
            blocksDone.store (b + 1);
            // The host waits for the sound card between blocks, however late this one was; without
            // a pause a suspended processor would let the audio thread retake the callback lock at
            // once, again and again.
            std::this_thread::sleep_for (std::chrono::microseconds (100));
        }
    }

    /** One step of the window and the host on the message thread; step counts up from 0. */
    void messageThreadStep (int step)
    {
        const bool even = (step / 8) % 2 == 0;
        switch (step % 8)
        {
            case 0:
                set (processor, windowParameters[static_cast<size_t> (step) % std::size (windowParameters)], even ? 0.25f : 0.75f);
                break;
            case 1:
                presetsLoaded += processor.loadPresetFile ((even ? presetA : presetB).getFullPathName()) ? 1 : 0;
                break;
            case 2:
            {
                const auto& chunk = even ? chunkB : chunkA;
                processor.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
                break;
            }
            case 3:
                processor.effectOrder = even ? EffectOrder::Ids { { 2, 0, 1 } } : EffectOrder::Ids { { 1, 2, 0 } };
                break;
            case 4:
                processor.midiLearn.learnTarget = indexOf (processor, "Phaser Feedback");
                break;
            case 5:
                processor.triggerCaseKnock (step % CantifloraProcessor::numCaseKnockSamples, 0.02);
                break;
            case 6:
                if (even)
                    processor.keyboardState.noteOn (1, 98, 1.0f);
                else
                    processor.keyboardState.noteOff (1, 98, 0.0f);
                break;
            default:
            {
                juce::MemoryBlock saved;
                processor.getStateInformation (saved);
                break;
            }
        }
    }

    testsupport::ProcessorFixture fixture;
    CantifloraProcessor& processor = *fixture.processor;
    juce::File presetA;
    juce::File presetB;
    juce::MemoryBlock chunkA;
    juce::MemoryBlock chunkB;
    int presetsLoaded = 0;
    std::vector<ObjectSpan> parameterObjects;
    std::vector<ObjectSpan> convolverObjects;
};

TEST_P (RealTimeSafety, AudioCallbackNeitherAllocatesNorWaitsOutsideANewOversamplingFactor)
{
    // Five seconds of audio in the ordinary build; sanitizer builds look at a shorter stretch.
    const int numBlocks = sanitizerbuild::repetitions (5 * blocksPerSecond, 5);
    std::vector<BlockRecord> records (static_cast<size_t> (numBlocks));
    std::atomic<bool> rendering { true };
    std::atomic<int> blocksDone { 0 };

    std::thread audio ([&] {
        renderOnAudioThread (records, GetParam().automateOversampling, blocksDone);
        rendering = false;
    });
    // One step of the message thread every few blocks, however the two threads are scheduled; each
    // step runs while the audio thread goes on rendering.
    int steps = 0;
    while (rendering)
    {
        if (blocksDone.load() >= blocksPerMessageStep * steps)
            messageThreadStep (steps++);
        else
            std::this_thread::sleep_for (std::chrono::microseconds (100));
    }
    audio.join();

    int rendered = 0;
    int factorChanges = 0;
    std::size_t locks = 0;
    std::size_t reprepareAllocations = 0;
    std::size_t reprepareWaits = 0;
    std::size_t listenerLockWaits = 0;
    std::size_t backgroundStepWaits = 0;
    float peak = 0.0f;
    for (size_t block = 0; block < records.size(); ++block)
    {
        const auto& record = records[block];
        rendered += record.suspended ? 0 : 1;
        locks += record.locks;
        peak = std::max (peak, record.peak);
        if (record.newOversampling)
        {
            ++factorChanges;
            reprepareAllocations += record.allocations;
            reprepareWaits += record.waits;
            continue;
        }
        EXPECT_EQ (record.allocations, 0u) << "block " << block;
        const auto onListenerLocks = waitsOnListenerLocks (record);
        const auto onBackgroundSteps = waitsOnBackgroundSteps (record);
        listenerLockWaits += onListenerLocks;
        backgroundStepWaits += onBackgroundSteps;
        EXPECT_EQ (record.waits - onListenerLocks - onBackgroundSteps, 0u) << "block " << block << ", first call " << (record.firstWait != nullptr ? record.firstWait : "");
    }

    // The run did what it claims: the organ sounded, the message thread loaded presets meanwhile
    // and the learned controllers moved their parameters on the audio thread.
    EXPECT_GT (rendered, numBlocks / 2);
    EXPECT_GT (peak, 0.01f);
    EXPECT_GT (steps, numBlocks / blocksPerMessageStep / 2);
    EXPECT_GT (presetsLoaded, 0);
    EXPECT_EQ (factorChanges > 0, GetParam().automateOversampling);
    EXPECT_GE (processor.midiLearn.getControllerForParameter (indexOf (processor, "Phaser Feedback")), 0);
    // A late background step came back within the hand-over's bound: no tail block went silent.
    EXPECT_EQ (processor.reverbEngine.getMissedTailBlocks(), 0);
    EXPECT_EQ (processor.speakerEngine.getMissedTailBlocks(), 0);
    // Locks found free are counted but allowed: juce::Synthesiser takes its own lock around every
    // key-click block and event (no other thread takes it once the processor is built), and a
    // learned controller notifies the host through the parameter's listener lock.
    std::cout << "[ note     ] " << locks << " free locks taken in " << numBlocks << " blocks; " << listenerLockWaits << " waits for a parameter's listener lock; " << backgroundStepWaits << " for a late background step; "
              << factorChanges << " changes of the oversampling factor made " << reprepareAllocations << " allocations and " << reprepareWaits << " waits\n";
    if (! lockprobe::countsLocks())
        std::cout << "[ note     ] lock and wait calls are not counted in this sanitizer build\n";
    if (! allocationprobe::countsMalloc())
        std::cout << "[ note     ] only operator new is counted in this sanitizer build\n";
}

INSTANTIATE_TEST_SUITE_P (LiveSet,
                          RealTimeSafety,
                          testing::Values (LiveSetCase { "FourTimesOversampling", false }, LiveSetCase { "OversamplingAutomated", true }),
                          [] (const testing::TestParamInfo<LiveSetCase>& tested) { return std::string (tested.param.name); });

/** A host whose parameter handler waits until its own audio thread has finished one more block,
    as some hosts hand every change over to their audio thread. */
class AudioWaitingHost final : public juce::AudioProcessorListener
{
public:
    AudioWaitingHost (std::atomic<int>& renderedBlocks, std::function<bool()> presetIsWhole)
        : blocks (renderedBlocks)
        , wholePresetInPlace (std::move (presetIsWhole))
    {
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
    {
        ++notifications;
        heardHalfAPreset += wholePresetInPlace() ? 0 : 1;
        if (stalled > 0)
            return; // one stall shows the fault; the rest of the load need not wait as well
        const int before = blocks.load();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (2);
        while (blocks.load() <= before + 1)
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                ++stalled;
                return;
            }
            std::this_thread::sleep_for (std::chrono::microseconds (50));
        }
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::atomic<int>& blocks;
    std::function<bool()> wholePresetInPlace;
    int notifications = 0;
    int heardHalfAPreset = 0;
    int stalled = 0;
};

TEST (LiveSetPresetLoads, ReachTheHostAfterTheAudioThreadIsFreeAndNeverRenderHalfAPreset)
{
    testsupport::ProcessorFixture fixture;
    auto& processor = *fixture.processor;
    switchEverythingOn (processor);

    // Two presets that differ in two parameters.
    set (processor, "Echo Mix", 0.3f);
    set (processor, "Vibrato Rate", 0.2f);
    const auto presetA = fixture.data.root().getChildFile ("A.qmp");
    ASSERT_TRUE (processor.savePresetFile (presetA.getFullPathName()).wasOk());
    set (processor, "Echo Mix", 0.8f);
    set (processor, "Vibrato Rate", 0.9f);
    const auto presetB = fixture.data.root().getChildFile ("B.qmp");
    ASSERT_TRUE (processor.savePresetFile (presetB.getFullPathName()).wasOk());
    auto& echoMix = testsupport::parameterNamed (processor, "Echo Mix");
    auto& vibratoRate = testsupport::parameterNamed (processor, "Vibrato Rate");
    ASSERT_TRUE (processor.loadPresetFile (presetA.getFullPathName()));
    const float echoA = echoMix.getValue();
    const float vibratoA = vibratoRate.getValue();
    ASSERT_TRUE (processor.loadPresetFile (presetB.getFullPathName()));
    const float echoB = echoMix.getValue();
    const float vibratoB = vibratoRate.getValue();
    ASSERT_NE (echoA, echoB);
    ASSERT_NE (vibratoA, vibratoB);

    const auto wholePreset = [&] {
        const float echo = echoMix.getValue();
        const float vibrato = vibratoRate.getValue();
        return (echo == echoA && vibrato == vibratoA) || (echo == echoB && vibrato == vibratoB);
    };

    processor.setRateAndBufferSizeDetails (sampleRate, liveBlockSize);
    processor.prepareToPlay (sampleRate, liveBlockSize);

    std::atomic<int> blocksDone { 0 };
    std::atomic<bool> stop { false };
    std::atomic<int> mixedBlocks { 0 };
    std::vector<double> lockWaitsMs;
    lockWaitsMs.reserve (100000);
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, liveBlockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        while (! stop)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + blocksDone.load() % 12, 0.8f), 0);
            const auto asked = std::chrono::steady_clock::now();
            {
                const juce::ScopedLock callbackLock (processor.getCallbackLock());
                lockWaitsMs.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - asked).count());
                if (! wholePreset())
                    ++mixedBlocks;
                if (processor.isSuspended())
                    buffer.clear();
                else
                    processor.processBlock (buffer, midi);
            }
            ++blocksDone;
            std::this_thread::sleep_for (std::chrono::microseconds (100));
        }
    });

    AudioWaitingHost host (blocksDone, wholePreset);
    processor.addListener (&host);
    constexpr int loads = 40;
    int loaded = 0;
    for (int load = 0; load < loads && host.stalled == 0; ++load)
        loaded += processor.loadPresetFile ((load % 2 == 0 ? presetA : presetB).getFullPathName()) ? 1 : 0;
    processor.removeListener (&host);
    stop = true;
    audio.join();

    EXPECT_EQ (host.stalled, 0) << "the host heard of a change while its audio thread was held off";
    EXPECT_EQ (loaded, loads);
    EXPECT_GT (host.notifications, loads);
    EXPECT_EQ (host.heardHalfAPreset, 0) << "every change the host hears of finds the whole preset in place";
    EXPECT_EQ (mixedBlocks.load(), 0);

    std::sort (lockWaitsMs.begin(), lockWaitsMs.end());
    std::cout << "[ note     ] " << loads << " preset loads over " << lockWaitsMs.size() << " blocks: the audio thread waited for the callback lock "
              << lockWaitsMs[lockWaitsMs.size() / 2] << " ms at the median and " << lockWaitsMs.back() << " ms at the longest\n";
}

TEST (LockProbe, CountsLocksAndWaitsOfThisThreadOnly)
{
    if (! lockprobe::countsLocks())
        GTEST_SKIP() << "the sanitizer runtime intercepts these calls in this build";

    std::mutex free;
    std::condition_variable condition;
    std::timed_mutex mutex;
    const lockprobe::ScopedCount counted;
    {
        std::unique_lock<std::mutex> lock (free);                 // free: a lock, not a wait
        condition.wait_for (lock, std::chrono::microseconds (1)); // a wait
    }
    EXPECT_EQ (counted.locks(), 2u);
    EXPECT_EQ (counted.waits(), 1u);

    // Held by another thread: the timed lock has to wait for it.
    std::atomic<bool> held { false };
    std::atomic<bool> release { false };
    std::thread holder ([&] {
        const std::lock_guard<std::timed_mutex> lock (mutex);
        held = true;
        while (! release)
            std::this_thread::yield();
    });
    while (! held)
    {
    }
    EXPECT_FALSE (mutex.try_lock_for (std::chrono::milliseconds (1)));
    release = true;
    holder.join();

    EXPECT_EQ (counted.waits(), 2u);
    EXPECT_STREQ (counted.firstLock(), "pthread_mutex_lock");
    EXPECT_STREQ (counted.firstWait(), "pthread_cond_clockwait");
    const auto waitedOn = counted.waitedObjects();
    EXPECT_EQ (waitedOn[0], nullptr) << "a condition wait has no lock of its own";
    EXPECT_EQ (waitedOn[1], static_cast<const void*> (mutex.native_handle()));
    EXPECT_EQ (waitedOn[2], nullptr);
}
} // namespace
