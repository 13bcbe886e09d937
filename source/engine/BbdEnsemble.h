#pragma once

#include "BbdDelayLine.h"
#include "IirFilter.h"
#include "MultiChannelLfo.h"
#include "OnePoleTptFilter.h"
#include "SmoothedValues.h"
#include "TptSvfFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace torvel
{
/** Stereo string-ensemble chorus of four bucket-brigade lines, two per output side. Each pair is
    swept by a slow triangle LFO, the second line of a pair also by a faster sine; around the lines
    sit a fixed band-limiting input network, a tone network (100 kOhm potentiometer with 47 kOhm and
    33 kOhm resistors), a 2192 Hz low-pass on the bypassed path and a 60 Hz high-pass on the output.
    Every line's delay runs over 4.608 ms + 1.8944 ms * (1 - v) for a modulation value v, whatever
    the stage count.

    prepare() and setTone() allocate; setters and processing belong to one thread (the audio
    thread), without locks. */
class BbdEnsemble
{
public:
    static constexpr int lineCapacitySamples = 192000;

    BbdEnsemble();
    BbdEnsemble (const BbdEnsemble&) = delete;
    BbdEnsemble& operator= (const BbdEnsemble&) = delete;

    void setNumStages (int stages) noexcept;
    /** false: mode 1 (more of the fast sine); true: mode 2 (half as much). */
    void setMode (bool secondMode) noexcept { mode = secondMode ? 2 : 1; }
    /** Off passes the input through the bypass low-pass, the output high-pass and the tone network. */
    void setEnabled (bool on) noexcept;
    /** Off feeds the mean of the input channels to both sides. */
    void setStereoInput (bool on) noexcept { stereoInput = on; }
    void setNoiseLevel (float level) noexcept { noiseLevel.setTargetValue (-1, level); }
    /** Tone 0..1 (logarithmic potentiometer taper); redesigns the tone network. */
    void setTone (float newTone);
    void setBbdVoicing (bool voicing) noexcept;

    void prepare (int maxBlockSize, int numChannels, double sampleRate);
    void reset() noexcept;

    /** In place over at most the first two channels of the block. */
    void process (juce::dsp::AudioBlock<float> block) noexcept;
    /** One sample of side 0 (left pair) or 1 (right pair) with that side's states; other channel
        numbers, or an unprepared ensemble, return the input. */
    float processSample (int channel, float input) noexcept;

    const BbdDelayLine& getDelayLine (int index) const noexcept { return lines[static_cast<size_t> (index)]; }

private:
    void designToneFilters();
    void designInputFilters();
    /** Sets every line's clock from the four LFOs on channel, then reads all four lines. */
    std::array<float, 4> readLines (int channel) noexcept;
    double clockFor (double modulation) const noexcept;
    float wetInput (int channel, float x) noexcept;

    std::array<MultiChannelLfo<float>, 4> lfos;
    std::array<BbdDelayLine, 4> lines {
        BbdDelayLine (lineCapacitySamples),
        BbdDelayLine (lineCapacitySamples),
        BbdDelayLine (lineCapacitySamples),
        BbdDelayLine (lineCapacitySamples),
    };
    juce::dsp::DryWetMixer<float> mixer;
    OnePoleTptFilter<float> dryLowPass;
    TptSvfFilter<float> outputHighPass;
    std::array<IirFilter<float>, 2> toneFilters;
    std::array<IirFilter<float>, 2> inputFilters;
    juce::AudioBuffer<float> inputBuffer, dryBuffer, wetBuffer;
    juce::Random random;
    SmoothedValues<float> noiseLevel;
    int stages = 512;
    int mode = 1;
    bool enabled = true;
    bool stereoInput = true;
    float tone = 0.5f;
    double sampleRate = 44100.0;
    int blockSize = -1;
    int preparedChannels = 2;
};
} // namespace torvel
