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

        hold.holdLength = holdLengthFor (clockRate);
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

    /** What updateClock derives from the clock, sample by sample for a run of clock rates: worked out
        once per block and shared by every channel whose clock runs the same. */
    struct Tuning
    {
        std::vector<double> delaySeconds;
        std::vector<int> whole;
        std::vector<float> fraction;
        std::vector<std::array<float, 4>> weights; // Lagrange weights
        std::vector<float> cutoffHz;
        std::vector<float> g;
        std::vector<std::array<float, 4>> h;       // per section
        std::vector<std::array<float, 4>> gPlusR2; // per section
        std::vector<int> holdLength;

        void resize (size_t numSamples);
        size_t capacity() const noexcept { return delaySeconds.size(); }
    };

    /** Fills the tuning for numSamples clock rates (at most its capacity). */
    void tune (const double* clockHz, int numSamples, Tuning& tuning) const noexcept;

    /** Makes entry index of the tuning the line's present setting, as updateClock for the channel. */
    void applyTuning (const Tuning& tuning, size_t index, int channel) noexcept;

    /** What one channel carries from sample to sample, with the fixed coefficients beside it, held in
        locals while a tuned block runs. */
    struct ChannelRun
    {
        float* ring;
        int readPosition, writePosition, size;
        std::array<float, 4> s1, s2;
        float shelf0, shelf1;
        float b0, b1, b2, a1, a2;
        int counter;
        float held;
        float holdAmount, inGain, outGain;
    };

    /** True when the tuned path applies: output filter and shelf on, the shelf of second order. */
    bool canRunTuned() noexcept { return filteringEnabled && shelfEnabled && shelf.isReadySecondOrder(); }

    ChannelRun beginRun (int channel) noexcept;
    void endRun (int channel, const ChannelRun& run) noexcept;

    /** read() with the setting of entry i of the tuning (filtering and shelf on). */
    float readTuned (ChannelRun& r, const Tuning& t, size_t i) const noexcept
    {
        const float x = interpolate (r.ring, r.readPosition, t.whole[i], t.fraction[i], t.weights[i]);
        r.readPosition = r.readPosition == 0 ? r.size - 1 : r.readPosition - 1;

        const float g = t.g[i];
        const auto& h = t.h[i];
        const auto& gr = t.gPlusR2[i];
        const auto section = [g, &h, &gr, &r] (size_t k, float in) {
            const float yH = (in - gr[k] * r.s1[k] - r.s2[k]) * h[k];
            const float yB = r.s1[k] + g * yH;
            r.s1[k] = yB + g * yH;
            const float yL = r.s2[k] + g * yB;
            r.s2[k] = yL + g * yB;
            return yL;
        };

        const float y = section (0, x);
        if (++r.counter >= t.holdLength[i])
        {
            r.counter = 0;
            r.held = y;
        }
        float z = y + r.holdAmount * (r.held - y);
        z = section (1, z);
        z = section (2, z);
        z = section (3, z);

        const float shelved = r.b0 * z + r.shelf0;
        r.shelf0 = r.b1 * z - r.a1 * shelved + r.shelf1;
        r.shelf1 = r.b2 * z - r.a2 * shelved;
        return atanFloat (shelved * r.inGain) * r.outGain;
    }

    static void writeTuned (ChannelRun& r, float sample) noexcept
    {
        r.ring[static_cast<size_t> (r.writePosition)] = sample;
        r.writePosition = r.writePosition == 0 ? r.size - 1 : r.writePosition - 1;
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
        const float cutoff = cutoffFor (clockRate);
        if (cutoff == sections[0].getCutoff())
            return;

        sections[0].setCutoff (cutoff);
        for (size_t i = 1; i < sections.size(); ++i)
            sections[i].setCutoffLike (sections[0]);
    }

    float cutoffFor (double clockHz) const noexcept
    {
        float cutoff = 0.49f * static_cast<float> (sampleRate);
        if (cutoffFactor > 0.0f)
        {
            const float clocked = static_cast<float> (clockHz * 0.5 * static_cast<double> (cutoffFactor));
            cutoff = clocked < minimumCutoffHz ? minimumCutoffHz : std::min (cutoff, clocked);
        }
        return cutoff;
    }

    /** One clock period in samples, between 1 and 100. */
    int holdLengthFor (double clockHz) const noexcept
    {
        if (clockHz >= sampleRate)
            return 1;
        return static_cast<int> (std::min (sampleRate / clockHz, maximumHoldSamples));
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
