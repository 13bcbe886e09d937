#include "CantifloraProcessor.h"

#include "../controls/SharedData.h"
#include "../controls/TorvelLookAndFeel.h"
#include "../window/CantifloraEditor.h"
#include "../window/PluginNotifications.h"
#include "EmbeddedResources.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double fallbackSampleRate = 44100.0;
constexpr double defaultTempo = 120.0;
constexpr double toneShelfQ = 0.7071067811865475;

/** The one skin cache of the process, shared by every processor and built again after the last
    one has gone. Guarded by a spin lock that retries 20 times before it yields. */
std::shared_ptr<SharedData> acquireSharedData()
{
    static juce::SpinLock lock;
    static std::weak_ptr<SharedData> current;

    const juce::SpinLock::ScopedLockType scope (lock);
    if (auto existing = current.lock())
        return existing;

    auto created = std::make_shared<SharedData>();
    current = created;
    return created;
}

std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampler (int numStages)
{
    auto oversampler = std::make_unique<juce::dsp::Oversampling<float>> (1);
    if (numStages == 0)
        return oversampler; // one pass-through stage: factor 1

    oversampler->clearOversamplingStages();
    for (int stage = 0; stage < numStages; ++stage)
        oversampler->addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                           0.05f,
                                           -90.0f,
                                           0.05f,
                                           -80.0f);
    oversampler->setUsingIntegerLatency (true);
    return oversampler;
}

/** Sizes a buffer without touching one that already fits; a buffer marked clear gets zeroed memory. */
void fitBuffer (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    if (buffer.getNumChannels() == numChannels && buffer.getNumSamples() == numSamples)
        return;

    const bool wasClear = buffer.hasBeenCleared();
    buffer.setSize (numChannels, numSamples, false, wasClear, true);
}
} // namespace

juce::AudioProcessor::BusesProperties CantifloraProcessor::organBuses()
{
    // One stereo output, enabled by default, and no input. The name stays short: JUCE's VST2 client
    // writes the bus name and channel ("Out L") into the host's 8-character short pin label.
    return BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo(), true);
}

CantifloraProcessor::CantifloraProcessor()
    : juce::AudioProcessor (organBuses())
    , TorvelProcessor ("Cantiflora", "Quillmoore")
    , notifications (std::make_unique<torvel::PluginNotifications> (juce::String::fromUTF8 ("\x43\x61\x6e\x74\x69\x66\x6c\x6f\x72\x61")))
    , sharedData (acquireSharedData())
{
    currentPreset = "(Init)";
    setBypassed (false);

    lookAndFeel = std::make_unique<torvel::TorvelLookAndFeel>();

    oversamplers.add (makeOversampler (0).release());
    for (int stages = 1; stages < numOversamplers; ++stages)
        oversamplers.add (makeOversampler (stages).release());

    decodeCaseKnockSamples();

    notifications->start();
}

CantifloraProcessor::~CantifloraProcessor() = default;

void CantifloraProcessor::decodeCaseKnock (juce::AudioFormat& format,
                                           const void* data,
                                           int sizeInBytes,
                                           std::unique_ptr<juce::AudioFormatReader>& reader,
                                           juce::AudioBuffer<float>& sample)
{
    reader.reset();
    if (data != nullptr && sizeInBytes > 0)
    {
        // The stream reads the embedded bytes in place; the reader owns it, or deletes it when the
        // data does not open.
        auto stream = std::make_unique<juce::MemoryInputStream> (data, static_cast<size_t> (sizeInBytes), false);
        reader.reset (format.createReaderFor (stream.release(), true));
    }

    const auto length = reader != nullptr ? reader->lengthInSamples : 0;
    if (length <= 0 || length > std::numeric_limits<int>::max())
    {
        sample.setSize (1, 0);
        return;
    }

    const auto numSamples = static_cast<int> (length);
    sample.setSize (1, numSamples);
    sample.clear();
    if (! reader->read (&sample, 0, numSamples, 0, true, false))
        sample.setSize (1, 0);
}

void CantifloraProcessor::decodeCaseKnockSamples()
{
    const std::array<std::pair<const char*, int>, numCaseKnockSamples> knocks { { { EmbeddedResources::Slap1_ogg, EmbeddedResources::Slap1_oggSize },
                                                                                  { EmbeddedResources::Slap2_ogg, EmbeddedResources::Slap2_oggSize },
                                                                                  { EmbeddedResources::Slap3_ogg, EmbeddedResources::Slap3_oggSize },
                                                                                  { EmbeddedResources::Slap4_ogg, EmbeddedResources::Slap4_oggSize },
                                                                                  { EmbeddedResources::Slap5_ogg, EmbeddedResources::Slap5_oggSize },
                                                                                  { EmbeddedResources::Slap6_ogg, EmbeddedResources::Slap6_oggSize } } };

    for (std::size_t i = 0; i < knocks.size(); ++i)
        decodeCaseKnock (oggFormat, knocks[i].first, knocks[i].second, caseKnockReaders[i], caseKnockSamples[i]);
}

bool CantifloraProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    if (! layout.inputBuses.isEmpty() && layout.getMainInputChannels() != 0)
        return false;

    if (layout.outputBuses.isEmpty())
        return false;

    const auto outputs = layout.getMainOutputChannels();
    return outputs == 1 || outputs == 2;
}

void CantifloraProcessor::resizeWorkBuffers (int numSamples)
{
    fitBuffer (workBuffer, 2, numSamples);
    for (auto& bus : busBuffers)
        fitBuffer (bus, 1, numSamples);
    fitBuffer (reverbDryBuffer, 1, numSamples);
}

void CantifloraProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : fallbackSampleRate;
    if (maximumBlockSize >= 1)
        blockSize = maximumBlockSize;

    resizeWorkBuffers (blockSize);

    if (! juce::approximatelyEqual (sampleRate, loadedSampleRate) || blockSize != loadedBlockSize)
    {
        loadedSampleRate = sampleRate;
        loadedBlockSize = blockSize;
    }

    oversamplerIndex = 0;
    oversamplingFactor = 1 << oversamplerIndex;
    oversamplers[oversamplerIndex]->initProcessing (static_cast<size_t> (blockSize));
    reportLatency();

    lowShelf.setCoefficients (juce::IIRCoefficients::makeLowShelf (sampleRate, 900.0, toneShelfQ, 1.584893f));
    highShelf.setCoefficients (juce::IIRCoefficients::makeHighShelf (sampleRate, 2000.0, toneShelfQ, 1.412538f));

    updateDspFromParameters();
    reset();

    recomputeRequested.store (false);
    prepareRequested.store (false);
}

void CantifloraProcessor::reset()
{
    for (auto* oversampler : oversamplers)
        oversampler->reset();
}

void CantifloraProcessor::updateDspFromParameters() noexcept
{
}

void CantifloraProcessor::reportLatency() noexcept
{
    const auto latency = oversamplers[oversamplerIndex]->getLatencyInSamples();
    // Halves round to even, as the default floating-point rounding mode does.
    setLatencySamples (static_cast<int> (std::nearbyint (latency)));
}

double CantifloraProcessor::tempoFromPlayHead() const noexcept
{
    if (auto* hostPlayHead = getPlayHead())
        if (const auto position = hostPlayHead->getPosition())
            if (const auto bpm = position->getBpm(); bpm.hasValue() && *bpm > 0.0)
                return *bpm;

    return defaultTempo;
}

void CantifloraProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const int numOutputs = getTotalNumOutputChannels();
    const int numSamples = buffer.getNumSamples();

    buffer.clear();

    if (recomputeRequested.exchange (false))
        updateDspFromParameters();

    if (prepareRequested.exchange (false))
        prepareToPlay (getSampleRate(), getBlockSize());

    reportLatency();
    [[maybe_unused]] const double tempo = tempoFromPlayHead();

    if (! bypassed && (numOutputs == 1 || numOutputs == 2) && buffer.getNumChannels() >= numOutputs)
        renderInSlices (buffer, numOutputs, midi, numSamples);

    midi.clear();
}

void CantifloraProcessor::renderInSlices (juce::AudioBuffer<float>& buffer, int numOutputs, const juce::MidiBuffer& midi, int numSamples) noexcept
{
    // A host may hand over more samples than it prepared for; the work buffers hold blockSize
    // samples, so longer blocks are rendered in slices. The views below refer to existing memory
    // and allocate nothing.
    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int length = juce::jmin (blockSize, numSamples - start);

        if (numOutputs == 2)
        {
            juce::AudioBuffer<float> slice (buffer.getArrayOfWritePointers(), 2, start, length);
            renderBlock (slice, midi, start, length);
        }
        else
        {
            juce::AudioBuffer<float> stereo (workBuffer.getArrayOfWritePointers(), 2, 0, length);
            stereo.clear();
            renderBlock (stereo, midi, start, length);
            buffer.copyFrom (0, start, stereo, 0, 0, length);
        }
    }
}

void CantifloraProcessor::renderBlock (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi, int midiStart, int numSamples) noexcept
{
    // The organ is silent until the sound engine is connected.
    juce::ignoreUnused (output, midi, midiStart, numSamples);
}

void CantifloraProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    reportLatency();
    buffer.clear();
}

juce::AudioProcessorEditor* CantifloraProcessor::createEditor()
{
    return new CantifloraEditor (*this);
}

void CantifloraProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData.reset();
}

void CantifloraProcessor::setStateInformation (const void*, int)
{
}
