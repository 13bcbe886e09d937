#pragma once

#include "HugePageBlock.h"
#include "LfoTable.h"
#include "LinearRamp.h"
#include "SvfFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace torvel
{
/** Echo pedal: a stereo tape-style delay of 384,000 samples per channel. The loop saturates through
    erf with a little noise, is band-limited to 200 Hz .. 6600 Hz and fed back through a 3200 Hz
    low-pass; the delay time glides with a 0.46 Hz smoother and wobbles by up to 0.8 ms under a
    stepped random LFO, while a second one wobbles the loop level by up to 10 %.

    The time is free (0.001 s to 1 s) or follows the host tempo in one of 21 note lengths. A delay
    longer than the line is held at the line's length (8.7 s at 44.1 kHz, 4 s at 96 kHz).

    The delay memory is allocated at construction; every other operation is allocation-free.
    Audio thread (prepare and reset on the thread of the owner's prepare). */
class Echo
{
public:
    /** Delay line length in samples at every sample rate. */
    static constexpr int lineLength = 384000;
    /** Longest delay in samples: the oldest sample the line still holds. */
    static constexpr int maxDelaySamples = lineLength - 1;
    static constexpr int numNoteLengths = 21;
    /** Note lengths in beats, from two bars down to a sixty-fourth triplet. */
    static constexpr std::array<double, numNoteLengths> noteBeats { { 8.0, 4.0, 3.0, 2.6666, 2.0, 1.5, 1.3332, 1.0, 0.75, 0.6668, 0.5, 0.375, 0.3332, 0.25, 0.1875, 0.1666, 0.125, 0.09375, 0.0833, 0.0625, 0.0416 } };

    Echo();

    /** Sample rate in Hz: smoothers, filters, modulators and 10 ms ramps. The delay memory, write
        position and smoother states are kept. */
    void prepare (double newSampleRate) noexcept;
    /** Clears the delay memory, the loop filters and the fed-back samples; the next step takes the
        delay time at once. */
    void reset() noexcept;

    /** value 0..1: with sync a note length (index min (20, value x 21)) at the current tempo, otherwise
        1 - 0.999 x value seconds (1 s at 0, 0.001 s at 1). */
    void setTiming (float value, bool syncOn) noexcept;
    /** Host tempo in beats per minute; recomputes the delay time when it changed. */
    void setTempo (double bpm) noexcept;
    /** Loop gain target, 0 .. 1.15, glided over 10 ms. */
    void setFeedback (float amount) noexcept;
    /** Fades the input into the line in (true) or out (false) over 10 ms. */
    void setEnabled (bool on) noexcept;

    /** One stereo sample through the delay; on return left and right hold the delayed signal. */
    void process (float& left, float& right) noexcept;

    /** The pedal stage, in place: per sample 1.5 x ((1 - m) x dry + m x echo) with m from mix,
        crossfaded with the dry signal by enable while that ramp moves. A block whose enable ramp rests
        at 0 or below passes untouched, does not step the delay and clears the fed-back samples.
        Both ramps advance one step per sample. Audio thread. */
    void processBlock (float* left, float* right, int numSamples, LinearRamp& mix, LinearRamp& enable) noexcept;

    /** Seeds the loop noise and both modulators (they are seeded from the clock otherwise). */
    void setRandomSeed (juce::int64 seed) noexcept;

    double getDelayTimeSeconds() const noexcept { return delayTime; }
    int getNoteIndex() const noexcept { return noteIndex; }
    double getTempo() const noexcept { return tempo; }
    bool isSynced() const noexcept { return sync; }

private:
    void updateDelayTime (float value) noexcept;

    HugePageBlock ring; // both channels' lines, left then right
    float* ringLeft = nullptr;
    float* ringRight = nullptr;
    bool isRingClear = true;
    double sampleRate = 44100.0;
    double tempo = 120.01; // differs from any host tempo, so the first block sets the delay
    int writeIndex = 0;
    double readPosition = 0.0;
    float delayTime = 1.0f; // seconds
    float rateValue = 1.0f;
    bool sync = false;
    double delayGain = 0.9408354887059224;
    double delayPole = 0.059164511294077585;
    double delayState = 0.0; // samples
    int noteIndex = 0;
    SvfFilter lowPass;
    SvfFilter highPass;
    SvfFilter feedbackFilter;
    LinearRamp feedback;
    LfoTable timeLfo;
    LfoTable levelLfo;
    double levelGain = 0.9408354887059224;
    double levelPole = 0.059164511294077585;
    double levelState = 0.0;
    bool firstSample = true;
    std::array<float, 2> feedbackSample { { 0.0f, 0.0f } };
    LinearRamp input;
    juce::Random random;

    JUCE_DECLARE_NON_COPYABLE (Echo)
};
} // namespace torvel
