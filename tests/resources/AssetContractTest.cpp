// The formats the rest of the product relies on, resource by resource: pixel sizes and film-strip
// frames of the images, the impulse responses' WAV layout, the knock sounds' Ogg Vorbis stream, the
// icons' SVG and the fonts.
#include "core/EmbeddedResources.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

namespace
{
// A view of an embedded resource that owns nothing; copying it copies only the pointer and the
// size.
struct Bytes
{
    const char* data = nullptr;
    int size = 0;
};

// One call yields both halves of the view: findResource returns the pointer and writes the size
// into its second argument.
Bytes resource (const char* name)
{
    Bytes bytes;
    bytes.data = EmbeddedResources::findResource (name, bytes.size);
    return bytes;
}

// JUCE picks the decoder from the content of the bytes, not from the name. Bytes it can't decode
// give an invalid image, so EveryImageDecodesAtItsPixelSize checks isValid before it reads the
// size.
juce::Image decode (const char* name)
{
    const auto bytes = resource (name);
    return juce::ImageFileFormat::loadFrom (bytes.data, static_cast<size_t> (bytes.size));
}

// For a strip, height must be 129 times frameHeight: 118 * 129 = 15222 for "echo_knob_png". A
// frame need not be square, as "flange_knob_png" with 92 x 100 shows.
struct ImageCase
{
    const char* name;
    int width;
    int height;
    int frameHeight; // 0: not a film strip
};

// Every image with its pixel size, and the frame of each knob strip.
const ImageCase imageCases[] = {
    { "lock_png", 64, 64, 0 },
    { "unlock_png", 64, 64, 0 },
    { "echo_png", 460, 290, 0 },
    { "echo_knob_png", 118, 15222, 118 },
    { "flange_png", 460, 290, 0 },
    { "flange_knob_png", 92, 12900, 100 },
    { "sync_on_png", 40, 40, 0 },
    { "sync_off_png", 40, 40, 0 },
    { "fx_off_png", 54, 128, 0 },
    { "fx_on_png", 54, 128, 0 },
    { "indent_png", 1410, 330, 0 },
    { "phase_knob_png", 119, 15222, 118 },
    { "phaser_png", 460, 290, 0 },
    { "stomp_off_png", 70, 51, 0 },
    { "stomp_on_png", 70, 51, 0 },
    { "bell_off_2x_png", 40, 40, 0 },
    { "bell_on_2x_png", 40, 40, 0 },
    { "bypass_off_2x_png", 40, 40, 0 },
    { "bypass_on_2x_png", 40, 40, 0 },
    { "delete_off_2x_png", 62, 50, 0 },
    { "delete_on_2x_png", 62, 50, 0 },
    { "more_off_2x_png", 40, 40, 0 },
    { "more_on_2x_png", 40, 40, 0 },
    { "next_off_2x_png", 42, 24, 0 },
    { "next_on_2x_png", 42, 24, 0 },
    { "prev_off_2x_png", 42, 24, 0 },
    { "prev_on_2x_png", 42, 24, 0 },
    { "random_off_2x_png", 62, 50, 0 },
    { "random_on_2x_png", 62, 50, 0 },
    { "save_off_2x_png", 62, 50, 0 },
    { "save_on_2x_png", 62, 50, 0 },
    { "logo_embossed_png", 140, 172, 0 },
    { "keys_on_png", 67, 112, 0 },
    { "keys_off_png", 67, 112, 0 },
    { "background_png", 1800, 1252, 0 },
    { "button_bottom_on_png", 128, 300, 0 },
    { "button_red_off_png", 98, 140, 0 },
    { "button_red_on_png", 98, 140, 0 },
    { "button_top_on_png", 128, 300, 0 },
    { "knob_bare_png", 100, 12900, 100 },
    { "knob_big_png", 214, 26574, 206 },
    { "knob_small_png", 130, 15996, 124 },
    { "small_knob3_png", 102, 14190, 110 },
    { "screw1_png", 24, 24, 0 },
    { "screw2_png", 24, 24, 0 },
    { "screw3_png", 24, 24, 0 },
    { "screw4_png", 24, 24, 0 },
    { "button_on_png", 68, 66, 0 },
    { "button_off_png", 68, 66, 0 },
    { "switch_on_png", 78, 44, 0 },
    { "switch_off_png", 78, 44, 0 },
    { "Cantiflora_512_png", 512, 512, 0 },
    { "Cantiflora_1024_png", 1024, 1024, 0 },
};

// An odd count gives the sweep an exact middle: indices run from 0 to 128, with 64 halfway.
constexpr int knobFrames = 129;

/** Mean absolute difference per channel (0..255) between two areas of the same size. */
double meanDifference (const juce::Image& a, juce::Rectangle<int> areaA, const juce::Image& b, juce::Rectangle<int> areaB)
{
    // The loops take their extent from areaA alone, so areaB must be at least as large and both
    // must lie inside their images. The two images may be the same one, as when frames of one
    // strip are compared.
    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
    double sum = 0.0;
    for (int y = 0; y < areaA.getHeight(); ++y)
    {
        for (int x = 0; x < areaA.getWidth(); ++x)
        {
            const auto p = first.getPixelColour (areaA.getX() + x, areaA.getY() + y);
            const auto q = second.getPixelColour (areaB.getX() + x, areaB.getY() + y);
            // The channels are 8-bit values that promote to int before the subtraction, so a
            // negative difference reaches std::abs intact instead of wrapping.
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue()) + std::abs (p.getAlpha() - q.getAlpha());
        }
    }
    // Averages over four channels per pixel, so the area must not be empty. If one channel of one
    // pixel differs by 8 in a 2 x 1 area, the result is 8 / (4 * 2) = 1.0.
    return sum / (4.0 * areaA.getWidth() * areaA.getHeight());
}

std::unique_ptr<juce::AudioFormatReader> openAudio (juce::AudioFormat& format, const char* name)
{
    const auto bytes = resource (name);
    // The false makes the stream read the embedded bytes in place instead of copying them, so they
    // must outlive the reader.
    auto stream = std::make_unique<juce::MemoryInputStream> (bytes.data, static_cast<size_t> (bytes.size), false);
    // The format takes over the released stream; true tells it to delete the stream even if it
    // can't open it. The result is then null, which callers must check before use.
    return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (stream.release(), true));
}

juce::AudioBuffer<float> readAll (juce::AudioFormatReader& reader)
{
    // The whole sound is held in memory, and its 64-bit length is narrowed to int, which is ample
    // for the sounds tested here.
    juce::AudioBuffer<float> buffer (static_cast<int> (reader.numChannels), static_cast<int> (reader.lengthInSamples));
    // Arguments: start at 0 in the buffer, read every sample, start at 0 in the source, and fill
    // both the left and the right channel.
    reader.read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

// Builds the value from the last byte down, so the first byte ends up lowest: 80 bb 00 00 gives
// 0xbb80 = 48000. The cast to unsigned char stops bytes from 0x80 up being sign-extended over the
// higher bits. At most 4 bytes fit the result.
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
    // The sum is not divided by the length, so magnitudes grow with it and can be compared only
    // between stretches of equal length. Each call walks all the samples, which suits a few
    // frequencies rather than a full spectrum.
    std::complex<double> sum;
    for (int n = 0; n < numSamples; ++n)
        sum += static_cast<double> (samples[n]) * std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequencyHz * n / sampleRate);
    return std::abs (sum);
}

// Accumulates in double to keep precision over long stretches. numSamples must be positive, since
// it is the divisor.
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
    // The mean frequency weighted by magnitude: magnitudes of 3 at 100 Hz and 1 at 300 Hz would
    // give (300 + 300) / 4 = 150 Hz. A silent stretch has no centroid, as the total would be zero.
    double weighted = 0.0;
    double total = 0.0;
    // Visits 79 frequencies, 100 to 7900 Hz, each with its own pass over the samples, so callers
    // keep the stretch short.
    for (double frequency = 100.0; frequency < 8000.0; frequency += 100.0)
    {
        const auto magnitude = magnitudeAt (samples, numSamples, frequency, sampleRate);
        weighted += magnitude * frequency;
        total += magnitude;
    }
    return weighted / total;
}
} // namespace

TEST (AssetContract, EveryImageDecodesAtItsPixelSize)
{
    // Pins the number of rows, so that adding or dropping an image means changing this figure too.
    ASSERT_EQ (std::size (imageCases), 53u);
    for (const auto& c : imageCases)
    {
        const auto image = decode (c.name);
        // An assertion ends the whole test, so after an image that fails to decode the later ones
        // are not examined; a wrong size only records a failure and goes on.
        ASSERT_TRUE (image.isValid()) << c.name;
        EXPECT_EQ (image.getWidth(), c.width) << c.name;
        EXPECT_EQ (image.getHeight(), c.height) << c.name;
    }
}

TEST (AssetContract, EveryKnobStripIs129EqualFramesThatTurnFromFirstToLast)
{
    for (const auto& c : imageCases)
    {
        if (c.frameHeight == 0)
            continue;

        SCOPED_TRACE (c.name);
        const auto strip = decode (c.name);
        // The remainder is checked first because the integer division below would hide surplus
        // rows: 15230 / 129 is still 118, with 8 rows left over.
        ASSERT_EQ (strip.getHeight() % knobFrames, 0);
        ASSERT_EQ (strip.getHeight() / knobFrames, c.frameHeight);

        // Frames are stacked downwards at full strip width: with a frame height of 118, frame 64
        // starts at y = 7552.
        const auto frame = [&] (int index) { return juce::Rectangle<int> (0, index * c.frameHeight, c.width, c.frameHeight); };

        // Each frame moves on from the previous one, and the quarter points of the sweep all show
        // different positions.
        for (int index = 1; index < knobFrames; ++index)
            EXPECT_GT (meanDifference (strip, frame (index - 1), strip, frame (index)), 0.0) << "frame " << index << " repeats its predecessor";

        // Neighbouring frames need only differ at all, but these five must differ by more than 0.3
        // on average. That also catches a knob that makes a full turn and ends where it began.
        const int quarters[] = { 0, 32, 64, 96, 128 };
        for (const auto a : quarters)
        {
            for (const auto b : quarters)
            {
                // Takes each of the ten pairs once and leaves out a frame against itself, whose
                // difference is always zero.
                if (a < b)
                {
                    EXPECT_GT (meanDifference (strip, frame (a), strip, frame (b)), 0.3) << "frames " << a << " and " << b;
                }
            }
        }

        // Frames are drawn with transparent corners, so the strip sits on any panel.
        const juce::Image::BitmapData pixels (strip, juce::Image::BitmapData::readOnly);
        // Reads the top-left pixel of the first frame, as a sample for the strip.
        EXPECT_EQ (pixels.getPixelColour (0, 0).getAlpha(), 0);
    }
}

TEST (AssetContract, OnAndOffImagesDifferVisibly)
{
    // Both images of a pair must have the same size, since they are compared pixel by pixel.
    const std::pair<const char*, const char*> pairs[] = {
        { "button_bottom_on_png", "button_top_on_png" },
        { "button_red_on_png", "button_red_off_png" },
        { "switch_on_png", "switch_off_png" },
        { "button_on_png", "button_off_png" },
        { "sync_on_png", "sync_off_png" },
        { "stomp_on_png", "stomp_off_png" },
        { "fx_on_png", "fx_off_png" },
        { "keys_on_png", "keys_off_png" },
        { "lock_png", "unlock_png" },
        { "bell_on_2x_png", "bell_off_2x_png" },
        { "bypass_on_2x_png", "bypass_off_2x_png" },
        { "delete_on_2x_png", "delete_off_2x_png" },
        { "more_on_2x_png", "more_off_2x_png" },
        { "next_on_2x_png", "next_off_2x_png" },
        { "prev_on_2x_png", "prev_off_2x_png" },
        { "random_on_2x_png", "random_off_2x_png" },
        { "save_on_2x_png", "save_off_2x_png" },
    };

    for (const auto& [on, off] : pairs)
    {
        const auto onImage = decode (on);
        const auto offImage = decode (off);
        // Has to hold before meanDifference runs, which would otherwise read outside the second
        // image if that were smaller.
        ASSERT_EQ (onImage.getBounds(), offImage.getBounds()) << on;
        // The mean takes in unchanged and transparent pixels too, so 4 of 255 over the whole image
        // means a much larger change where the two really differ.
        EXPECT_GT (meanDifference (onImage, onImage.getBounds(), offImage, offImage.getBounds()), 4.0) << on << " and " << off << " look alike";
    }
}

TEST (AssetContract, BackgroundIsOpaqueEverywhere)
{
    const auto background = decode ("background_png");
    const juce::Image::BitmapData pixels (background, juce::Image::BitmapData::readOnly);
    // Samples every seventh pixel both ways, 258 x 179 points of the 1800 x 1252 image, to keep
    // the test fast. The assertion stops at the first point that is not opaque instead of
    // reporting thousands.
    for (int y = 0; y < background.getHeight(); y += 7)
        for (int x = 0; x < background.getWidth(); x += 7)
            ASSERT_EQ (pixels.getPixelColour (x, y).getAlpha(), 255) << x << ", " << y;
}

TEST (AssetContract, ImpulseResponsesAreFloatWavesOfTheExpectedShape)
{
    struct Case
    {
        const char* name;
        int channels;
        int frames;
    };

    // At 48 kHz the reverb lasts 13 seconds and the speaker response about 92 ms.
    for (const auto& c : { Case { "reverb_wav", 1, 624000 }, Case { "speakers_wav", 2, 4409 } })
    {
        SCOPED_TRACE (c.name);
        const auto bytes = resource (c.name);
        // Four bytes per 32-bit float sample: the speaker response has 4409 * 2 * 4 = 35272 bytes
        // of audio.
        const auto dataBytes = c.frames * c.channels * 4;
        // The 44 bytes are the RIFF header (12), the format chunk (24) and the data chunk's header
        // (8). An exact match rules out extra chunks, and makes the fixed offsets below valid to
        // read.
        ASSERT_EQ (bytes.size, 44 + dataBytes);

        // RIFF header, a 16-byte "fmt " chunk, then "data".
        EXPECT_EQ (std::memcmp (bytes.data, "RIFF", 4), 0);
        // The RIFF size leaves out its own 8-byte start, so 44 - 8 = 36 is added to the audio
        // bytes: 35308 for the speaker response.
        EXPECT_EQ (readLittleEndian (bytes.data + 4, 4), static_cast<std::uint32_t> (36 + dataBytes));
        EXPECT_EQ (std::memcmp (bytes.data + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ (readLittleEndian (bytes.data + 16, 4), 16u);
        EXPECT_EQ (readLittleEndian (bytes.data + 20, 2), 3u); // IEEE float
        EXPECT_EQ (readLittleEndian (bytes.data + 22, 2), static_cast<std::uint32_t> (c.channels));
        EXPECT_EQ (readLittleEndian (bytes.data + 24, 4), 48000u);
        // Bytes per second, then bytes per frame, both of which follow from the fields before: for
        // stereo 48000 * 8 = 384000, and 8.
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
            // Rules out infinite extremes before the peak is judged by them.
            EXPECT_TRUE (std::isfinite (range.getStart()) && std::isfinite (range.getEnd()));
            // The peak is the larger of the negated minimum and the maximum: a range of -0.6 to
            // 0.4 peaks at 0.6. It must not exceed full scale, and the next line demands that no
            // channel is close to silent.
            EXPECT_LE (juce::jmax (-range.getStart(), range.getEnd()), 1.0f);
            EXPECT_GT (juce::jmax (-range.getStart(), range.getEnd()), 0.1f);
        }
    }
}

TEST (AssetContract, ReverbTailIsDenseDecaysAndDarkens)
{
    juce::WavAudioFormat wav;
    const auto reader = openAudio (wav, "reverb_wav");
    ASSERT_NE (reader, nullptr);
    const auto audio = readAll (*reader);
    const auto* tail = audio.getReadPointer (0);
    // In samples at 48 kHz. The decay loop makes seven comparisons, the last of the eighth second
    // with the seventh, and so reads 384000 samples; the reverb's 624000 cover that. A factor of
    // 0.71 in RMS is about -3 dB.
    constexpr int second = 48000;

    // Decays steadily: each second quieter than the one before, by at least 3 dB, over 8 seconds.
    for (int start = 0; start + 2 * second <= 8 * second; start += second)
        EXPECT_LT (rms (tail + start + second, second), rms (tail + start, second) * 0.71) << "second " << start / second + 1;

    // Dense: in the first half second after the onset, hardly a 5 ms stretch is silent.
    int silentStretches = 0;
    // 240 samples at 48 kHz are 5 ms.
    constexpr int stretch = 240;
    // The reference is the RMS of the whole half second. A stretch counts as silent below 5 % of
    // it, about 26 dB down. The scan starts at sample 480, 10 ms in, and covers 98 stretches, of
    // which two may be silent.
    const auto level = rms (tail, second / 2);
    for (int start = 480; start + stretch <= second / 2; start += stretch)
        if (rms (tail + start, stretch) < level * 0.05)
            ++silentStretches;
    EXPECT_LE (silentStretches, 2);

    // Darker as it decays: the spectral centroid falls from the first to the third second.
    const auto early = centroid (tail + 2400, 4800, 48000.0);
    // Both windows are 4800 samples (100 ms) long: the early one starts 50 ms in, this one at two
    // seconds. The centroid is a ratio, so the lower level of the late window does not affect it.
    const auto late = centroid (tail + 2 * second, 4800, 48000.0);
    // A drop of at least a fifth is required, so that a chance variation between two short windows
    // does not pass for darkening.
    EXPECT_LT (late, early * 0.8) << "early " << early << " Hz, late " << late << " Hz";
}

TEST (AssetContract, SpeakerResponseIsBandLimitedAndSlightlyDifferentPerSide)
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
        // The magnitude at 1 kHz serves as reference for the other four frequencies. Only ratios
        // are tested, so neither the level of the response nor the missing division by its length
        // matters.
        const auto passBand = magnitudeAt (ir, n, 1000.0, 48000.0);
        EXPECT_GT (passBand, 4.0 * magnitudeAt (ir, n, 30.0, 48000.0));    // 12 dB down below the cabinet's range
        EXPECT_GT (passBand, 4.0 * magnitudeAt (ir, n, 12000.0, 48000.0)); // and above it
        // Half the reference is about 6 dB down; the quarter allowed at 5 kHz is about 12 dB, so
        // the upper end of the range may fall off further than the lower end.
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
    // Normalised correlation without time shift, between -1 and 1. Level cancels out: a right
    // channel that was just a quieter copy of the left would give 1 and fail the upper limit,
    // while one with inverted polarity would give -1 and fail the lower.
    const auto correlation = cross / std::sqrt (left * right);
    EXPECT_GT (correlation, 0.5);
    EXPECT_LT (correlation, 0.999);
}

TEST (AssetContract, KnockSoundsDecodeAsMonoOggVorbisOfTheirLengths)
{
    // Lengths in samples at 44.1 kHz: 8896 is about 0.2 seconds. They must match to the sample, so
    // padding left by the encoder would show up here.
    const std::pair<const char*, int> knocks[] = { { "Slap1_ogg", 8896 }, { "Slap2_ogg", 9362 }, { "Slap3_ogg", 8384 }, { "Slap4_ogg", 8640 }, { "Slap5_ogg", 7776 }, { "Slap6_ogg", 8047 } };

    // Keeps every decoded knock past the loop, for the comparison in pairs at the end.
    std::vector<juce::AudioBuffer<float>> decoded;
    for (const auto& [name, length] : knocks)
    {
        SCOPED_TRACE (name);
        juce::OggVorbisAudioFormat ogg;
        const auto reader = openAudio (ogg, name);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 1u);
        EXPECT_DOUBLE_EQ (reader->sampleRate, 44100.0);
        EXPECT_EQ (reader->lengthInSamples, length);

        decoded.push_back (readAll (*reader));
        // Refers into the vector, so it holds only until the next push_back, which comes in the
        // next round.
        const auto& audio = decoded.back();
        // The peak must be clearly audible yet stay within full scale.
        EXPECT_GT (audio.getMagnitude (0, 0, audio.getNumSamples()), 0.3f);
        EXPECT_LE (audio.getMagnitude (0, 0, audio.getNumSamples()), 1.0f);
        // A short thump: the last tenth is far quieter than the first.
        const auto tenth = audio.getNumSamples() / 10;
        // For 8896 samples a tenth is 889, so the end piece starts at 8007. A factor of 0.05 means
        // at least 26 dB quieter.
        EXPECT_LT (audio.getRMSLevel (0, audio.getNumSamples() - tenth, tenth), 0.05f * audio.getRMSLevel (0, 0, tenth));
    }

    // All six are different sounds.
    for (std::size_t a = 0; a < decoded.size(); ++a)
    {
        // Starting at a + 1 compares each of the 15 pairs once and never a knock with itself.
        for (std::size_t b = a + 1; b < decoded.size(); ++b)
        {
            // The lengths differ, so only the shared part is compared: 7776 samples for Slap5 and
            // Slap6. A difference in length alone therefore does not count.
            const auto length = juce::jmin (decoded[a].getNumSamples(), decoded[b].getNumSamples());
            double difference = 0.0;
            for (int i = 0; i < length; ++i)
                difference += std::abs (decoded[a].getSample (0, i) - decoded[b].getSample (0, i));
            // Dividing by the length gives the mean absolute difference per sample, which makes
            // pairs of different lengths comparable.
            EXPECT_GT (difference / length, 0.001) << a << " and " << b;
        }
    }
}

TEST (AssetContract, IconsAreSvgDrawingsInBlack)
{
    const char* const icons[] = { "quillmoorelogo_svg", "chevronleft_svg", "chevronright_svg", "corner_svg", "discord_svg", "download_svg", "envelope_svg", "facebook_svg", "instagram_svg", "key_svg", "locksolid_svg", "mehblank_svg", "newspaper_svg", "settings_svg", "twitter_svg", "unlocksolid_svg", "youtube_svg" };

    for (const auto* name : icons)
    {
        SCOPED_TRACE (name);
        const auto bytes = resource (name);
        // Parses the SVG into a drawable, or gives null if the bytes are not a drawing JUCE can
        // read.
        auto drawable = juce::Drawable::createFromImageData (bytes.data, static_cast<size_t> (bytes.size));
        ASSERT_NE (drawable, nullptr);
        // An SVG can parse and still draw nothing; empty bounds reveal that. The recolouring below
        // returns true when it has changed at least one colour.
        EXPECT_FALSE (drawable->getDrawableBounds().isEmpty());
        // The code recolours pure black; an icon drawn in anything else would keep its colour.
        EXPECT_TRUE (drawable->replaceColour (juce::Colours::black, juce::Colours::red));
    }

    // The resize corner: a 512 x 512 drawing of one path without a fill attribute.
    const auto corner = resource ("corner_svg");
    // Passes the size explicitly, so the text does not depend on a terminating NUL after the
    // resource.
    const auto xml = juce::parseXML (juce::String::fromUTF8 (corner.data, corner.size));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("viewBox"), "0 0 512 512");
    // An assertion, because the checks below dereference the first child, which would be null in
    // an empty drawing.
    ASSERT_EQ (xml->getNumChildElements(), 1);
    EXPECT_TRUE (xml->getChildElement (0)->hasTagName ("path"));
    // SVG fills a shape black when no fill is given, which is how this icon still meets the
    // recolouring check above.
    EXPECT_FALSE (xml->getChildElement (0)->hasAttribute ("fill"));

    // Both padlocks must share one coordinate system, so that they come out at the same scale when
    // one takes the other's place.
    for (const auto* padlock : { "locksolid_svg", "unlocksolid_svg" })
    {
        const auto bytes = resource (padlock);
        const auto padlockXml = juce::parseXML (juce::String::fromUTF8 (bytes.data, bytes.size));
        ASSERT_NE (padlockXml, nullptr);
        EXPECT_EQ (padlockXml->getStringAttribute ("viewBox"), "0 0 448 512") << padlock;
    }
}

TEST (AssetContract, FontsAreOpenSansRegularAndBold)
{
    // The second string is the style that the font itself must report, so swapped regular and bold
    // files would fail even though both load.
    const std::pair<const char*, const char*> fonts[] = { { "OpenSansRegular_ttf", "Regular" }, { "OpenSansBold_ttf", "Bold" } };
    for (const auto& [name, style] : fonts)
    {
        const auto bytes = resource (name);
        // Builds the typeface straight from the embedded bytes, so the names checked below come
        // from the font data and not from a font installed on the machine.
        const auto typeface = juce::Typeface::createSystemTypefaceFor (bytes.data, static_cast<size_t> (bytes.size));
        ASSERT_NE (typeface, nullptr) << name;
        EXPECT_EQ (typeface->getName(), "Open Sans") << name;
        EXPECT_EQ (typeface->getStyle(), style) << name;
    }
}
