#pragma once

#include "FloatAtan.h"
#include "IirFilter.h"
#include "TptSvfFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace torvel
{
/** Bucket-brigade delay chip model: N charge stages clocked at a variable rate give a delay of
    N / (2 * clock). The clocked output is held between clock ticks and smoothed by an eighth-order
    Butterworth low-pass tuned to the clock (four TPT sections), followed by a sub-audio low shelf
    and a soft arctangent output clipper that keeps every output within -1..1.

    The memory is a third-order Lagrange delay line, one ring per channel, which pops the sample at
    the set fractional delay and pushes afterwards (the arithmetic of JUCE's dsp::DelayLine with
    Lagrange3rd interpolation, here without its per-sample modulo and function calls). Per sample and channel the
    owner calls setClockRate, updateClock, read, then write: a read never sees the sample written
    in the same step. Process only after prepare(), which allocates; everything else runs on the
    audio thread without allocation or locks. */
class BbdDelayLine
{
public:
    explicit BbdDelayLine (int maxDelaySamples);
    BbdDelayLine (const BbdDelayLine&) = delete;
    BbdDelayLine& operator= (const BbdDelayLine&) = delete;

    void prepare (juce::uint32 maxBlockSize, int numChannels, double sampleRate);
    /** Clears the memory and the filters; does nothing before the first prepare. */
    void reset() noexcept;

    void setNumStages (int n) noexcept { numStages = n; }
    /** Clock in Hz, above 0; applied by the next updateClock. */
    void setClockRate (double hz) noexcept { clockRate = hz; }
    /** Output filter cut-off as a multiple of half the clock; 0 or less pins it at 0.49 * rate. */
    void setCutoffFactor (float factor) noexcept { cutoffFactor = factor; }
    void setFilteringEnabled (bool on) noexcept { filteringEnabled = on; }
    /** 0 keeps the continuous output of the first filter section, 1 the fully held one. */
    void setHoldAmount (float amount) noexcept { holdAmount = amount; }
    void setShelfEnabled (bool on) noexcept { shelfEnabled = on; }

    int getNumStages() const noexcept { return numStages; }
    double getClockRate() const noexcept { return clockRate; }
    /** Delay of the channel in seconds as of its last updateClock. */
    double getDelaySeconds (int channel) const noexcept { return channelDelay[static_cast<size_t> (channel)]; }
    float getCutoffHz() const noexcept { return sections[0].getCutoff(); }
    int getHoldLength() const noexcept { return hold.holdLength; }
    int getMaxDelaySamples() const noexcept { return maxDelaySamples; }

    /** Derives the channel's delay, the output filter cut-off and the hold length from the clock. */
    void updateClock (int channel) noexcept
    {
        const double delaySeconds = static_cast<double> (numStages) / (2.0 * clockRate);
        channelDelay[static_cast<size_t> (channel)] = delaySeconds;
        setMemoryDelay (delaySeconds);
        setSectionCutoffs();

        // One clock period in samples, between 1 and 100.
        if (clockRate >= sampleRate)
            hold.holdLength = 1;
        else
            hold.holdLength = static_cast<int> (std::min (sampleRate / clockRate, maximumHoldSamples));
    }

    /** The delayed sample of the channel, held, filtered, shelved and soft-clipped. */
    float read (int channel) noexcept
    {
        float x = popSample (channel);

        if (filteringEnabled)
        {
            const auto c = static_cast<size_t> (channel);
            const float y = sections[0].processSample (channel, x);

            // The chip's output changes only once per clock period.
            if (++hold.counters[c] >= hold.holdLength)
            {
                hold.counters[c] = 0;
                hold.heldValues[c] = y;
            }

            float z = y + holdAmount * (hold.heldValues[c] - y);
            z = sections[1].processSample (channel, z);
            z = sections[2].processSample (channel, z);
            z = sections[3].processSample (channel, z);
            if (shelfEnabled)
                z = shelf.processSample (channel, z);
            x = z;
        }

        return atanFloat (x * shaperInGain) * shaperOutGain;
    }

    /** Pushes one input sample into the channel's memory, unfiltered and unclipped. */
    void write (int channel, float sample) noexcept
    {
        auto& position = writePositions[static_cast<size_t> (channel)];
        memory[static_cast<size_t> (channel) * static_cast<size_t> (memorySize) + static_cast<size_t> (position)] = sample;
        position = position == 0 ? memorySize - 1 : position - 1;
    }

    /** Recomputes every channel's delay and the filter cut-off without touching memory or hold. */
    void updateAllChannels() noexcept;

    /** Per channel and sample: updateClock, read, write; the read values replace the block. */
    void process (juce::dsp::AudioBlock<float> block) noexcept;

private:
    struct HoldState
    {
        int holdLength = 1;        // samples per clock period
        std::vector<int> counters; // per channel
        std::vector<float> heldValues;
    };

    /** Delay in samples, at least one sample and at most the memory's capacity. */
    void setMemoryDelay (double delaySeconds) noexcept
    {
        const Taps taps = tapsFor (delaySeconds);
        delayWhole = taps.whole;
        delayFraction = taps.fraction;
    }

    /** Where the third-order Lagrange interpolator reads: the whole part of the delay, lowered by one
        so that the four taps straddle the delay, and the fraction above it (1..2 once lowered). */
    struct Taps
    {
        int whole = 0;
        float fraction = 0.0f;
    };

    Taps tapsFor (double delaySeconds) const noexcept
    {
        const float delay = std::clamp (static_cast<float> (delaySeconds * sampleRate), 1.0f, static_cast<float> (maxDelaySamples));
        Taps taps;
        taps.whole = static_cast<int> (std::floor (delay));
        taps.fraction = delay - static_cast<float> (taps.whole);
        if (taps.whole >= 1)
        {
            taps.fraction += 1.0f;
            --taps.whole;
        }
        return taps;
    }

    /** The four Lagrange weights of a fraction; the first multiplies the oldest tap, the other three
        are scaled by the fraction once more when applied. */
    static std::array<float, 4> lagrangeWeights (float fraction) noexcept
    {
        const float d1 = fraction - 1.0f;
        const float d2 = fraction - 2.0f;
        const float d3 = fraction - 3.0f;
        return { -d1 * d2 * d3 / 6.0f, d2 * d3 * 0.5f, -d1 * d3 * 0.5f, d1 * d2 / 6.0f };
    }

    /** Interpolated sample delayInt..delayInt + 3 places behind the read position of a channel's ring. */
    float interpolate (const float* ring, int readPosition, int whole, float fraction, const std::array<float, 4>& w) const noexcept
    {
        int index1 = readPosition + whole;
        int index2 = index1 + 1;
        int index3 = index2 + 1;
        int index4 = index3 + 1;
        if (index4 >= memorySize)
        {
            index1 %= memorySize;
            index2 %= memorySize;
            index3 %= memorySize;
            index4 %= memorySize;
        }
        const auto at = [ring] (int i) { return ring[static_cast<size_t> (i)]; };
        return at (index1) * w[0] + fraction * (at (index2) * w[1] + at (index3) * w[2] + at (index4) * w[3]);
    }

    float popSample (int channel) noexcept
    {
        const auto c = static_cast<size_t> (channel);
        const float* ring = memory.data() + c * static_cast<size_t> (memorySize);
        const float result = interpolate (ring, readPositions[c], delayWhole, delayFraction, lagrangeWeights (delayFraction));
        readPositions[c] = readPositions[c] == 0 ? memorySize - 1 : readPositions[c] - 1;
        return result;
    }

    /** The reconstruction filter follows the clock: cutoffFactor times half the clock rate, at least
        20 Hz and at most 0.49 times the sample rate. */
    void setSectionCutoffs() noexcept
    {
        float cutoff = 0.49f * static_cast<float> (sampleRate);
        if (cutoffFactor > 0.0f)
        {
            const float clocked = static_cast<float> (clockRate * 0.5 * static_cast<double> (cutoffFactor));
            cutoff = clocked < minimumCutoffHz ? minimumCutoffHz : std::min (cutoff, clocked);
        }
        if (cutoff == sections[0].getCutoff())
            return;

        sections[0].setCutoff (cutoff);
        for (size_t i = 1; i < sections.size(); ++i)
            sections[i].setCutoffLike (sections[0]);
    }

    static constexpr float minimumCutoffHz = 20.0f;
    static constexpr double maximumHoldSamples = 100.0;

    double sampleRate = 44100.0;
    int numChannels = 2;
    int numStages = 512;
    double clockRate = 1.0;
    float cutoffFactor = 1.35f;
    bool filteringEnabled = true;
    float holdAmount = 1.0f;
    bool shelfEnabled = true;
    std::vector<float> memory; // one ring of memorySize samples per channel
    int maxDelaySamples;
    int memorySize;
    std::vector<int> readPositions, writePositions; // per channel; both run backwards through the ring
    int delayWhole = 0;
    float delayFraction = 0.0f;
    std::array<TptSvfFilter<float>, 4> sections;
    IirFilter<float> shelf;
    HoldState hold;
    std::vector<double> channelDelay;
    float shaperInGain = juce::MathConstants<float>::halfPi;
    float shaperOutGain = 2.0f / juce::MathConstants<float>::pi;
};
} // namespace torvel
