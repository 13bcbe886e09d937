/*
 * Checks how torvel::ConvolverEngine reshapes an impulse response before convolution: trim, speed,
 * reverse, polarity, gain, fades and filters. A test usually changes a few fields of neutral(),
 * loads a synthetic WAV from memory and compares the rendered buffer with values worked out by
 * hand. renderMono does this for one channel, at the response rate unless told otherwise, so that
 * resampling stays out of the result. The buffer is read right after the load, which therefore has
 * to finish the render before it returns.
 */
#include "convolution/ConvolverEngine.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace enginetest;
using RenderSettings = torvel::ConvolverEngine::RenderSettings;

namespace
{
/** Settings that leave the response as it is. */
RenderSettings neutral()
{
    // reverse, invert, filterOn and attackFilterOn are not set here, so the neutral chain relies
    // on their defaults being off.
    RenderSettings s;
    s.postGain = 1.0f;
    // Midpoint, length unchanged: the factors in the speed test fit a line from 8 at 0 to 1 here,
    // then one to 0.5 at 1.
    s.speed = 0.5f;
    s.trimStart = 0.0f;
    s.trimEnd = 1.0f;
    s.fadeIn = 0.0f;
    s.fadeInCurve = 0.5f;
    s.fadeOut = 1.0f;
    s.fadeOutCurve = 0.5f;
    s.filterMode = 0;
    return s;
}

// No two samples are equal, so a value tells its position and a shift by one sample shows.
std::vector<float> ramp (int length)
{
    std::vector<float> h (static_cast<std::size_t> (length));
    for (int i = 0; i < length; ++i)
        h[static_cast<std::size_t> (i)] = static_cast<float> (i + 1) / static_cast<float> (length);
    return h;
}

/** Loads with the chain at the response rate and a fixed gain of 1, so that the rendered
    response shows the chain's work alone. */
std::vector<float> renderMono (const std::vector<float>& h, const RenderSettings& s, double hostRate = responseRate)
{
    // Declared before the engine, which reads the WAV data in place and so must be destroyed
    // first.
    const auto wav = wavdata::makeMonoWav (h);
    torvel::ConvolverEngine engine;
    engine.loadImpulseResponseFromMemory (wav.getData(), wav.getSize(), 0, s, hostRate, 256, 1.0f);
    EXPECT_TRUE (engine.isReady());
    EXPECT_TRUE (engine.isRenderDone());
    EXPECT_FALSE (engine.isBusy());
    const auto& rendered = engine.getRenderedBuffer();
    // Copies channel 0, since the buffer belongs to the engine and ends with it.
    return { rendered.getReadPointer (0), rendered.getReadPointer (0) + rendered.getNumSamples() };
}
} // namespace

TEST (RenderChain, NeutralSettingsGiveThePlainPreparation)
{
    const auto h = sampledSmoothResponse (6000, 700.0, 900.0);
    const auto wav = wavdata::makeFloatWav ({ h, ramp (6000) }, responseRate);

    // 44100 includes resampling, 48000 does not; in both cases neutral settings may not add even a
    // rounding error.
    for (const double rate : { 44100.0, 48000.0 })
    {
        torvel::ConvolverEngine plain, chained;
        loadLikeTheOrgan (plain, wav, rate, 512);
        chained.loadImpulseResponseFromMemory (wav.getData(), wav.getSize(), 0, neutral(), rate, 512, -1.0f);

        const auto& a = plain.getRenderedBuffer();
        const auto& b = chained.getRenderedBuffer();
        ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
        ASSERT_EQ (a.getNumChannels(), b.getNumChannels());
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << rate << " channel " << c << " sample " << i;
    }
}

TEST (RenderChain, TrimKeepsTheChosenRangeAndNeverReadsPastTheEnd)
{
    struct Case
    {
        const char* name;
        int length;
        float start, end;
        int expectedFirst, expectedLength;
    };
    // Start and end are limited fractions of the length: 0.25 and 0.5 of 1000 select samples 250
    // to 499. An empty range grows to 64 samples, or to 1 if the response is too short for that.
    // When 64 samples from 990 would pass the end, the start moves back to 1000 - 64 = 936. A
    // start beyond 1 lands on the last sample, 999, a range of one that is not empty and stays as
    // it is.
    const std::vector<Case> cases {
        { "quarter to half", 1000, 0.25f, 0.5f, 250, 250 },
        { "empty range keeps 64", 1000, 0.5f, 0.5f, 500, 64 },
        { "empty range of a short response keeps 1", 40, 0.5f, 0.5f, 20, 1 },
        { "start at 1 or beyond", 1000, 1.5f, 1.0f, 999, 1 },
        { "64 near the end move back", 1000, 0.99f, 0.99f, 936, 64 },
        { "negative start and end beyond 1", 1000, -1.0f, 5.0f, 0, 1000 },
    };
    for (const auto& c : cases)
    {
        const auto h = ramp (c.length);
        auto s = neutral();
        s.trimStart = c.start;
        s.trimEnd = c.end;
        const auto rendered = renderMono (h, s);
        ASSERT_EQ (static_cast<int> (rendered.size()), c.expectedLength) << c.name;
        for (int i = 0; i < c.expectedLength; ++i)
            ASSERT_EQ (rendered[static_cast<std::size_t> (i)], h[static_cast<std::size_t> (c.expectedFirst + i)]) << c.name << " " << i;
    }
}

TEST (RenderChain, SpeedStretchesOrShortensAndKeepsTheArea)
{
    struct Case
    {
        float speed;
        double lengthFactor;
    };
    const auto h = sampledSmoothResponse (4000, 50.0, 1500.0);
    const double area = std::accumulate (h.begin(), h.end(), 0.0);

    // At speed 0.25 the 4000 samples become 18000. Speed 7 is limited to 1 and gives the same
    // factor.
    for (const auto& c : { Case { 0.0f, 8.0 }, Case { 0.25f, 4.5 }, Case { 0.75f, 0.75 }, Case { 1.0f, 0.5 }, Case { 7.0f, 0.5 } })
    {
        auto s = neutral();
        s.speed = c.speed;
        const auto rendered = renderMono (h, s);
        EXPECT_NEAR (static_cast<double> (rendered.size()), 4000.0 * c.lengthFactor, 1.0) << c.speed;
        // Scaled by the speed ratio: the level falls as the response grows, the area stays.
        EXPECT_NEAR (std::accumulate (rendered.begin(), rendered.end(), 0.0), area, std::abs (area) * 0.01) << c.speed;
        // At factor 8 the peak falls to an eighth, at 0.5 it doubles; the tolerance scales along
        // to stay the same share of it.
        const double peak = *std::max_element (rendered.begin(), rendered.end());
        EXPECT_NEAR (peak, *std::max_element (h.begin(), h.end()) / c.lengthFactor, 0.02 / c.lengthFactor) << c.speed;
    }
}

TEST (RenderChain, ReverseAndPolarity)
{
    auto s = neutral();
    s.reverse = true;
    EXPECT_EQ (renderMono ({ 1.0f, 2.0f, 3.0f }, s), (std::vector<float> { 3.0f, 2.0f, 1.0f }));

    s.invert = true;
    EXPECT_EQ (renderMono ({ 1.0f, 2.0f, 3.0f }, s), (std::vector<float> { -3.0f, -2.0f, -1.0f }));
}

TEST (RenderChain, PostGainScalesANegativeOneActsAsOneAndZeroSilences)
{
    auto s = neutral();
    s.postGain = 0.5f;
    EXPECT_EQ (renderMono ({ 1.0f, 2.0f }, s), (std::vector<float> { 0.5f, 1.0f }));
    // A negative gain is replaced by 1; it neither silences nor flips the polarity.
    s.postGain = -3.0f;
    EXPECT_EQ (renderMono ({ 1.0f, 2.0f }, s), (std::vector<float> { 1.0f, 2.0f }));

    // Silent after the post gain: ready, but the convolvers are not, so the cabinet stays dry.
    s.postGain = 0.0f;
    const auto wav = wavdata::makeFloatWav ({ { 1.0f, 2.0f }, { 1.0f, 2.0f } }, responseRate);
    torvel::ConvolverEngine engine;
    engine.loadImpulseResponseFromMemory (wav.getData(), wav.getSize(), 0, s, responseRate, 64, 1.0f);
    EXPECT_TRUE (engine.isReady());
    // A silent response blended in at full mix would alter the constant 0.5, so unchanged samples
    // show that the stage left the block alone.
    std::vector<std::vector<float>> signal (2, std::vector<float> (128, 0.5f));
    torvel::LinearRamp mix;
    mix.setCurrentAndTarget (1.0f);
    runBlocks (signal, { 64, 64 }, [&] (juce::AudioBuffer<float>& b, int n) { engine.processBlended (b, n, mix); });
    EXPECT_EQ (signal[0], std::vector<float> (128, 0.5f));
}

TEST (RenderChain, FadeEnvelopeShapesTheResponseBeforeResampling)
{
    auto s = neutral();
    s.fadeIn = 0.5f; // half of the 1000 response samples: 1000 samples at twice the rate
    const auto rendered = renderMono (std::vector<float> (1000, 1.0f), s, 96000.0);
    ASSERT_EQ (rendered.size(), 2000u);

    // Resampling halves the level; the rise spans the first 1000 host samples.
    EXPECT_NEAR (rendered[500], 0.25f, 0.01f);
    // Past the rise only the rate ratio 48000 / 96000 = 0.5 remains. Sample 500 is halfway up, 0.5
    // * 0.5 = 0.25, and sample 20 on a straight rise is near 0.01.
    EXPECT_NEAR (rendered[1500], 0.5f, 1e-3f);
    EXPECT_LT (rendered[20], 0.02f);
}

TEST (RenderChain, TwoStageHighPassFiltersEveryChannel)
{
    auto s = neutral();
    s.filterOn = true;
    s.filterMode = 3; // high-pass, two stages
    s.filterCutoff = 20.0f;
    s.filterResonance = 0.5f;

    const std::vector<float> constant (20000, 1.0f);
    const auto wav = wavdata::makeFloatWav ({ constant, constant }, responseRate);
    torvel::ConvolverEngine engine;
    engine.loadImpulseResponseFromMemory (wav.getData(), wav.getSize(), 0, s, responseRate, 256, 1.0f);
    const auto& rendered = engine.getRenderedBuffer();

    // Direct current does not pass: the filtered constant dies away on both channels alike.
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_GT (rendered.getSample (c, 0), 0.9f);
        EXPECT_LT (std::abs (rendered.getSample (c, 19999)), 1e-3f);
    }
    // Equal inputs would give unequal outputs if filter state leaked from one channel into the
    // next.
    for (int i = 0; i < 20000; i += 97)
        ASSERT_EQ (rendered.getSample (0, i), rendered.getSample (1, i));
}

TEST (RenderChain, AttackFilterSmoothsOnlyTheFirstSamplesAndStaysInsideShortResponses)
{
    auto s = neutral();
    s.attackFilterOn = true;
    s.attackCutoff = 500.0f;
    s.attackLength = 100;

    std::vector<float> h (1000, 0.0f);
    for (std::size_t i = 0; i < h.size(); i += 2)
        h[i] = 1.0f; // a Nyquist-rate comb, which the low-pass smooths
    const auto rendered = renderMono (h, s);
    // Unfiltered neighbours differ by 1. Samples 500 and 501 lie beyond the 100 filtered ones and
    // keep their exact values.
    EXPECT_LT (std::abs (rendered[51] - rendered[50]), 0.1f);
    EXPECT_EQ (rendered[500], 1.0f);
    EXPECT_EQ (rendered[501], 0.0f);

    // Has to be cut to the 50 samples there are, or the filter would run past the buffer.
    s.attackLength = 1000000; // longer than the response
    const auto shortOne = renderMono (std::vector<float> (50, 1.0f), s);
    EXPECT_EQ (shortOne.size(), 50u);
}

TEST (RenderChain, SettingsOutsideTheirRangesAreLimited)
{
    RenderSettings s;
    s.postGain = 2.0f;
    s.speed = 9.0f;
    s.trimStart = -4.0f;
    s.trimEnd = 7.0f;
    s.fadeIn = 3.0f;
    s.fadeInCurve = -2.0f;
    s.fadeOut = -3.0f;
    s.fadeOutCurve = 5.0f;
    s.filterOn = true;
    s.filterMode = 99;
    s.filterCutoff = 1.0e9f;
    s.filterResonance = 3.0f;
    s.attackFilterOn = true;
    s.attackLength = 1 << 30;
    s.attackCutoff = -5.0f;

    // 64 and 65 lie at and just above the minimum that trimming keeps. The limits themselves are
    // not compared; the load must complete and give finite samples, which an unstable filter or a
    // division by a zero length would break.
    for (const int length : { 1, 2, 3, 64, 65, 3000 })
    {
        const auto wav = wavdata::makeMonoWav (ramp (length));
        torvel::ConvolverEngine engine;
        engine.loadImpulseResponseFromMemory (wav.getData(), wav.getSize(), length * 3, s, 44100.0, 512, -1.0f);
        EXPECT_FALSE (engine.isBusy()) << length;
        EXPECT_TRUE (engine.isRenderDone()) << length;
        const auto& rendered = engine.getRenderedBuffer();
        for (int i = 0; i < rendered.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (rendered.getSample (0, i))) << length << "/" << i;
    }
}
