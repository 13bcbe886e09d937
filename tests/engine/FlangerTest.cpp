/*
 * Checks the flanger's delay sweep, comb response, dry pass-through and block handling, against
 * worked values or a second instance. A test applies the organ's settings, overrides some of them,
 * usually calls prepare, and then renders in place. The mix and enable ramps belong to the test
 * and are passed by reference, so they keep their position from block to block, and two instances
 * under comparison need a pair each. Sweep tests process one sample per call and read the delay
 * line after it.
 */
#include "engine/Flanger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using torvel::Flanger;
using torvel::LinearRamp;

// The organ's own set-up of its flanger.
void configureLikeTheOrgan (Flanger& flanger)
{
    // Tests call this first and override single settings afterwards, because calling it later
    // would undo their overrides.
    flanger.setLfoDepth (0.5f);
    flanger.setLfoRate (1.0f);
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
    // The noise is low but not zero, so tests that compare two instances either turn it off or
    // give both the same seed.
    flanger.setNoiseLevel (3.16227779e-05f);
}

// The ramp starts at rest on value. A later setTarget glides over 0.01 s, which is 441 samples at
// 44100 Hz.
LinearRamp settledRamp (double sampleRate, float value)
{
    LinearRamp ramp;
    ramp.reset (sampleRate, 0.01);
    ramp.setCurrentAndTarget (value);
    return ramp;
}

struct Stereo
{
    std::vector<float> left, right;
};

// Left and right are drawn in turn from one generator, so they differ from each other, yet the
// same seed and length give the same pair again. Samples lie between -level and level.
Stereo noise (int numSamples, int seed, float level = 0.5f)
{
    juce::Random random (seed);
    Stereo s { std::vector<float> (static_cast<size_t> (numSamples)), std::vector<float> (static_cast<size_t> (numSamples)) };
    for (size_t i = 0; i < s.left.size(); ++i)
    {
        s.left[i] = level * (2.0f * random.nextFloat() - 1.0f);
        s.right[i] = level * (2.0f * random.nextFloat() - 1.0f);
    }
    return s;
}

void processInBlocks (Flanger& flanger, Stereo& audio, int blockSize, LinearRamp& mix, LinearRamp& enable)
{
    const int total = static_cast<int> (audio.left.size());
    for (int start = 0; start < total; start += blockSize)
    {
        // The last block takes what remains: 5000 samples in blocks of 512 make nine full blocks
        // and one of 392.
        const int n = std::min (blockSize, total - start);
        flanger.process (audio.left.data() + start, audio.right.data() + start, n, mix, enable);
    }
}

// The organ passes 0.5 + 0.5 * "Flanger Mix" as the LFO depth. With the linear delay sweep around
// the 3.05 ms centre (half-width 2.95 ms) the delay runs over D -/+ W * depth in one LFO period.
TEST (Flanger, DelaySweepRangeFollowsFlangerMix)
{
    struct Case
    {
        float mix;
        double shortestMs, longestMs;
    };
    // For a mix of 0.5 the depth is 0.75, so the delay swings 2.95 * 0.75 = 2.2125 ms either side
    // of 3.05 ms, from 0.8375 to 5.2625 ms.
    const std::vector<Case> cases { { 0.0f, 1.575, 4.525 }, { 0.5f, 0.8375, 5.2625 }, { 1.0f, 0.1, 6.0 } };

    for (double sampleRate : { 44100.0, 96000.0 })
    {
        for (const auto& c : cases)
        {
            Flanger flanger;
            configureLikeTheOrgan (flanger);
            flanger.setLfoDepth (0.5f + 0.5f * c.mix);
            flanger.prepare (512, 2, sampleRate);
            // In the row with mix 0 no wet signal is heard, but the sweep must still run its full
            // range.
            auto mix = settledRamp (sampleRate, c.mix);
            auto enable = settledRamp (sampleRate, 1.0f);

            // Both start outside the possible 0.1 to 6 ms, so the first reading replaces them.
            double shortest = 1.0, longest = 0.0;
            const int period = static_cast<int> (sampleRate); // 1 Hz LFO
            float left = 0.0f, right = 0.0f;
            for (int n = 0; n < period; ++n)
            {
                flanger.process (&left, &right, 1, mix, enable);
                const double delay = flanger.getDelayLine().getDelaySeconds (0);
                shortest = std::min (shortest, delay);
                longest = std::max (longest, delay);
                // The sweep starts at its shortest delay and rises in a straight line to the
                // longest at half a period, so it crosses the centre at a quarter, sample 11025 at
                // 44100 Hz.
                if (n == period / 4)
                {
                    EXPECT_NEAR (delay * 1000.0, 3.05, 1e-3) << "centre at a quarter period";
                }
                ASSERT_EQ (delay, flanger.getDelayLine().getDelaySeconds (1)) << "both channels sweep in step";
            }
            EXPECT_NEAR (shortest * 1000.0, c.shortestMs, 1e-4) << c.mix << " at " << sampleRate;
            EXPECT_NEAR (longest * 1000.0, c.longestMs, 1e-4) << c.mix << " at " << sampleRate;
        }
    }
}

TEST (Flanger, DelaySettingZeroHoldsTheShortestDelay)
{
    Flanger flanger;
    configureLikeTheOrgan (flanger);
    // Full depth makes stray movement easy to see: around the usual centre, one sample of this 1
    // Hz sweep shifts the delay by about 0.25 microseconds, far more than the 1e-12 s allowed
    // below.
    flanger.setLfoDepth (1.0f);
    flanger.setDelayTime (0.0f);
    flanger.prepare (64, 2, 48000.0);
    auto mix = settledRamp (48000.0, 1.0f);
    auto enable = settledRamp (48000.0, 1.0f);
    float left = 0.0f, right = 0.0f;
    for (int n = 0; n < 48000; n += 97)
    {
        flanger.process (&left, &right, 1, mix, enable);
        ASSERT_NEAR (flanger.getDelayLine().getDelaySeconds (0), 0.0001, 1e-12);
    }
}

// Log-clock and linear-clock sweeps share the linear-delay sweep's ends (shortest delay at the
// LFO's bottom, longest at its top), so every curve setting sweeps the full range; the logarithmic
// sweep passes the geometric mean of the two clocks half-way.
TEST (Flanger, EveryModulationCurveSweepsTheFullRange)
{
    for (float curve : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
    {
        Flanger flanger;
        configureLikeTheOrgan (flanger);
        flanger.setLfoDepth (1.0f);
        flanger.setModulationCurve (curve);
        flanger.prepare (64, 2, 44100.0);
        auto mix = settledRamp (44100.0, 1.0f);
        auto enable = settledRamp (44100.0, 1.0f);

        std::vector<double> delays;
        float left = 0.0f, right = 0.0f;
        for (int n = 0; n < 44100; ++n)
        {
            flanger.process (&left, &right, 1, mix, enable);
            delays.push_back (flanger.getDelayLine().getDelaySeconds (0));
        }
        // At 1 Hz and 44100 samples per second the LFO is at its bottom at sample 0 and its top at
        // sample 22050.
        EXPECT_NEAR (delays[0], 0.0001, 1e-9) << curve;
        EXPECT_NEAR (delays[22050], 0.0060, 1e-9) << curve;
        // Equal neighbours pass and only a step backwards fails, since a curve may be almost flat
        // near one end.
        for (size_t n = 1; n <= 22050; ++n)
            ASSERT_GE (delays[n], delays[n - 1]) << "rising half, curve " << curve << " sample " << n;

        if (curve == 0.5f)
        {
            // A 256-stage line delays by 256 / (2 * clock), so 6 ms needs about 21.3 kHz and 0.1
            // ms needs 1.28 MHz. Their geometric mean is about 165 kHz, a delay of about 0.775 ms,
            // where the linear sweep would be at 3.05 ms.
            const double geometricMeanClock = std::sqrt ((256.0 / 0.012) * (256.0 / 0.0002));
            EXPECT_NEAR (delays[11025], 256.0 / (2.0 * geometricMeanClock), 1e-9);
        }
    }
}

// The comb with feedback f around a delay T peaks where the loop is in phase: at 1/T for f > 0, at
// 1/(2T) for f < 0. The organ passes ("Flanger Regen" - 0.5) * 2.
TEST (Flanger, RegenerationSignMovesTheCombPeaks)
{
    constexpr double sampleRate = 44100.0;
    constexpr double delaySeconds = 0.00305;

    const auto gainAt = [&] (float regen, double hz) {
        // Each measurement builds its own flanger, so nothing left ringing in one feedback loop
        // reaches the next.
        Flanger flanger;
        configureLikeTheOrgan (flanger);
        flanger.setLfoDepth (0.0f); // hold the delay at its centre
        // Regen 0.9 becomes a feedback of 0.8, 0.1 becomes -0.8 and 0.5 becomes none.
        flanger.setFeedback ((regen - 0.5f) * 2.0f);
        flanger.prepare (256, 2, sampleRate);
        auto mix = settledRamp (sampleRate, 1.0f);
        auto enable = settledRamp (sampleRate, 1.0f);

        const int length = static_cast<int> (sampleRate * 1.5);
        Stereo audio { std::vector<float> (static_cast<size_t> (length)), std::vector<float> (static_cast<size_t> (length)) };
        for (int n = 0; n < length; ++n)
            audio.left[static_cast<size_t> (n)] = audio.right[static_cast<size_t> (n)] = 0.001f * static_cast<float> (std::sin (2.0 * M_PI * hz * n / sampleRate));
        processInBlocks (flanger, audio, 256, mix, enable);

        float peak = 0.0f;
        // Only the last quarter second of the 1.5 s is measured, which leaves 1.25 s for the
        // feedback loop and the compander to settle.
        for (int n = length - static_cast<int> (sampleRate / 4); n < length; ++n)
            peak = std::max (peak, std::abs (audio.left[static_cast<size_t> (n)]));
        return peak / 0.001f;
    };

    // With a delay of 3.05 ms these are about 327.9 Hz, one whole cycle per delay, and 163.9 Hz,
    // half a cycle.
    const double inPhaseHz = 1.0 / delaySeconds;
    const double antiPhaseHz = 0.5 / delaySeconds;

    const float positiveInPhase = gainAt (0.9f, inPhaseHz);
    const float positiveAntiPhase = gainAt (0.9f, antiPhaseHz);
    const float negativeInPhase = gainAt (0.1f, inPhaseHz);
    const float negativeAntiPhase = gainAt (0.1f, antiPhaseHz);
    const float plainInPhase = gainAt (0.5f, inPhaseHz);
    const float plainAntiPhase = gainAt (0.5f, antiPhaseHz);

    EXPECT_GT (positiveInPhase, 10.0f * positiveAntiPhase);
    EXPECT_GT (negativeAntiPhase, 5.0f * negativeInPhase);
    EXPECT_GT (positiveInPhase, plainInPhase);
    EXPECT_GT (negativeAntiPhase, plainAntiPhase);
    // Without feedback, a wet signal about as strong as the dry one doubles it in phase and nearly
    // cancels it half a cycle out.
    EXPECT_NEAR (plainInPhase, 2.0f, 0.3f);
    EXPECT_LT (plainAntiPhase, 0.3f);
}

TEST (Flanger, DisabledAndSettledPassesBitForBit)
{
    Flanger flanger;
    configureLikeTheOrgan (flanger);
    flanger.prepare (512, 2, 44100.0);
    auto mix = settledRamp (44100.0, 0.5f);
    auto enable = settledRamp (44100.0, 0.0f);

    const Stereo input = noise (5000, 1);
    Stereo audio = input;
    processInBlocks (flanger, audio, 512, mix, enable);
    // Comparing bytes is stricter than comparing floats, because it also tells -0.0 from 0.0.
    EXPECT_EQ (std::memcmp (audio.left.data(), input.left.data(), input.left.size() * sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (audio.right.data(), input.right.data(), input.right.size() * sizeof (float)), 0);
}

TEST (Flanger, MixZeroPassesBitForBit)
{
    Flanger flanger;
    configureLikeTheOrgan (flanger);
    // With feedback on, the loop carries signal of its own, and none of it may leak into the
    // output.
    flanger.setFeedback (0.7f);
    flanger.prepare (512, 2, 48000.0);
    auto mix = settledRamp (48000.0, 0.0f);
    auto enable = settledRamp (48000.0, 1.0f);

    const Stereo input = noise (3000, 2);
    Stereo audio = input;
    processInBlocks (flanger, audio, 333, mix, enable);
    EXPECT_EQ (audio.left, input.left);
    EXPECT_EQ (audio.right, input.right);
}

// Nothing advances while the pedal is off: a flanger that sat through an off stretch continues
// exactly like one that never saw it.
TEST (Flanger, SwitchingOnAgainContinuesFromWhereItStopped)
{
    Flanger interrupted, uninterrupted;
    for (auto* f : { &interrupted, &uninterrupted })
    {
        configureLikeTheOrgan (*f);
        // Without noise, the output depends only on the input, the settings and the state each
        // instance has kept.
        f->setNoiseLevel (0.0f);
        f->setFeedback (0.4f);
        f->prepare (256, 2, 44100.0);
    }

    auto mixA = settledRamp (44100.0, 0.7f), mixB = settledRamp (44100.0, 0.7f);
    auto enableA = settledRamp (44100.0, 1.0f), enableB = settledRamp (44100.0, 1.0f);
    // The audio is taken by value, so both instances can be given the same input and the dry
    // original stays available for comparison.
    const auto run = [] (Flanger& f, Stereo audio, LinearRamp& mix, LinearRamp& enable) {
        processInBlocks (f, audio, 256, mix, enable);
        return audio;
    };

    const Stereo on = noise (3000, 3), switchingOff = noise (512, 4), off = noise (4000, 5), switchingOn = noise (3000, 6);
    EXPECT_EQ (run (interrupted, on, mixA, enableA).left, run (uninterrupted, on, mixB, enableB).left);

    enableA.setTarget (0.0f);
    enableB.setTarget (0.0f);
    // The switch takes 441 samples and this stretch has 512, so both ramps have settled at zero
    // when it ends.
    run (interrupted, switchingOff, mixA, enableA);
    run (uninterrupted, switchingOff, mixB, enableB);

    // Only this instance receives the off stretch. Its output must be dry and its state must stay
    // where the fade left it.
    const Stereo offOutput = run (interrupted, off, mixA, enableA);
    EXPECT_EQ (offOutput.left, off.left);

    enableA.setTarget (1.0f);
    enableB.setTarget (1.0f);
    const Stereo a = run (interrupted, switchingOn, mixA, enableA);
    const Stereo b = run (uninterrupted, switchingOn, mixB, enableB);
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
    // Guards against a false pass in which both instances merely return the dry input.
    EXPECT_NE (a.left, switchingOn.left);
}

TEST (Flanger, SwitchOffEndsOnTheDrySignalWithinTheBlock)
{
    Flanger flanger;
    configureLikeTheOrgan (flanger);
    flanger.prepare (512, 2, 44100.0);
    auto mix = settledRamp (44100.0, 1.0f);
    LinearRamp enable;
    enable.reset (100.0, 1.0); // a 100-sample switch
    enable.setCurrentAndTarget (1.0f);

    // Fills the delay line, so there is a wet signal to fade out when the switch begins.
    Stereo warmUp = noise (2048, 7);
    processInBlocks (flanger, warmUp, 512, mix, enable);

    enable.setTarget (0.0f);
    const Stereo input = noise (512, 8);
    Stereo audio = input;
    flanger.process (audio.left.data(), audio.right.data(), 512, mix, enable);
    // Half-way through the 100-sample fade some wet signal must remain.
    EXPECT_NE (audio.left[50], input.left[50]);
    // From sample 100 on the output must equal the input exactly, even though the fade began in
    // this same block and no new call has been made.
    for (size_t i = 100; i < 512; ++i)
    {
        ASSERT_EQ (audio.left[i], input.left[i]) << i;
        ASSERT_EQ (audio.right[i], input.right[i]) << i;
    }
}

TEST (Flanger, BlocksLongerThanPreparedMatchPreparedSlices)
{
    Flanger whole, sliced;
    for (auto* f : { &whole, &sliced })
    {
        configureLikeTheOrgan (*f);
        f->setNoiseLevel (0.0f);
        f->prepare (128, 2, 44100.0);
    }
    auto mixA = settledRamp (44100.0, 0.6f), mixB = settledRamp (44100.0, 0.6f);
    auto enableA = settledRamp (44100.0, 1.0f), enableB = settledRamp (44100.0, 1.0f);

    const Stereo input = noise (1000, 9);
    Stereo a = input, b = input;
    // One call with 1000 samples on a flanger prepared for 128 must match seven slices of 128 and
    // one of 104.
    whole.process (a.left.data(), a.right.data(), 1000, mixA, enableA);
    processInBlocks (sliced, b, 128, mixB, enableB);
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
}

TEST (Flanger, UnpreparedFlangerLeavesAudioAlone)
{
    Flanger flanger;
    configureLikeTheOrgan (flanger);
    // Calling reset before any prepare has to be harmless too.
    flanger.reset();
    auto mix = settledRamp (44100.0, 1.0f);
    auto enable = settledRamp (44100.0, 1.0f);
    const Stereo input = noise (64, 10);
    Stereo audio = input;
    flanger.process (audio.left.data(), audio.right.data(), 64, mix, enable);
    EXPECT_EQ (audio.left, input.left);
    EXPECT_EQ (flanger.processSample (0, 0.125f), 0.125f);
}

TEST (Flanger, StereoPhaseWaitsForPrepareThenOffsetsTheOddChannel)
{
    Flanger flanger;
    configureLikeTheOrgan (flanger);
    flanger.setLfoDepth (1.0f);
    flanger.setStereoPhase (1.0f); // a quarter period
    flanger.prepare (64, 2, 44100.0);
    auto mix = settledRamp (44100.0, 1.0f);
    auto enable = settledRamp (44100.0, 1.0f);
    float left = 0.0f, right = 0.0f;
    flanger.process (&left, &right, 1, mix, enable);
    EXPECT_NEAR (flanger.getDelayLine().getDelaySeconds (0), 0.0001, 1e-9);
    // A quarter period ahead of the bottom is the centre of the sweep, so channel 1 reads 3.05 ms
    // while channel 0 reads 0.1 ms.
    EXPECT_NEAR (flanger.getDelayLine().getDelaySeconds (1), 0.00305, 1e-9);

    // Half a period ahead of channel 0, which has moved on by one sample: just past the triangle's top.
    flanger.setStereoPhase (2.0f);
    flanger.process (&left, &right, 1, mix, enable);
    // The triangle moves 4 units per period between -1 and 1, so one sample past the top it reads
    // 1 - 4 / 44100. That is about 0.27 microseconds short of 6 ms, which the 1e-9 s tolerance can
    // resolve. It also shows that the new phase takes effect without another prepare.
    EXPECT_NEAR (flanger.getDelayLine().getDelaySeconds (1), 0.00305 + 0.00295 * (1.0 - 4.0 / 44100.0), 1e-9);
}

// Full feedback either way, loud input, every rate and awkward block sizes: the loop stays bounded
// because the delay line's output never leaves -1..1.
TEST (Flanger, StaysBoundedAtFullRegenerationAndEveryRate)
{
    for (double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        for (float feedback : { -1.0f, 1.0f })
        {
            for (int blockSize : { 1, 37, 512 })
            {
                Flanger flanger;
                configureLikeTheOrgan (flanger);
                flanger.setFeedback (feedback);
                flanger.setLfoDepth (1.0f);
                flanger.setLfoRate (5.0f);
                flanger.prepare (512, 2, sampleRate);
                auto mix = settledRamp (sampleRate, 1.0f);
                auto enable = settledRamp (sampleRate, 1.0f);

                // Half a second holds two and a half sweeps at 5 Hz, and the input peaks at twice
                // full scale.
                Stereo audio = noise (static_cast<int> (sampleRate / 2), 11, 2.0f);
                processInBlocks (flanger, audio, blockSize, mix, enable);
                for (size_t i = 0; i < audio.left.size(); ++i)
                {
                    ASSERT_TRUE (std::isfinite (audio.left[i]) && std::isfinite (audio.right[i]));
                    ASSERT_LT (std::abs (audio.left[i]), 40.0f) << sampleRate << " " << feedback << " " << blockSize << " " << i;
                }
            }
        }
    }
}

// processWet takes blocks up to the prepared size through its block path (the delay line tuned once
// for the channels that sweep in step) and longer ones sample by sample through the delay line's
// own interface. Both must render the same wet signal bit for bit, whether the channels sweep in
// step or not, while the ramps move, with and without the compander.
TEST (Flanger, BlockPathMatchesTheSamplePath)
{
    struct Case
    {
        float stereoPhase;
        bool compander;
        float curve;
    };
    // Phase is counted in quarter periods, so 1.0 sets the channels apart, 0.0 keeps them in step
    // and 4.0 is a whole period.
    const std::vector<Case> cases { { 0.0f, true, 0.0f }, { 1.0f, true, 0.5f }, { 0.0f, false, 1.0f }, { 4.0f, true, 0.25f } };

    for (const auto& c : cases)
    {
        Flanger blockPath, samplePath;
        for (auto* f : { &blockPath, &samplePath })
        {
            configureLikeTheOrgan (*f);
            f->setLfoDepth (1.0f);
            f->setLfoRate (3.0f);
            f->setFeedback (0.6f);
            f->setStereoPhase (c.stereoPhase);
            f->setCompanderEnabled (c.compander);
            f->setModulationCurve (c.curve);
            f->setNoiseLevel (0.01f);
            // With noise left on, both instances need the same seed and must draw their noise in
            // the same order to match exactly.
            f->setNoiseSeed (77);
        }
        // Blocks of 256 fit the first instance, which takes the block path, and exceed the 16
        // prepared for the second, which goes sample by sample.
        blockPath.prepare (256, 2, 48000.0);
        samplePath.prepare (16, 2, 48000.0);

        for (int block = 0; block < 60; ++block)
        {
            // Changing the settings after 20 blocks makes the internal ramps move, and the 40
            // blocks that follow compare the two paths during and after that movement.
            if (block == 20)
            {
                for (auto* f : { &blockPath, &samplePath })
                {
                    f->setDelayTime (0.2f);
                    f->setFeedback (-0.3f);
                    f->setNoiseLevel (0.002f);
                    f->setLfoDepth (0.6f);
                }
            }

            Stereo a = noise (256, 20 + block), b = a;
            float* aChannels[] { a.left.data(), a.right.data() };
            float* bChannels[] { b.left.data(), b.right.data() };
            blockPath.processWet (juce::dsp::AudioBlock<float> (aChannels, 2, 256));
            samplePath.processWet (juce::dsp::AudioBlock<float> (bChannels, 2, 256));
            ASSERT_EQ (a.left, b.left) << "stereo phase " << c.stereoPhase << ", block " << block;
            ASSERT_EQ (a.right, b.right) << "stereo phase " << c.stereoPhase << ", block " << block;
            // Equal audio alone could hide a difference in the sweep, so the delay of the odd
            // channel is compared as well.
            ASSERT_EQ (blockPath.getDelayLine().getDelaySeconds (1), samplePath.getDelayLine().getDelaySeconds (1));
        }
    }
}
} // namespace
