#pragma once

#include "ProductInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** Framework base of the product's audio processor: product and maker names, the fixed answers a
    host gets, the current rate and block size, the bypass flag and the window options.
    The concrete processor constructs the virtual juce::AudioProcessor base with its bus layout. */
class TorvelProcessor : public virtual juce::AudioProcessor
{
public:
    TorvelProcessor (const juce::String& productName, const juce::String& companyName);
    ~TorvelProcessor() override = default;

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;
    const juce::String getName() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool silenceInProducesSilenceOut() const { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    bool hasEditor() const override { return true; }

    /** Stores the bypass flag; the audio callback renders nothing while it is set. Audio thread. */
    virtual void setBypassed (bool value) noexcept { bypassed = value; }

    /** Tells the host that the state it saves changed beyond the parameters (the locks, the pedal
        order, the current preset), so that it knows its project changed: the CLAP adapter marks
        the project dirty, the VST2 client sends a display update. For the user's changes only; a
        state the host restores itself is never reported back. Message thread. */
    void savedStateChanged();

    bool bypassed = false;
    juce::String currentPreset;
    double windowScale = 1.0;
    float brightness = 0.0f;
    float contrast = 0.0f;
    // The MIDI channel a standalone build listens to, -1 for all or 1 to 16; written on the message
    // thread, read by the audio thread.
    std::atomic<int> midiChannel { -1 };
    juce::StringArray lockedParameters;
    juce::String lockedParametersText;
    double sampleRate = 44100.0;
    int blockSize = 256;
    // Chosen so that the first prepare always counts as a change of rate and block size.
    double loadedSampleRate = 22050.123;
    int loadedBlockSize = 542;
    juce::AudioBuffer<float> workBuffer;
    std::atomic<bool> recomputeRequested { false };
    int refreshIntervalMs = 55;
    bool leftHandedMouse = false;
    bool accelerateGui = false;
    ProductInfo productInfo;

private:
    const juce::String productDisplayName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvelProcessor)
};
