#include "InstrumentRender.h"

#include "core/CantifloraProcessor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include <pthread.h>
#include <sched.h>

namespace instrumentbench
{
namespace
{
const char* const oversamplingTexts[] = { "OFF", "2X", "4X", "8X", "16X" };

double cpuSeconds (clockid_t clock)
{
    timespec now {};
    clock_gettime (clock, &now);
    return static_cast<double> (now.tv_sec) + 1.0e-9 * static_cast<double> (now.tv_nsec);
}

/** Runs the calling thread on one core while it lives, then on the cores it had before. Threads
    started meanwhile would inherit the one core, so nothing is started under it. */
class ScopedCorePin
{
public:
    explicit ScopedCorePin (int core)
    {
        if (core < 0 || pthread_getaffinity_np (pthread_self(), sizeof (previous), &previous) != 0)
            return;
        cpu_set_t one;
        CPU_ZERO (&one);
        CPU_SET (static_cast<size_t> (core), &one);
        pinned = pthread_setaffinity_np (pthread_self(), sizeof (one), &one) == 0;
    }

    ~ScopedCorePin()
    {
        if (pinned)
            pthread_setaffinity_np (pthread_self(), sizeof (previous), &previous);
    }

    ScopedCorePin (const ScopedCorePin&) = delete;
    ScopedCorePin& operator= (const ScopedCorePin&) = delete;

private:
    cpu_set_t previous {};
    bool pinned = false;
};

void switchOn (torvel::TorvelParameterBool* parameter, bool on)
{
    parameter->setValue (on ? 1.0f : 0.0f);
}
} // namespace

std::vector<Scenario> scenarios()
{
    std::vector<Scenario> list;

    Scenario defaultSound;
    defaultSound.name = "Default sound, 10 keys";
    defaultSound.isDefaultSound = true;
    list.push_back (defaultSound);

    Scenario allVoices;
    allVoices.name = "5 VOX + 3 footages, 61 keys";
    allVoices.numKeys = 61;
    allVoices.allVoices = true;
    list.push_back (allVoices);

    for (int index = 0; index < 5; ++index)
    {
        Scenario overdrive = allVoices;
        overdrive.name = std::string ("+ Overdrive, Oversampling ") + oversamplingTexts[index];
        overdrive.overdrive = true;
        overdrive.oversamplingIndex = index;
        list.push_back (overdrive);
    }

    Scenario convolution = allVoices;
    convolution.name = "+ Reverb + Speakers";
    convolution.reverbAndSpeakers = true;
    list.push_back (convolution);

    Scenario pedals = allVoices;
    pedals.name = "+ Echo + Phaser + Flanger";
    pedals.pedals = true;
    list.push_back (pedals);

    Scenario everything = allVoices;
    everything.name = "Everything (+ Vibrato), 16X";
    everything.overdrive = true;
    everything.oversamplingIndex = 4;
    everything.reverbAndSpeakers = true;
    everything.pedals = true;
    everything.vibrato = true;
    everything.isEverything = true;
    list.push_back (everything);

    // 61 held keys pull the loading sag's gain down to its floor, so the voice above is quiet; this
    // row runs the same stages on a full-level signal (the overdrive's work depends on its input).
    Scenario sounding = everything;
    sounding.name = "Everything (+ Vibrato), 16X, 10 keys";
    sounding.numKeys = 10;
    sounding.isEverything = false;
    list.push_back (sounding);

    return list;
}

void applyScenario (CantifloraProcessor& processor, const Scenario& scenario)
{
    auto& params = processor.params;
    if (scenario.isDefaultSound)
        return;

    for (auto* voice : { params.voxI, params.voxII, params.voxIII, params.voxIV, params.voxV, params.octave8, params.octave4, params.octave2 })
        switchOn (voice, scenario.allVoices);

    switchOn (params.overdrive, scenario.overdrive);
    params.oversampling->setValue (params.oversampling->toNormalised (static_cast<float> (scenario.oversamplingIndex)));
    switchOn (params.reverb, scenario.reverbAndSpeakers);
    switchOn (params.speakers, scenario.reverbAndSpeakers);
    switchOn (params.echoEnable, scenario.pedals);
    switchOn (params.phaserEnable, scenario.pedals);
    switchOn (params.flangerEnable, scenario.pedals);
    switchOn (params.vibrato, scenario.vibrato);
}

std::vector<int> heldNotes (int numKeys)
{
    // Ten keys: both hands' chords over three octaves. More keys: consecutive from C2 (note 36).
    static const int chord[] = { 48, 52, 55, 60, 64, 67, 72, 76, 79, 84 };
    std::vector<int> notes;
    for (int i = 0; i < numKeys; ++i)
        notes.push_back (numKeys <= 10 ? chord[i] : 36 + i);
    return notes;
}

CellResult renderCell (const Scenario& scenario, int blockSize, double warmUpSeconds, double measureCpuSeconds, int renderCore)
{
    auto processor = std::make_unique<CantifloraProcessor>();
    applyScenario (*processor, scenario);
    // What a host does before it starts the audio: the rate and block size, then the prepare.
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    const auto blocksFor = [blockSize] (double seconds) {
        return static_cast<int> (std::ceil (seconds * sampleRate / blockSize));
    };

    for (const int note : heldNotes (scenario.numKeys))
        midi.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);

    const int warmUpBlocks = std::max (1, blocksFor (warmUpSeconds));
    for (int block = 0; block < warmUpBlocks; ++block)
        processor->processBlock (buffer, midi); // the processor empties midi after the first block

    // Timed until the process has spent cpuSeconds of CPU, so that every cell, fast or slow, is
    // measured over about the same amount of work; the clock is read every few blocks.
    constexpr int blocksBetweenClockReads = 16;
    const ScopedCorePin pin (renderCore);
    double worst = 0.0;
    float peak = 0.0f;
    int measuredBlocks = 0;
    const double processStart = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID);
    const double threadStart = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
    do
    {
        for (int i = 0; i < blocksBetweenClockReads; ++i, ++measuredBlocks)
        {
            const auto blockStart = std::chrono::steady_clock::now();
            processor->processBlock (buffer, midi);
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - blockStart;
            worst = std::max (worst, elapsed.count());
            for (int channel = 0; channel < 2; ++channel)
                peak = std::max (peak, buffer.getMagnitude (channel, 0, blockSize));
        }
    } while (cpuSeconds (CLOCK_PROCESS_CPUTIME_ID) - processStart < measureCpuSeconds);
    const double threadEnd = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
    const double processEnd = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID);

    CellResult result;
    result.audioSeconds = measuredBlocks * blockSize / sampleRate;
    result.processCpuSeconds = processEnd - processStart;
    result.threadCpuSeconds = threadEnd - threadStart;
    result.worstBlockSeconds = worst;
    result.blockBudgetSeconds = blockSize / sampleRate;
    result.peakLevel = peak;
    return result;
}
} // namespace instrumentbench
