#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace torvel
{
/** Up- and down-sampling of one channel by 2^numStages (0 to 4) through a cascade of equal
    half-band stages: each the polyphase pair of first-order all-pass chains that
    juce::dsp::Oversampling builds for filterHalfBandPolyphaseIIR with a transition width of 0.05
    and a stop band of -90 dB up and -80 dB down, followed by its Thiran delay to an integer
    latency. The coefficients come from the same design, every sample takes the same operations in
    the same order and the states are snapped to zero where that class snaps them, so the output
    equals juce::dsp::Oversampling's (integer latency on) bit for bit; the states live in
    registers through each loop instead of being reloaded per section.

    The render may run the last stages inside its own loop: processUpTo leaves the input of the
    first of them, StageUp and StageDown step a stage one sample pair at a time, and
    processDownFrom finishes. prepare() allocates; everything else is allocation-free and
    noexcept. Audio thread (prepare and reset on the thread of the owner's prepare). */
class HalfBandOversampler
{
public:
    static constexpr int maxStages = 4;
    /** All-pass sections of the up and the down filter: the direct path first, then the delayed. */
    static constexpr int upSections = 7;
    static constexpr int upDirectSections = 4;
    static constexpr int downSections = 6;
    static constexpr int downDirectSections = 3;
    static constexpr auto upDirect = static_cast<size_t> (upDirectSections);
    static constexpr auto downDirect = static_cast<size_t> (downDirectSections);

    /** numStages is clamped to 0 .. maxStages. Ready for one-sample blocks. */
    explicit HalfBandOversampler (int numStages);

    /** Sets the largest block at the host's rate, sizes the buffers and resets. */
    void prepare (int maxBlockSize);
    /** Clears every filter state and the delay. */
    void reset() noexcept;

    int getNumStages() const noexcept { return numStages; }
    int getFactor() const noexcept { return 1 << numStages; }
    /** The latency at the host's rate, whole samples (juce::dsp::Oversampling's with integer
        latency). */
    float getLatencyInSamples() const noexcept { return latency; }

    /** Up-samples numSamples (at most the prepared block size) into the last stage's output and
        returns it: factor x numSamples samples, valid until the next call. */
    float* processUp (const float* input, int numSamples) noexcept;
    /** Down-samples the block processUp returned (processed in place) into output. */
    void processDown (float* output, int numSamples) noexcept;

    /** One step of an up stage: one sample in, two out. */
    class StageUp
    {
    public:
        void process (float input, float& even, float& odd) noexcept
        {
            even = input;
            for (size_t n = 0; n < upDirect; ++n)
                even = section (coefficient[n], state[n], even);
            odd = input;
            for (size_t n = upDirect; n < upSections; ++n)
                odd = section (coefficient[n], state[n], odd);
        }

    private:
        friend class HalfBandOversampler;
        std::array<float, upSections> coefficient {};
        std::array<float, upSections> state {};
    };

    /** One step of a down stage: two samples in, one out. */
    class StageDown
    {
    public:
        float process (float even, float odd) noexcept
        {
            for (size_t n = 0; n < downDirect; ++n)
                even = section (coefficient[n], state[n], even);
            for (size_t n = downDirect; n < downSections; ++n)
                odd = section (coefficient[n], state[n], odd);
            const float output = (delay + even) * 0.5f;
            delay = odd;
            return output;
        }

    private:
        friend class HalfBandOversampler;
        std::array<float, downSections> coefficient {};
        std::array<float, downSections> state {};
        float delay = 0.0f;
    };

    /** Runs the stages before firstStepped (1 .. numStages - 1 of them) on input and returns
        firstStepped's input: numSamples x 2^firstStepped samples, input itself for stage 0. The
        render then steps StageUp from there up to stageOutput (numStages - 1), and StageDown
        back into the same array. */
    float* processUpTo (int firstStepped, float* input, int numSamples) noexcept;
    /** A stage's output buffer: 2^(stage + 1) x the prepared block size. */
    float* stageOutput (int stage) noexcept { return stageBuffers[static_cast<size_t> (stage)].getWritePointer (0); }
    StageUp beginUp (int stage) const noexcept;
    void endUp (int stage, const StageUp& run) noexcept;
    StageDown beginDown (int stage) const noexcept;
    void endDown (int stage, const StageDown& run) noexcept;
    /** Runs the stages before firstStepped down from the array processUpTo returned (now holding
        the stepped stages' down-sampled output) into output, then the delay. */
    void processDownFrom (int firstStepped, float* output, int numSamples) noexcept;

    /** The all-pass coefficients of the up and the down filter (for tests). */
    const std::array<float, upSections>& getUpCoefficients() const noexcept { return upCoefficients; }
    const std::array<float, downSections>& getDownCoefficients() const noexcept { return downCoefficients; }

private:
    /** One first-order section: output = a x + s, s = x - a output. */
    static float section (float coefficient, float& state, float input) noexcept
    {
        const float output = coefficient * input + state;
        state = input - coefficient * output;
        return output;
    }

    struct StageState
    {
        std::array<float, upSections> up {};
        std::array<float, downSections> down {};
        float delay = 0.0f;
    };

    const float* upTo (int firstStepped, const float* input, int numSamples) noexcept;
    void upStage (int stage, const float* input, float* output, int numSamples) noexcept;
    void downStage (int stage, const float* input, float* output, int numSamples) noexcept;
    void computeLatency();

    std::array<float, upSections> upCoefficients {};
    std::array<float, downSections> downCoefficients {};
    /** Each stage's latency at its own input rate, as the library computes it. */
    float stageLatency = 0.0f;

    int numStages = 0;
    int maxBlock = 0;
    std::array<StageState, maxStages> states {};
    /** Stage k's output: maxBlock x 2^(k + 1) samples. */
    std::array<juce::AudioBuffer<float>, maxStages> stageBuffers;
    juce::AudioBuffer<float> passThrough;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Thiran> delayLine { 8 };
    float fractionalDelay = 0.0f;
    float latency = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (HalfBandOversampler)
};
} // namespace torvel
