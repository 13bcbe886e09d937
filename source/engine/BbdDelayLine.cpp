/*
 * Delays each channel by numStages / (2 * clockRate) seconds through a ring of its own in the
 * shared memory. Work can go sample by sample, as process does with updateClock, read and write,
 * or in runs: tune computes the settings for a series of clock values, applyTuning puts one of
 * them in force, and beginRun and endRun carry a channel's state out to a ChannelRun and back.
 * prepare sizes the per-channel storage and has to come before either.
 */
#include "BbdDelayLine.h"

namespace torvel
{
namespace
{
// The sub-audio shelf: -6 dB below 3 Hz (at 44.1 kHz; scaled with the rate), very gentle slope.
constexpr float shelfGain = 0.5011872f;
constexpr float shelfCutoffHz = 3.0f;
constexpr float shelfQ = 0.1f;
constexpr double shelfReferenceRate = 44100.0;
} // namespace

BbdDelayLine::BbdDelayLine (int maxDelay)
    : maxDelaySamples (maxDelay)
    , memorySize (std::max (4, maxDelay + 1))
{
    // Q of the four sections of an eighth-order Butterworth low-pass: 1 / (2 cos ((2i + 1) pi / 16)).
    for (size_t i = 0; i < sections.size(); ++i)
    {
        sections[i].setType (TptSvfFilter<float>::lowPass);
        // The angles run from pi / 16 to 7 pi / 16, so Q rises from about 0.51 in the first
        // section to about 2.56 in the last.
        const double angle = (2.0 * static_cast<double> (i) + 1.0) * juce::MathConstants<double>::pi / 16.0;
        sections[i].setResonance (static_cast<float> (1.0 / (2.0 * std::cos (angle))));
    }

    shelf.setGain (shelfGain);
    shelf.setCutoff (shelfCutoffHz);
    shelf.setResonance (shelfQ);
    shelf.setType (IirCoefficients<float>::lowShelf);

    hold = HoldState {};
}

void BbdDelayLine::prepare (juce::uint32 maxBlockSize, int newNumChannels, double newSampleRate)
{
    numChannels = newNumChannels;
    sampleRate = newSampleRate;

    const auto channels = static_cast<size_t> (std::max (1, numChannels));
    // One flat array holds all rings, and channel c starts at c * memorySize. At least one ring is
    // allocated even when the channel count is 0.
    memory.assign (channels * static_cast<size_t> (memorySize), 0.0f);
    readPositions.assign (channels, 0);
    writePositions.assign (channels, 0);

    // Scaling keeps the corner at the same fraction of the sample rate: 3 Hz at 44.1 kHz becomes
    // about 6.5 Hz at 96 kHz.
    shelf.setCutoff (static_cast<float> (sampleRate * static_cast<double> (shelfCutoffHz) / shelfReferenceRate));
    shelf.prepare (static_cast<int> (maxBlockSize), numChannels, sampleRate);

    // With no channels this stays empty, which makes reset return early and process do nothing.
    channelDelay.resize (static_cast<size_t> (std::max (0, numChannels)));
    for (auto& section : sections)
        section.prepare (static_cast<int> (maxBlockSize), numChannels, sampleRate);

    if (hold.counters.size() != channelDelay.size())
    {
        hold.counters.resize (channelDelay.size());
        hold.heldValues.resize (channelDelay.size());
    }
    std::fill (hold.counters.begin(), hold.counters.end(), 0);
    std::fill (hold.heldValues.begin(), hold.heldValues.end(), 0.0f);

    // Last, because it relies on the sizes and the sample rate set above.
    reset();
}

void BbdDelayLine::reset() noexcept
{
    if (sampleRate < 0.0 || channelDelay.empty())
        return;

    std::fill (memory.begin(), memory.end(), 0.0f);
    std::fill (readPositions.begin(), readPositions.end(), 0);
    std::fill (writePositions.begin(), writePositions.end(), 0);
    shelf.reset (0.0f);
    std::fill (channelDelay.begin(), channelDelay.end(), static_cast<double> (numStages) / (2.0 * clockRate));
    for (auto& section : sections)
        section.reset();
}

// The delay entries are per channel, while the tap position and the section cut-offs are held once
// for the line, so those are set a single time.
void BbdDelayLine::updateAllChannels() noexcept
{
    const double delaySeconds = static_cast<double> (numStages) / (2.0 * clockRate);
    std::fill (channelDelay.begin(), channelDelay.end(), delaySeconds);
    setMemoryDelay (delaySeconds);
    setSectionCutoffs();
}

void BbdDelayLine::process (juce::dsp::AudioBlock<float> block) noexcept
{
    // Channels beyond the prepared ones are left as they are.
    const auto channels = std::min (block.getNumChannels(), channelDelay.size());
    for (size_t c = 0; c < channels; ++c)
    {
        const auto channel = static_cast<int> (c);
        auto* samples = block.getChannelPointer (c);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            updateClock (channel);
            // Kept in a local because the block is processed in place: samples[i] must still hold
            // the input when write takes it.
            const float delayed = read (channel);
            write (channel, samples[i]);
            samples[i] = delayed;
        }
    }
}

// Parallel arrays: the same index in each belongs to the same sample, so they must keep equal
// lengths. Growing them allocates.
void BbdDelayLine::Tuning::resize (size_t numSamples)
{
    delaySeconds.resize (numSamples);
    whole.resize (numSamples);
    fraction.resize (numSamples);
    weights.resize (numSamples);
    cutoffHz.resize (numSamples);
    g.resize (numSamples);
    h.resize (numSamples);
    gPlusR2.resize (numSamples);
    holdLength.resize (numSamples);
}

void BbdDelayLine::tune (const double* clockHz, int numSamples, Tuning& tuning) const noexcept
{
    // A negative count becomes 0, and samples beyond the capacity are not tuned, so the caller
    // must not apply an index past either limit.
    const auto count = std::min (static_cast<size_t> (std::max (0, numSamples)), tuning.capacity());
    std::array<float, 4> damping {};
    for (size_t k = 0; k < sections.size(); ++k)
        damping[k] = sections[k].getDamping();

    float lastCutoff = 0.0f;
    for (size_t i = 0; i < count; ++i)
    {
        const double clock = clockHz[i];
        // For example, 512 stages at 100 kHz give 512 / 200000 = 2.56 ms.
        const double delaySeconds = static_cast<double> (numStages) / (2.0 * clock);
        tuning.delaySeconds[i] = delaySeconds;

        const Taps taps = tapsFor (delaySeconds);
        tuning.whole[i] = taps.whole;
        tuning.fraction[i] = taps.fraction;
        tuning.weights[i] = lagrangeWeights (taps.fraction);

        // The cut-off often stays put (pinned at its ceiling); a new one costs a tangent.
        const float cutoff = cutoffFor (clock);
        tuning.cutoffHz[i] = cutoff;
        // The first sample has no predecessor to copy from, hence the test on i. Exact comparison
        // is enough, since equal cut-offs give equal values.
        if (i > 0 && cutoff == lastCutoff)
        {
            tuning.g[i] = tuning.g[i - 1];
            tuning.h[i] = tuning.h[i - 1];
            tuning.gPlusR2[i] = tuning.gPlusR2[i - 1];
        }
        else
        {
            const float g = TptSvfFilter<float>::tuningFor (cutoff, sampleRate);
            tuning.g[i] = g;
            for (size_t k = 0; k < sections.size(); ++k)
            {
                // g is common to the sections, but h and the sum differ because each section has
                // its own damping. Storing h keeps this division out of the per-sample filtering.
                tuning.h[i][k] = 1.0f / (1.0f + g * (g + damping[k]));
                tuning.gPlusR2[i][k] = g + damping[k];
            }
        }
        lastCutoff = cutoff;

        tuning.holdLength[i] = holdLengthFor (clock);
    }
}

void BbdDelayLine::applyTuning (const Tuning& tuning, size_t index, int channel) noexcept
{
    // Only the delay in seconds is stored per channel. The taps, cut-offs and hold length apply to
    // the whole line, so another channel's tuning replaces them.
    channelDelay[static_cast<size_t> (channel)] = tuning.delaySeconds[index];
    delayWhole = tuning.whole[index];
    delayFraction = tuning.fraction[index];
    // The sections are tuned together, so the first one's cut-off speaks for all, and an unchanged
    // value skips the filter updates.
    if (tuning.cutoffHz[index] != sections[0].getCutoff())
    {
        sections[0].setCutoff (tuning.cutoffHz[index]);
        for (size_t i = 1; i < sections.size(); ++i)
            sections[i].setCutoffLike (sections[0]);
    }
    hold.holdLength = tuning.holdLength[index];
}

// Copies positions, filter states and hold values, but ring points straight into memory, so
// prepare must not reallocate it during a run. Until endRun, the line's own members for this
// channel are out of date.
BbdDelayLine::ChannelRun BbdDelayLine::beginRun (int channel) noexcept
{
    const auto c = static_cast<size_t> (channel);
    ChannelRun run {};
    run.ring = memory.data() + c * static_cast<size_t> (memorySize);
    run.readPosition = readPositions[c];
    run.writePosition = writePositions[c];
    run.size = memorySize;
    for (size_t k = 0; k < sections.size(); ++k)
        sections[k].getStates (channel, run.s1[k], run.s2[k]);
    run.shelf0 = shelf.getState (channel, 0);
    run.shelf1 = shelf.getState (channel, 1);
    run.b0 = shelf.getNumerator (0);
    run.b1 = shelf.getNumerator (1);
    run.b2 = shelf.getNumerator (2);
    run.a1 = shelf.getDenominator (0);
    run.a2 = shelf.getDenominator (1);
    run.counter = hold.counters[c];
    run.held = hold.heldValues[c];
    run.holdAmount = holdAmount;
    run.inGain = shaperInGain;
    run.outGain = shaperOutGain;
    return run;
}

// Must get the channel given to beginRun. Only what a run changes is written back; coefficients
// and gains were copied for reading, and samples written through ring are already in memory.
void BbdDelayLine::endRun (int channel, const ChannelRun& run) noexcept
{
    const auto c = static_cast<size_t> (channel);
    readPositions[c] = run.readPosition;
    writePositions[c] = run.writePosition;
    for (size_t k = 0; k < sections.size(); ++k)
        sections[k].setStates (channel, run.s1[k], run.s2[k]);
    shelf.setState (channel, 0, run.shelf0);
    shelf.setState (channel, 1, run.shelf1);
    hold.counters[c] = run.counter;
    hold.heldValues[c] = run.held;
}
} // namespace torvel
