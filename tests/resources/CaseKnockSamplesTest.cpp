// The processor decodes the six embedded knock sounds when it is built.
#include "KnockSounds.h"
#include "core/CantifloraProcessor.h"
#include "core/EmbeddedResources.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** Normalised correlation of the decoded sound with the signal that was encoded. */
double correlation (const juce::AudioBuffer<float>& decoded, const std::vector<float>& original)
{
    // The result does not depend on gain: a quieter copy of the same signal still gives 1, and
    // unrelated signals come out near 0. The loop covers the shorter of the two lengths, so the
    // test compares the sample count itself. If either side is silent the division is 0 / 0, and
    // the resulting NaN fails the "greater than 0.95" check.
    double cross = 0.0, a = 0.0, b = 0.0;
    const auto length = juce::jmin (decoded.getNumSamples(), static_cast<int> (original.size()));
    for (int i = 0; i < length; ++i)
    {
        const double x = decoded.getSample (0, i);
        const double y = original[static_cast<size_t> (i)];
        cross += x * y;
        a += x * x;
        b += y * y;
    }
    return cross / std::sqrt (a * b);
}
} // namespace

TEST (CaseKnockSamples, ProcessorDecodesAllSixAtTheirFileRateAndLength)
{
    // Declared before the processor, so JUCE is initialised first and shut down last.
    const juce::ScopedJuceInitialiser_GUI juce;
    CantifloraProcessor processor;

    const int lengths[] = { 8896, 9362, 8384, 8640, 7776, 8047 };
    for (int i = 0; i < CantifloraProcessor::numCaseKnockSamples; ++i)
    {
        SCOPED_TRACE (i);
        const auto& sample = processor.caseKnocks->samples[static_cast<size_t> (i)];
        const auto& reader = processor.caseKnocks->readers[static_cast<size_t> (i)];
        // Has to stop the test on failure, because the next line dereferences the reader.
        ASSERT_NE (reader, nullptr);
        EXPECT_DOUBLE_EQ (reader->sampleRate, 44100.0);
        EXPECT_EQ (sample.getNumChannels(), 1);
        EXPECT_EQ (sample.getNumSamples(), lengths[i]);

        // The decoded knock is the sound that was encoded, within Vorbis' loss.
        EXPECT_GT (correlation (sample, audioassets::renderKnock (i)), 0.95);
        EXPECT_LE (sample.getMagnitude (0, 0, sample.getNumSamples()), 1.0f);
    }
}

TEST (CaseKnockSamples, DataThatDoesNotDecodeGivesASilentEmptySample)
{
    const std::string garbage (4000, 'x');
    // Built from a pointer and a length, so zero bytes inside the headers are kept instead of
    // ending the string.
    const std::string truncated (EmbeddedResources::Slap1_ogg, 120); // cut inside the headers

    struct Case
    {
        const char* what;
        const void* data;
        int size;
    };

    const Case cases[] = { { "no data", nullptr, 0 },
                           { "zero bytes", EmbeddedResources::Slap1_ogg, 0 },
                           { "negative size", EmbeddedResources::Slap1_ogg, -5 },
                           { "not Ogg Vorbis", garbage.data(), static_cast<int> (garbage.size()) },
                           { "truncated headers", truncated.data(), static_cast<int> (truncated.size()) } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::OggVorbisAudioFormat ogg;
        std::unique_ptr<juce::AudioFormatReader> reader;
        // Starts with two channels and 100 samples, so the checks for one channel and no samples
        // can pass only if the call reshaped the buffer.
        juce::AudioBuffer<float> sample (2, 100);
        CantifloraProcessor::decodeCaseKnock (ogg, c.data, c.size, reader, sample);
        EXPECT_EQ (reader, nullptr);
        EXPECT_EQ (sample.getNumChannels(), 1);
        EXPECT_EQ (sample.getNumSamples(), 0);
    }
}
