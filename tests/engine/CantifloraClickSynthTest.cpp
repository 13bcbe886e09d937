/*
 * Checks how a polyphonic click synthesiser hands MIDI to its voices, by rendering short blocks
 * and then reading voice state and output peaks. The cases build a synth with makeSynth and push
 * messages through renderBlock, so events take effect only while a block renders. A click fades to
 * silence by itself, but its voice stays active until released. A note-off releases voice 0,
 * whichever key it names, so later voices are freed by the all-notes-off controllers or by
 * stealing.
 */
#include "engine/CantifloraClickSynth.h"
#include "engine/CantifloraClick.h"
#include "engine/CantifloraSound.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
std::unique_ptr<torvel::CantifloraClickSynth> makeSynth (double sampleRate = 44100.0)
{
    // The voices are added and the rate is set before anything renders, because the envelope and
    // glide times of a voice are counted in samples.
    auto synth = std::make_unique<torvel::CantifloraClickSynth>();
    synth->addClickVoicesAndSound();
    synth->setCurrentPlaybackSampleRate (sampleRate);
    return synth;
}

/** Renders one block with the given messages at sample 0; returns the block. */
juce::AudioBuffer<float> renderBlock (torvel::CantifloraClickSynth& synth, std::initializer_list<juce::MidiMessage> messages, int numSamples = 512, int numChannels = 2)
{
    juce::MidiBuffer midi;
    // Events at the same position keep the order in which they were added, so the order of the
    // list is the order in which the synth sees them.
    for (const auto& message : messages)
        midi.addEvent (message, 0);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    // The buffer starts with undefined contents and voices add to what is there, so without
    // clearing the silence checks would read garbage.
    buffer.clear();
    synth.renderNextBlock (buffer, midi, 0, numSamples);
    return buffer;
}

int activeVoices (torvel::CantifloraClickSynth& synth)
{
    int count = 0;
    // An active voice need not be audible: one whose click has decayed still counts here until its
    // release has ended.
    for (int i = 0; i < synth.getNumVoices(); ++i)
        count += synth.getVoice (i)->isVoiceActive() ? 1 : 0;
    return count;
}

TEST (CantifloraClickSynth, SoundCoversNotesZeroToOneHundredTwentySix)
{
    torvel::CantifloraSound sound;
    EXPECT_TRUE (sound.appliesToNote (0));
    EXPECT_TRUE (sound.appliesToNote (126));
    EXPECT_FALSE (sound.appliesToNote (127));
    EXPECT_FALSE (sound.appliesToNote (-1));
    EXPECT_FALSE (sound.appliesToNote (128));
    EXPECT_TRUE (sound.appliesToChannel (16));
}

TEST (CantifloraClickSynth, NoteOneHundredTwentySevenStartsNoClick)
{
    auto synth = makeSynth();
    const auto silent = renderBlock (*synth, { juce::MidiMessage::noteOn (1, 127, 1.0f) });
    EXPECT_EQ (activeVoices (*synth), 0);
    EXPECT_EQ (silent.getMagnitude (0, 512), 0.0f);

    // Key 126 on the same synth shows that the silence before came from the key number and not
    // from a synth that cannot sound.
    const auto click = renderBlock (*synth, { juce::MidiMessage::noteOn (1, 126, 1.0f) });
    EXPECT_EQ (activeVoices (*synth), 1);
    EXPECT_GT (click.getMagnitude (0, 0, 512), 0.0f);
}

TEST (CantifloraClickSynth, EveryNoteOnStartsItsOwnVoiceEvenOnTheSameKey)
{
    auto synth = makeSynth();
    // The block of 512 samples outlasts a 10 ms release, 441 samples at 44100 Hz. Had the second
    // note-on released the first voice, that voice would be free by now and the count would be 1.
    renderBlock (*synth, { juce::MidiMessage::noteOn (1, 60, 1.0f), juce::MidiMessage::noteOn (1, 60, 0.2f) });
    EXPECT_EQ (activeVoices (*synth), 2);
}

TEST (CantifloraClickSynth, NoteOffReleasesOnlyTheFirstVoice)
{
    auto synth = makeSynth();
    renderBlock (*synth, { juce::MidiMessage::noteOn (1, 60, 1.0f), juce::MidiMessage::noteOn (1, 64, 1.0f) });
    // The checks below address voices by index, so they first make sure that the notes took voices
    // 0 and 1 in order.
    ASSERT_EQ (synth->getVoice (0)->getCurrentlyPlayingNote(), 60);
    ASSERT_EQ (synth->getVoice (1)->getCurrentlyPlayingNote(), 64);

    // The note-off names key 64, which voice 1 plays, yet voice 0 with key 60 is the one released.
    renderBlock (*synth, { juce::MidiMessage::noteOff (1, 64) });
    EXPECT_FALSE (synth->getVoice (0)->isKeyDown());
    EXPECT_TRUE (synth->getVoice (1)->isKeyDown());

    // The released first voice finishes its release and frees itself; the other stays.
    renderBlock (*synth, {}, 2048);
    EXPECT_FALSE (synth->getVoice (0)->isVoiceActive());
    EXPECT_TRUE (synth->getVoice (1)->isVoiceActive());
}

TEST (CantifloraClickSynth, SustainPedalKeepsTheFirstVoice)
{
    auto synth = makeSynth();
    // The pedal goes down ahead of the note. The 2048 samples after the note-off, about 46 ms,
    // would be ample for a release to free the voice.
    renderBlock (*synth, { juce::MidiMessage::controllerEvent (1, 64, 127), juce::MidiMessage::noteOn (1, 60, 1.0f) });
    renderBlock (*synth, { juce::MidiMessage::noteOff (1, 60) }, 2048);
    EXPECT_TRUE (synth->getVoice (0)->isVoiceActive());
}

TEST (CantifloraClickSynth, ThirteenthNoteStealsAVoice)
{
    auto synth = makeSynth();
    // Keys 40 to 51 occupy twelve voices; none gets a note-off, so they stay active although their
    // clicks fade.
    for (int note = 40; note < 52; ++note)
        renderBlock (*synth, { juce::MidiMessage::noteOn (1, note, 1.0f) }, 64);
    EXPECT_EQ (activeVoices (*synth), 12);

    renderBlock (*synth, { juce::MidiMessage::noteOn (1, 90, 1.0f) }, 64);
    EXPECT_EQ (activeVoices (*synth), 12);
    // A count of 12 would also result if the new note were dropped, so key 90 has to be found on
    // exactly one voice.
    int playing90 = 0;
    for (int i = 0; i < synth->getNumVoices(); ++i)
        playing90 += synth->getVoice (i)->getCurrentlyPlayingNote() == 90 ? 1 : 0;
    EXPECT_EQ (playing90, 1);
}

TEST (CantifloraClickSynth, AllNotesOffAndAllSoundOffReleaseEveryVoice)
{
    for (const int controller : { 120, 123 })
    {
        auto synth = makeSynth();
        renderBlock (*synth, { juce::MidiMessage::noteOn (2, 60, 1.0f), juce::MidiMessage::noteOn (2, 61, 1.0f), juce::MidiMessage::noteOn (2, 62, 1.0f) });
        ASSERT_EQ (activeVoices (*synth), 3);
        // The block is longer than the release, so voices that were released have also become
        // inactive by its end.
        renderBlock (*synth, { juce::MidiMessage::controllerEvent (2, controller, 0) }, 2048);
        EXPECT_EQ (activeVoices (*synth), 0) << controller;
    }
}

TEST (CantifloraClickSynth, ZeroLevelAddsNothing)
{
    auto synth = makeSynth();
    synth->setClickLevel (0.0f);
    renderBlock (*synth, {}, 1024); // let the level glide down
    const auto block = renderBlock (*synth, { juce::MidiMessage::noteOn (1, 60, 1.0f), juce::MidiMessage::noteOn (1, 72, 1.0f) });
    EXPECT_EQ (block.getMagnitude (0, 512), 0.0f);
}

TEST (CantifloraClickSynth, ClickLevelReachesEveryVoice)
{
    auto synth = makeSynth();
    synth->setClickLevel (0.2375f); // "Key Click" 0.5: 0.95 x 0.5^2
    for (int i = 0; i < synth->getNumVoices(); ++i)
        EXPECT_EQ (dynamic_cast<torvel::CantifloraClick*> (synth->getVoice (i))->getLevelTarget(), 0.2375f);

    // A louder level gives a proportionally louder click (same seeds on both).
    auto quiet = makeSynth();
    auto loud = makeSynth();
    // Voice i gets seed i in both synths, so detunes and phases agree and the peak ratio depends
    // on the level alone: 0.4 / 0.1 = 4.
    for (auto* synthesiser : { quiet.get(), loud.get() })
        for (int i = 0; i < synthesiser->getNumVoices(); ++i)
            dynamic_cast<torvel::CantifloraClick*> (synthesiser->getVoice (i))->setRandomSeed (i);
    quiet->setClickLevel (0.1f);
    loud->setClickLevel (0.4f);
    renderBlock (*quiet, {}, 1024);
    renderBlock (*loud, {}, 1024);
    const auto a = renderBlock (*quiet, { juce::MidiMessage::noteOn (1, 60, 1.0f) });
    const auto b = renderBlock (*loud, { juce::MidiMessage::noteOn (1, 60, 1.0f) });
    EXPECT_NEAR (b.getMagnitude (0, 0, 512) / a.getMagnitude (0, 0, 512), 4.0f, 1e-3f);
}

TEST (CantifloraClickSynth, MonoOutputGetsTheClick)
{
    auto synth = makeSynth();
    const auto block = renderBlock (*synth, { juce::MidiMessage::noteOn (1, 60, 1.0f) }, 512, 1);
    EXPECT_GT (block.getMagnitude (0, 0, 512), 0.0f);
}
} // namespace
