// Throughput of the flanger pedal as the organ sets it up: 44.1 kHz stereo, 256 stages, compander
// on, LFO at the default "Flanger Rate". Input is made once outside the timed loop.
#include "engine/Flanger.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr double sampleRate = 44100.0;

// Applies the settings shared by both benchmarks, which call it before prepare. The modulation
// curve set here is a starting value that flangerProcess replaces.
void configureLikeTheOrgan (torvel::Flanger& flanger)
{
    flanger.setLfoDepth (0.75f);
    flanger.setLfoRate (0.44721f);
    flanger.setFeedback (0.0f);
    flanger.setDelayTime (0.5f);
    flanger.setStereoPhase (0.0f);
    flanger.setModulationCurve (0.0f);
    flanger.setDrive (0.5f);
    flanger.setCompanderEnabled (true);
    flanger.setCompanderAttack (0.04f);
    flanger.setCompanderRelease (0.08f);
    flanger.setCompanderSmoothing (0.004f);
    flanger.setNumStages (256);
    flanger.setBbdMode (true);
    // This is -90 dB as a linear gain, 10 to the power of -90 / 20.
    flanger.setNoiseLevel (3.16227779e-05f);
}

// state.range (0): block size; state.range (1): modulation curve in hundredths.
void flangerProcess (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    torvel::Flanger flanger;
    configureLikeTheOrgan (flanger);
    // Has to follow configureLikeTheOrgan, which sets the curve to 0. An argument of 50 becomes
    // 0.5.
    flanger.setModulationCurve (static_cast<float> (state.range (1)) / 100.0f);
    flanger.prepare (blockSize, 2, sampleRate);

    torvel::LinearRamp mix, enable;
    // The 0.01 s ramp time is 441 samples at this rate, but current value and target are then set
    // equal, so no glide is timed.
    mix.reset (sampleRate, 0.01);
    enable.reset (sampleRate, 0.01);
    mix.setCurrentAndTarget (0.5f);
    enable.setCurrentAndTarget (1.0f);

    // The fixed seed gives the same noise in each run, which keeps results comparable. Samples lie
    // between -0.25 and 0.25.
    juce::Random random (1);
    std::vector<float> source (static_cast<size_t> (blockSize));
    for (auto& s : source)
        s = 0.25f * (2.0f * random.nextFloat() - 1.0f);
    std::vector<float> left (source), right (source);

    for (auto _ : state)
    {
        // Processing is in place, so both channels start each pass from the same source. The two
        // copies are timed as well.
        std::copy (source.begin(), source.end(), left.begin());
        std::copy (source.begin(), source.end(), right.begin());
        flanger.process (left.data(), right.data(), blockSize, mix, enable);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
    // Seconds of audio per second of CPU time. A 512-sample block holds about 11.6 ms, so a block
    // that takes 0.116 ms reads as 100.
    state.counters["realtime_x"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize / sampleRate, benchmark::Counter::kIsRate);
}

// Baseline: the switched-off pedal, which must cost next to nothing.
void flangerBypassed (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    torvel::Flanger flanger;
    configureLikeTheOrgan (flanger);
    flanger.prepare (blockSize, 2, sampleRate);
    torvel::LinearRamp mix, enable;
    mix.setCurrentAndTarget (0.5f);
    enable.setCurrentAndTarget (0.0f);
    // The buffers are not refilled in the loop, so no copying is added to this small baseline.
    std::vector<float> left (static_cast<size_t> (blockSize), 0.1f), right (left);

    for (auto _ : state)
    {
        flanger.process (left.data(), right.data(), blockSize, mix, enable);
        benchmark::DoNotOptimize (left.data());
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
} // namespace

// Block size varies with the curve at 0, then the curve varies at 512 samples, so each effect can
// be read separately.
BENCHMARK (flangerProcess)->Args ({ 64, 0 })->Args ({ 128, 0 })->Args ({ 512, 0 })->Args ({ 512, 50 })->Args ({ 512, 100 });
BENCHMARK (flangerBypassed)->Arg (512);
BENCHMARK_MAIN();
