#pragma once

#include "CantifloraParameters.h"
#include "CaseKnockSounds.h"
#include "CheckedStateRestore.h"
#include "EffectOrder.h"
#include "EveryNoteEnd.h"
#include "LatencyChangeHold.h"
#include "MidiLearnState.h"
#include "OnScreenKeyboardQueue.h"
#include "ProcessorWindowHalf.h"
#include "TorvelProcessor.h"

#include "../convolution/ConvolverEngine.h"
#include "../engine/CantifloraClickSynth.h"
#include "../engine/CantifloraToneGenerator.h"
#include "../engine/DiodeClipper.h"
#include "../engine/Echo.h"
#include "../engine/Flanger.h"
#include "../engine/HalfBandOversampler.h"
#include "../engine/IirBlockFilter.h"
#include "../engine/LinearRamp.h"
#include "../engine/Phaser.h"
#include "../engine/SvfFilter.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

/** The organ's audio processor: the object the VST2 client and the CLAP adapter create through
    createPluginFilter and drive through juce::AudioProcessor. It owns every DSP block, the
    parameters and the options, and the window half that the factory plugs in. */
class CantifloraProcessor final : public TorvelProcessor, public torvel::CheckedStateRestore, public torvel::LatencyChangeHold, public torvel::EveryNoteEnd
{
public:
    CantifloraProcessor();
    ~CantifloraProcessor() override;

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;
    bool hasEditor() const override { return windowHalf != nullptr; }

    /** The host's prepare: every key down is let go (see prepare). */
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void reset() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    juce::AudioProcessorEditor* createEditor() override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    /** The host's state restore; false (changing nothing) for a chunk that is refused. Nothing is
        sent back to the host from here: neither the new values as edits nor, to a VST2 host, a
        display update. The CLAP adapter asks its host to rescan the values once the state is in. */
    bool restoreStateInformation (const void* data, int sizeInBytes) override;

    /** True when the reverb or the speaker cabinet plays without the rest of its response, as its
        last prepare could start no thread to convolve it (ConvolverEngine::playsWithoutItsTail).
        Any thread. */
    bool playsWithoutConvolutionTails() const noexcept { return reverbEngine.playsWithoutItsTail() || speakerEngine.playsWithoutItsTail(); }

    /** A changed "Oversampling" then takes effect, with its latency, at the next prepareToPlay;
        until then the audio callback keeps the oversampler of the last prepare. */
    void holdLatencyChangesUntilPrepare() noexcept override { holdsOversamplingUntilPrepare.store (true); }
    /** True while "Oversampling" is held at another choice than the one in force. */
    bool isChangeWaitingForPrepare() const noexcept override;

    /** The host's reset: before every event of its next block the render lets the pedals up and
        sends all-notes-off on every channel (as for the key-range option), so every key opens,
        those the pedal held and the on-screen keyboard's included, and every key click ends; the
        reverb's and the cabinet's tails of what sounded before are not heard. */
    void endEveryNote() noexcept override { everySoundEndRequested.store (true); }

    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    /** Translates the parameters into DSP settings. Audio thread, or the prepare step. */
    void updateDspFromParameters() noexcept;

    /** The change callback of every parameter: raises the recompute request, and before it the
        re-prepare request when name is "Oversampling". Any thread, the audio thread included:
        two atomic stores, nothing else. */
    void parameterChanged (const juce::String& name, float value) noexcept;

    /** Reads the options of the shared and the product settings stores into the processor. */
    void loadGlobalOptions();
    /** Writes the processor's options to the product store. Message thread. */
    void saveGlobalOptions();

    /** The state XML of the current parameters and effect order; the caller owns it. */
    std::unique_ptr<juce::XmlElement> createStateXml();
    /** Applies a state element (false, changing nothing, for none or a foreign root). fromPreset:
        leave "Bypass", locked parameters and, with globalTuning, tuning and drift alone. */
    bool applyStateXml (const juce::XmlElement* element, bool fromPreset);
    /** The clipboard text of the current state: the state XML as a document. */
    juce::String createStateText();
    /** Applies clipboard text as a full state; text that is not a state, or that GuardedXmlReader
        refuses, changes nothing. */
    bool applyStateText (const juce::String& text);
    /** Puts the state on the system clipboard. Message thread. */
    void copyStateToClipboard();
    /** Applies the system clipboard's text as a full state. Message thread. */
    void pasteStateFromClipboard();
    /** Writes the state as a preset file; fails when the file could not be written and verified,
        and then leaves any file at path as it was. addToDocument, when given, adds to the state
        element before it is written. Leaves currentPreset alone. Message thread. */
    juce::Result savePresetFile (const juce::String& path, const std::function<void (juce::XmlElement&)>& addToDocument = {});
    /** Loads a preset file; only a file that was actually applied becomes currentPreset. A file
        that is not applied changes nothing, and the result tells the user why. Message thread. */
    juce::Result loadPresetFile (const juce::String& path);
    /** Loads the factory init preset and makes its values the parameters' defaults. Construction. */
    void loadInitPreset();
    /** Writes the MIDI-learn map file; true when written. Message thread. */
    bool saveMidiLearnMap (MidiLearnState& state);
    /** Reads the MIDI-learn map file; true when it existed. Construction. */
    bool loadMidiLearnMap (MidiLearnState& state);
    /** Clears the echo's delay memory and restarts its state, after a state that changes something
        was applied. */
    void restartEcho() noexcept;
    /** Starts case-knock sample index (0 to 5) from its beginning, speedOffset added to its read
        increment. Publishes the sample, position and speed before the start flag. Message thread. */
    void triggerCaseKnock (int index, double speedOffset) noexcept;

    /** The overdrive stage in place on channel (numSamples, at most the prepared block size):
        up-sampling, the chain at the oversampled rate, down-sampling. Audio thread. */
    void renderOverdrive (float* channel, int numSamples) noexcept;

    /** Number of oversamplers, one per "Oversampling" choice. */
    static constexpr int numOversamplers = 5;

    /** Number of case-knock samples (embedded Slap1_ogg .. Slap6_ogg). */
    static constexpr int numCaseKnockSamples = CaseKnockSounds::numSounds;

    /** Opens encoded audio in place with format and reads the whole file into sample: 1 channel
        (the file's left channel) at the file's own rate. Data that cannot be opened or read leaves
        reader empty and sample with 1 channel of 0 samples, which never sounds. Message thread. */
    static void decodeCaseKnock (juce::AudioFormat& format,
                                 const void* data,
                                 int sizeInBytes,
                                 std::unique_ptr<juce::AudioFormatReader>& reader,
                                 juce::AudioBuffer<float>& sample);

    CantifloraParameters params;
    bool voxIIIOriginal = true;
    /** Right-only reverb placement (the "ReverbOriginal" option); read by the render once a block. */
    std::atomic<bool> reverbOriginal { false };
    bool globalTuning = false;
    bool keyRangeOriginal = false;
    /** Raised by the window when the key-range option changes; the render then sends all-notes-off
        on every channel before every event of its next block. */
    std::atomic<bool> allNotesOffRequested { false };
    /** Raised by endEveryNote; taken by the render at the start of its next block. */
    std::atomic<bool> everySoundEndRequested { false };
    CantifloraToneGenerator toneGenerator;
    /** Feeds the "VOX III" bus with the original instrument's voicing while voxIIIOriginal is set. */
    CantifloraToneGenerator voxIIIToneGenerator;
    torvel::CantifloraClickSynth clickSynth;
    /** Buses "VOX I" to "VOX V", one channel of blockSize samples each. */
    std::array<juce::AudioBuffer<float>, 5> busBuffers;
    juce::IIRFilter lowShelf;
    juce::IIRFilter highShelf;
    /** Voice-path filters: 0 and 1 on "VOX I", 2 to 5 on "VOX II" to "VOX V", 6 unused, 7 the
        45 Hz output high-pass (run twice per sample on its two channel states). */
    std::array<torvel::SvfFilter, 8> busFilters;
    /** Level of the buses scaled by the number of VOX switches on (20 ms glide). */
    torvel::LinearRamp compensationRamp;
    /** Sag of the supply under the keys and footages held (20 ms glide). */
    torvel::LinearRamp loadingRamp;
    /** Number of footage switches on, 0 to 3. */
    float footageCount = 0.0f;
    /** The reverb's input (a copy of the mono signal), then its wet signal. */
    juce::AudioBuffer<float> reverbDryBuffer;
    /** Mono spring reverb from the embedded response, output gain 0.25. */
    torvel::ConvolverEngine reverbEngine;
    /** Follows the "Reverb" switch (20 ms): with reverbOriginal set it takes the dry signal out of
        the right channel as the reverb comes in. */
    torvel::LinearRamp reverbOriginalRamp;
    /** Stereo speaker cabinet from the embedded response, output gain 1.15. */
    torvel::ConvolverEngine speakerEngine;
    juce::OwnedArray<torvel::HalfBandOversampler> oversamplers;
    int oversamplerIndex = 0;
    int oversamplingFactor = 1;
    std::atomic<bool> prepareRequested { false };
    /** Set by a format that lets the latency change only at activation: prepareRequested is then
        left to the next prepareToPlay instead of being served in the audio callback. */
    std::atomic<bool> holdsOversamplingUntilPrepare { false };
    int page = 0;
    torvel::DiodeClipper diodeClipper;
    /** Pre-emphasis, post and de-emphasis high shelves around the clipper, and the output gain.
        juce::IIRFilters that the render also runs in inline loops. */
    struct OverdriveShelves
    {
        torvel::IirBlockFilter preEmphasis;
        torvel::IirBlockFilter post;
        torvel::IirBlockFilter deEmphasis;
        float outputGain = 0.9179098f;
    } overdriveShelves;
    /** The up-sampled block after the pre-emphasis and the soft limiter's arctangent:
        oversamplingFactor x blockSize samples, sized by the prepare step. */
    juce::AudioBuffer<float> overdriveBuffer;
    torvel::Echo echo;
    torvel::Phaser phaser;
    torvel::Flanger flanger;
    /** The render's copy of effectOrder, taken once per block. */
    std::array<int, 3> activeEffectOrder { { 0, 1, 2 } };
    EffectOrder effectOrder;
    /** The pedals (echo, flanger, phaser) that were on when the window's FX lamp switched them all
        off, so that the lamp can switch the same ones on again. Message thread. */
    std::array<bool, 3> pedalShownEnabled { { false, false, false } };
    bool caseSound = true;
    /** Raised (release) by triggerCaseKnock after the fields below; cleared by the render at the
        end of the sample. */
    std::atomic<bool> caseKnockPlaying { false };
    double caseKnockSpeed = 1.0;
    std::atomic<double> caseKnockSpeedOffset { 1.0 };
    std::atomic<double> caseKnockPosition { 0.0 };
    /** The six decoded case-knock samples with their readers and rates, shared read-only by every
        organ of the process; set in the constructor and kept until destruction. */
    std::shared_ptr<const CaseKnockSounds> caseKnocks;
    std::atomic<int> caseKnockIndex { 0 };
    juce::OggVorbisAudioFormat oggFormat;
    MidiLearnState midiLearn;
    juce::MidiKeyboardState keyboardState;
    OnScreenKeyboardQueue keyboardQueue { keyboardState };
    /** Set once the window half has heard of the first preparation (the host's, never a block
        step's re-preparation, which runs on the audio thread). */
    std::atomic<bool> windowHalfHeardOfPreparation { false };
    /** Look-and-feel, skin cache, notification check and editor: set once by the plug-in factory,
        right after construction. Declared last, so that it goes first. */
    std::unique_ptr<ProcessorWindowHalf> windowHalf;

private:
    static BusesProperties organBuses();
    void decodeCaseKnockSamples();
    void resizeWorkBuffers (int numSamples);
    /** The prepare step. keys: released for the host's prepare, a new start; kept for the audio
        callback's own repeat of it after a new "Oversampling", which comes while the musician
        plays: the keys down (the host's and the on-screen keyboard's) sound on through it and end
        on their note-off. */
    void prepare (double newSampleRate, int maximumBlockSize, CantifloraToneGenerator::HeldKeys keys);
    /** Prepares the reverb and cabinet responses for sampleRate and blockSize. Preparing thread. */
    void loadImpulseResponses();
    void reportLatency() noexcept;
    /** The oversampler that the "Oversampling" parameter selects. */
    int chosenOversamplerIndex() const noexcept;
    double tempoFromPlayHead() const noexcept;
    /** Renders numSamples of stereo into output from sample 0, playing the MIDI events that lie at
        midiStart .. midiStart + numSamples of the host block. Audio thread. */
    void renderBlock (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi, int midiStart, int numSamples) noexcept;
    void renderInSlices (juce::AudioBuffer<float>& buffer, int numOutputs, const juce::MidiBuffer& midi, int numSamples) noexcept;
    /** Collects the slice's MIDI into renderMidi: first all-notes-off on every channel when asked
        for (after pedal-ups when releasesPedals), then the slice's events (key-range filter
        applied, learned controllers applied), then the on-screen keyboard's. Audio thread. */
    void prepareSliceMidi (const juce::MidiBuffer& midi, int midiStart, int numSamples, bool releasesPedals) noexcept;
    /** The tone generators, voice buses, mix, high-pass, shelves and volume into channel 0. */
    void renderOrganTone (juce::AudioBuffer<float>& output, int numSamples) noexcept;
    void filterVoiceBuses (int numSamples) noexcept;
    void scaleVoiceBuses (int numSamples) noexcept;
    void mixVoiceBuses (float* out, int numSamples) noexcept;
    void mixVoiceBusesSideBySide (float* out, int numSamples) noexcept;
    /** One sample of the five filtered buses: compensated, summed and sagged by the loading. */
    float sumVoiceBuses (float voxI, float voxII, float voxIII, float voxIV, float voxV) noexcept;
    float loadingTarget() const noexcept;
    /** Steps 1 to 12 of the parameter mapping for one tone generator. */
    void mapToneGenerator (CantifloraToneGenerator& generator) noexcept;
    /** Stops every note and clears the voice path, so that nothing of it sounds when the organ
        plays again. Audio thread, or the prepare step. */
    void silenceVoice() noexcept;
    void setUpVoicePathFilters() noexcept;
    /** Steps 15 to 22 of the parameter mapping: the three pedals. */
    void mapPedals() noexcept;
    /** Mixes the reverb into the mono signal in channel 0 and makes the output stereo. */
    void renderReverb (juce::AudioBuffer<float>& output, int numSamples) noexcept;
    /** The stages after the key clicks: overdrive, clamp, case knock, reverb, pedals, cabinet. */
    void renderEffects (juce::AudioBuffer<float>& output, int numSamples) noexcept;
    void renderCaseKnock (float* channel, int numSamples) noexcept;
    void renderPedals (juce::AudioBuffer<float>& output, int numSamples) noexcept;
    /** The overdrive chain and the mix over the up-sampled block in data, shaped its scratch, with
        the overdrive's ramps stepped per sample (isRamping) or a settled mix m. withLastStage: the
        oversampler's last stage runs in the same loop, up from halfRate into data and down from
        data back into halfRate (length / 2 samples). */
    template <bool isRamping, bool withLastStage>
    void runOverdriveChain (float* halfRate, float* data, float* shaped, int length, float m) noexcept;

    /** The MIDI of the slice being rendered, after filtering and merging. Sized by the prepare step. */
    juce::MidiBuffer renderMidi;
    /** Length of the host block being rendered: events at or past it belong to its last slice. */
    int hostBlockLength = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CantifloraProcessor)
};
