#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace torvel
{
/** A juce::IIRFilter whose samples can also be filtered by inline loops, sample for sample the
    arithmetic of processSingleSampleRaw (the same float coefficients and state, the output snapped
    with JUCE_SNAP_TO_ZERO).

    processSingleSampleRaw is compiled out of line in JUCE, so a loop over it pays a call and a
    reload of the coefficients per sample; the Run below keeps both in registers. Coefficients,
    reset() and everything else are juce::IIRFilter's own. Audio thread. */
class IirBlockFilter : public juce::IIRFilter
{
public:
    /** The filter's coefficients and state copied into locals for one loop; store() writes the
        state back. Between begin and store nothing else may touch the filter. */
    class Run
    {
    public:
        float process (float in) noexcept
        {
            auto out = c0 * in + v1;
            JUCE_SNAP_TO_ZERO (out);
            v1 = c1 * in - c3 * out + v2;
            v2 = c2 * in - c4 * out;
            return out;
        }

    private:
        friend class IirBlockFilter;
        float c0 = 0.0f, c1 = 0.0f, c2 = 0.0f, c3 = 0.0f, c4 = 0.0f;
        float v1 = 0.0f, v2 = 0.0f;
    };

    Run begin() const noexcept
    {
        Run run;
        const auto* c = coefficients.coefficients;
        run.c0 = c[0];
        run.c1 = c[1];
        run.c2 = c[2];
        run.c3 = c[3];
        run.c4 = c[4];
        run.v1 = v1;
        run.v2 = v2;
        return run;
    }

    void store (const Run& run) noexcept
    {
        v1 = run.v1;
        v2 = run.v2;
    }

    /** output[i] = processSingleSampleRaw (input[i] * inputGain) for i < numSamples; output may be
        input. */
    void processRaw (const float* input, float* output, int numSamples, float inputGain = 1.0f) noexcept
    {
        auto run = begin();
        for (int i = 0; i < numSamples; ++i)
            output[i] = run.process (input[i] * inputGain);
        store (run);
    }
};
} // namespace torvel
