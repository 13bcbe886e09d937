#pragma once

#include "BbdDelayLine.h"
#include "Compander.h"
#include "LinearRamp.h"
#include "MultiChannelLfo.h"
#include "MultiModeSvf.h"
#include "SmoothedValues.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

namespace torvel
{
/** The flanger pedal: a model of an analogue bucket-brigade flanger. The input is pre-emphasised by
    a 410 Hz high shelf, compressed 2:1, mixed with a little noise and with the feedback, and written
    into a bucket-brigade delay whose clock a triangle LFO sweeps (0.1 ms to about 6 ms). The delayed
    signal is expanded 1:2 and added to the pre-emphasised input, which makes the comb; the sum is
    de-emphasised by the inverse shelf.

    Setters take effect at once; ramped values (LFO depth, feedback, delay setting, noise, emphasis)
    move over 50 ms once the flanger has been reset with a sample rate. prepare() allocates; the
    setters, reset() and processing run on the audio thread without allocation or locks. */
class Flanger
{
public:
    Flanger();
    Flanger (const Flanger&) = delete;
    Flanger& operator= (const Flanger&) = delete;

    void setLfoRate (float hz) noexcept { lfo.setRate (hz); }
    /** Sweep depth 0..1 of the half-width; ramped. */
    void setLfoDepth (float depth) noexcept { lfo.setDepth (depth); }
    /** Feedback gain -1..1 around the delay; ramped. */
    void setFeedback (float gain) noexcept { feedback.setTargetValue (-1, gain); }
    /** Centre delay setting 0..1: (0.1 + 5.9 * setting) ms; ramped. */
    void setDelayTime (float setting) noexcept { delayTime.setTargetValue (-1, setting); }
    /** LFO phase offset of the odd channels in quarter periods. */
    void setStereoPhase (float quarterPeriods) noexcept;
    /** 0 sweeps the delay linearly, 0.5 the clock logarithmically, 1 the clock linearly. */
    void setModulationCurve (float curve) noexcept { modulationCurve = curve; }
    /** 0..1: -20..+20 dB of high-shelf pre-emphasis with the inverse de-emphasis; 0.5 is flat. */
    void setDrive (float drive) noexcept;
    void setCompanderEnabled (bool on) noexcept { companderEnabled = on; }
    void setCompanderAttack (float seconds) noexcept;
    void setCompanderRelease (float seconds) noexcept;
    void setCompanderSmoothing (float seconds) noexcept;
    void setNumStages (int stages) noexcept;
    /** Delay-line voicing: true holds half the clocked output with the cut-off at 1.1 times half the
        clock; false holds a quarter with the cut-off at 0.75 times. */
    void setBbdMode (bool mode) noexcept;
    /** Linear level of the noise added at the delay input; ramped. */
    void setNoiseLevel (float level) noexcept { noiseLevel.setTargetValue (-1, level); }
    /** Restarts the noise generator from a fixed seed, so that a render can be repeated exactly. */
    void setNoiseSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

    void prepare (int maxBlockSize, int numChannels, double sampleRate);
    void reset() noexcept;

    /** The stereo pedal in place, with its wet/dry mix and on/off crossfade read sample by sample
        from the two ramps. While the on/off ramp is settled at 0 or below the audio passes
        untouched and no state advances. Blocks longer than the prepared size are worked in slices.
        Audio thread. */
    void process (float* left, float* right, int numSamples, LinearRamp& mixRamp, LinearRamp& enableRamp) noexcept;

    /** Turns the block into the wet signal (input plus expanded delay), each channel with its own
        delay memory, filters and compander. Audio thread. */
    void processWet (juce::dsp::AudioBlock<float> block) noexcept;

    /** The wet path for one sample, the emphasis filters applied per sample. Audio thread. */
    float processSample (int channel, float x) noexcept;

    const BbdDelayLine& getDelayLine() const noexcept { return bbd; }
    int getNumStages() const noexcept { return numStages; }

private:
    struct Sweep
    {
        double longestClockHz = 0.0;
        double shortestClockHz = 0.0;
        double logLongest = 0.0;
        double logShortest = 0.0;
        double centreSeconds = 0.0;
        double halfWidthSeconds = 0.0;
    };

    Sweep sweepFor (float setting) const noexcept;
    void processWetPerSample (juce::dsp::AudioBlock<float> wet, Sweep sweep, bool delayMoving) noexcept;
    void fillClocks (int channel, int numSamples, Sweep sweep, bool delayMoving) noexcept;
    void fillNoise (int numSamples) noexcept;
    void runTunedChannel (int channel, float* samples, int numSamples, const BbdDelayLine::Tuning& tuning) noexcept;
    double clockFor (const Sweep& sweep, double lfoValue) const noexcept;
    float wetSample (int channel, float x, const Sweep& sweep) noexcept;
    void applyStereoPhase() noexcept;

    MultiChannelLfo<float> lfo;
    SmoothedValues<float> feedback;
    SmoothedValues<float> delayTime;
    BbdDelayLine bbd;
    MultiModeSvf<float> preEmphasis;
    MultiModeSvf<float> deEmphasis;
    Compander compressor;
    Compander expander;
    juce::Random random;
    SmoothedValues<float> noiseLevel;
    int numStages = 512;
    float stereoPhase = 0.0f;
    float modulationCurve = 0.5f;
    bool companderEnabled = true;
    double sampleRate = 44100.0;
    int numChannels = -1;
    juce::AudioBuffer<float> wetBuffer;

    // Work space of the block path, sized by prepare: the clock of every sample, the delay line's
    // settings for channel 0's clocks and for a channel that does not sweep in step with it, and the
    // noise of one channel.
    std::vector<double> clockBuffer;
    BbdDelayLine::Tuning leadTuning;
    BbdDelayLine::Tuning ownTuning;
    std::vector<float> noiseBuffer;
};
} // namespace torvel
