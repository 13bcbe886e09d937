#pragma once

#include "support/AllocationProbe.h"
#include "support/ScopedEnvironment.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class CantifloraProcessor;

namespace testsupport
{
/** Points XDG_DATA_HOME at a fresh, empty folder below the test process's temporary data folder
    for the object's life, so that each test sees its own settings, presets and MIDI-learn map. */
class ScopedDataFolder
{
public:
    ScopedDataFolder();
    ~ScopedDataFolder();

    /** The folder XDG_DATA_HOME names while this object lives. */
    juce::File root() const { return folder; }
    /** The product's data folder below it (<root>/Quillmoore). */
    juce::File dataFolder() const { return folder.getChildFile ("Quillmoore"); }
    juce::File settingsFolder() const { return dataFolder().getChildFile ("Settings"); }
    juce::File presetRoot() const { return dataFolder().getChildFile ("Presets/Cantiflora"); }

private:
    juce::String previousValue;
    juce::File folder;
};

/** Counts the heap allocations made on the calling thread while it lives. */
class ScopedAllocationCounter
{
public:
    int count() const;

private:
    allocationprobe::ScopedCount counter;
};

/** A fresh processor with the message manager it needs, in its own data folder. */
struct ProcessorFixture
{
    ProcessorFixture();
    ~ProcessorFixture();

    juce::ScopedJuceInitialiser_GUI juce;
    ScopedDataFolder data;
    std::unique_ptr<CantifloraProcessor> processor;

    /** Builds a further processor in the same data folder. */
    std::unique_ptr<CantifloraProcessor> makeProcessor() const;
};

/** The processor's parameter at a host index. */
juce::AudioProcessorParameter& parameterAt (juce::AudioProcessor& processor, int index);

/** The processor's parameter with a display name; fails the test when there is none. */
juce::AudioProcessorParameter& parameterNamed (juce::AudioProcessor& processor, const juce::String& name);
} // namespace testsupport
