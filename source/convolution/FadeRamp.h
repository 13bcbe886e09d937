#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace torvel
{
/** A gain that moves by a fixed step once per sample, up towards 1 or down towards its floor: the
    engine's fade-out before and fade-in after a re-render (25 ms each). Audio thread only. */
struct FadeRamp
{
    /** A falling ramp is complete at or below its floor, a rising one at or above 1. */
    bool isComplete() const noexcept { return falling != 0 ? value <= floor : value >= 1.0f; }

    /** Starts the ramp from its beginning: 1 when falling, the floor when rising. */
    void restart() noexcept { value = falling != 0 ? 1.0f : floor; }

    /** Multiplies every channel of buffer[0, numSamples) by the ramp, one step per sample. A rising
        ramp leaves samples alone once it has reached 1; a falling one holds at its floor. */
    void apply (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
    {
        const int channels = buffer.getNumChannels();
        numSamples = juce::jmin (numSamples, buffer.getNumSamples());

        for (int i = 0; i < numSamples; ++i)
        {
            if (falling != 0)
            {
                if (value < floor)
                    value = floor;
                for (int c = 0; c < channels; ++c)
                    buffer.getWritePointer (c)[i] *= value;
                value -= step;
            }
            else
            {
                if (value < 1.0f)
                    for (int c = 0; c < channels; ++c)
                        buffer.getWritePointer (c)[i] *= value;
                value += step;
            }
        }
    }

    float step = 0.01f;
    float value = 1.0f;
    float floor = 0.0f;
    int falling = 0;
};
} // namespace torvel
