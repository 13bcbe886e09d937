#pragma once

#include "BbdDelayLine.h"
#include "MultiChannelLfo.h"
#include "OnePoleTptFilter.h"
#include "SmoothedValues.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>

namespace torvel
{
/** Stereo bucket-brigade chorus: one delay line whose clock a triangle LFO sweeps (a sine in the
    fast mode), the right channel's LFO a quarter cycle ahead in the slow modes, with input
    band-limiting, low-pass pre- and de-emphasis around the line, a little noise, and the wet signal
    added to the input at -1 dB.

    Modes (rate with variant on / off, delay range): 0: 0.513 / 0.4 Hz, 1.66-5.35 ms;
    1: 0.863 / 0.67 Hz, 1.66-5.35 ms; 2 (sine): 9.75 / 8.06 Hz, 3.3-3.7 ms.
    setMode and setVariant may be called from another thread; they take effect at the next processed
    sample. The other setters and processing belong to the audio thread. prepare() allocates. */
class BbdChorus
{
public:
    static constexpr int lineCapacitySamples = 192000;

    BbdChorus();
    BbdChorus (const BbdChorus&) = delete;
    BbdChorus& operator= (const BbdChorus&) = delete;

    void setBbdVoicing (bool voicing) noexcept;
    void setNumStages (int stages) noexcept;
    void setMode (int newMode) noexcept;
    void setVariant (bool on) noexcept;
    /** 0 sweeps the delay linearly, 0.5 the clock logarithmically, 1 the clock linearly. */
    void setSweepCurve (float curve) noexcept { sweepCurve = curve; }
    void setStereoInput (bool on) noexcept { stereoInput = on; }
    void setNoiseLevel (float level) noexcept { noiseLevel.setTargetValue (-1, level); }

    void prepare (int maxBlockSize, int numChannels, double sampleRate);
    void reset() noexcept;

    void process (juce::dsp::AudioBlock<float> block) noexcept;
    /** One sample of channel 0 or 1; other channel numbers, or an unprepared chorus, return the input. */
    float processSample (int channel, float input) noexcept;

    const BbdDelayLine& getDelayLine() const noexcept { return line; }

private:
    void updateModeIfChanged() noexcept;
    void applyMode() noexcept;
    double clockFor (double lfoValue) const noexcept;
    float chorusSample (int channel, float input) noexcept;

    MultiChannelLfo<float> lfo;
    BbdDelayLine line { lineCapacitySamples };
    OnePoleTptFilter<float> inputHighPass;
    OnePoleTptFilter<float> inputLowPass;
    OnePoleTptFilter<float> preEmphasis;
    OnePoleTptFilter<float> deEmphasis;
    juce::Random random;
    SmoothedValues<float> noiseLevel;
    int stages = 512;
    std::atomic<int> mode { 0 };
    std::atomic<bool> variant { true };
    bool stereoInput = true;
    float sweepCurve = 0.5f;
    juce::AudioBuffer<float> workBuffer;
    std::atomic<bool> modeChanged { false };
    double shortestDelaySeconds = 0.00166;
    double longestDelaySeconds = 0.00535;
    double sampleRate = 44100.0;
    int blockSize = -1;
    int preparedChannels = 2;
};
} // namespace torvel
