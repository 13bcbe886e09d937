#include "CantifloraClick.h"

#include <algorithm>
#include <cmath>

namespace torvel
{
namespace
{
constexpr float baseNotes[CantifloraClick::numPartials] = { 66.0f, 68.0f, 83.0f, 84.0f };
constexpr float partialLevels[CantifloraClick::numPartials] = { 0.45f, 0.40f, 0.25f, 0.20f };
constexpr float initialLevel = 0.0475f; // 0.95 x 0.05: "Key Click" at its usual setting
constexpr double levelGlideSeconds = 0.01;
constexpr double attackSeconds = 0.001;
constexpr double decaySeconds = 0.01;
constexpr double releaseSeconds = 0.01;
constexpr float noiseLevel = 0.05f;
} // namespace

CantifloraClick::CantifloraClick()
{
    for (int i = 0; i < numPartials; ++i)
        partials[i].level = partialLevels[i];

    setCurrentPlaybackSampleRate (sampleRate);
    level.setTarget (initialLevel);
}

void CantifloraClick::setCurrentPlaybackSampleRate (double newRate)
{
    juce::SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);
    level.reset (newRate, levelGlideSeconds);
    sampleRate = newRate;
    envelope.setAttack (static_cast<float> (attackSeconds * newRate));
    envelope.setDecay (static_cast<float> (decaySeconds * newRate));
    envelope.setSustain (0.0f);
    envelope.setRelease (static_cast<float> (releaseSeconds * newRate));
}

void CantifloraClick::setRandomSeed (juce::int64 seed) noexcept
{
    detune.setSeed (seed);
    for (int i = 0; i < numPartials; ++i)
        partials[i].startPhase.setSeed (seed + 1 + i);
}

void CantifloraClick::startNote (int, float, juce::SynthesiserSound*, int)
{
    envelope.noteOn();
    level.setCurrentAndTarget (level.target);

    for (int i = 0; i < numPartials; ++i)
    {
        auto& partial = partials[i];
        const float note = baseNotes[i] + (detune.nextFloat() - 0.5f);
        const double hz = 440.0 * std::exp2 ((static_cast<double> (note) - 69.0) / 12.0);
        partial.increment = std::clamp (hz / sampleRate, 0.0, 1.0);
        partial.phase = static_cast<double> (partial.startPhase.nextFloat());
        partial.level = partialLevels[i];
    }
}

void CantifloraClick::stopNote (float, bool allowTailOff)
{
    if (! allowTailOff)
    {
        // The synthesiser takes the voice back at once: a voice that is not tailing off must be silent.
        envelope.reset();
        clearCurrentNote();
        return;
    }

    if (envelope.getState() != Adsr::idle)
        envelope.noteOff();
}

void CantifloraClick::skipNoise (int numSamples) noexcept
{
    std::uint32_t a = noiseA;
    std::uint32_t b = noiseB;
    for (int i = 0; i < numSamples; ++i)
    {
        a ^= b;
        b += a;
    }
    noiseA = a;
    noiseB = b;
}

float CantifloraClick::nextSample() noexcept
{
    const auto noise = static_cast<float> (static_cast<std::int32_t> (noiseB)) * noiseScale * noiseLevel;
    noiseA ^= noiseB;
    noiseB += noiseA;

    float sum = noise;
    for (auto& partial : partials)
    {
        // Fold the phase onto -1/4 .. 1/4 of a cycle, where the series is accurate.
        const double p = partial.phase;
        const auto x = static_cast<float> (p < 0.25 ? p : (p < 0.75 ? 0.5 - p : p - 1.0));
        const float t = partial.twoPi * x;
        const float t2 = t * t;
        sum += t * (1.0f + t2 * (partial.c3 + t2 * (partial.c5 + t2 * partial.c7))) * partial.level;

        partial.phase += partial.increment;
        if (partial.phase > 1.0)
            partial.phase -= 1.0;
    }
    return sum;
}

void CantifloraClick::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    float* left = output.getWritePointer (0);
    float* right = output.getNumChannels() > 1 ? output.getWritePointer (1) : nullptr;

    // A click that has decayed to its silent sustain adds only zeros until it is released or
    // stolen; its partials restart at the next note, so only the noise generator, which runs on
    // across notes, has to keep stepping for every sample the level is above 0.
    if (envelope.getState() == Adsr::sustaining && envelope.getOutput() == 0.0f)
    {
        if (! level.isRunning())
        {
            if (level.target > 0.0f)
                skipNoise (numSamples);
            return;
        }
        for (int i = 0; i < numSamples; ++i)
            if (level.getNextValue() > 0.0f)
                skipNoise (1);
        return;
    }

    for (int i = startSample; i < startSample + numSamples; ++i)
    {
        const float gain = level.getNextValue();
        const float shape = envelope.getNextSample();
        if (gain > 0.0f)
        {
            const float sample = nextSample() * shape * gain;
            left[i] += sample;
            if (right != nullptr)
                right[i] += sample;
        }

        if (envelope.getState() == Adsr::idle)
        {
            clearCurrentNote();
            return;
        }
    }
}
} // namespace torvel
