#include "CantifloraProcessor.h"

#include "CantifloraState.h"
#include "CaseKnockSounds.h"
#include "GuardedXmlReader.h"

#include "EmbeddedResources.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double fallbackSampleRate = 44100.0;
constexpr double defaultTempo = 120.0;
constexpr double toneShelfQ = 0.7071067811865475;
constexpr double parameterRampSeconds = 0.01;
constexpr double gainRampSeconds = 0.02;
// Room for 10240 short messages of 9 bytes (time, size, data): a block's MIDI as the CLAP adapter
// hands it over (at most 8192 messages a call) with the all-notes-off messages and the on-screen
// keyboard's notes added.
constexpr size_t renderMidiBytes = 10240 * 9;
constexpr double minWindowScale = 0.5;
constexpr double maxWindowScale = 2.0;
constexpr double skinAdjustLimit = 0.5;
constexpr double overdriveShelfQ = 0.70710678118654746;
constexpr float reverbOutputGain = 0.25f;
constexpr float speakerOutputGain = 1.15f;

/** An option limited to its range; a stored value that is not a number gives the default. */
double limitedOption (double value, double lowest, double highest, double fallback)
{
    return std::isnan (value) ? fallback : juce::jlimit (lowest, highest, value);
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
    , midiLearn (*this)
{
    clickSynth.addClickVoicesAndSound();
    voxIIIToneGenerator.setVoxIIIOriginalVoicing (true);

    currentPreset = "(Init)";
    setBypassed (false);
    loadGlobalOptions();

    for (int stages = 0; stages < numOversamplers; ++stages)
        oversamplers.add (new torvel::HalfBandOversampler (stages));
    setUpVoicePathFilters();

    // The flanger pedal's fixed voicing: a 256-stage bucket brigade with its compander, a linear
    // sweep of half depth around the middle delay and a trace of clock noise.
    flanger.setLfoDepth (0.5f);
    flanger.setLfoRate (1.0f);
    flanger.setFeedback (0.0f);
    flanger.setDelayTime (0.5f);
    flanger.setStereoPhase (0.0f);
    flanger.setModulationCurve (0.0f);
    flanger.setDrive (0.5f);
    flanger.setCompanderEnabled (true);
    flanger.setCompanderAttack (0.04f);
    flanger.setCompanderRelease (0.08f);
    flanger.setCompanderSmoothing (0.004f);
    flanger.setNumStages (256);
    flanger.setBbdMode (true);
    flanger.setNoiseLevel (3.16227779e-05f);

    decodeCaseKnockSamples();

    params.create (*this, [this] (const juce::String& name, float value) { parameterChanged (name, value); });
    midiLearn.setNumParameters (getParameters().size());
    loadMidiLearnMap (midiLearn);
    loadInitPreset();
}

CantifloraProcessor::~CantifloraProcessor() = default;

void CantifloraProcessor::decodeCaseKnock (juce::AudioFormat& format,
                                           const void* data,
                                           int sizeInBytes,
                                           std::unique_ptr<juce::AudioFormatReader>& reader,
                                           juce::AudioBuffer<float>& sample)
{
    CaseKnockSounds::decode (format, data, sizeInBytes, reader, sample);
}

void CantifloraProcessor::decodeCaseKnockSamples()
{
    // The sounds are the same for every organ: the process decodes them once, and this organ
    // takes its share (after the first, without decoding anything).
    caseKnocks = CaseKnockSounds::shared();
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

void CantifloraProcessor::loadImpulseResponses()
{
    // Both responses are prepared (normalised, resampled, partitioned) for this rate and block
    // size; the chain's settings leave them as recorded. The embedded bytes live as long as the
    // library, so every organ of the process at this rate and block size shares one preparation
    // and builds only its own convolution history.
    const auto load = [this] (torvel::ConvolverEngine& engine, const char* data, int size, float outputGain) {
        engine.loadImpulseResponseFromMemory (data, static_cast<std::size_t> (size), 0, false, false, sampleRate, static_cast<double> (blockSize), -1.0f, 1.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.5f, false, false, 0, 20000.0f, 0.707f, false, 100, 20000.0f, torvel::ConvolverEngine::SourceLifetime::wholeProcess);
        engine.outputGain.setTarget (outputGain);
    };
    // The reverb convolves its one channel (processReplacing): its second convolver stays idle.
    reverbEngine.setFirstChannelOnly (true);
    load (reverbEngine, EmbeddedResources::reverb_wav, EmbeddedResources::reverb_wavSize, reverbOutputGain);
    load (speakerEngine, EmbeddedResources::speakers_wav, EmbeddedResources::speakers_wavSize, speakerOutputGain);

    // The window says so as well (its bell).
    for (const auto* engine : { &reverbEngine, &speakerEngine })
        if (engine->playsWithoutItsTail())
            juce::Logger::writeToLog (juce::String ("Cantiflora: the ") + (engine == &reverbEngine ? "reverb" : "speaker cabinet") + " plays only the start of its response: no thread could be started to convolve the rest");
}

void CantifloraProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    prepare (newSampleRate, maximumBlockSize, CantifloraToneGenerator::HeldKeys::released);
}

void CantifloraProcessor::prepare (double newSampleRate, int maximumBlockSize, CantifloraToneGenerator::HeldKeys keys)
{
    const bool isHostPrepare = keys == CantifloraToneGenerator::HeldKeys::released;
    sampleRate = newSampleRate > 0.0 ? newSampleRate : fallbackSampleRate;
    if (maximumBlockSize >= 1)
        blockSize = maximumBlockSize;

    resizeWorkBuffers (blockSize);
    params.resetRamps (sampleRate, parameterRampSeconds);

    // A reverb or cabinet that plays short for want of a thread tries for one again, at the host's
    // prepare: the audio callback's own starts no thread.
    if (! juce::approximatelyEqual (sampleRate, loadedSampleRate) || blockSize != loadedBlockSize || (isHostPrepare && playsWithoutConvolutionTails()))
    {
        loadedSampleRate = sampleRate;
        loadedBlockSize = blockSize;
        loadImpulseResponses();
    }

    echo.prepare (sampleRate);
    flanger.prepare (blockSize, 2, sampleRate);
    phaser.prepare (sampleRate);

    toneGenerator.prepare (sampleRate, keys);
    voxIIIToneGenerator.prepare (sampleRate, keys);
    // At the host's prepare the tone generators have let go of every key: the on-screen keyboard's
    // keys go out with them.
    if (isHostPrepare)
        keyboardQueue.keysReleased();
    clickSynth.setCurrentPlaybackSampleRate (sampleRate);
    // Room for a busy block's events plus the all-notes-off messages and the on-screen keyboard's
    // notes, so that the render never grows it.
    renderMidi.ensureSize (renderMidiBytes);

    oversamplerIndex = chosenOversamplerIndex();
    oversamplingFactor = 1 << oversamplerIndex;
    oversamplers[oversamplerIndex]->prepare (blockSize);
    reportLatency();

    const double oversampledRate = oversamplingFactor * sampleRate;
    fitBuffer (overdriveBuffer, 1, oversamplingFactor * blockSize);
    diodeClipper.prepare (oversamplingFactor * blockSize, 1, oversampledRate);
    diodeClipper.setDiodeType (3);
    diodeClipper.setTemperature (2.8);
    diodeClipper.setResistanceAndCutoff (10000.0, 19088.04);
    overdriveShelves.post.setCoefficients (juce::IIRCoefficients::makeHighShelf (oversampledRate, 500.0, overdriveShelfQ, 1.1868614f));
    overdriveShelves.outputGain = 0.9179098f;
    overdriveShelves.preEmphasis.setCoefficients (juce::IIRCoefficients::makeHighShelf (oversampledRate, 700.0, overdriveShelfQ, 1.690908f));
    overdriveShelves.deEmphasis.setCoefficients (juce::IIRCoefficients::makeHighShelf (oversampledRate, 700.0, overdriveShelfQ, 0.59139824f));

    lowShelf.setCoefficients (juce::IIRCoefficients::makeLowShelf (sampleRate, 900.0, toneShelfQ, 1.584893f));
    highShelf.setCoefficients (juce::IIRCoefficients::makeHighShelf (sampleRate, 2000.0, toneShelfQ, 1.412538f));

    compensationRamp.reset (sampleRate, gainRampSeconds);
    loadingRamp.reset (sampleRate, gainRampSeconds);
    reverbOriginalRamp.reset (sampleRate, gainRampSeconds);
    // Every voice-path filter follows the host's rate, so that its cut-off holds in Hz and the organ
    // sounds the same at every rate (the output high-pass as well as the six bus filters).
    for (auto& filter : busFilters)
        filter.prepare (sampleRate);

    updateDspFromParameters();
    // The voicing and the voice path's gains just mapped hold from the first block on. Gliding to
    // them from the values before the mapping (silence at the first activation) would mute that
    // block: the tone generator's core takes new levels only at a block's start.
    toneGenerator.settleVoicing();
    voxIIIToneGenerator.settleVoicing();
    compensationRamp.setCurrentAndTarget (compensationRamp.target);
    loadingRamp.setCurrentAndTarget (loadingTarget());
    reverbOriginalRamp.setCurrentAndTarget (reverbOriginalRamp.target);
    reset();

    recomputeRequested.store (false);
    prepareRequested.store (false);

    // Once, after the host's first preparation: a later one may be a block step's.
    if (windowHalf != nullptr && ! windowHalfHeardOfPreparation.exchange (true))
        windowHalf->processorPrepared();
}

void CantifloraProcessor::reset()
{
    diodeClipper.reset();
    overdriveShelves.preEmphasis.reset();
    overdriveShelves.post.reset();
    overdriveShelves.deEmphasis.reset();
    echo.reset();
    phaser.reset();
    flanger.reset();
    for (auto* oversampler : oversamplers)
        oversampler->reset();
}

void CantifloraProcessor::parameterChanged (const juce::String& name, float) noexcept
{
    if (name == "Oversampling")
        prepareRequested.store (true);

    recomputeRequested.store (true);
}

void CantifloraProcessor::restartEcho() noexcept
{
    echo.reset();
}

void CantifloraProcessor::triggerCaseKnock (int index, double speedOffset) noexcept
{
    caseKnockIndex.store (juce::jlimit (0, numCaseKnockSamples - 1, index), std::memory_order_relaxed);
    caseKnockPosition.store (0.0, std::memory_order_relaxed);
    caseKnockSpeedOffset.store (std::isfinite (speedOffset) ? speedOffset : 0.0, std::memory_order_relaxed);
    caseKnockPlaying.store (true, std::memory_order_release);
}

void CantifloraProcessor::loadGlobalOptions()
{
    productInfo.loadGlobalSettings (true);
    leftHandedMouse = productInfo.getGlobalBool ("QM-LHMouse", false);
    accelerateGui = productInfo.getGlobalBool ("QM-AccelerateGUI", false);

    productInfo.loadProductSettings (true);
    windowScale = limitedOption (productInfo.getProductDouble ("WindowSize", 1.0), minWindowScale, maxWindowScale, 1.0);
    midiChannel = productInfo.getProductInt ("MIDIchannel", -1);
    voxIIIOriginal = productInfo.getProductBool ("VOXIIIoriginal", true);
    reverbOriginal = productInfo.getProductBool ("ReverbOriginal", false);
    globalTuning = productInfo.getProductBool ("GlobalTuning", false);
    keyRangeOriginal = productInfo.getProductBool ("KeyRangeOriginal", false);
    caseSound = productInfo.getProductBool ("CaseSound", true);
    brightness = static_cast<float> (limitedOption (productInfo.getProductDouble ("Brightness", 0.0), -skinAdjustLimit, skinAdjustLimit, 0.0));
    contrast = static_cast<float> (limitedOption (productInfo.getProductDouble ("Contrast", 0.0), -skinAdjustLimit, skinAdjustLimit, 0.0));
}

void CantifloraProcessor::saveGlobalOptions()
{
    productInfo.loadProductSettings (true);
    productInfo.setProductDouble ("WindowSize", limitedOption (windowScale, minWindowScale, maxWindowScale, 1.0), false);
    productInfo.setProductInt ("MIDIchannel", midiChannel, false);
    productInfo.setProductInt ("VOXIIIoriginal", voxIIIOriginal ? 1 : 0, false);
    productInfo.setProductInt ("ReverbOriginal", reverbOriginal ? 1 : 0, false);
    productInfo.setProductInt ("GlobalTuning", globalTuning ? 1 : 0, false);
    productInfo.setProductInt ("KeyRangeOriginal", keyRangeOriginal ? 1 : 0, false);
    productInfo.setProductInt ("CaseSound", caseSound ? 1 : 0, false);
    productInfo.setProductDouble ("Brightness", static_cast<double> (brightness), false);
    productInfo.setProductDouble ("Contrast", static_cast<double> (contrast), false);
    productInfo.saveProductSettings();
}

int CantifloraProcessor::chosenOversamplerIndex() const noexcept
{
    return juce::jlimit (0, numOversamplers - 1, static_cast<int> (std::nearbyint (params.oversampling->value.load())));
}

bool CantifloraProcessor::isChangeWaitingForPrepare() const noexcept
{
    // Held, oversamplerIndex changes only in a prepareToPlay of the adapter's, never beside a read.
    return holdsOversamplingUntilPrepare.load() && chosenOversamplerIndex() != oversamplerIndex;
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

    // Held, a new oversampling waits for the next prepare, so the latency the host was told holds.
    // The choice in force (set back, or set again) asks for nothing. The keys down sound on.
    if (prepareRequested.exchange (false) && ! holdsOversamplingUntilPrepare.load() && chosenOversamplerIndex() != oversamplerIndex)
        prepare (getSampleRate(), getBlockSize(), CantifloraToneGenerator::HeldKeys::kept);

    reportLatency();
    echo.setTempo (tempoFromPlayHead());

    if (! bypassed && (numOutputs == 1 || numOutputs == 2) && buffer.getNumChannels() >= numOutputs)
    {
        hostBlockLength = numSamples;
        renderInSlices (buffer, numOutputs, midi, numSamples);
    }

    midi.clear();
}

void CantifloraProcessor::renderInSlices (juce::AudioBuffer<float>& buffer, int numOutputs, const juce::MidiBuffer& midi, int numSamples) noexcept
{
    // A host may hand over more samples than it prepared for; the work buffers hold blockSize
    // samples, so longer blocks are rendered in slices. The views below refer to existing memory
    // and allocate nothing. A block of no samples still passes its MIDI on.
    int start = 0;
    do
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
        start += length;
    } while (start < numSamples);
}

void CantifloraProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    reportLatency();
    buffer.clear();
}

juce::AudioProcessorEditor* CantifloraProcessor::createEditor()
{
    return windowHalf != nullptr ? windowHalf->createEditor (*this) : nullptr;
}

void CantifloraProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    CantifloraState::writeHostChunk (*this, destData);
}

void CantifloraProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreStateInformation (data, sizeInBytes);
}

bool CantifloraProcessor::restoreStateInformation (const void* data, int sizeInBytes)
{
    // A host that restores a project knows that it did and reads the values back itself: it hears
    // nothing of them. Reported as edits, a host in automation write or touch mode would record
    // them; even a display update makes some hosts mark the project and its preset changed, so
    // that a project saved with the editor open would reopen modified. The CLAP adapter asks its
    // host to rescan the values, as that format has the host expect.
    return CantifloraState::readHostChunk (*this, data, sizeInBytes);
}

std::unique_ptr<juce::XmlElement> CantifloraProcessor::createStateXml()
{
    return CantifloraState::create (*this);
}

bool CantifloraProcessor::applyStateXml (const juce::XmlElement* element, bool fromPreset)
{
    return CantifloraState::apply (*this, element, fromPreset);
}

juce::String CantifloraProcessor::createStateText()
{
    return createStateXml()->toString();
}

bool CantifloraProcessor::applyStateText (const juce::String& text)
{
    const auto element = torvel::GuardedXmlReader::parse (text, torvel::GuardedXmlReader::clipboardText);
    return applyStateXml (element.get(), false);
}

void CantifloraProcessor::copyStateToClipboard()
{
    juce::SystemClipboard::copyTextToClipboard (createStateText());
}

void CantifloraProcessor::pasteStateFromClipboard()
{
    applyStateText (juce::SystemClipboard::getTextFromClipboard());
}

juce::Result CantifloraProcessor::savePresetFile (const juce::String& path, const std::function<void (juce::XmlElement&)>& addToDocument)
{
    return CantifloraState::savePreset (*this, path, addToDocument);
}

juce::Result CantifloraProcessor::loadPresetFile (const juce::String& path)
{
    return CantifloraState::loadPreset (*this, path);
}

void CantifloraProcessor::loadInitPreset()
{
    CantifloraState::loadInitPreset (*this);
}

bool CantifloraProcessor::saveMidiLearnMap (MidiLearnState& state)
{
    return state.saveMap();
}

bool CantifloraProcessor::loadMidiLearnMap (MidiLearnState& state)
{
    return state.loadMap();
}
