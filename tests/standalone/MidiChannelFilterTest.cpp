// The MIDI channel a standalone build listens to: which events pass, and what the organ plays.
#include "core/MidiChannelFilter.h"
#include "core/CantifloraProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace standalonetest
{
namespace
{
/** Points XDG_DATA_HOME at a fresh folder for the object's life, so stored options start empty. */
struct ScopedDataHome
{
    // The old value is read in the initialiser, before the variable is overwritten. The
    // environment belongs to the whole process, so the object must be created before a processor
    // that should use the folder, and outlive it.
    ScopedDataHome()
        : previous (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}))
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("cantiflora-standalone-data", {});
        folder.createDirectory();
        setenv ("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedDataHome()
    {
        setenv ("XDG_DATA_HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }
    juce::String previous;
    juce::File folder;
};

// The wrapper type is not a constructor argument: JUCE's AudioProcessor picks it up from a static
// setting while it is being constructed. Setting it back to undefined keeps later processors from
// inheriting this one's type.
std::unique_ptr<CantifloraProcessor> makeProcessor (juce::AudioProcessor::WrapperType type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<CantifloraProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

/** Plays middle C on channel for a few blocks; the peak of the output. */
float peakOfNoteOn (CantifloraProcessor& processor, int channel)
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;
    constexpr int blocks = 8;
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    float peak = 0.0f;
    // The note starts at the first sample of block 0 and is never released. The other blocks carry
    // no events and give the sound time to build up: 8 blocks of 512 samples are 4096 samples,
    // about 93 ms.
    for (int block = 0; block < blocks; ++block)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (channel, 60, 0.9f), 0);
        processor.processBlock (buffer, midi);
        peak = juce::jmax (peak, buffer.getMagnitude (0, blockSize));
    }
    return peak;
}

// Peaks above this count as sound, so a faint residue in the output is not mistaken for a note.
constexpr float audible = 1.0e-3f;
} // namespace

TEST (MidiChannelFilter, PassesOnlyTheListenedChannel)
{
    // -1 listens to all channels and 1 to 16 to a single one. 0 is neither, so it is skipped.
    for (int listened = -1; listened <= 16; ++listened)
    {
        if (listened == 0)
            continue;
        for (int channel = 1; channel <= 16; ++channel)
        {
            const auto noteOn = juce::MidiMessage::noteOn (channel, 64, 0.5f);
            const auto controller = juce::MidiMessage::controllerEvent (channel, 7, 100);
            const auto expected = listened == -1 || listened == channel;
            EXPECT_EQ (MidiChannelFilter::passes (noteOn.getRawData(), noteOn.getRawDataSize(), listened), expected) << "note on channel " << channel << ", listening to " << listened;
            EXPECT_EQ (MidiChannelFilter::passes (controller.getRawData(), controller.getRawDataSize(), listened), expected) << "controller on channel " << channel << ", listening to " << listened;
        }
    }
}

TEST (MidiChannelFilter, MessagesWithoutChannelAndOverlongNotesPassOnlyForAll)
{
    const juce::uint8 clock[] = { 0xf8 };
    // Status 0x92 is a note on for channel 3 (the low four bits count from 0), and its note byte
    // 0x85 is 133, beyond the MIDI limit of 127. Listening to channel 3 therefore rejects it
    // although the channel matches.
    const juce::uint8 noteAbove127[] = { 0x92, 0x85, 0x40 };
    EXPECT_TRUE (MidiChannelFilter::passes (clock, 1, MidiChannelFilter::allChannels));
    EXPECT_FALSE (MidiChannelFilter::passes (clock, 1, 1));
    EXPECT_TRUE (MidiChannelFilter::passes (noteAbove127, 3, MidiChannelFilter::allChannels));
    EXPECT_FALSE (MidiChannelFilter::passes (noteAbove127, 3, 3));
}

TEST (MidiChannelFilter, AStandaloneOrganPlaysOnlyItsChannelAndAPlugInPlaysEveryChannel)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // Declared before the processors, so it is destroyed after them and they find the folder for
    // their whole life.
    ScopedDataHome data;
    struct Case
    {
        juce::AudioProcessor::WrapperType type;
        int listened, played;
        bool sounds;
    };
    // The last two rows use the same channels as the silent standalone row, 5 and 6, yet must
    // sound: the chosen channel has no effect outside the standalone wrapper.
    const Case cases[] = {
        { juce::AudioProcessor::wrapperType_Standalone, -1, 1, true },
        { juce::AudioProcessor::wrapperType_Standalone, -1, 16, true },
        { juce::AudioProcessor::wrapperType_Standalone, 5, 5, true },
        { juce::AudioProcessor::wrapperType_Standalone, 5, 6, false },
        { juce::AudioProcessor::wrapperType_Standalone, 16, 1, false },
        { juce::AudioProcessor::wrapperType_VST, 5, 6, true },
        { juce::AudioProcessor::wrapperType_Undefined, 5, 6, true },
    };
    for (const auto& c : cases)
    {
        // A new processor for each case, so a note still sounding from one case cannot raise the
        // peak of the next.
        const auto processor = makeProcessor (c.type);
        processor->midiChannel = c.listened;
        const auto peak = peakOfNoteOn (*processor, c.played);
        EXPECT_EQ (peak > audible, c.sounds) << "listening to " << c.listened << ", played on " << c.played << ", peak " << peak;
    }
}

TEST (MidiChannelFilter, TheChosenChannelIsKeptForTheNextRun)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ScopedDataHome data;
    {
        // This processor is gone before the next one is built, so the channel can reach the second
        // only through the saved options.
        const auto processor = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        processor->midiChannel = 9;
        processor->saveGlobalOptions();
    }
    const auto processor = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    EXPECT_EQ (processor->midiChannel.load(), 9);
    EXPECT_GT (peakOfNoteOn (*processor, 9), audible);
    // Another new processor, which has to load channel 9 as well: the note on channel 2 stays
    // silent, so the loaded value really filters. Reusing the one above would let its held note
    // sound on.
    EXPECT_LT (peakOfNoteOn (*makeProcessor (juce::AudioProcessor::wrapperType_Standalone), 2), audible);
}
} // namespace standalonetest
