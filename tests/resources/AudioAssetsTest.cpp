// The impulse responses and knock sounds as the rest of the product relies on them: the WAV layout
// and the Ogg Vorbis streams, and what each sounds like, measured.
#include "ResourceBytes.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

namespace
{
std::unique_ptr<juce::AudioFormatReader> openAudio (juce::AudioFormat& format, const char* name)
{
    const auto bytes = resource (name);
    auto stream = std::make_unique<juce::MemoryInputStream> (bytes.data, static_cast<size_t> (bytes.size), false);
    return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (stream.release(), true));
}

juce::AudioBuffer<float> readAll (juce::AudioFormatReader& reader)
{
    juce::AudioBuffer<float> buffer (static_cast<int> (reader.numChannels), static_cast<int> (reader.lengthInSamples));
    reader.read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

std::uint32_t readLittleEndian (const char* data, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char> (data[i]);
    return value;
}

/** Magnitude of the response at one frequency, by direct evaluation of its DFT. */
double magnitudeAt (const float* samples, int numSamples, double frequencyHz, double sampleRate)
{
    std::complex<double> sum;
    for (int n = 0; n < numSamples; ++n)
        sum += static_cast<double> (samples[n]) * std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequencyHz * n / sampleRate);
    return std::abs (sum);
}

double rms (const float* samples, int numSamples)
{
    double sum = 0.0;
    for (int n = 0; n < numSamples; ++n)
        sum += static_cast<double> (samples[n]) * samples[n];
    return std::sqrt (sum / numSamples);
}

/** Spectral centroid of a stretch of signal (Hz), from a direct DFT on a coarse frequency grid. */
double centroid (const float* samples, int numSamples, double sampleRate)
{
    double weighted = 0.0;
    double total = 0.0;
    for (double frequency = 100.0; frequency < 8000.0; frequency += 100.0)
    {
        const auto magnitude = magnitudeAt (samples, numSamples, frequency, sampleRate);
        weighted += magnitude * frequency;
        total += magnitude;
    }
    return weighted / total;
}
} // namespace

TEST (AudioAssets, ImpulseResponsesAreFloatWavesOfTheExpectedShape)
{
    struct Case
    {
        const char* name;
        int channels;
        int frames;
    };

    for (const auto& c : { Case { "reverb_wav", 1, 624000 }, Case { "speakers_wav", 2, 4409 } })
    {
        SCOPED_TRACE (c.name);
        const auto bytes = resource (c.name);
        const auto dataBytes = c.frames * c.channels * 4;
        ASSERT_EQ (bytes.size, 44 + dataBytes);

        // RIFF header, a 16-byte "fmt " chunk, then "data".
        EXPECT_EQ (std::memcmp (bytes.data, "RIFF", 4), 0);
        EXPECT_EQ (readLittleEndian (bytes.data + 4, 4), static_cast<std::uint32_t> (36 + dataBytes));
        EXPECT_EQ (std::memcmp (bytes.data + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ (readLittleEndian (bytes.data + 16, 4), 16u);
        EXPECT_EQ (readLittleEndian (bytes.data + 20, 2), 3u); // IEEE float
        EXPECT_EQ (readLittleEndian (bytes.data + 22, 2), static_cast<std::uint32_t> (c.channels));
        EXPECT_EQ (readLittleEndian (bytes.data + 24, 4), 48000u);
        EXPECT_EQ (readLittleEndian (bytes.data + 28, 4), static_cast<std::uint32_t> (48000 * c.channels * 4));
        EXPECT_EQ (readLittleEndian (bytes.data + 32, 2), static_cast<std::uint32_t> (c.channels * 4));
        EXPECT_EQ (readLittleEndian (bytes.data + 34, 2), 32u);
        EXPECT_EQ (std::memcmp (bytes.data + 36, "data", 4), 0);
        EXPECT_EQ (readLittleEndian (bytes.data + 40, 4), static_cast<std::uint32_t> (dataBytes));

        // JUCE's WAV reader, as the convolution engine uses it, sees the same.
        juce::WavAudioFormat wav;
        const auto reader = openAudio (wav, c.name);
        ASSERT_NE (reader, nullptr);
        EXPECT_TRUE (reader->usesFloatingPointData);
        EXPECT_EQ (reader->numChannels, static_cast<unsigned int> (c.channels));
        EXPECT_EQ (reader->lengthInSamples, c.frames);
        EXPECT_DOUBLE_EQ (reader->sampleRate, 48000.0);

        const auto audio = readAll (*reader);
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (audio.getReadPointer (channel), audio.getNumSamples());
            EXPECT_TRUE (std::isfinite (range.getStart()) && std::isfinite (range.getEnd()));
            EXPECT_LE (juce::jmax (-range.getStart(), range.getEnd()), 1.0f);
            EXPECT_GT (juce::jmax (-range.getStart(), range.getEnd()), 0.1f);
        }
    }
}

TEST (AudioAssets, ReverbTailIsDenseDecaysAndDarkens)
{
    juce::WavAudioFormat wav;
    const auto reader = openAudio (wav, "reverb_wav");
    ASSERT_NE (reader, nullptr);
    const auto audio = readAll (*reader);
    const auto* tail = audio.getReadPointer (0);
    constexpr int second = 48000;

    // Decays steadily: each second quieter than the one before, by at least 3 dB, over 8 seconds.
    for (int start = 0; start + 2 * second <= 8 * second; start += second)
        EXPECT_LT (rms (tail + start + second, second), rms (tail + start, second) * 0.71) << "second " << start / second + 1;

    // Dense: in the first half second after the onset, hardly a 5 ms stretch is silent.
    int silentStretches = 0;
    constexpr int stretch = 240;
    const auto level = rms (tail, second / 2);
    for (int start = 480; start + stretch <= second / 2; start += stretch)
        if (rms (tail + start, stretch) < level * 0.05)
            ++silentStretches;
    EXPECT_LE (silentStretches, 2);

    // Darker as it decays: the spectral centroid falls from the first to the third second.
    const auto early = centroid (tail + 2400, 4800, 48000.0);
    const auto late = centroid (tail + 2 * second, 4800, 48000.0);
    EXPECT_LT (late, early * 0.8) << "early " << early << " Hz, late " << late << " Hz";
}

TEST (AudioAssets, SpeakerResponseIsBandLimitedAndSlightlyDifferentPerSide)
{
    juce::WavAudioFormat wav;
    const auto reader = openAudio (wav, "speakers_wav");
    ASSERT_NE (reader, nullptr);
    const auto audio = readAll (*reader);
    const auto n = audio.getNumSamples();

    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE (channel);
        const auto* ir = audio.getReadPointer (channel);
        const auto passBand = magnitudeAt (ir, n, 1000.0, 48000.0);
        EXPECT_GT (passBand, 4.0 * magnitudeAt (ir, n, 30.0, 48000.0));    // 12 dB down below the cabinet's range
        EXPECT_GT (passBand, 4.0 * magnitudeAt (ir, n, 12000.0, 48000.0)); // and above it
        EXPECT_GT (magnitudeAt (ir, n, 150.0, 48000.0), 0.5 * passBand);   // while the range itself passes
        EXPECT_GT (magnitudeAt (ir, n, 5000.0, 48000.0), 0.25 * passBand);
    }

    // Two microphone positions: clearly related, not identical.
    double cross = 0.0, left = 0.0, right = 0.0;
    for (int i = 0; i < n; ++i)
    {
        cross += audio.getSample (0, i) * audio.getSample (1, i);
        left += audio.getSample (0, i) * audio.getSample (0, i);
        right += audio.getSample (1, i) * audio.getSample (1, i);
    }
    const auto correlation = cross / std::sqrt (left * right);
    EXPECT_GT (correlation, 0.5);
    EXPECT_LT (correlation, 0.999);
}

TEST (AudioAssets, KnockSoundsDecodeAsMonoOggVorbisOfTheirLengths)
{
    const std::pair<const char*, int> knocks[] = { { "Slap1_ogg", 8896 }, { "Slap2_ogg", 9362 }, { "Slap3_ogg", 8384 }, { "Slap4_ogg", 8640 }, { "Slap5_ogg", 7776 }, { "Slap6_ogg", 8047 } };

    std::vector<juce::AudioBuffer<float>> decoded;
    for (const auto& [name, length] : knocks)
    {
        SCOPED_TRACE (name);
        // The identification header on the first page: mono, 44.1 kHz, nominal 86 kbit/s.
        const auto bytes = resource (name);
        ASSERT_GT (bytes.size, 100);
        ASSERT_EQ (std::memcmp (bytes.data, "OggS", 4), 0);
        const auto* identification = bytes.data + 27 + static_cast<unsigned char> (bytes.data[26]);
        ASSERT_EQ (std::memcmp (identification, "\x01vorbis", 7), 0);
        EXPECT_EQ (static_cast<unsigned char> (identification[11]), 1u);
        EXPECT_EQ (readLittleEndian (identification + 12, 4), 44100u);
        EXPECT_EQ (readLittleEndian (identification + 20, 4), 86000u);

        juce::OggVorbisAudioFormat ogg;
        const auto reader = openAudio (ogg, name);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 1u);
        EXPECT_DOUBLE_EQ (reader->sampleRate, 44100.0);
        EXPECT_EQ (reader->lengthInSamples, length);

        decoded.push_back (readAll (*reader));
        const auto& audio = decoded.back();
        EXPECT_GT (audio.getMagnitude (0, 0, audio.getNumSamples()), 0.3f);
        EXPECT_LE (audio.getMagnitude (0, 0, audio.getNumSamples()), 1.0f);
        // A short thump: the last tenth is far quieter than the first.
        const auto tenth = audio.getNumSamples() / 10;
        EXPECT_LT (audio.getRMSLevel (0, audio.getNumSamples() - tenth, tenth), 0.05f * audio.getRMSLevel (0, 0, tenth));
    }

    // All six are different sounds.
    for (std::size_t a = 0; a < decoded.size(); ++a)
    {
        for (std::size_t b = a + 1; b < decoded.size(); ++b)
        {
            const auto length = juce::jmin (decoded[a].getNumSamples(), decoded[b].getNumSamples());
            double difference = 0.0;
            for (int i = 0; i < length; ++i)
                difference += std::abs (decoded[a].getSample (0, i) - decoded[b].getSample (0, i));
            EXPECT_GT (difference / length, 0.001) << a << " and " << b;
        }
    }
}
