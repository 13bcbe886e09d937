// Speed of the overdrive's clipper and of the echo and phaser pedals at 48 kHz, in samples per second of
// the host rate. Inputs are built before the timed loops.
#include "engine/DiodeClipper.h"
#include "engine/Echo.h"
#include "engine/Phaser.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double hostRate = 48000.0;
constexpr int blockSize = 256;

// Three sines, the upper two one and two octaves above the first. The amplitudes add up to 1.6, so
// samples may exceed 1. Time is i / sampleRate, so the pitch is the same at an oversampled rate; a
// higher rate just gives more samples per period.
std::vector<float> organLikeSignal (int length, double sampleRate)
{
    std::vector<float> signal (static_cast<size_t> (length));
    for (size_t i = 0; i < signal.size(); ++i)
    {
        const double t = static_cast<double> (i) / sampleRate;
        signal[i] = static_cast<float> (0.8 * std::sin (2.0 * juce::MathConstants<double>::pi * 261.63 * t) + 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 523.25 * t) + 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 1046.5 * t));
    }
    return signal;
}

/** The clipper alone at factor x 48 kHz: one host block is factor x 256 clipper samples. */
void clipperAtOversamplingFactor (benchmark::State& state)
{
    const int factor = static_cast<int> (state.range (0));
    // At factor 16 the clipper is prepared for 4096 samples per block at 768 kHz, and the input is
    // made at that rate too, so no resampling is timed here.
    const double rate = hostRate * factor;
    torvel::DiodeClipper clipper;
    clipper.prepare (blockSize * factor, 1, rate);
    clipper.setDiodeType (3);
    clipper.setTemperature (2.8);
    clipper.setResistanceAndCutoff (10000.0, 19088.04);
    clipper.reset();

    const auto input = organLikeSignal (blockSize * factor, rate);
    auto work = input;
    for (auto _ : state)
    {
        // Reads from input and writes to work, so every pass clips the same signal and not its own
        // earlier output. The clipper is not reset between passes.
        for (size_t i = 0; i < work.size(); ++i)
            work[i] = clipper.processSample (0, input[i]);
        benchmark::DoNotOptimize (work.data());
        benchmark::ClobberMemory();
    }
    // Counts host samples, not clipper samples: at factor 16 a pass clips 4096 samples but counts
    // 256. The figures for different factors therefore compare directly as cost per host sample.
    state.SetItemsProcessed (state.iterations() * blockSize);
}

/** The clipper's block path (the one the overdrive runs) at factor x 48 kHz. */
void clipperBlockAtOversamplingFactor (benchmark::State& state)
{
    const int factor = static_cast<int> (state.range (0));
    const double rate = hostRate * factor;
    torvel::DiodeClipper clipper;
    clipper.prepare (blockSize * factor, 1, rate);
    clipper.setDiodeType (3);
    clipper.setTemperature (2.8);
    clipper.setResistanceAndCutoff (10000.0, 19088.04);
    clipper.reset();

    const auto input = organLikeSignal (blockSize * factor, rate);
    auto work = input;
    for (auto _ : state)
    {
        // process gets no separate input, so work has to be refilled before each pass. The copy is
        // inside the timed loop and is part of the result, unlike in the per-sample benchmark
        // above.
        std::copy (input.begin(), input.end(), work.begin());
        float* channels[] = { work.data() };
        clipper.process (channels, 1, 0, static_cast<int> (work.size()));
        benchmark::DoNotOptimize (work.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}

/** The overdrive chain written sample by sample through the library's calls, the form its output is
    checked against: JUCE's polyphase IIR half-band oversampler, the +9 dB pre-emphasis shelf, the
    atan soft limiter, the clipper and the two output shelves. cantiflora-bench-overdrive times the
    processor's own stage. */
void overdriveAtOversamplingFactor (benchmark::State& state)
{
    // The argument is a number of doublings, not a factor: 0 to 4 stages give 1x to 16x.
    const int stages = static_cast<int> (state.range (0));
    const int factor = 1 << stages;
    const double rate = hostRate * factor;
    constexpr double shelfQ = 0.70710678118654746;

    juce::dsp::Oversampling<float> oversampler (1);
    // With no stages the oversampler keeps the pass-through stage that JUCE's constructor puts in.
    // Otherwise that stage is cleared first, and each half-band stage added doubles the rate, so
    // three stages give 8x. This has to agree with factor, from which the clipper's and the
    // shelves' rate is computed.
    if (stages > 0)
    {
        oversampler.clearOversamplingStages();
        for (int stage = 0; stage < stages; ++stage)
            oversampler.addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, 0.05f, -90.0f, 0.05f, -80.0f);
        oversampler.setUsingIntegerLatency (true);
    }
    oversampler.initProcessing (blockSize);

    torvel::DiodeClipper clipper;
    clipper.prepare (blockSize * factor, 1, rate);
    clipper.setDiodeType (3);
    clipper.setTemperature (2.8);
    clipper.setResistanceAndCutoff (10000.0, 19088.04);
    clipper.reset();
    juce::IIRFilter pre, post, deEmphasis;
    // The gains of pre and deEmphasis are reciprocal (1.690908 x 0.59139824 is 1) at the same
    // corner and Q, so the two shelves would cancel if nothing non-linear stood between them. All
    // three run at the oversampled rate and need their coefficients for it.
    pre.setCoefficients (juce::IIRCoefficients::makeHighShelf (rate, 700.0, shelfQ, 1.690908f));
    post.setCoefficients (juce::IIRCoefficients::makeHighShelf (rate, 500.0, shelfQ, 1.1868614f));
    deEmphasis.setCoefficients (juce::IIRCoefficients::makeHighShelf (rate, 700.0, shelfQ, 0.59139824f));

    // Made at the host rate, unlike the clipper benchmarks' input, because here the oversampler
    // raises the rate.
    const auto input = organLikeSignal (blockSize, hostRate);
    juce::AudioBuffer<float> buffer (1, blockSize);
    constexpr float drive = 0.7f;
    for (auto _ : state)
    {
        buffer.copyFrom (0, 0, input.data(), blockSize);
        juce::dsp::AudioBlock<float> block (buffer);
        // up refers to the oversampler's own memory, holding factor x 256 samples. The loop has to
        // write its results back there, since processSamplesDown reads them from it and puts the
        // filtered host-rate block into buffer.
        auto up = oversampler.processSamplesUp (block);
        float* samples = up.getChannelPointer (0);
        for (size_t i = 0; i < up.getNumSamples(); ++i)
        {
            const float x = samples[i];
            float y = pre.processSingleSampleRaw (x * 2.818383f);
            // Unity gain for small signals and a ceiling of 2 for large ones: the factors 0.5 and
            // 1.5707964 cancel near zero, while atan itself tends to 1.5707964. An input of 1
            // comes out as about 0.85.
            y = 2.0f * std::atan (y * 0.5f * 1.5707964f) / 1.5707964f;
            y = clipper.processSample (0, y);
            y = deEmphasis.processSingleSampleRaw (post.processSingleSampleRaw (y));
            // With drive at 0.7 the wet part is scaled by 0.9179098 x 0.7, about 0.64, and the dry
            // part by 0.3. The dry part is the up-sampled x, not the host sample, so both parts
            // get the same oversampling delay.
            samples[i] = y * 0.9179098f * drive + (1.0f - drive) * x;
        }
        oversampler.processSamplesDown (block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.SetLabel (std::to_string (factor) + "x");
}

void echoStage (benchmark::State& state)
{
    torvel::Echo echo;
    echo.prepare (hostRate);
    echo.setTempo (120.0);
    echo.setTiming (0.35f, true);
    echo.setFeedback (0.5f);
    echo.setEnabled (true);
    echo.reset();
    // Neither ramp gets a new target during the run, so this times the pedal fully on at an even
    // mix, without a glide.
    torvel::LinearRamp mix, enable;
    mix.setCurrentAndTarget (0.5f);
    enable.setCurrentAndTarget (1.0f);

    const auto input = organLikeSignal (blockSize, hostRate);
    auto left = input, right = input;
    for (auto _ : state)
    {
        // Both channels are processed in place and refilled for each pass. The echo is not reset
        // in the loop, so what it holds carries over from one pass to the next.
        std::copy (input.begin(), input.end(), left.begin());
        std::copy (input.begin(), input.end(), right.begin());
        echo.processBlock (left.data(), right.data(), blockSize, mix, enable);
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}

// Set up like the echo, with fixed ramps and refilled channels, but switched on through the enable
// ramp alone.
void phaserStage (benchmark::State& state)
{
    torvel::Phaser phaser;
    phaser.prepare (hostRate);
    phaser.setRate (0.5f);
    phaser.setFeedback (0.5f);
    torvel::LinearRamp mix, enable;
    mix.setCurrentAndTarget (0.5f);
    enable.setCurrentAndTarget (1.0f);

    const auto input = organLikeSignal (blockSize, hostRate);
    auto left = input, right = input;
    for (auto _ : state)
    {
        std::copy (input.begin(), input.end(), left.begin());
        std::copy (input.begin(), input.end(), right.begin());
        phaser.process (left.data(), right.data(), blockSize, mix, enable);
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
} // namespace

BENCHMARK (clipperAtOversamplingFactor)->Arg (1)->Arg (2)->Arg (4)->Arg (8)->Arg (16);
BENCHMARK (clipperBlockAtOversamplingFactor)->Arg (1)->Arg (16);
// Passes stage counts, so argument 4 here belongs beside argument 16 of the two clipper
// benchmarks.
BENCHMARK (overdriveAtOversamplingFactor)->DenseRange (0, 4);
BENCHMARK (echoStage);
BENCHMARK (phaserStage);

BENCHMARK_MAIN();
