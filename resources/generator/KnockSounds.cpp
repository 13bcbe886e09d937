/*
 * Synthesises one knock per index: a short half-sine pulse excites a bank of decaying resonators,
 * their outputs are summed, and a burst of filtered noise is added before the fade and the
 * conversion to float. One generator seeded from the index supplies all the random values in
 * sequence, so adding, removing or reordering a draw changes every value after it.
 */
#include "KnockSounds.h"

#include "AudioFilters.h"

namespace audioassets
{
using namespace dsp;

std::vector<float> renderKnock (int index)
{
    constexpr double rate = knockSampleRate;
    const auto length = static_cast<std::size_t> (knockLengths[static_cast<std::size_t> (juce::jlimit (0, 5, index))]);
    juce::Random random (0x4b6e6f63LL + 7919LL * index);

    // A knuckle on a walnut case: a soft contact pulse rings the box's air cavity and the panel's
    // bending modes; a brief bright tick rides on top.
    const auto pulseSeconds = 0.0011 + 0.0009 * random.nextDouble();
    // The pulse lasts 1.1 to 2.0 ms, or 48 to 88 samples at 44100 Hz.
    const auto pulseSamples = static_cast<std::size_t> (pulseSeconds * rate);

    struct Mode
    {
        double frequencyHz;
        double decaySeconds;
        double amplitude;
    };

    std::vector<Mode> modes;
    // Braced lists are evaluated left to right, so the frequency is drawn before the decay
    // whatever the compiler.
    modes.push_back ({ 92.0 + 40.0 * random.nextDouble(), 0.040 + 0.02 * random.nextDouble(), 1.0 });
    constexpr double panelModes[] = { 230.0, 410.0, 640.0, 980.0, 1450.0, 2300.0, 3400.0 };
    for (const auto base : panelModes)
    {
        const auto frequency = base * (0.9 + 0.2 * random.nextDouble());
        // Higher modes die away faster: before the random spread, a mode at 920 Hz decays in half
        // the time of one at 230 Hz.
        const auto decay = 0.045 * std::sqrt (230.0 / frequency) * (0.7 + 0.6 * random.nextDouble());
        const auto amplitude = 0.75 * std::pow (frequency / 230.0, -0.55) * (0.7 + 0.6 * random.nextDouble());
        modes.push_back ({ frequency, decay, amplitude });
    }

    std::vector<double> knock (length, 0.0);
    for (const auto& mode : modes)
    {
        // Two-pole resonator; the input is scaled so that the ring has about the mode's amplitude.
        const auto w = 2.0 * pi * mode.frequencyHz / rate;
        // The pole radius makes the ring fall to 1/e after decaySeconds; it stays below 1 for a
        // positive decay, which keeps the recursion stable.
        const auto r = std::exp (-1.0 / (mode.decaySeconds * rate));
        const auto a1 = 2.0 * r * std::cos (w);
        const auto a2 = -r * r;
        const auto inputGain = mode.amplitude * std::sin (w) * 2.0 / static_cast<double> (juce::jmax<std::size_t> (1, pulseSamples));
        double y1 = 0.0, y2 = 0.0;
        for (std::size_t n = 0; n < length; ++n)
        {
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
        // The filter carries state from sample to sample, so this loop must run in time order.
        knock[n] += 0.35 * tickFilter.process (gaussian (random) * std::exp (-t / 0.0015));
    }

    fadeOut (knock, length / 5);
    return toFloat (knock, 0.8);
}

} // namespace audioassets
