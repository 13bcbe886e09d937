// Cost of the organ voice at 48 kHz: both tone generators (the main one and the VOX III one) with
// every footage, leakage, vibrato and drift on, and the key clicks, for 0 (baseline), 1, 10 and 61
// held keys; and both generators as the default sound voices them ("Octave 8" only, nothing
// moving the pitch) in 128-sample blocks. Reported as samples per second and nanoseconds per sample.
#include "engine/CantifloraClick.h"
#include "engine/CantifloraClickSynth.h"
#include "engine/CantifloraToneGenerator.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int lowestKey = 36;

// Prepares a generator and switches on everything organVoice measures. updateVoicing comes after
// the footages, bias and leakage, and defaultVoicing keeps the same order; a voicing setting added
// here belongs before that call.
void voiceEverythingOn (CantifloraToneGenerator& generator)
{
    generator.prepare (sampleRate);
    for (int footage = 0; footage < CantifloraToneGenerator::numFootages; ++footage)
        generator.setFootage (footage, true);
    generator.setBias (0.7f, 0.74f, 0.436f, 0.2f);
    generator.setLeakage (0.5f);
    generator.updateVoicing();
    generator.setVibratoOn (true);
    generator.getVibratoLfo().setRate (6.0);
    generator.getVibratoLfo().setDepth (0.5f);
    generator.setDriftOn (true);
    // Every drift LFO gets the same slow rate and depth, so none is left out of the measured load.
    for (int k = 0; k < CantifloraToneGenerator::numDriftLfos; ++k)
    {
        generator.getDriftLfo (k).setRate (0.04);
        generator.getDriftLfo (k).setDepth (0.25f);
    }
    generator.setParameterValue (torvel::DividerOrgan::attackMs, 5.0f, CantifloraToneGenerator::envelopeTimesBit);
    generator.setParameterValue (torvel::DividerOrgan::releaseMs, 50.0f, CantifloraToneGenerator::envelopeTimesBit);
}

void organVoice (benchmark::State& state)
{
    const auto numKeys = static_cast<int> (state.range (0));

    auto toneGenerator = std::make_unique<CantifloraToneGenerator>();
    auto voxIIIToneGenerator = std::make_unique<CantifloraToneGenerator>();
    // Chosen before the generator is prepared and voiced, here and in defaultVoicing. It is the
    // one setting that differs between the two generators.
    voxIIIToneGenerator->setVoxIIIOriginalVoicing (true);
    voiceEverythingOn (*toneGenerator);
    voiceEverythingOn (*voxIIIToneGenerator);

    torvel::CantifloraClickSynth clicks;
    clicks.addClickVoicesAndSound();
    clicks.setCurrentPlaybackSampleRate (sampleRate);
    clicks.setClickLevel (0.2375f);

    juce::AudioBuffer<float> output (2, blockSize);
    juce::AudioBuffer<float> voxIIIBus (1, blockSize);
    juce::MidiBuffer keys;
    // Spreads the keys over five octaves from note 36 in whole-number steps. Ten keys give 60 / 9
    // = 6, so notes 36, 42 and on to 90; 61 keys give a step of 1, up to 96. The test for more
    // than one key avoids dividing by zero.
    for (int k = 0; k < numKeys; ++k)
        keys.addEvent (juce::MidiMessage::noteOn (1, lowestKey + k * (numKeys > 1 ? 60 / (numKeys - 1) : 0), 1.0f), 0);

    // The keys go down in the first block; the timed blocks hold them (glides and clicks settled).
    const juce::MidiBuffer none;
    // 200 blocks of 256 samples are 51200 samples, a little over one second.
    for (int block = 0; block < 200; ++block)
    {
        // The note-ons go out once. No note-off is ever sent, so the keys stay held through the
        // timed loop.
        const auto& midi = block == 0 ? keys : none;
        output.clear();
        toneGenerator->processBlock (output, midi, blockSize);
        voxIIIToneGenerator->processBlock (voxIIIBus, midi, blockSize);
        clicks.renderNextBlock (output, midi, 0, blockSize);
    }

    for (auto _ : state)
    {
        // The main generator and then the clicks render into this one buffer, so it is emptied
        // before each block. The second generator has its own mono bus.
        output.clear();
        toneGenerator->processBlock (output, none, blockSize);
        voxIIIToneGenerator->processBlock (voxIIIBus, none, blockSize);
        clicks.renderNextBlock (output, none, 0, blockSize);
        benchmark::DoNotOptimize (output.getReadPointer (0));
        benchmark::DoNotOptimize (voxIIIBus.getReadPointer (0));
    }

    const auto samples = static_cast<double> (state.iterations()) * blockSize;
    state.SetItemsProcessed (static_cast<int64_t> (samples));
    // A rate would be samples per second; kInvert turns it into seconds per sample. For example,
    // 10000 blocks in 1.28 s are 2560000 samples, shown as 500n.
    state.counters["time/sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["keys"] = numKeys;
}

// The lighter counterpart of organVoice: one footage per generator, no click synth, and no calls
// that set leakage, vibrato or drift.
void defaultVoicing (benchmark::State& state)
{
    constexpr int defaultBlockSize = 128;
    const auto numKeys = static_cast<int> (state.range (0));

    auto toneGenerator = std::make_unique<CantifloraToneGenerator>();
    auto voxIIIToneGenerator = std::make_unique<CantifloraToneGenerator>();
    voxIIIToneGenerator->setVoxIIIOriginalVoicing (true);
    for (auto* generator : { toneGenerator.get(), voxIIIToneGenerator.get() })
    {
        generator->prepare (sampleRate);
        generator->setFootage (0, true);
        generator->updateVoicing();
    }

    juce::AudioBuffer<float> output (1, defaultBlockSize);
    juce::AudioBuffer<float> voxIIIBus (1, defaultBlockSize);
    juce::MidiBuffer keys;
    // Holds exactly ten notes, so it may be indexed only for counts up to 10. Larger counts take
    // consecutive keys instead; 61 keys run from 36 to 96.
    static const int chord[] = { 48, 52, 55, 60, 64, 67, 72, 76, 79, 84 };
    for (int k = 0; k < numKeys; ++k)
        keys.addEvent (juce::MidiMessage::noteOn (1, numKeys <= 10 ? chord[k] : lowestKey + k, 1.0f), 0);

    const juce::MidiBuffer none;
    // Twice as many blocks as in organVoice at half the size, so the settling time is the same
    // 51200 samples.
    for (int block = 0; block < 400; ++block)
    {
        const auto& midi = block == 0 ? keys : none;
        toneGenerator->processBlock (output, midi, defaultBlockSize);
        voxIIIToneGenerator->processBlock (voxIIIBus, midi, defaultBlockSize);
    }

    for (auto _ : state)
    {
        toneGenerator->processBlock (output, none, defaultBlockSize);
        voxIIIToneGenerator->processBlock (voxIIIBus, none, defaultBlockSize);
        benchmark::DoNotOptimize (output.getReadPointer (0));
        benchmark::DoNotOptimize (voxIIIBus.getReadPointer (0));
    }

    const auto samples = static_cast<double> (state.iterations()) * defaultBlockSize;
    state.SetItemsProcessed (static_cast<int64_t> (samples));
    state.counters["time/sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["keys"] = numKeys;
}
} // namespace

// Both benchmarks use the same key counts, so their rows pair up. With 0 keys the generators still
// run, which shows the cost that does not depend on playing.
BENCHMARK (organVoice)->Arg (0)->Arg (1)->Arg (10)->Arg (61)->Unit (benchmark::kMicrosecond);
BENCHMARK (defaultVoicing)->Arg (0)->Arg (1)->Arg (10)->Arg (61)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
