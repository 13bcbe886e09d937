/*
 * Synthesises a reverb tail, a two-channel speaker response and a set of knocks in double
 * precision, and packs float samples into WAV or Ogg Vorbis bytes in memory. The render functions
 * drive recursive filters sample by sample with an impulse, noise or a short pulse, fade the end
 * and scale the peak to a fixed level. Randomness comes from generators with fixed seeds, so the
 * order of the draws is part of the sound: adding or moving one changes what follows it. Filters
 * and generators are local to each call, so renders share no changing state.
 */
#include "AudioAssets.h"

#include <cmath>
#include <cstring>

namespace audioassets
{
namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

/** Direct-form I biquad on the audio EQ cookbook designs (R. Bristow-Johnson). */
struct Biquad
{
    // The defaults pass the input through unchanged.
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    // The last two inputs and outputs. Because a filter carries this history, each signal path
    // needs a Biquad of its own.
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    // Call once per sample, in order; a skipped sample would leave the history out of step.
    double process (double x) noexcept
    {
        const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value is moved on before the newer one overwrites it.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    // process has no a0 term, so all the coefficients are divided by a0 here to make it 1.
    static Biquad normalised (double b0, double b1, double b2, double a0, double a1, double a2)
    {
        Biquad q;
        q.b0 = b0 / a0;
        q.b1 = b1 / a0;
        q.b2 = b2 / a0;
        q.a1 = a1 / a0;
        q.a2 = a2 / a0;
        return q;
    }

    // Unity gain at 0 Hz: the b terms and the a terms both sum to 2 - 2c. A quality of 0.707 gives
    // the Butterworth shape, 3 dB down at frequencyHz, which must lie below half the rate.
    static Biquad lowPass (double rate, double frequencyHz, double quality)
    {
        const auto w = 2.0 * pi * frequencyHz / rate;
        const auto alpha = std::sin (w) / (2.0 * quality);
        const auto c = std::cos (w);
        return normalised ((1.0 - c) * 0.5, 1.0 - c, (1.0 - c) * 0.5, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
    }

    // The b terms sum to zero, so a constant offset is removed completely.
    static Biquad highPass (double rate, double frequencyHz, double quality)
    {
        const auto w = 2.0 * pi * frequencyHz / rate;
        const auto alpha = std::sin (w) / (2.0 * quality);
        const auto c = std::cos (w);
        return normalised ((1.0 + c) * 0.5, -(1.0 + c), (1.0 + c) * 0.5, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
    }

    // The gain is 1 at the centre frequency and falls off on both sides; a higher quality narrows
    // the band.
    static Biquad bandPass (double rate, double frequencyHz, double quality)
    {
        const auto w = 2.0 * pi * frequencyHz / rate;
        const auto alpha = std::sin (w) / (2.0 * quality);
        const auto c = std::cos (w);
        return normalised (alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
    }

    static Biquad peak (double rate, double frequencyHz, double quality, double gainDb)
    {
        // a is the square root of the linear gain, hence 40 and not 20: the centre gain is a
        // divided by 1/a. For 4.5 dB, a is about 1.296 and a * a about 1.679. A negative gainDb
        // cuts, and 0 leaves the signal unchanged.
        const auto a = std::pow (10.0, gainDb / 40.0);
        const auto w = 2.0 * pi * frequencyHz / rate;
        const auto alpha = std::sin (w) / (2.0 * quality);
        const auto c = std::cos (w);
        return normalised (1.0 + alpha * a, -2.0 * c, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * c, 1.0 - alpha / a);
    }
};

/** Roughly Gaussian noise from a seeded generator (sum of four uniforms). */
double gaussian (juce::Random& random) noexcept
{
    double sum = 0.0;
    for (int i = 0; i < 4; ++i)
        sum += random.nextDouble();
    // Four uniforms in 0..1 have a mean sum of 2 and a variance of 4/12, so subtracting 2 and
    // multiplying by the square root of 3 gives mean 0 and variance 1. Results stay within about
    // 3.46 of zero, and each call uses four draws.
    return (sum - 2.0) * 1.7320508075688772; // unit variance
}

/** Loop gain per pass for a loop of the given length that decays by 60 dB in t60Seconds. */
double loopGain (double loopSamples, double t60Seconds, double rate) noexcept
{
    // A fall of 60 dB is a factor of 0.001, shared equally among the passes that fit into
    // t60Seconds. With 1781 samples, 3.9 s and a rate of 48000 there are about 105 passes, each
    // with a gain of about 0.936.
    return std::pow (10.0, -3.0 * loopSamples / (t60Seconds * rate));
}

/** One spring of the tank: a delay loop whose return passes a chain of first-order allpasses. The
    chain delays high frequencies more than low ones, so each round trip smears the wave front into
    the falling chirp of a real spring; a one-pole loss filter darkens every pass. */
class SpringLoop
{
public:
    // delaySamples must be at least 1, because process reads the line and wraps by its size. The
    // allpass coefficient must stay between -1 and 1, or the stages would grow without limit.
    SpringLoop (int delaySamples, int stages, double allpassCoefficient, double t60Seconds, double lossCutoffHz, double rate)
        : delayLine (static_cast<std::size_t> (delaySamples), 0.0)
        , stageIn (static_cast<std::size_t> (stages), 0.0)
        , stageOut (static_cast<std::size_t> (stages), 0.0)
        , coefficient (allpassCoefficient)
        , gain (loopGain (delaySamples, t60Seconds, rate))
        , lossCoefficient (1.0 - std::exp (-2.0 * pi * lossCutoffHz / rate))
    {
    }

    double process (double input) noexcept
    {
        // The slot read here is the one overwritten below, so a sample returns after exactly
        // delayLine.size() calls. Input is heard only after that delay, never directly.
        auto wave = delayLine[position];
        for (std::size_t stage = 0; stage < stageIn.size(); ++stage)
        {
            // First-order allpass: every frequency keeps its level and only its phase moves, so
            // the stages spread the wave in time without adding to the loop's gain.
            const auto out = coefficient * wave + stageIn[stage] - coefficient * stageOut[stage];
            stageIn[stage] = wave;
            stageOut[stage] = out;
            wave = out;
        }

        // Moves a fixed fraction of the way towards wave, a low-pass with unity gain at 0 Hz. The
        // slowest parts therefore lose only what gain takes, and faster parts lose more.
        loss += lossCoefficient * (wave - loss);
        // What is fed back has passed the loss filter and the gain; the returned wave has not
        // passed them on this round.
        delayLine[position] = input + gain * loss;
        position = (position + 1) % delayLine.size();
        return wave;
    }

private:
    std::vector<double> delayLine;
    // Previous input and output of each allpass stage; both vectors have one entry per stage.
    std::vector<double> stageIn;
    std::vector<double> stageOut;
    std::size_t position = 0;
    double coefficient;
    double gain;
    double lossCoefficient;
    double loss = 0.0;
};

// Measures only the first count samples, or the whole signal when it is shorter. An empty signal
// gives 0, as the divisor is held to at least 1.
double rms (const std::vector<double>& signal, std::size_t count) noexcept
{
    double sum = 0.0;
    count = std::min (count, signal.size());
    for (std::size_t i = 0; i < count; ++i)
        sum += signal[i] * signal[i];
    return std::sqrt (sum / static_cast<double> (juce::jmax<std::size_t> (1, count)));
}

/** Raised-cosine fade to zero over the last fadeSamples. */
void fadeOut (std::vector<double>& signal, std::size_t fadeSamples) noexcept
{
    // Without this limit the unsigned subtraction below would wrap for a signal shorter than the
    // fade.
    fadeSamples = std::min (fadeSamples, signal.size());
    const auto start = signal.size() - fadeSamples;
    // Counting from i + 1 makes the very last factor zero: a fade of 4 samples multiplies by about
    // 0.854, 0.5, 0.146 and 0.
    for (std::size_t i = 0; i < fadeSamples; ++i)
        signal[start + i] *= 0.5 * (1.0 + std::cos (pi * static_cast<double> (i + 1) / static_cast<double> (fadeSamples)));
}

// Scales the signal so that its largest magnitude becomes peakLevel. A silent signal stays silent,
// since its scale is set to 0 instead of dividing by a zero peak.
std::vector<float> toFloat (const std::vector<double>& signal, double peakLevel)
{
    double peak = 0.0;
    for (const auto value : signal)
        peak = std::max (peak, std::abs (value));

    const auto scale = peak > 0.0 ? peakLevel / peak : 0.0;
    std::vector<float> result (signal.size());
    for (std::size_t i = 0; i < signal.size(); ++i)
        result[i] = static_cast<float> (signal[i] * scale);
    return result;
}
} // namespace

std::vector<float> renderReverbResponse()
{
    constexpr double rate = responseSampleRate;
    constexpr auto frames = static_cast<std::size_t> (reverbFrames);
    constexpr std::size_t preDelay = 288; // 6 ms before the first arrival

    // Three springs of different lengths, as in a long tank; their chirps interleave.
    SpringLoop springs[] = { { 1781, 48, -0.62, 3.9, 4200.0, rate },
                             { 2098, 44, -0.58, 3.6, 3800.0, rate },
                             { 2462, 52, -0.64, 4.2, 4600.0, rate } };
    // The second spring is driven with opposite polarity and the third more softly than the first.
    constexpr double springInput[] = { 1.0, -0.8, 0.7 };

    std::vector<double> springSum (frames, 0.0);
    for (std::size_t n = 0; n < frames; ++n)
    {
        // A single unit impulse excites all three springs. The shortest one first answers 1781
        // samples later, at sample 2069.
        const auto impulse = n == preDelay ? 1.0 : 0.0;
        double sum = 0.0;
        for (std::size_t s = 0; s < 3; ++s)
            sum += springs[s].process (impulse * springInput[s]);
        springSum[n] = sum;
    }

    // A diffuse field fills the gaps between the chirps: noise in three bands, the highest band
    // dying fastest, so the tail grows darker as it decays.
    juce::Random random (0x5265766bLL);
    // Separate filters per band, each with its own history; the middle band runs through midLow
    // and then midHigh.
    auto lowBand = Biquad::lowPass (rate, 500.0, 0.707);
    auto midLow = Biquad::highPass (rate, 500.0, 0.707);
    auto midHigh = Biquad::lowPass (rate, 2500.0, 0.707);
    auto highBand = Biquad::highPass (rate, 2500.0, 0.707);
    constexpr double t60Low = 3.6, t60Mid = 2.6, t60High = 1.1;

    std::vector<double> diffuse (frames, 0.0);
    for (std::size_t n = preDelay; n < frames; ++n)
    {
        const auto t = static_cast<double> (n - preDelay) / rate;
        // One noise value feeds all three bands, so they are parts of the same noise and not three
        // independent ones.
        const auto noise = gaussian (random);
        const auto onset = 1.0 - std::exp (-t / 0.012); // density builds up over the first reflections
        // 6.907755 is the natural logarithm of 1000, so the factor reaches 0.001 (-60 dB) at t =
        // t60. The decay is applied after the band filters, which thus see noise of constant
        // strength.
        const auto decay = [t] (double t60) { return std::exp (-6.907755 * t / t60); };
        diffuse[n] = onset * (lowBand.process (noise) * decay (t60Low) + midHigh.process (midLow.process (noise)) * decay (t60Mid) + highBand.process (noise) * 0.6 * decay (t60High));
    }

    // Equal weight to both parts over the first second, then the tank's transducers band-limit it.
    const auto springLevel = rms (springSum, static_cast<std::size_t> (rate));
    const auto diffuseLevel = rms (diffuse, static_cast<std::size_t> (rate));
    // Two equal filters in series double the slope and are about 6 dB down at the corner; each
    // needs its own object for its history.
    auto highPass1 = Biquad::highPass (rate, 80.0, 0.707);
    auto highPass2 = Biquad::highPass (rate, 80.0, 0.707);
    auto lowPass1 = Biquad::lowPass (rate, 5500.0, 0.707);
    auto lowPass2 = Biquad::lowPass (rate, 5500.0, 0.707);

    std::vector<double> tail (frames, 0.0);
    for (std::size_t n = 0; n < frames; ++n)
    {
        // Each part is first divided by its own level, so 0.55 and 0.45 set the balance however
        // loud the springs or the noise came out.
        const auto mix = 0.55 * springSum[n] / springLevel + 0.45 * diffuse[n] / diffuseLevel;
        tail[n] = lowPass2.process (lowPass1.process (highPass2.process (highPass1.process (mix))));
    }

    // The fade covers the last half second and comes after the filters, whose ringing could
    // otherwise lift the end above zero again.
    fadeOut (tail, static_cast<std::size_t> (rate / 2));
    return toFloat (tail, 0.7);
}

std::array<std::vector<float>, 2> renderSpeakerResponse()
{
    constexpr double rate = responseSampleRate;
    constexpr auto frames = static_cast<std::size_t> (speakerFrames);

    std::array<std::vector<double>, 2> channels;
    for (std::size_t channel = 0; channel < 2; ++channel)
    {
        // The second channel is a neighbouring microphone position: resonances shift a little and
        // the back-wall reflection arrives a touch later.
        const auto shift = channel == 0 ? 1.0 : 1.035;
        // Built afresh for each channel, so that the filters start at rest. The shift moves a 2700
        // Hz peak to 2794.5 Hz in the second channel; the last low-pass is the same in both.
        std::vector<Biquad> chain {
            Biquad::highPass (rate, 78.0 * shift, 0.9),
            Biquad::highPass (rate, 70.0 * shift, 0.6),
            Biquad::peak (rate, 115.0 * shift, 1.4, 4.5),   // closed-box resonance
            Biquad::peak (rate, 680.0 * shift, 1.2, 2.0),   // cone body
            Biquad::peak (rate, 1750.0 * shift, 2.5, -3.5), // cancellation dip
            Biquad::peak (rate, 2700.0 * shift, 3.0, 5.0),  // cone break-up
            Biquad::peak (rate, 4100.0 * shift, 4.0, 2.5),
            Biquad::lowPass (rate, 5600.0 * shift, 0.75),
            Biquad::lowPass (rate, 6200.0 * shift, 0.6),
            Biquad::lowPass (rate, 9000.0, 0.5),
        };

        const auto reflectionDelay = static_cast<std::size_t> (channel == 0 ? 53 : 61); // about 1.2 ms
        auto reflectionTone = Biquad::lowPass (rate, 1800.0, 0.707);

        std::vector<double> direct (frames, 0.0);
        for (std::size_t n = 0; n < frames; ++n)
        {
            auto value = n == 0 ? 1.0 : 0.0;
            // The stages are taken by reference, as a copy would lose its history after each
            // sample.
            for (auto& stage : chain)
                value = stage.process (value);
            direct[n] = value;
        }

        auto& out = channels[channel];
        out.assign (frames, 0.0);
        for (std::size_t n = 0; n < frames; ++n)
        {
            // Before the delay has passed there is no earlier sample to read, and the unsigned
            // index would wrap.
            const auto reflected = n >= reflectionDelay ? direct[n - reflectionDelay] : 0.0;
            // The reflection is subtracted, so it arrives darker, weaker and with inverted
            // polarity.
            out[n] = direct[n] - 0.22 * reflectionTone.process (reflected);
        }

        fadeOut (out, 1500);
    }

    // One peak is found over both channels and used for both, which keeps their relative level;
    // scaling each by its own peak would lose it.
    double peak = 0.0;
    for (const auto& channel : channels)
        for (const auto value : channel)
            peak = std::max (peak, std::abs (value));

    std::array<std::vector<float>, 2> result;
    for (std::size_t channel = 0; channel < 2; ++channel)
    {
        result[channel].resize (frames);
        for (std::size_t n = 0; n < frames; ++n)
            result[channel][n] = static_cast<float> (channels[channel][n] * 0.9 / peak);
    }
    return result;
}

std::vector<float> renderKnock (int index)
{
    constexpr double rate = knockSampleRate;
    const auto length = static_cast<std::size_t> (knockLengths[static_cast<std::size_t> (juce::jlimit (0, 5, index))]);
    // The seed depends on index, so each knock has its own variations and repeats exactly. The
    // index is limited only for choosing the length; the seed uses it as given.
    juce::Random random (0x4b6e6f63LL + 7919LL * index);

    // A knuckle on a walnut case: a soft contact pulse rings the box's air cavity and the panel's
    // bending modes; a brief bright tick rides on top.
    const auto pulseSeconds = 0.0011 + 0.0009 * random.nextDouble();
    // The contact lasts between 1.1 and 2.0 ms.
    const auto pulseSamples = static_cast<std::size_t> (pulseSeconds * rate);

    struct Mode
    {
        double frequencyHz;
        double decaySeconds;
        double amplitude;
    };

    std::vector<Mode> modes;
    // The lowest mode lies between 92 and 132 Hz and dies away with a time constant of 40 to 60
    // ms.
    modes.push_back ({ 92.0 + 40.0 * random.nextDouble(), 0.040 + 0.02 * random.nextDouble(), 1.0 });
    constexpr double panelModes[] = { 230.0, 410.0, 640.0, 980.0, 1450.0, 2300.0, 3400.0 };
    for (const auto base : panelModes)
    {
        const auto frequency = base * (0.9 + 0.2 * random.nextDouble());
        // Higher modes die sooner: before the random factor of 0.7 to 1.3, a mode at 230 Hz gets
        // 45 ms and one at 920 Hz gets 22.5 ms. Their amplitude falls as well, from 0.75 to about
        // 0.35 for the same two.
        const auto decay = 0.045 * std::sqrt (230.0 / frequency) * (0.7 + 0.6 * random.nextDouble());
        const auto amplitude = 0.75 * std::pow (frequency / 230.0, -0.55) * (0.7 + 0.6 * random.nextDouble());
        modes.push_back ({ frequency, decay, amplitude });
    }

    std::vector<double> knock (length, 0.0);
    for (const auto& mode : modes)
    {
        // Two-pole resonator; the input is scaled so that the ring has about the mode's amplitude.
        const auto w = 2.0 * pi * mode.frequencyHz / rate;
        // The pole radius: the ring falls to 1/e after decaySeconds. It is below 1 for a positive
        // decay, so the resonator settles.
        const auto r = std::exp (-1.0 / (mode.decaySeconds * rate));
        const auto a1 = 2.0 * r * std::cos (w);
        const auto a2 = -r * r;
        // The resonator's impulse response peaks near 1 / sin (w), which sin (w) cancels, and the
        // pulse's sum grows with its length, which the division cancels. The lower limit of 1
        // keeps the divisor from being zero.
        const auto inputGain = mode.amplitude * std::sin (w) * 2.0 / static_cast<double> (juce::jmax<std::size_t> (1, pulseSamples));
        double y1 = 0.0, y2 = 0.0;
        for (std::size_t n = 0; n < length; ++n)
        {
            // Half a sine wave, starting at zero; once it ends, the mode rings on without input.
            const auto pulse = n < pulseSamples ? std::sin (pi * static_cast<double> (n) / static_cast<double> (pulseSamples)) : 0.0;
            const auto y = a1 * y1 + a2 * y2 + inputGain * pulse;
            y2 = y1;
            y1 = y;
            knock[n] += y;
        }
    }

    auto tickFilter = Biquad::bandPass (rate, 2800.0 + 1200.0 * random.nextDouble(), 1.2);
    for (std::size_t n = 0; n < length; ++n)
    {
        const auto t = static_cast<double> (n) / rate;
        // The noise is shaped before the filter, so the filter's own ringing is part of the tick.
        // With a time constant of 1.5 ms the noise is down to about 0.13 percent after 10 ms.
        knock[n] += 0.35 * tickFilter.process (gaussian (random) * std::exp (-t / 0.0015));
    }

    fadeOut (knock, length / 5);
    return toFloat (knock, 0.8);
}

// The frame count comes from the first channel, so every other channel must hold at least as many
// samples. The stream writes its integers and floats least significant byte first, as WAV
// requires.
juce::MemoryBlock encodeFloatWav (const std::vector<std::vector<float>>& channels, int sampleRate)
{
    const auto numChannels = static_cast<int> (channels.size());
    const auto frames = channels.empty() ? 0 : static_cast<int> (channels.front().size());
    const auto dataBytes = frames * numChannels * 4;

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The size of all that follows this field: 4 bytes for "WAVE", 24 for the format chunk, 8 for
    // the data chunk's header, then the samples. Two channels of 1000 frames give 8000 data bytes
    // and 8036 here.
    out.writeInt (36 + dataBytes);
    out.write ("WAVE", 4);
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (3); // WAVE_FORMAT_IEEE_FLOAT
    out.writeShort (static_cast<short> (numChannels));
    out.writeInt (sampleRate);
    out.writeInt (sampleRate * numChannels * 4);
    out.writeShort (static_cast<short> (numChannels * 4));
    out.writeShort (32);
    out.write ("data", 4);
    out.writeInt (dataBytes);

    // Samples are interleaved: one from each channel for a frame, then the next frame.
    for (int frame = 0; frame < frames; ++frame)
        for (const auto& channel : channels)
            out.writeFloat (channel[static_cast<std::size_t> (frame)]);

    return out.getMemoryBlock();
}

// Walks the file page by page and rewrites the serial number and checksum in place, leaving its
// size alone. It returns false at the first page that is malformed or cut short, with the earlier
// pages already changed, so the block should then be dropped. An empty block returns true.
bool renumberOggStream (juce::MemoryBlock& file, std::uint32_t serialNumber)
{
    // Ogg page header (RFC 3533): "OggS", version, flags, granule position (8 bytes), serial
    // number at 14, page sequence, CRC at 22, segment count at 26, then the segment table.
    auto* bytes = static_cast<std::uint8_t*> (file.getData());
    const auto size = file.getSize();
    std::size_t page = 0;

    while (page < size)
    {
        if (page + 27 > size || std::memcmp (bytes + page, "OggS", 4) != 0)
            return false;

        const std::size_t segments = bytes[page + 26];
        std::size_t bodySize = 0;
        // Each table byte is a segment's length, and their sum is the page body: 255, 255 and 10
        // give 520, and a page of 27 + 3 + 520 = 550 bytes. If the table itself is cut short, the
        // size check below fails.
        for (std::size_t i = 0; i < segments && page + 27 + i < size; ++i)
            bodySize += bytes[page + 27 + i];

        const auto pageSize = 27 + segments + bodySize;
        if (page + pageSize > size)
            return false;

        for (int i = 0; i < 4; ++i)
        {
            bytes[page + 14 + static_cast<std::size_t> (i)] = static_cast<std::uint8_t> (serialNumber >> (8 * i));
            // The checksum is defined with its own field set to zero, so this must come before the
            // loop that computes it.
            bytes[page + 22 + static_cast<std::size_t> (i)] = 0;
        }

        // CRC-32 with polynomial 0x04c11db7, no reflection, initial value 0, over the whole page.
        std::uint32_t crc = 0;
        for (std::size_t i = 0; i < pageSize; ++i)
        {
            crc ^= static_cast<std::uint32_t> (bytes[page + i]) << 24;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04c11db7u : crc << 1;
        }

        for (int i = 0; i < 4; ++i)
            bytes[page + 22 + static_cast<std::size_t> (i)] = static_cast<std::uint8_t> (crc >> (8 * i));

        page += pageSize;
    }

    return true;
}

// Encodes one channel; an empty block means that the writer could not be made or its output was
// not well-formed Ogg.
juce::MemoryBlock encodeOggVorbis (const std::vector<float>& samples, int sampleRate)
{
    juce::MemoryBlock encoded;
    {
        // The inner scope matters: the writer's destructor finishes the stream into encoded, which
        // has to be complete before it is renumbered.
        auto stream = std::make_unique<juce::MemoryOutputStream> (encoded, false);
        juce::OggVorbisAudioFormat format;
        constexpr int qualityIndex = 4;

        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate, 1, 16, {}, qualityIndex));
        // The stream still belongs to the unique_ptr here, which frees it on this early return.
        if (writer == nullptr)
            return {};

        stream.release(); // the writer owns and flushes it now
        const float* channels[] = { samples.data() };
        writer->writeFromFloatArrays (channels, 1, static_cast<int> (samples.size()));
    }

    // JUCE's writer gives each stream a random serial number; a fixed one makes the file repeat.
    constexpr std::uint32_t serialNumber = 0x436e7446;
    if (! renumberOggStream (encoded, serialNumber))
        return {};

    return encoded;
}
} // namespace audioassets
