#include "engine/BbdDelayLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using torvel::BbdDelayLine;

// Drives the line the way its owners do: clock, update, read, then write.
std::vector<float> runImpulse (BbdDelayLine& line, int channel, double clockHz, float amplitude, int length)
{
    std::vector<float> out;
    for (int n = 0; n < length; ++n)
    {
        line.setClockRate (clockHz);
        line.updateClock (channel);
        out.push_back (line.read (channel));
        line.write (channel, n == 0 ? amplitude : 0.0f);
    }
    return out;
}

// With the output network off, the line is a Lagrange fractional delay of N / (2 clock) seconds.
// Third-order Lagrange interpolation reproduces linear signals, so the centroid of the response to
// a small impulse lands exactly on the delay (the arctangent clipper is linear at this level).
TEST (BbdDelayLine, DelayFollowsTheClock)
{
    struct Case
    {
        int stages;
        double clockHz;
        double sampleRate;
    };
    const std::vector<Case> cases {
        { 256, 21333.333, 44100.0 }, // 6 ms
        { 256, 1280000.0, 44100.0 }, // 0.1 ms: 4.41 samples
        { 512, 154216.87, 48000.0 }, // 1.66 ms
        { 512, 47850.467, 96000.0 }, // 5.35 ms
        { 1024, 100000.0, 44100.0 }, // 5.12 ms
        { 256, 42000.0, 192000.0 },
    };

    for (const auto& c : cases)
    {
        BbdDelayLine line (44100);
        line.setFilteringEnabled (false);
        line.setNumStages (c.stages);
        line.prepare (512, 2, c.sampleRate);

        constexpr float amplitude = 1.0e-4f;
        const auto out = runImpulse (line, 1, c.clockHz, amplitude, 2000);
        double sum = 0.0, moment = 0.0;
        for (size_t n = 0; n < out.size(); ++n)
        {
            sum += out[n];
            moment += static_cast<double> (n) * out[n];
        }

        const double expectedSeconds = c.stages / (2.0 * c.clockHz);
        EXPECT_NEAR (line.getDelaySeconds (1), expectedSeconds, 1e-12);
        EXPECT_NEAR (sum, amplitude, 1e-9);
        EXPECT_NEAR (moment / sum, expectedSeconds * c.sampleRate, 2e-3) << c.stages << " stages at " << c.clockHz << " Hz";
    }
}

TEST (BbdDelayLine, DelayIsLimitedToOneSampleAndToTheCapacity)
{
    BbdDelayLine line (1000);
    line.setFilteringEnabled (false);
    line.setNumStages (256);
    line.prepare (64, 1, 44100.0);

    const auto fast = runImpulse (line, 0, 1.0e9, 1.0e-4f, 8);
    EXPECT_NEAR (fast[1], 1.0e-4f, 1e-10f);
    EXPECT_EQ (fast[0], 0.0f);
    EXPECT_EQ (fast[2], 0.0f);

    line.reset();
    const auto slow = runImpulse (line, 0, 10.0, 1.0e-4f, 1200);
    EXPECT_NEAR (slow[1000], 1.0e-4f, 1e-10f);
}

TEST (BbdDelayLine, ReconstructionFilterAndHoldFollowTheClock)
{
    struct Case
    {
        float cutoffFactor;
        double clockHz;
        float expectedCutoffHz;
        int expectedHold;
    };
    const std::vector<Case> cases {
        { 1.1f, 256.0 / 0.012, 11733.333f, 2 }, // 6 ms with 256 stages
        { 1.1f, 30.0, 20.0f, 100 },
        { 1.1f, 1.0e6, 0.49f * 44100.0f, 1 },
        { 0.0f, 21333.0, 0.49f * 44100.0f, 2 },
        { 0.75f, 44100.0, 16537.5f, 1 },
    };

    for (const auto& c : cases)
    {
        BbdDelayLine line (44100);
        line.setCutoffFactor (c.cutoffFactor);
        line.prepare (64, 2, 44100.0);
        line.setClockRate (c.clockHz);
        line.updateClock (0);
        EXPECT_NEAR (line.getCutoffHz(), c.expectedCutoffHz, 0.01f) << c.clockHz;
        EXPECT_EQ (line.getHoldLength(), c.expectedHold) << c.clockHz;
    }
}

// Through the whole output network, a slow clock (low cut-off, held output) takes the top of the
// audio band away while a fast clock lets it through; low frequencies pass at unity either way.
TEST (BbdDelayLine, OutputNetworkIsRetunedWithTheClock)
{
    const auto gainAt = [] (double clockHz, double hz) {
        BbdDelayLine line (44100);
        line.setNumStages (256);
        line.setCutoffFactor (1.1f);
        line.setHoldAmount (0.5f);
        line.prepare (64, 1, 44100.0);

        double peak = 0.0;
        for (int n = 0; n < 44100; ++n)
        {
            line.setClockRate (clockHz);
            line.updateClock (0);
            const float y = line.read (0);
            line.write (0, 0.01f * static_cast<float> (std::sin (2.0 * M_PI * hz * n / 44100.0)));
            if (n > 22050)
                peak = std::max (peak, static_cast<double> (std::abs (y)));
        }
        return 20.0 * std::log10 (peak / 0.01);
    };

    EXPECT_NEAR (gainAt (21333.0, 1000.0), 0.0, 0.3);
    EXPECT_NEAR (gainAt (200000.0, 1000.0), 0.0, 0.3);
    EXPECT_LT (gainAt (21333.0, 16000.0), -15.0);
    EXPECT_GT (gainAt (200000.0, 16000.0), -3.0); // what remains is the Lagrange interpolation's own loss
}

// A sweeping clock shortens the hold from two samples to one in mid-count; the held output must keep
// following the signal rather than freeze.
TEST (BbdDelayLine, HoldKeepsTickingWhenTheClockPeriodShrinks)
{
    BbdDelayLine line (4410);
    line.setNumStages (256);
    line.setHoldAmount (1.0f);
    line.prepare (64, 1, 44100.0);

    std::vector<float> out;
    for (int n = 0; n < 4000; ++n)
    {
        line.setClockRate (n == 0 ? 20000.0 : 50000.0); // hold of 2 samples, then of 1
        line.updateClock (0);
        out.push_back (line.read (0));
        line.write (0, 0.1f * static_cast<float> (std::sin (2.0 * M_PI * 440.0 * n / 44100.0)));
    }
    ASSERT_EQ (line.getHoldLength(), 1);

    float lowest = 1.0f, highest = -1.0f;
    for (size_t n = 2000; n < out.size(); ++n)
    {
        lowest = std::min (lowest, out[n]);
        highest = std::max (highest, out[n]);
    }
    EXPECT_GT (highest - lowest, 0.15f);
}

TEST (BbdDelayLine, OutputNeverLeavesUnity)
{
    BbdDelayLine line (4410);
    line.prepare (64, 1, 44100.0);
    const float inputs[] { 1.0e6f, -1.0e6f, 3.0f, -3.0f, 1.0e20f, 0.5f };
    for (int n = 0; n < 4000; ++n)
    {
        line.setClockRate (256.0 / 0.004);
        line.updateClock (0);
        const float y = line.read (0);
        ASSERT_LE (std::abs (y), 1.0f) << n;
        line.write (0, inputs[n % 6]);
    }
}

TEST (BbdDelayLine, ResetClearsTheLineAndDoesNothingBeforePrepare)
{
    BbdDelayLine unprepared (100);
    unprepared.reset();
    EXPECT_EQ (unprepared.getMaxDelaySamples(), 100);

    BbdDelayLine line (4410);
    line.setNumStages (256);
    line.prepare (64, 2, 44100.0);
    juce::Random random (5);
    for (int n = 0; n < 1000; ++n)
    {
        line.setClockRate (40000.0);
        line.updateClock (0);
        line.read (0);
        line.write (0, random.nextFloat() - 0.5f);
    }

    line.reset();
    EXPECT_NEAR (line.getDelaySeconds (0), 256.0 / 80000.0, 1e-15);
    for (int n = 0; n < 500; ++n)
    {
        line.updateClock (0);
        EXPECT_EQ (line.read (0), 0.0f);
        line.write (0, 0.0f);
    }
}

TEST (BbdDelayLine, BlockProcessDelaysEveryChannel)
{
    BbdDelayLine line (4410);
    line.setFilteringEnabled (false);
    line.setNumStages (100);
    line.setClockRate (100.0 * 44100.0 / 20.0); // 10 samples
    line.prepare (64, 2, 44100.0);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 3, 1.0e-4f);
    buffer.setSample (1, 5, -1.0e-4f);
    line.process (juce::dsp::AudioBlock<float> (buffer));
    EXPECT_NEAR (buffer.getSample (0, 13), 1.0e-4f, 1e-10f);
    EXPECT_NEAR (buffer.getSample (1, 15), -1.0e-4f, 1e-10f);
    EXPECT_EQ (buffer.getSample (0, 12), 0.0f);
}

// The block path (one tuning for a run of clocks, the channel's state in locals) must give what the
// per-sample interface gives, bit for bit: swept clocks across the pinned cut-off and hold lengths
// from 1 to dozens of samples, two channels sharing one tuning, blocks of every size.
TEST (BbdDelayLine, TunedBlocksMatchTheSampleInterface)
{
    for (const double sampleRate : { 44100.0, 96000.0 })
    {
        BbdDelayLine perSample (4410), tuned (4410);
        for (auto* line : { &perSample, &tuned })
        {
            line->setNumStages (256);
            line->setCutoffFactor (1.1f);
            line->setHoldAmount (0.5f);
            line->prepare (64, 2, sampleRate);
        }
        ASSERT_TRUE (tuned.canRunTuned());

        BbdDelayLine::Tuning tuning;
        tuning.resize (64);
        std::vector<double> clocks (64);
        juce::Random random (3);
        int sample = 0;
        for (int block = 0; block < 300; ++block)
        {
            const int n = 1 + (block * 37) % 64;
            for (int i = 0; i < n; ++i, ++sample)
                clocks[static_cast<size_t> (i)] = 2000.0 + 300000.0 * (0.5 + 0.5 * std::sin (sample * 0.003)); // 0.4 ms .. 64 ms

            std::vector<float> input (static_cast<size_t> (n));
            for (auto& x : input)
                x = random.nextFloat() - 0.5f;

            tuned.tune (clocks.data(), n, tuning);
            for (int channel = 0; channel < 2; ++channel)
            {
                auto run = tuned.beginRun (channel);
                for (size_t i = 0; i < static_cast<size_t> (n); ++i)
                {
                    perSample.setClockRate (clocks[i]);
                    perSample.updateClock (channel);
                    const float expected = perSample.read (channel);
                    const float feed = input[i] + 0.5f * expected;
                    perSample.write (channel, feed);

                    const float actual = tuned.readTuned (run, tuning, i);
                    BbdDelayLine::writeTuned (run, input[i] + 0.5f * actual);
                    ASSERT_EQ (actual, expected) << sampleRate << " block " << block << " sample " << i;
                }
                tuned.endRun (channel, run);
                tuned.applyTuning (tuning, static_cast<size_t> (n - 1), channel);
                EXPECT_EQ (tuned.getDelaySeconds (channel), perSample.getDelaySeconds (channel));
            }
            EXPECT_EQ (tuned.getCutoffHz(), perSample.getCutoffHz());
            EXPECT_EQ (tuned.getHoldLength(), perSample.getHoldLength());
        }

        // After a tuned run the per-sample interface carries on from the same state.
        perSample.setClockRate (30000.0);
        tuned.setClockRate (30000.0);
        for (int i = 0; i < 200; ++i)
        {
            perSample.updateClock (1);
            tuned.updateClock (1);
            ASSERT_EQ (tuned.read (1), perSample.read (1));
            perSample.write (1, 0.25f);
            tuned.write (1, 0.25f);
        }
    }
}
} // namespace
