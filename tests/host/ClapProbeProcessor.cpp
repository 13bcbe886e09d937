/*
 * Records what the adapter delivers to a JUCE processor and renders a signal whose samples can be
 * predicted. Tests reach the instance through latest, leave requests in atomics that the next
 * block picks up, and read the records back. Preparing restarts the counters and the rendered
 * count, but leaves old record contents in place, so entries are valid only below their counter.
 */
#include "ClapProbeProcessor.h"

ClapProbeProcessor* ClapProbeProcessor::latest = nullptr;

ClapProbeProcessor::ClapProbeProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    auto mix = std::make_unique<juce::AudioProcessorParameterGroup> ("mix", "Mix", "/");
    auto gainParameter = std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{ "Gain", 1 }, "Gain", 0.0f, 1.0f, 0.5f);
    // Kept before the move: the group takes ownership of the parameter, and this pointer stays
    // usable while the processor lives.
    gain = gainParameter.get();
    mix->addChild (std::move (gainParameter));
    addParameterGroup (std::move (mix));

    addParameter (mode = new juce::AudioParameterChoice (juce::ParameterID{ "Mode", 1 }, "Mode", juce::StringArray{ "A", "B", "C" }, 1));
    addParameter (onOff = new juce::AudioParameterBool (juce::ParameterID{ "Switch", 1 }, "Switch", false));
    latest = this;
}

ClapProbeProcessor::~ClapProbeProcessor()
{
    // An older probe destroyed after a newer one was made must not clear the newer one's pointer.
    if (latest == this)
        latest = nullptr;
}

void ClapProbeProcessor::prepareToPlay (double, int)
{
    numBlocks = 0;
    numMidi = 0;
    sampleCount = 0.0f;
}

void ClapProbeProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    const int block = numBlocks.load();
    if (block < maxRecords)
        blockSizes[static_cast<std::size_t> (block)] = buffer.getNumSamples();
    // Raised after the size is stored, so a reader who sees the count finds the record filled. It
    // goes on counting past maxRecords, when sizes are no longer kept.
    numBlocks = block + 1;

    for (const auto metadata : midiMessages)
    {
        const int index = numMidi.load();
        if (index >= maxRecords)
            break;

        auto& record = midi[static_cast<std::size_t> (index)];
        record.block = block;
        record.sampleOffset = metadata.samplePosition;
        // Slots are reused after preparation, so old bytes are cleared: a two-byte message leaves
        // the third at 0. Longer messages keep their first three bytes.
        record.bytes = {};
        for (int i = 0; i < juce::jmin (3, metadata.numBytes); ++i)
            record.bytes[static_cast<std::size_t> (i)] = metadata.data[i];
        numMidi = index + 1;
    }

    // Emptied first, so a block without a tempo does not show the previous one's.
    lastBpm.reset();
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto bpm = position->getBpm())
                lastBpm = *bpm;

    // The exchange reads and clears the request in one step. -1 means none, so a latency of 0 can
    // be requested.
    if (const int latency = latencyToSet.exchange (-1); latency >= 0)
        setLatencySamples (latency);

    if (const float value = gainToSetInProcess.exchange (-1.0f); value >= 0.0f)
        gain->setValueNotifyingHost (value);

    // The count carries over between blocks: after a first block of 256, the second starts at 256
    // on the left and -256 on the right.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        buffer.setSample (0, i, sampleCount);
        buffer.setSample (1, i, -sampleCount);
        sampleCount += 1.0f;
    }
}

// Empty blocks are never copied: JUCE's MemoryBlock would hand memcpy a null pointer.
void ClapProbeProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData.reset();
    if (state.getSize() > 0)
        destData.append (state.getData(), state.getSize());
}

void ClapProbeProcessor::setStateInformation (const void* data, int size)
{
    // Replaces the earlier state rather than adding to it; a size of 0 leaves it empty.
    state.reset();
    if (size > 0)
        state.append (data, static_cast<std::size_t> (size));
}

juce::AudioProcessorEditor* ClapProbeProcessor::createEditor()
{
    return new ClapProbeEditor (*this);
}

ClapProbeEditor::ClapProbeEditor (ClapProbeProcessor& owner)
    : juce::AudioProcessorEditor (owner)
{
    setResizable (true, false);
    setResizeLimits (200, 150, 800, 600);
    getConstrainer()->setFixedAspectRatio (4.0 / 3.0);
    // Set last, when the limits and the ratio are in place; 400 by 300 satisfies both.
    setSize (400, 300);
}

void ClapProbeEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::darkgrey);
}

// The factory the adapter calls: in these tests it makes probes.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ClapProbeProcessor();
}
