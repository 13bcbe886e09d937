#pragma once

#include "LfoTable.h"
#include "LinearRamp.h"
#include "SvfFilter.h"

#include <array>

namespace torvel
{
/** Phaser pedal: per channel a cascade of 16 first-order all-pass stages sharing one coefficient that
    a sine LFO sweeps between 80 Hz and 8 kHz, with feedback from the last stage to the input through
    tanh and a 12 kHz low-pass, mixed with the dry signal (dry and wet both at unity at mix 0.5).

    Allocation-free after construction; everything is single precision. Audio thread (prepare and
    reset on the thread of the owner's prepare). */
class Phaser
{
public:
    static constexpr int maxStages = 16;

    Phaser();

    /** Sample rate in Hz: LFO, 10 ms ramps, feedback filter; clears the stages and fed-back samples. */
    void prepare (double newSampleRate) noexcept;
    /** Clears the stages and fed-back samples; the LFO and the ramps keep going. */
    void reset() noexcept;

    /** Sweep rate in Hz (at least 0.01 Hz). */
    void setRate (float hz) noexcept;
    /** Feedback target, -0.99 .. 0.99 (limited), glided over 10 ms. */
    void setFeedback (float amount) noexcept;

    /** The pedal stage, in place. Mix m: dry gain 1 up to m = 0.5, then 1.8 (1 - m); wet gain 1.8 m up
        to 0.5, then 1. While enable moves the result is crossfaded with the dry signal; a block whose
        enable ramp rests at 0 or below passes untouched and the phaser does not step. Both ramps
        advance one step per sample. Audio thread. */
    void process (float* left, float* right, int numSamples, LinearRamp& mix, LinearRamp& enable) noexcept;

    /** All-pass coefficient of the last sample (0.666 x (1 - x) / (1 + x), x = sweep / Nyquist). */
    float getCoefficient() const noexcept { return coefficient; }

private:
    int stageCount = maxStages;
    LinearRamp feedback;
    LinearRamp depth; // scale of the all-pass coefficient
    std::array<float, 2> feedbackSample { { 0.0f, 0.0f } };
    LfoTable lfo;
    float coefficient = 0.0f; // shared by every stage of both cascades
    std::array<std::array<float, maxStages>, 2> stageState {};
    SvfFilter feedbackFilter;
    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE (Phaser)
};
} // namespace torvel
