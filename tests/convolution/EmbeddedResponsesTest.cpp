// The organ's own responses, as the product embeds them, through the engine with the organ's load
// arguments: lengths and gains at the host rates, and an impulse that comes out as the prepared
// response at once.
#include "convolution/ConvolverEngine.h"

#include "EngineTestSupport.h"
#include "core/EmbeddedResources.h"
#include "support/SoundCardPace.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
struct Response
{
    const char* name;
    const char* data;
    int size;
    int channels;
    int frames;
};

const Response reverb { "reverb", EmbeddedResources::reverb_wav, EmbeddedResources::reverb_wavSize, 1, 624000 };
const Response cabinet { "speakers", EmbeddedResources::speakers_wav, EmbeddedResources::speakers_wavSize, 2, 4409 };

void load (torvel::ConvolverEngine& engine, const Response& r, double rate, int block)
{
    engine.loadImpulseResponseFromMemory (r.data, static_cast<std::size_t> (r.size), 0, false, false, rate, block, -1.0f, 1.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.5f, false, false, 0, 20000.0f, 0.707f, false, 100, 20000.0f);
}
} // namespace

struct PreparedCase
{
    double rate;
    int reverbLength;
    int cabinetLength;
    double gainFactor; // the resampled response keeps the convolution's gain: 48000 / rate
};

class EmbeddedResponses : public testing::TestWithParam<PreparedCase>
{
};

TEST_P (EmbeddedResponses, ArePreparedToTheHostRateWithTheirGainKept)
{
    const auto p = GetParam();
    for (const auto& [response, length] : { std::pair { reverb, p.reverbLength }, std::pair { cabinet, p.cabinetLength } })
    {
        torvel::ConvolverEngine engine;
        load (engine, response, p.rate, 512);
        ASSERT_TRUE (engine.isReady()) << response.name;
        EXPECT_EQ (engine.getNumChannels(), response.channels) << response.name;
        EXPECT_EQ (engine.getSourceBuffer().getNumSamples(), response.frames) << response.name;

        const auto& rendered = engine.getRenderedBuffer();
        EXPECT_EQ (rendered.getNumSamples(), length) << response.name;

        // Normalised to unit energy on the louder channel at 48 kHz; resampling scales each sample
        // by 48000 / rate and the count by its inverse, so the energy scales by 48000 / rate.
        double loudest = 0.0;
        for (int c = 0; c < rendered.getNumChannels(); ++c)
        {
            double energy = 0.0;
            for (int i = 0; i < rendered.getNumSamples(); ++i)
                energy += static_cast<double> (rendered.getSample (c, i)) * rendered.getSample (c, i);
            loudest = std::max (loudest, energy);
        }
        const double energy = loudest;
        EXPECT_NEAR (energy, p.gainFactor, 0.05 * p.gainFactor) << response.name;
        EXPECT_GT (energy, 0.0) << response.name;
    }
}

INSTANTIATE_TEST_SUITE_P (HostRates,
                          EmbeddedResponses,
                          testing::Values (PreparedCase { 44100.0, 573300, 4051, 48000.0 / 44100.0 },
                                           PreparedCase { 48000.0, 624000, 4409, 1.0 },
                                           PreparedCase { 96000.0, 1248000, 8818, 0.5 }));

TEST (EmbeddedResponses, ReverbImpulseGivesAQuarterOfThePreparedResponseFromTheSameSample)
{
    torvel::ConvolverEngine engine;
    load (engine, reverb, 44100.0, 256);
    ASSERT_TRUE (engine.isReady());
    engine.outputGain.setCurrentAndTarget (0.25f);

    const auto& rendered = engine.getRenderedBuffer();
    const int total = rendered.getNumSamples() + 1000;
    std::vector<std::vector<float>> signal (1, std::vector<float> (static_cast<std::size_t> (total), 0.0f));
    signal[0][300] = 1.0f;
    // At a sound card's pace: the background step has its tail block of real time.
    SoundCardPace pace (44100.0);
    runBlocks (signal, blockLengths (total, 256, 5u), [&] (juce::AudioBuffer<float>& b, int n) {
        pace.startBlock (n);
        engine.processReplacing (b, n);
    });

    double worst = 0.0;
    for (int i = 0; i < total; ++i)
    {
        const int lag = i - 300;
        const float expected = lag >= 0 && lag < rendered.getNumSamples() ? 0.25f * rendered.getSample (0, lag) : 0.0f;
        worst = std::max (worst, static_cast<double> (std::abs (signal[0][static_cast<std::size_t> (i)] - expected)));
    }
    EXPECT_LT (worst, 2e-6);
    EXPECT_EQ (engine.getMissedTailBlocks(), 0);
}
