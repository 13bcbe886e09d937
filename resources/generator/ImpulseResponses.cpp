#include "ImpulseResponses.h"

#include "AudioFilters.h"

namespace audioassets
{
namespace
{
using namespace dsp;

/** One spring of the tank: a delay loop whose return passes a chain of first-order allpasses. The
    chain delays high frequencies more than low ones, so each round trip smears the wave front into
    the falling chirp of a real spring; a one-pole loss filter darkens every pass. */
class SpringLoop
{
public:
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
        auto wave = delayLine[position];
        for (std::size_t stage = 0; stage < stageIn.size(); ++stage)
        {
            const auto out = coefficient * wave + stageIn[stage] - coefficient * stageOut[stage];
            stageIn[stage] = wave;
            stageOut[stage] = out;
            wave = out;
        }

        loss += lossCoefficient * (wave - loss);
        delayLine[position] = input + gain * loss;
        position = (position + 1) % delayLine.size();
        return wave;
    }

private:
    std::vector<double> delayLine;
    std::vector<double> stageIn;
    std::vector<double> stageOut;
    std::size_t position = 0;
    double coefficient;
    double gain;
    double lossCoefficient;
    double loss = 0.0;
};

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
    constexpr double springInput[] = { 1.0, -0.8, 0.7 };

    std::vector<double> springSum (frames, 0.0);
    for (std::size_t n = 0; n < frames; ++n)
    {
        const auto impulse = n == preDelay ? 1.0 : 0.0;
        double sum = 0.0;
        for (std::size_t s = 0; s < 3; ++s)
            sum += springs[s].process (impulse * springInput[s]);
        springSum[n] = sum;
    }

    // A diffuse field fills the gaps between the chirps: noise in three bands, the highest band
    // dying fastest, so the tail grows darker as it decays.
    juce::Random random (0x5265766bLL);
    auto lowBand = Biquad::lowPass (rate, 500.0, 0.707);
    auto midLow = Biquad::highPass (rate, 500.0, 0.707);
    auto midHigh = Biquad::lowPass (rate, 2500.0, 0.707);
    auto highBand = Biquad::highPass (rate, 2500.0, 0.707);
    constexpr double t60Low = 3.6, t60Mid = 2.6, t60High = 1.1;

    std::vector<double> diffuse (frames, 0.0);
    for (std::size_t n = preDelay; n < frames; ++n)
    {
        const auto t = static_cast<double> (n - preDelay) / rate;
        const auto noise = gaussian (random);
        const auto onset = 1.0 - std::exp (-t / 0.012); // density builds up over the first reflections
        const auto decay = [t] (double t60) { return std::exp (-6.907755 * t / t60); };
        diffuse[n] = onset * (lowBand.process (noise) * decay (t60Low) + midHigh.process (midLow.process (noise)) * decay (t60Mid) + highBand.process (noise) * 0.6 * decay (t60High));
    }

    // Equal weight to both parts over the first second, then the tank's transducers band-limit it.
    const auto springLevel = rms (springSum, static_cast<std::size_t> (rate));
    const auto diffuseLevel = rms (diffuse, static_cast<std::size_t> (rate));
    auto highPass1 = Biquad::highPass (rate, 80.0, 0.707);
    auto highPass2 = Biquad::highPass (rate, 80.0, 0.707);
    auto lowPass1 = Biquad::lowPass (rate, 5500.0, 0.707);
    auto lowPass2 = Biquad::lowPass (rate, 5500.0, 0.707);

    std::vector<double> tail (frames, 0.0);
    for (std::size_t n = 0; n < frames; ++n)
    {
        const auto mix = 0.55 * springSum[n] / springLevel + 0.45 * diffuse[n] / diffuseLevel;
        tail[n] = lowPass2.process (lowPass1.process (highPass2.process (highPass1.process (mix))));
    }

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
            for (auto& stage : chain)
                value = stage.process (value);
            direct[n] = value;
        }

        auto& out = channels[channel];
        out.assign (frames, 0.0);
        for (std::size_t n = 0; n < frames; ++n)
        {
            const auto reflected = n >= reflectionDelay ? direct[n - reflectionDelay] : 0.0;
            out[n] = direct[n] - 0.22 * reflectionTone.process (reflected);
        }

        fadeOut (out, 1500);
    }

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

} // namespace audioassets
