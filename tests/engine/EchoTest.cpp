#include "engine/Echo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Long enough for the 10 ms input fade and the loop filters' first glide to have finished.
constexpr int settleSamples = 4096;

torvel::LinearRamp restingAt (float value)
{
    torvel::LinearRamp ramp;
    ramp.setCurrentAndTarget (value);
    return ramp;
}

void setUpEcho (torvel::Echo& echo, double sampleRate, double tempo, float rate, bool sync, float feedback = 0.0f)
{
    echo.setRandomSeed (42);
    echo.prepare (sampleRate);
    echo.setTempo (tempo);
    echo.setTiming (rate, sync);
    echo.setFeedback (feedback);
    echo.setEnabled (true);
    echo.reset();
}

/** Renders an impulse through the wet path and returns the output, with the impulse at settleSamples. */
std::vector<float> impulseResponse (torvel::Echo& echo, int length)
{
    std::vector<float> output (static_cast<size_t> (length));
    for (int i = 0; i < length; ++i)
    {
        float left = i == settleSamples ? 1.0f : 0.0f;
        float right = left;
        echo.process (left, right);
        output[static_cast<size_t> (i)] = left;
    }
    return output;
}

int loudestAfter (const std::vector<float>& signal, int from, int to)
{
    int best = from;
    for (int i = from; i < std::min (to, static_cast<int> (signal.size())); ++i)
        if (std::abs (signal[static_cast<size_t> (i)]) > std::abs (signal[static_cast<size_t> (best)]))
            best = i;
    return best;
}

struct ArrivalCase
{
    double sampleRate;
    double tempo;
    float rate;
    bool sync;
    double expectedSeconds; // before the limit to the delay line
};

class EchoArrivalTest : public testing::TestWithParam<ArrivalCase>
{
};
} // namespace

TEST_P (EchoArrivalTest, EchoArrivesAfterTheChosenTime)
{
    const auto& c = GetParam();
    torvel::Echo echo;
    setUpEcho (echo, c.sampleRate, c.tempo, c.rate, c.sync);
    EXPECT_NEAR (echo.getDelayTimeSeconds(), c.expectedSeconds, 1.0e-7 + 1.0e-6 * c.expectedSeconds);

    const double expectedSamples = std::min (c.expectedSeconds * c.sampleRate, static_cast<double> (torvel::Echo::maxDelaySamples));
    const auto output = impulseResponse (echo, settleSamples + static_cast<int> (expectedSamples) + 2000);
    const int arrival = loudestAfter (output, settleSamples, static_cast<int> (output.size())) - settleSamples;

    // The delay wobbles by up to 0.8 ms; the loop's 6.6 kHz low-pass puts the peak a sample or two late.
    EXPECT_NEAR (arrival, expectedSamples, 0.0008 * c.sampleRate + 3.0);
    // A one-sample click keeps a tenth or more of its height through the loop filters; the hiss stays below 1e-3.
    EXPECT_GT (std::abs (output[static_cast<size_t> (settleSamples + arrival)]), 0.1f);
}

INSTANTIATE_TEST_SUITE_P (
    TempoNoteAndFreeTimes,
    EchoArrivalTest,
    testing::Values (
        // Free-running: 1 - 0.999 x rate seconds.
        ArrivalCase { 44100.0, 120.0, 0.0f, false, 1.0 },
        ArrivalCase { 44100.0, 120.0, 0.5f, false, 0.5005 },
        ArrivalCase { 48000.0, 87.0, 0.25f, false, 0.75025 },
        ArrivalCase { 96000.0, 120.0, 1.0f, false, 0.001 },
        // Synced: note index min (20, rate x 21), the note's beats x 60 / tempo.
        ArrivalCase { 44100.0, 120.0, 0.35f, true, 0.5 },           // one beat
        ArrivalCase { 44100.0, 120.0, 0.0f, true, 4.0 },            // two bars
        ArrivalCase { 48000.0, 120.0, 1.0f, true, 0.0416 * 0.5 },   // 1/64 triplet
        ArrivalCase { 48000.0, 93.5, 0.5f, true, 0.5 * 60 / 93.5 }, // an eighth
        ArrivalCase { 96000.0, 200.0, 0.65f, true, 0.25 * 60 / 200 },
        ArrivalCase { 44100.0, 61.0, 0.1f, true, 3.0 * 60 / 61 },
        // Longer than the line: held at the line's length instead of wrapping round.
        ArrivalCase { 44100.0, 40.0, 0.0f, true, 12.0 },
        ArrivalCase { 96000.0, 120.0, 0.0f, true, 4.0 }));

TEST (EchoTest, FeedbackRepeatsAtMultiplesOfTheDelayAndDies)
{
    constexpr double sampleRate = 48000.0;
    torvel::Echo echo;
    setUpEcho (echo, sampleRate, 120.0, 0.9f, false, 0.6f); // 0.1009 s
    const int delay = static_cast<int> (0.1009 * sampleRate);
    const auto output = impulseResponse (echo, settleSamples + 5 * delay + 500);

    float previousPeak = 2.0f;
    for (int repeat = 1; repeat <= 4; ++repeat)
    {
        const int expected = settleSamples + repeat * delay;
        const int window = 40 + repeat * 3;
        const int arrival = loudestAfter (output, expected - window, expected + window);
        const float peak = std::abs (output[static_cast<size_t> (arrival)]);
        EXPECT_NEAR (arrival, expected, window - 1) << "repeat " << repeat;
        EXPECT_LT (peak, previousPeak) << "repeat " << repeat;
        EXPECT_GT (peak, 0.003f) << "repeat " << repeat;
        previousPeak = peak;
    }
}

TEST (EchoTest, FullFeedbackBuildsUpButSaturationBoundsIt)
{
    const auto loudestWet = [] (float feedback) {
        torvel::Echo echo;
        setUpEcho (echo, 44100.0, 120.0, 0.95f, false, feedback);
        float largest = 0.0f;
        for (int i = 0; i < 5 * 44100; ++i)
        {
            float left = 0.9f * std::sin (0.1425f * static_cast<float> (i)); // 1 kHz
            float right = -left;
            echo.process (left, right);
            EXPECT_TRUE (std::isfinite (left) && std::isfinite (right));
            largest = std::max ({ largest, std::abs (left), std::abs (right) });
        }
        return largest;
    };

    const float singlePass = loudestWet (0.0f);
    const float fullFeedback = loudestWet (1.15f);
    EXPECT_GT (fullFeedback, 1.1f * singlePass);
    EXPECT_LT (fullFeedback, 1.3f); // erf holds the line near +-1; the band-pass may overshoot a little
}

class EchoMixTest : public testing::TestWithParam<float>
{
};

TEST_P (EchoMixTest, StageMixesOneAndAHalfTimesDryAndEcho)
{
    const float mixValue = GetParam();
    torvel::Echo stage, wetOnly;
    for (auto* echo : { &stage, &wetOnly })
        setUpEcho (*echo, 48000.0, 120.0, 0.97f, false, 0.4f);

    std::vector<float> left (9000), right (9000);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = 0.5f * std::sin (0.021f * static_cast<float> (i));
        right[i] = i % 300 == 0 ? 0.8f : 0.0f;
    }
    auto outLeft = left, outRight = right;

    auto mix = restingAt (mixValue);
    auto enable = restingAt (1.0f);
    stage.processBlock (outLeft.data(), outRight.data(), 4000, mix, enable);
    // Then "Echo Enable" switches off: a 10 ms crossfade back to the dry signal.
    enable.reset (48000.0, 0.01);
    enable.setTarget (0.0f);
    auto expectedEnable = enable;
    stage.processBlock (outLeft.data() + 4000, outRight.data() + 4000, 5000, mix, enable);

    for (size_t i = 0; i < left.size(); ++i)
    {
        float wetLeft = left[i], wetRight = right[i];
        wetOnly.process (wetLeft, wetRight);
        const float v = i < 4000 ? 1.0f : expectedEnable.getNextValue();
        const float expectedLeft = (1.5f * mixValue * wetLeft + 1.5f * (1.0f - mixValue) * left[i]) * v + left[i] * (1.0f - v);
        const float expectedRight = (1.5f * mixValue * wetRight + 1.5f * (1.0f - mixValue) * right[i]) * v + right[i] * (1.0f - v);
        ASSERT_NEAR (outLeft[i], expectedLeft, 1.0e-6f) << "sample " << i;
        ASSERT_NEAR (outRight[i], expectedRight, 1.0e-6f) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Mixes, EchoMixTest, testing::Values (0.0f, 0.3f, 0.5f, 1.0f));

TEST (EchoTest, MixAtZeroIsExactlyOneAndAHalfTimesDry)
{
    torvel::Echo echo;
    setUpEcho (echo, 44100.0, 120.0, 0.5f, false, 1.0f);
    std::vector<float> left (3000), right (3000);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = right[i] = std::sin (0.01f * static_cast<float> (i));
    const auto dry = left;

    auto mix = restingAt (0.0f);
    auto enable = restingAt (1.0f);
    echo.processBlock (left.data(), right.data(), 3000, mix, enable);
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_EQ (left[i], 1.5f * dry[i]);
}

TEST (EchoTest, DisabledStagePassesTheBlockAndFreezesTheLine)
{
    constexpr double sampleRate = 44100.0;
    torvel::Echo echo;
    setUpEcho (echo, sampleRate, 120.0, 0.9f, false); // 0.1009 s
    const int delay = static_cast<int> (std::lround (0.1009 * sampleRate));

    auto mix = restingAt (1.0f);
    auto on = restingAt (1.0f);
    auto off = restingAt (0.0f);

    // An impulse goes into the line; halfway to its echo the pedal is switched off for a second.
    std::vector<float> left (static_cast<size_t> (settleSamples + delay / 2), 0.0f), right = left;
    left[settleSamples] = right[settleSamples] = 1.0f;
    echo.processBlock (left.data(), right.data(), static_cast<int> (left.size()), mix, on);

    std::vector<float> passLeft (44100), passRight (44100);
    for (size_t i = 0; i < passLeft.size(); ++i)
    {
        passLeft[i] = std::sin (0.05f * static_cast<float> (i));
        passRight[i] = -0.25f * passLeft[i];
    }
    const auto originalLeft = passLeft, originalRight = passRight;
    for (int block = 0; block < 44100 / 441; ++block)
        echo.processBlock (passLeft.data() + block * 441, passRight.data() + block * 441, 441, mix, off);
    EXPECT_EQ (passLeft, originalLeft);
    EXPECT_EQ (passRight, originalRight);

    // Switched on again, the line resumes where it stood: the echo arrives after the rest of its delay.
    std::vector<float> resumedLeft (static_cast<size_t> (delay), 0.0f), resumedRight = resumedLeft;
    echo.processBlock (resumedLeft.data(), resumedRight.data(), delay, mix, on);
    const int arrival = loudestAfter (resumedLeft, 0, delay);
    EXPECT_NEAR (arrival, delay - delay / 2, 0.0008 * sampleRate + 3.0);
    EXPECT_GT (resumedLeft[static_cast<size_t> (arrival)], 0.1f);
}

TEST (EchoTest, ResetClearsTheLine)
{
    torvel::Echo echo;
    setUpEcho (echo, 48000.0, 120.0, 0.9f, false, 0.5f);
    for (int i = 0; i < 20000; ++i)
    {
        float left = std::sin (0.02f * static_cast<float> (i)), right = left;
        echo.process (left, right);
    }
    echo.reset();
    for (int i = 0; i < 48000; ++i)
    {
        float left = 0.0f, right = 0.0f;
        echo.process (left, right);
        // Only the loop's hiss remains: at most 0.5e-3 before the band-pass.
        ASSERT_LT (std::abs (left), 1.0e-3f) << i;
    }
}

TEST (EchoTest, TempoChangesRetimeOnlySyncedEchoes)
{
    torvel::Echo echo;
    echo.setTempo (120.0);
    echo.setTiming (0.35f, true);
    EXPECT_EQ (echo.getNoteIndex(), 7);
    EXPECT_DOUBLE_EQ (echo.getDelayTimeSeconds(), 0.5);
    echo.setTempo (60.0);
    EXPECT_DOUBLE_EQ (echo.getDelayTimeSeconds(), 1.0);

    echo.setTiming (0.5f, false);
    EXPECT_NEAR (echo.getDelayTimeSeconds(), 0.5005, 1.0e-6);
    echo.setTempo (180.0);
    EXPECT_NEAR (echo.getDelayTimeSeconds(), 0.5005, 1.0e-6);

    // The rate values i / 20 of the note menu select note i.
    for (int i = 0; i <= 20; ++i)
    {
        echo.setTiming (static_cast<float> (i) / 20.0f, true);
        EXPECT_EQ (echo.getNoteIndex(), i);
    }
}

TEST (EchoTest, RepeatedPrepareKeepsTheFirstEchoOnTime)
{
    // A host re-prepares a running echo (a new block size, or "Oversampling" changed): the delay starts
    // again at its time, with no more than the 0.8 ms wobble, whatever the modulators were doing.
    constexpr double sampleRate = 48000.0;
    for (const juce::int64 seed : { 1, 2, 3, 4, 5 })
    {
        torvel::Echo echo;
        echo.setRandomSeed (seed);
        setUpEcho (echo, sampleRate, 120.0, 0.8f, false); // 0.2008 s
        for (int i = 0; i < 2 * 48000; ++i)
        {
            float left = std::sin (0.01f * static_cast<float> (i)), right = left;
            echo.process (left, right);
        }

        echo.prepare (sampleRate);
        echo.reset();
        const auto output = impulseResponse (echo, settleSamples + 12000);
        const int arrival = loudestAfter (output, settleSamples, static_cast<int> (output.size())) - settleSamples;
        EXPECT_NEAR (arrival, 0.2008 * sampleRate, 0.0008 * sampleRate + 3.0) << "seed " << seed;
    }
}
