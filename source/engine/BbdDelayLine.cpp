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
    memory.assign (channels * static_cast<size_t> (memorySize), 0.0f);
    readPositions.assign (channels, 0);
    writePositions.assign (channels, 0);

    shelf.setCutoff (static_cast<float> (sampleRate * static_cast<double> (shelfCutoffHz) / shelfReferenceRate));
    shelf.prepare (static_cast<int> (maxBlockSize), numChannels, sampleRate);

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

void BbdDelayLine::updateAllChannels() noexcept
{
    const double delaySeconds = static_cast<double> (numStages) / (2.0 * clockRate);
    std::fill (channelDelay.begin(), channelDelay.end(), delaySeconds);
    setMemoryDelay (delaySeconds);
    setSectionCutoffs();
}

void BbdDelayLine::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto channels = std::min (block.getNumChannels(), channelDelay.size());
    for (size_t c = 0; c < channels; ++c)
    {
        const auto channel = static_cast<int> (c);
        auto* samples = block.getChannelPointer (c);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            updateClock (channel);
            const float delayed = read (channel);
            write (channel, samples[i]);
            samples[i] = delayed;
        }
    }
}
} // namespace torvel
