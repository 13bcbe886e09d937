/*
 * Drives the tone generator of a divider organ through its block interface and checks pitch,
 * footage levels, key handling, vibrato, drift and silence. Most cases get a prepared generator
 * from makeGenerator, send MIDI with the first block of render, then measure the output or read
 * the state of the core. Sound is made in chunks of 16 samples; what a block does not use is kept
 * for the next one, and glides and modulation advance per chunk. Switches and bias levels become
 * targets only when updateVoicing is called, and the sounding levels then glide towards them.
 */
#include "engine/CantifloraToneGenerator.h"

#include "PitchMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using Organ = torvel::DividerOrgan;

// The tests fill this by position, so the order of the fields matters. A bare { true } means the
// 8' footage alone with the default bias levels.
struct Voicing
{
    bool eight = false;
    bool four = false;
    bool two = false;
    // Bias levels of a footage's own pitch and of its two octaves above.
    float own = 0.70f;
    float first = 0.26f;
    float second = 0.16f;
};

/** A generator prepared at a rate with a voicing applied the way the parameter mapping applies it. */
std::unique_ptr<CantifloraToneGenerator> makeGenerator (double sampleRate, const Voicing& voicing)
{
    auto generator = std::make_unique<CantifloraToneGenerator>();
    generator->prepare (sampleRate);
    generator->setFootage (0, voicing.eight);
    generator->setFootage (1, voicing.four);
    generator->setFootage (2, voicing.two);
    generator->setBias (0.5f, voicing.own, voicing.first, voicing.second);
    // Has to follow the footage and bias calls, since it works out the level targets from them.
    generator->updateVoicing();
    // Attack and release of 1 ms keep the notes close to their full level for nearly the whole
    // rendered stretch.
    generator->setParameterValue (Organ::attackMs, 1.0f, CantifloraToneGenerator::envelopeTimesBit);
    generator->setParameterValue (Organ::releaseMs, 1.0f, CantifloraToneGenerator::envelopeTimesBit);
    return generator;
}

// The messages share position 0 and play in list order, which the pedal tests depend on.
juce::MidiBuffer notes (std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer buffer;
    for (const auto& message : messages)
        buffer.addEvent (message, 0);
    return buffer;
}

/** Renders numSamples in blocks of blockSize; midi goes with the first block only. */
std::vector<float> render (CantifloraToneGenerator& generator, int numSamples, int blockSize, const juce::MidiBuffer& midi = {})
{
    std::vector<float> out;
    juce::AudioBuffer<float> block (1, blockSize);
    const juce::MidiBuffer none;
    for (int done = 0; done < numSamples; done += blockSize)
    {
        // The last block may be shorter: 48000 samples in blocks of 512 end with one of 384. The
        // buffer keeps its size and only n samples are asked for and copied.
        const int n = std::min (blockSize, numSamples - done);
        // The same buffer serves every block, so the samples of the previous one have to go.
        block.clear();
        generator.processBlock (block, done == 0 ? midi : none, n);
        out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + n);
    }
    return out;
}

// Positive when hz is the higher of the two; one semitone up gives 100.
double centsBetween (double hz, double reference)
{
    return 1200.0 * std::log2 (hz / reference);
}

TEST (CantifloraToneGenerator, FundamentalFollowsMasterTuneAtEveryRate)
{
    // Only the key's own pitch sounds: a square at the note's frequency.
    const Voicing ownPitchOnly { true, false, false, 1.0f, 0.0f, 0.0f };
    for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (const float masterHz : { 420.0f, 440.0f, 460.0f, 480.0f })
        {
            auto generator = makeGenerator (sampleRate, ownPitchOnly);
            generator->setParameterValue (Organ::masterHz, masterHz, CantifloraToneGenerator::retuneBit);
            // Key 69 is the tuning note itself, so its frequency should equal masterHz with no
            // further conversion.
            const auto out = render (*generator, static_cast<int> (sampleRate), 512, notes ({ juce::MidiMessage::noteOn (1, 69, 1.0f) }));
            const double hz = enginetest::measuredFrequency (out, static_cast<size_t> (sampleRate / 5), sampleRate);
            EXPECT_NEAR (centsBetween (hz, masterHz), 0.0, 0.5) << sampleRate << " Hz rate, A = " << masterHz;
        }
}

TEST (CantifloraToneGenerator, EachFootageSoundsAtItsOctave)
{
    struct Case
    {
        Voicing voicing;
        double expectedHz;
    };
    // Key 57 is the A at 220 Hz. The 4' footage doubles that and the 2' footage doubles it again.
    for (const auto& c : { Case { { true, false, false, 1.0f, 0.0f, 0.0f }, 220.0 },
                           Case { { false, true, false, 1.0f, 0.0f, 0.0f }, 440.0 },
                           Case { { false, false, true, 1.0f, 0.0f, 0.0f }, 880.0 } })
    {
        auto generator = makeGenerator (48000.0, c.voicing);
        const auto out = render (*generator, 48000, 256, notes ({ juce::MidiMessage::noteOn (3, 57, 0.5f) }));
        EXPECT_NEAR (centsBetween (enginetest::measuredFrequency (out, 9600, 48000.0), c.expectedHz), 0.0, 0.5) << c.expectedHz;
    }
}

TEST (CantifloraToneGenerator, KeyTuningMovesEveryOctaveOfItsPitchClass)
{
    const Voicing ownPitchOnly { true, false, false, 1.0f, 0.0f, 0.0f };
    // These keys are the A of six octaves. One tuning value has to move all of them equally.
    for (const int key : { 33, 45, 57, 69, 81, 93 })
        for (const auto& [aCents, expectedCents] : { std::pair { 50.0f, 50.0 }, std::pair { -100.0f, -100.0 } })
        {
            auto generator = makeGenerator (44100.0, ownPitchOnly);
            // Generator 10 gives every A; the mapping writes the player's tuning to both fields.
            generator->getCore().setBaseDetune (10, aCents);
            generator->getCore().setDetune (10, aCents);
            // The tuning is written after the detunes, so that the retune it asks for takes them
            // into account.
            generator->setParameterValue (Organ::masterHz, 440.0f, CantifloraToneGenerator::retuneBit);

            const auto out = render (*generator, 88200, 441, notes ({ juce::MidiMessage::noteOn (1, key, 1.0f) }));
            // Equal temperament from A = 440: key 57 lies 12 semitones below, which gives 220 Hz.
            const double nominal = 440.0 * std::pow (2.0, (key - 69) / 12.0);
            EXPECT_NEAR (centsBetween (enginetest::measuredFrequency (out, 8820, 44100.0), nominal), expectedCents, 0.5) << "key " << key;

            // A neighbouring pitch class is untouched.
            auto other = makeGenerator (44100.0, ownPitchOnly);
            other->getCore().setDetune (10, aCents);
            other->setParameterValue (Organ::masterHz, 440.0f, CantifloraToneGenerator::retuneBit);
            // Two semitones up is the B, served by another generator. Next to key 69 it should
            // stay at about 493.9 Hz.
            const auto neighbour = render (*other, 88200, 441, notes ({ juce::MidiMessage::noteOn (1, key + 2, 1.0f) }));
            EXPECT_NEAR (centsBetween (enginetest::measuredFrequency (neighbour, 8820, 44100.0), nominal * std::pow (2.0, 2.0 / 12.0)), 0.0, 0.5);
        }
}

TEST (CantifloraToneGenerator, BlockSplittingDoesNotChangeTheOutput)
{
    // Once the footage glide has settled (settings reach the core at block starts), the output does
    // not depend on how the host cuts it into blocks.
    const Voicing full { true, true, true };
    const auto midi = notes ({ juce::MidiMessage::noteOn (1, 60, 1.0f), juce::MidiMessage::noteOn (1, 64, 1.0f) });
    // 2000 samples are exactly 125 chunks: more than the 88 steps of the glide, with no samples
    // left over. Every generator therefore starts the comparison in the same state.
    auto settled = [&] {
        auto generator = makeGenerator (44100.0, full);
        render (*generator, 2000, 100);
        return generator;
    };
    auto reference = settled();
    const auto whole = render (*reference, 4000, 4000, midi);

    // The sizes lie below, at and just above the chunk of 16, and 333 is no multiple of it, so
    // kept samples are used in many different amounts.
    for (const int blockSize : { 1, 6, 10, 15, 16, 17, 64, 333 })
    {
        auto generator = settled();
        const auto split = render (*generator, 4000, blockSize, midi);
        ASSERT_EQ (split.size(), whole.size());
        // Exact equality is intended: splitting may not change even the rounding.
        for (size_t i = 0; i < whole.size(); ++i)
            ASSERT_EQ (split[i], whole[i]) << "block size " << blockSize << ", sample " << i;
    }
}

TEST (CantifloraToneGenerator, ShortBlockKeepsTheRestOfItsChunk)
{
    // The footage glide advances once per rendered chunk: it counts chunks.
    auto generator = makeGenerator (44100.0, { true, false, false });
    // Parameter 2 reads back the gliding level of the first footage, not the target it is heading
    // for.
    const float start = generator->getParameterValue (2);
    // Ten samples need one chunk of 16 and leave six, which the next call uses up without
    // rendering another.
    render (*generator, 10, 10);
    const float afterOne = generator->getParameterValue (2);
    EXPECT_GT (afterOne, start);
    render (*generator, 6, 6);
    EXPECT_EQ (generator->getParameterValue (2), afterOne) << "the 6 samples came from the kept chunk";
    // Nothing is kept any more, so even a single sample needs a new chunk and moves the glide one
    // step.
    render (*generator, 1, 1);
    EXPECT_GT (generator->getParameterValue (2), afterOne);
}

TEST (CantifloraToneGenerator, FootageChangeGlidesOverTwoMillisecondsOfChunks)
{
    // Starts with the footages off, so that the level climbs from 0 when the first one is switched
    // on below.
    auto generator = makeGenerator (44100.0, {});
    generator->setFootage (0, true);
    generator->updateVoicing();

    // floor (0.002 * 44100) = 88 chunk steps.
    for (int chunk = 1; chunk <= 88; ++chunk)
    {
        // One block of 16 samples is one chunk and so one step; after 44 of them the level should
        // be 0.35.
        render (*generator, 16, 16);
        ASSERT_NEAR (generator->getParameterValue (2), 0.7f * static_cast<float> (chunk) / 88.0f, 1e-5f) << chunk;
    }
    // The final step has to land on the target itself, not merely close to it.
    EXPECT_EQ (generator->getParameterValue (2), 0.7f);
}

TEST (CantifloraToneGenerator, VoicingFormulas)
{
    // Switches and bias levels go in, and five footage level targets come out, the later ones for
    // the higher octaves.
    struct Case
    {
        const char* name;
        bool voxIII;
        bool eight, four, two;
        float own, first, second, leakage;
        float expected[5];
    };
    // A footage puts own, first and second on successive levels from its own octave up. With all
    // three on, level 1 is 0.26 + 0.7 = 0.96 and level 3 is 0.16 + 0.26 = 0.42. Leakage alone
    // gives 0.125 x own, 0.375 x first and 0.5 x second on levels 2 to 4; the next two rows with
    // 2' or VOX III voicing gain 0.025, 0.075 and 0.1 instead. In the last row the 8' is weighted
    // 0.14 and the 2' 0.707, so level 2 is 0.14 x 0.16 + 0.707 x 0.7 = 0.5173.
    const Case cases[] = {
        { "all footages", false, true, true, true, 0.7f, 0.26f, 0.16f, 0.0f, { 0.7f, 0.96f, 0.99f, 0.42f, 0.16f } },
        { "nothing on is silent", false, false, false, false, 0.7f, 0.26f, 0.16f, 0.0f, { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { "leakage alone", false, false, false, false, 0.7f, 0.26f, 0.16f, 1.0f, { 0.0f, 0.0f, 0.0875f, 0.0975f, 0.08f } },
        { "leakage without 2'", false, true, false, false, 0.7f, 0.26f, 0.16f, 1.0f, { 0.7f, 0.26f, 0.2475f, 0.0975f, 0.08f } },
        { "2' with leakage", false, false, false, true, 0.8f, 0.7f, 0.26f, 1.0f, { 0.0f, 0.0f, 0.825f, 0.775f, 0.36f } },
        { "original VOX III without 2'", true, true, true, false, 0.7f, 0.26f, 0.16f, 1.0f, { 0.0f, 0.0f, 0.725f, 0.335f, 0.26f } },
        { "original VOX III with 2' and 8'", true, true, false, true, 0.7f, 0.26f, 0.16f, 0.0f, { 0.098f, 0.0364f, 0.5173f, 0.18382f, 0.11312f } },
    };

    for (const auto& c : cases)
    {
        // The generator is neither prepared nor rendered: the targets are ready after
        // updateVoicing, whereas the gliding levels would need chunks to follow.
        CantifloraToneGenerator generator;
        generator.setVoxIIIOriginalVoicing (c.voxIII);
        generator.setFootage (0, c.eight);
        generator.setFootage (1, c.four);
        generator.setFootage (2, c.two);
        generator.setBias (0.5f, c.own, c.first, c.second);
        generator.setLeakage (c.leakage);
        generator.updateVoicing();
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR (generator.getFootageTarget (k), c.expected[k], 1e-6f) << c.name << ", level " << k;
    }
}

TEST (CantifloraToneGenerator, NoteOnWithVelocityZeroReleasesOnAnyChannel)
{
    auto generator = makeGenerator (44100.0, { true });
    render (*generator, 64, 64, notes ({ juce::MidiMessage::noteOn (16, 60, 1.0f), juce::MidiMessage::noteOn (5, 62, 1.0f) }));
    EXPECT_EQ (generator->getCore().getKeysDown(), 2);
    // The cast picks the overload that takes a velocity byte instead of a float. Key 62 was
    // pressed on channel 5 and is released on channel 9, so channels must not matter.
    render (*generator, 64, 64, notes ({ juce::MidiMessage::noteOn (16, 60, static_cast<juce::uint8> (0)), juce::MidiMessage::noteOff (9, 62) }));
    EXPECT_EQ (generator->getCore().getKeysDown(), 0);
}

TEST (CantifloraToneGenerator, SustainPedalHoldsAndReleases)
{
    auto generator = makeGenerator (44100.0, { true });
    const auto& core = generator->getCore();
    // A controller value of 1 already counts as pedal down; only the value 0, sent further below,
    // lifts it.
    render (*generator, 64, 64, notes ({ juce::MidiMessage::noteOn (1, 60, 1.0f), juce::MidiMessage::controllerEvent (1, 64, 1) }));
    // Key 60 was pressed before the pedal and key 62 after it. Both are let go, and the count of 2
    // shows that held keys still count as down.
    render (*generator, 64, 64, notes ({ juce::MidiMessage::noteOff (1, 60), juce::MidiMessage::noteOn (1, 62, 1.0f), juce::MidiMessage::noteOff (1, 62) }));
    EXPECT_EQ (core.getKeysDown(), 2);
    EXPECT_TRUE (core.isHeld (60));

    // Pressed again while held: it still stops when the pedal comes up.
    render (*generator, 64, 64, notes ({ juce::MidiMessage::noteOn (1, 60, 1.0f) }));
    // Key 60 never gets a note-off for its second press, so lifting the pedal has to end it
    // without one.
    render (*generator, 64, 64, notes ({ juce::MidiMessage::controllerEvent (1, 64, 0) }));
    EXPECT_EQ (core.getKeysDown(), 0);
    EXPECT_FALSE (core.isHeld (60));
    // Output 72 is among those that key 60 drives, so an open key may leave no contact closed on
    // it.
    EXPECT_EQ (core.getContacts (72), 0);
}

TEST (CantifloraToneGenerator, AllNotesOffAndAllSoundOffReleaseEveryKeyEvenHeldOnes)
{
    for (const int controller : { 120, 123 })
    {
        auto generator = makeGenerator (44100.0, { true });
        // Key 30 is held by the pedal alone while key 60 is still pressed, so both kinds of
        // sounding key are present.
        render (*generator, 4410, 441, notes ({ juce::MidiMessage::noteOn (1, 60, 1.0f), juce::MidiMessage::noteOn (1, 30, 1.0f), juce::MidiMessage::controllerEvent (1, 64, 127), juce::MidiMessage::noteOff (1, 30) }));
        ASSERT_EQ (generator->getCore().getKeysDown(), 2);
        // The controller comes on channel 7 although the keys were pressed on channel 1, and the
        // pedal stays down.
        render (*generator, 64, 64, notes ({ juce::MidiMessage::controllerEvent (7, controller, 0) }));
        EXPECT_EQ (generator->getCore().getKeysDown(), 0) << controller;
        EXPECT_FALSE (generator->getCore().isHeld (30));

        // The outputs fade with the release instead of stopping dead.
        EXPECT_GT (generator->getCore().getOutputLevel (72), 0.0f);
        // One second is far more than the 1 ms release. The level approaches zero gradually, hence
        // a small limit instead of an exact zero.
        render (*generator, 44100, 512);
        EXPECT_LT (generator->getCore().getOutputLevel (72), 1e-6f);
    }
}

TEST (CantifloraToneGenerator, QueuedMessagesPlayInTheNextBlock)
{
    auto generator = makeGenerator (44100.0, { true });
    // The status bytes are note-ons for channels 1 and 4. They only wait in the queue, so the
    // count of keys stays 0 until a block is rendered.
    ASSERT_TRUE (generator->pushMidi (0x90, 60, 100));
    ASSERT_TRUE (generator->pushMidi (0x93, 67, 100));
    EXPECT_EQ (generator->getCore().getKeysDown(), 0);
    render (*generator, 16, 16);
    EXPECT_EQ (generator->getCore().getKeysDown(), 2);

    // 255 messages fit; the 256th is refused until the block has read them.
    int accepted = 0;
    // Counts until the first refusal. The block above has emptied the queue, so the count is its
    // full capacity; a queue that never refused would keep this loop running forever.
    while (generator->pushMidi (0x80, 60, 0))
        ++accepted;
    EXPECT_EQ (accepted, 255);
    render (*generator, 16, 16);
    EXPECT_TRUE (generator->pushMidi (0x80, 67, 0));
}

TEST (CantifloraToneGenerator, VibratoMovesThePitchEveryChunkWhileItIsOn)
{
    auto generator = makeGenerator (44100.0, { true, false, false, 1.0f, 0.0f, 0.0f });
    const auto& core = generator->getCore();
    render (*generator, 64, 64);
    // The period of one generator stands for the pitch. It must stay the same while the vibrato is
    // off.
    const auto fixed = core.getPeriod (0);
    for (int chunk = 0; chunk < 20; ++chunk)
    {
        render (*generator, 16, 16);
        ASSERT_EQ (core.getPeriod (0), fixed);
    }

    generator->setVibratoOn (true);
    generator->getVibratoLfo().setRate (6.0);
    generator->getVibratoLfo().setDepth (1.0f);
    auto previous = core.getPeriod (0);
    int changes = 0;
    double lowestCents = 0.0;
    double highestCents = 0.0;
    // 4000 chunks are 64000 samples, about 1.45 s, so the vibrato at 6 Hz passes through both
    // extremes more than eight times.
    for (int chunk = 0; chunk < 4000; ++chunk)
    {
        render (*generator, 16, 16);
        changes += core.getPeriod (0) != previous ? 1 : 0;
        previous = core.getPeriod (0);
        // A shorter period means a higher pitch, so the fixed period goes on top to make rising
        // pitch positive.
        const double cents = 1200.0 * std::log2 (static_cast<double> (fixed) / previous);
        lowestCents = std::min (lowestCents, cents);
        highestCents = std::max (highestCents, cents);
    }
    // Some neighbouring chunks may share a period, for instance where the vibrato turns around, so
    // not every chunk has to bring a change.
    EXPECT_GT (changes, 3000);
    // Half a semitone either way at full depth.
    EXPECT_NEAR (lowestCents, -50.0, 1.0);
    EXPECT_NEAR (highestCents, 50.0, 1.0);
}

TEST (CantifloraToneGenerator, DriftStaysWithinThirtyThreeCentsAndTheTuningLimit)
{
    auto generator = makeGenerator (44100.0, { true });
    auto& core = generator->getCore();
    // Generator 4 starts at 90 cents, where a full drift of 33 would reach 123. It is there to
    // show that the sum stops at 100.
    for (int i = 0; i < Organ::numGenerators; ++i)
        core.setBaseDetune (i, i == 4 ? 90.0f : 0.0f);
    generator->setDriftOn (true);
    for (int k = 0; k < CantifloraToneGenerator::numDriftLfos; ++k)
    {
        // Fixed seeds make the random drift the same on every run, so the widest offset below is
        // repeatable.
        generator->getDriftLfo (k).setRandomSeed (k + 1);
        generator->getDriftLfo (k).setRate (2.0);
        generator->getDriftLfo (k).setDepth (1.0f);
    }

    float widest = 0.0f;
    // 20000 chunks last about 7 s, some 14 periods at a rate of 2, which gives the drift time to
    // wander.
    for (int chunk = 0; chunk < 20000; ++chunk)
    {
        render (*generator, 16, 16);
        for (int i = 0; i < Organ::numGenerators; ++i)
        {
            const float offset = core.getDetune (i) - core.getBaseDetune (i);
            ASSERT_LE (std::abs (offset), 33.0f + 1e-4f);
            ASSERT_LE (core.getDetune (i), 100.0f);
            widest = std::max (widest, std::abs (offset));
        }
    }
    // The limits above would also hold with no drift at all, so some real movement is required.
    EXPECT_GT (widest, 5.0f);
}

TEST (CantifloraToneGenerator, PitchBendIsKeptButLeavesThePitchAlone)
{
    auto generator = makeGenerator (44100.0, { true });
    const auto before = generator->getCore().getPeriod (3);
    render (*generator, 64, 64, notes ({ juce::MidiMessage::pitchWheel (1, 16383) }));
    // The top wheel value is one step short of full scale: (16383 - 8192) / 8192 is about 0.9999,
    // within the tolerance.
    EXPECT_NEAR (generator->getPitchBend(), 1.0f, 1e-3f);
    EXPECT_EQ (generator->getCore().getPeriod (3), before);
}

TEST (CantifloraToneGenerator, AllFootagesOffIsExactSilence)
{
    auto generator = makeGenerator (48000.0, {});
    // The key is down and the bias levels are not zero, so the silence comes from the footage
    // switches alone.
    for (const float sample : render (*generator, 4800, 480, notes ({ juce::MidiMessage::noteOn (1, 60, 1.0f) })))
        ASSERT_EQ (sample, 0.0f);
}

TEST (CantifloraToneGenerator, PrepareOpensTheKeysWhileSoundingOutputsDecay)
{
    auto generator = makeGenerator (44100.0, { true });
    render (*generator, 4410, 441, notes ({ juce::MidiMessage::noteOn (1, 60, 1.0f) }));
    // Read just before the second prepare. No block is rendered in between, so the level
    // afterwards can be compared exactly.
    const float level = generator->getCore().getOutputLevel (72);
    ASSERT_GT (level, 0.1f);

    // Preparing for a new rate opens the keys but must not cut the level to zero, so the note can
    // fade in the blocks that follow.
    generator->prepare (48000.0);
    EXPECT_EQ (generator->getCore().getKeysDown(), 0);
    EXPECT_EQ (generator->getCore().getOutputLevel (72), level);
}

TEST (CantifloraToneGenerator, SilenceStopsTheSoundIncludingTheKeptSamples)
{
    auto generator = makeGenerator (44100.0, { true, true, true });
    render (*generator, 4410, 441, notes ({ juce::MidiMessage::noteOn (1, 60, 1.0f), juce::MidiMessage::noteOn (1, 67, 1.0f) }));
    render (*generator, 7, 7); // leaves 9 samples of a chunk for the next block

    // Unlike prepare, this must also end the sounding outputs and drop the samples kept from the
    // last chunk, which would otherwise begin the next block.
    generator->silence();
    EXPECT_EQ (generator->getCore().getKeysDown(), 0);
    // The first samples matter most, since kept ones would appear there. Zero is exact, so a
    // fading tail would fail as well.
    for (const float sample : render (*generator, 2000, 100))
        ASSERT_EQ (sample, 0.0f);
}
} // namespace
