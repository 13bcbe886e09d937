/*
 * Checks the divider organ through its public calls: parameter clamping, tuning and rate, key and
 * pedal bookkeeping, envelopes, and the rendered audio. Each test builds its own organ, sets mix,
 * times or tuning, presses keys and then reads either the bookkeeping or the samples. A key closes
 * contacts, the contacts and the mix levels give each output a target level, and each rendered
 * chunk moves the output levels one envelope step towards those targets. So targets and contacts
 * can be checked without rendering, while output levels rise only after chunks have run.
 */
#include "engine/DividerOrgan.h"

#include "PitchMeasure.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using Organ = torvel::DividerOrgan;

// The caller owns the organ. Only the sample rate is set here, so mix, envelope times and tuning
// keep their defaults until a test sets them.
std::unique_ptr<Organ> makeOrgan (float sampleRate = 44100.0f)
{
    auto organ = std::make_unique<Organ>();
    organ->setSampleRate (sampleRate);
    return organ;
}

// With one contact open to the mix, a single key feeds a single output. For contact 1 that output
// has the key's own number, which is why tests press key 60 and read output 60. The contact index
// is not checked and must lie below numContacts.
void setOnlyContact (Organ& organ, int contact, float level)
{
    // The empty braces zero the other contacts, so a key's remaining octaves add nothing to the
    // sound.
    float levels[Organ::numContacts] {};
    levels[contact] = level;
    organ.setMixLevels (levels);
}

// Returns numChunks * chunkSize samples in order. Each chunk also advances the envelopes by one
// step, so the count chosen by a test decides how far the levels have moved.
std::vector<float> render (Organ& organ, int numChunks)
{
    std::vector<float> out (static_cast<size_t> (numChunks * Organ::chunkSize));
    for (int c = 0; c < numChunks; ++c)
        organ.renderChunk (out.data() + c * Organ::chunkSize);
    return out;
}

TEST (DividerOrgan, ClampParameterUsesTheDescriptorRanges)
{
    struct Case
    {
        int index;
        float value;
        float expected;
    };
    // Values outside a range land on its nearer end: index 13 turns 500 into 480 and 100 into 420.
    // Indices 14 and -1 lie outside the table and give 0 whatever the value.
    for (const auto& c : { Case { 0, -1.0f, 0.0f },
                           Case { 7, 2.0f, 1.0f },
                           Case { 3, 0.4f, 0.4f },
                           Case { 11, 0.0f, 1.0f },
                           Case { 12, 6000.0f, 5000.0f },
                           Case { 13, 500.0f, 480.0f },
                           Case { 13, 100.0f, 420.0f },
                           Case { 14, 3.0f, 0.0f },
                           Case { -1, 3.0f, 0.0f } })
        EXPECT_EQ (Organ::clampParameter (c.index, c.value), c.expected) << c.index << " " << c.value;
}

TEST (DividerOrgan, InvalidReferencePitchFallsBackToFourForty)
{
    for (const float hz : { 0.0f, -20.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        auto organ = makeOrgan();
        // A valid pitch other than 440 goes in first, so the 440 read back must come from the
        // rejected value and cannot be a leftover default.
        organ->setReferencePitch (450.0f);
        organ->setReferencePitch (hz);
        EXPECT_EQ (organ->getReferencePitch(), 440.0f) << hz;
    }
}

TEST (DividerOrgan, PeriodsAreTheTopOctaveNotesInQ24Samples)
{
    struct Case
    {
        float sampleRate;
        float referenceHz;
        float detuneCents;
    };
    for (const auto& c : { Case { 44100.0f, 440.0f, 0.0f },
                           Case { 22050.0f, 420.0f, -100.0f },
                           Case { 48000.0f, 480.0f, 100.0f },
                           Case { 96000.0f, 407.9f, -100.0f },
                           Case { 192000.0f, 494.1f, 100.0f },
                           Case { 192000.0f, 407.9f, -100.0f } })
    {
        auto organ = makeOrgan (c.sampleRate);
        for (int i = 0; i < Organ::numGenerators; ++i)
            organ->setDetune (i, c.detuneCents);
        organ->setReferencePitch (c.referenceHz);

        for (int i = 0; i < Organ::numGenerators; ++i)
        {
            // Generator i gives the edges of note 127 - i, whose output sounds an octave lower.
            const double noteHz = c.referenceHz * std::pow (2.0, (127 - i - 69) / 12.0 + c.detuneCents / 1200.0);
            const double samplesPerEdge = c.sampleRate / noteHz;
            // The period is a Q24 fixed-point count, so dividing by 2^24 gives samples per edge.
            // The tolerance is relative, which holds short and long periods to the same pitch
            // accuracy.
            EXPECT_NEAR (organ->getPeriod (i) / 16777216.0, samplesPerEdge, samplesPerEdge * 2e-7) << c.sampleRate << " Hz, generator " << i;
        }
    }

    // The example at 44.1 kHz: an edge every 3.516 samples for G, every 6.637 for G#.
    auto organ = makeOrgan();
    EXPECT_NEAR (organ->getPeriod (0) / 16777216.0, 3.516, 5e-4);
    EXPECT_NEAR (organ->getPeriod (11) / 16777216.0, 6.637, 5e-4);
}

TEST (DividerOrgan, HighestOutputFollowsTheRate)
{
    struct Case
    {
        float sampleRate;
        int highest;
    };
    // The value is an exclusive bound: 122 at 22.05 kHz means outputs 0 to 121 can sound. It stops
    // at 128, the number of outputs, and falls to 0 when the rate is too low for even the lowest
    // one.
    for (const auto& c : { Case { 8000.0f, 105 }, Case { 22050.0f, 122 }, Case { 29000.0f, 127 }, Case { 29700.0f, 128 }, Case { 44100.0f, 128 }, Case { 192000.0f, 128 }, Case { 10.0f, 0 } })
        EXPECT_EQ (makeOrgan (c.sampleRate)->getHighestOutput(), c.highest) << c.sampleRate;
}

TEST (DividerOrgan, EnvelopeCoefficientsCoverNinetyPercentInTheirTime)
{
    auto organ = makeOrgan();
    struct Case
    {
        float seconds;
        float coefficient;
    };
    // The expected values follow 1 - 0.1^(1 / (seconds * rate / 16 + 1)). For 0.01 s at 44.1 kHz
    // that is 27.5625 + 1 = 28.5625 steps, and 1 - 0.1^(1 / 28.5625) = 0.0775.
    for (const auto& c : { Case { 0.003f, 0.219971f }, Case { 0.004f, 0.174266f }, Case { 0.01f, 0.077452f }, Case { 0.2f, 0.004161f } })
    {
        organ->setAttackRelease (c.seconds, c.seconds);
        EXPECT_NEAR (organ->getAttackCoefficient(), c.coefficient, 1e-6) << c.seconds;
        EXPECT_NEAR (organ->getReleaseCoefficient(), c.coefficient, 1e-6) << c.seconds;
    }

    // Over time / chunk duration steps the level covers 90 % of its way.
    organ->setAttackRelease (0.1f, 0.05f);
    setOnlyContact (*organ, 1, 1.0f);
    organ->handleNote (60, true);
    // 0.1 s is 275.6 chunks, cut to 275 and raised to 276. After that many steps towards a target
    // of 1 the level is about 0.8995, inside the tolerance around 0.9.
    const int attackChunks = static_cast<int> (0.1 * 44100.0 / 16.0) + 1;
    render (*organ, attackChunks);
    EXPECT_NEAR (organ->getOutputLevel (60), 0.9f, 1e-3);
}

TEST (DividerOrgan, EveryLevelFollowsItsEnvelopeStepThroughLongHoldsAndEveryChange)
{
    // Each chunk, every output level moves by max (d, 0) * attack + min (d, 0) * release towards its
    // target (d = target - level), also after long holds in which nothing moves any more, and after
    // each kind of change: keys, contact levels, envelope times, the rate and releasing every key.
    auto organ = makeOrgan (48000.0f);
    float mix[Organ::numContacts] = { 0.1f, 0.3f, 0.2f, 0.15f, 0.1f, 0.05f, 0.02f, 0.01f };
    organ->setMixLevels (mix);
    organ->setAttackRelease (0.02f, 0.1f);

    // The model keeps floats, as the output levels are floats, because the comparison below is for
    // exact equality and wider arithmetic would round differently.
    std::vector<float> model (Organ::numOutputs, 0.0f);
    float out[Organ::chunkSize];
    // Runs the organ and the model in step and compares every output after each chunk. A failed
    // assertion leaves only this lambda, so the later stages still run and report against a model
    // that may already have diverged.
    auto runChunks = [&] (int numChunks, const char* stage) {
        for (int c = 0; c < numChunks; ++c)
        {
            organ->renderChunk (out);
            const juce::ScopedNoDenormals noDenormals; // as the chunk steps its envelopes
            for (int o = 0; o < Organ::numOutputs; ++o)
            {
                auto& level = model[static_cast<size_t> (o)];
                // The target is read after the chunk has rendered, so a mix change that the chunk
                // itself takes up is already included.
                const float d = organ->getTargetLevel (o) - level;
                // One of the two terms is zero, so a rising level uses only the attack coefficient
                // and a falling one only the release coefficient. Both are read afresh because the
                // stages change them.
                level += std::max (d, 0.0f) * organ->getAttackCoefficient() + std::min (d, 0.0f) * organ->getReleaseCoefficient();
                ASSERT_EQ (organ->getOutputLevel (o), level) << stage << ", chunk " << c << ", output " << o;
            }
        }
    };

    organ->handleNote (48, true);
    organ->handleNote (64, true);
    runChunks (3000, "held chord"); // two seconds: long past the attack
    organ->handleNote (67, true);
    runChunks (3000, "third key");
    mix[2] = 0.4f;
    organ->setMixLevels (mix);
    runChunks (3000, "contact level");
    organ->setAttackRelease (0.005f, 0.5f);
    organ->handleNote (48, false);
    runChunks (3000, "envelope times and a release");
    organ->setSampleRate (22050.0f); // the outputs above the new highest one fall silent at once
    // This jump is no envelope step, so the model has to be set by hand or the first chunk after
    // the rate change would differ.
    for (int o = organ->getHighestOutput(); o < Organ::numOutputs; ++o)
        model[static_cast<size_t> (o)] = 0.0f;
    runChunks (3000, "rate");
    organ->clearVoices (false);
    // 12000 chunks last about 8.7 s at 22.05 kHz, far beyond the 0.5 s release, so the comparison
    // also covers levels that have decayed to almost nothing.
    runChunks (12000, "every key released");
}

TEST (DividerOrgan, KeyClosesOctaveSpacedContactsBelowTheHighestOutput)
{
    auto organ = makeOrgan();
    // Every level is different, so a target reveals which contact feeds the output; a swapped pair
    // of contacts would show.
    const float levels[Organ::numContacts] = { 0.01f, 0.02f, 0.04f, 0.08f, 0.16f, 0.32f, 0.64f, 1.28f };
    organ->setMixLevels (levels);

    organ->handleNote (69, true);
    const int expectedOutputs[] = { 57, 69, 81, 93, 105, 117 }; // 129 would be above the range
    for (int contact = 0; contact < 6; ++contact)
    {
        const int output = expectedOutputs[contact];
        // Contact c of a key reaches output key + 12 * (c - 1) and shows as bit c of that output's
        // mask. For key 69, contact 0 gives output 57 with mask 0x01, and contact 5 gives output
        // 117 with mask 0x20.
        EXPECT_EQ (organ->getContacts (output), 1u << contact) << output;
        EXPECT_FLOAT_EQ (organ->getTargetLevel (output), levels[contact]) << output;
    }
    EXPECT_EQ (organ->getKeysDown(), 1);

    // Keys 0 to 11 have no sub contact; at 22.05 kHz the contacts stop below output 122.
    organ->handleNote (5, true);
    EXPECT_EQ (organ->getContacts (5), 0x02);

    auto slow = makeOrgan (22050.0f);
    slow->setMixLevels (levels);
    // Contact 3 of key 100 would reach output 124, above the bound of 122, so it stays open
    // although the key is down.
    slow->handleNote (100, true);
    EXPECT_EQ (slow->getContacts (88), 0x01);
    EXPECT_EQ (slow->getContacts (100), 0x02);
    EXPECT_EQ (slow->getContacts (112), 0x04);
    EXPECT_EQ (slow->getContacts (124), 0x00);

    organ->handleNote (69, false);
    for (const int output : expectedOutputs)
    {
        EXPECT_EQ (organ->getContacts (output), 0u);
        // The tolerance admits a rounding residue after the release; the contact mask above must
        // be exactly clear.
        EXPECT_NEAR (organ->getTargetLevel (output), 0.0f, 1e-7f);
    }
    EXPECT_EQ (organ->getKeysDown(), 1);
}

TEST (DividerOrgan, RepeatedNoteOnAndStrayNoteOffChangeNothing)
{
    auto organ = makeOrgan();
    setOnlyContact (*organ, 1, 0.5f);
    organ->handleNote (60, true);
    // If the second note-on were counted, the target would become 1.0 and two keys would be down.
    organ->handleNote (60, true);
    EXPECT_EQ (organ->getKeysDown(), 1);
    EXPECT_FLOAT_EQ (organ->getTargetLevel (60), 0.5f);

    organ->handleNote (61, false);
    EXPECT_EQ (organ->getKeysDown(), 1);

    // Note numbers are taken modulo 128.
    organ->handleNote (60 + 128, false);
    EXPECT_EQ (organ->getKeysDown(), 0);
}

TEST (DividerOrgan, PedalHoldsReleasedKeysUntilTheyAreReleasedAgain)
{
    auto organ = makeOrgan();
    setOnlyContact (*organ, 1, 0.5f);
    organ->handleNote (60, true);
    organ->setSustainPedal (true);
    // With the pedal down a note-off only marks the key as held: its contact stays closed and it
    // still counts as down.
    organ->handleNote (60, false);
    EXPECT_TRUE (organ->isHeld (60));
    EXPECT_EQ (organ->getContacts (60), 0x02);
    EXPECT_EQ (organ->getKeysDown(), 1);

    // Pressing a held key again changes nothing and keeps its mark.
    organ->handleNote (60, true);
    EXPECT_TRUE (organ->isHeld (60));
    EXPECT_EQ (organ->getKeysDown(), 1);

    // The pedal must go up before the note-off is repeated, since a note-off under the pedal would
    // only mark the key again.
    organ->setSustainPedal (false);
    organ->clearHeldMark (60);
    organ->handleNote (60, false);
    EXPECT_EQ (organ->getContacts (60), 0u);
    EXPECT_EQ (organ->getKeysDown(), 0);
}

TEST (DividerOrgan, RebuildAfterTheLastKeyClearsContactsWhileLevelsDecay)
{
    auto organ = makeOrgan();
    setOnlyContact (*organ, 1, 1.0f);
    organ->handleNote (60, true);
    organ->setSustainPedal (true);
    organ->handleNote (61, true);
    organ->handleNote (61, false); // held by the pedal
    render (*organ, 200);
    const float before = organ->getOutputLevel (60);
    ASSERT_GT (before, 0.9f);

    organ->setSustainPedal (false);
    organ->clearHeldMark (61);
    organ->handleNote (61, false);
    organ->handleNote (60, false);
    // The new level must not bring back a contact for key 60 or 61. The next chunk has to work out
    // the targets from no keys at all, which gives exactly zero.
    setOnlyContact (*organ, 1, 0.7f); // a mix change pending when no key is down
    render (*organ, 1);

    EXPECT_EQ (organ->getContacts (60), 0u);
    EXPECT_FALSE (organ->isHeld (61));
    EXPECT_EQ (organ->getTargetLevel (60), 0.0f);
    // One chunk is one release step. With a target of 0, the level falls by its own value times
    // the release coefficient.
    EXPECT_NEAR (organ->getOutputLevel (60), before * (1.0f - organ->getReleaseCoefficient()), 1e-6f);
}

TEST (DividerOrgan, SilentOutputsLeaveTheRingUntouched)
{
    auto organ = makeOrgan();
    float levels[Organ::numContacts] {};
    // The key's contacts close, but every level is zero, so the generators' edges carry steps of
    // size zero and the output must be exactly silent.
    organ->setMixLevels (levels);
    organ->handleNote (60, true);
    for (const float sample : render (*organ, 500))
        ASSERT_EQ (sample, 0.0f);
}

TEST (DividerOrgan, UnisonContactOfKey69IsA220HertzSquare)
{
    for (const float sampleRate : { 44100.0f, 48000.0f, 96000.0f })
    {
        auto organ = makeOrgan (sampleRate);
        setOnlyContact (*organ, 1, 1.0f);
        organ->setAttackRelease (0.001f, 0.001f);
        // Output 69 flips at each edge of note 69, which come at 440 Hz. A full cycle needs two
        // flips, hence 220 Hz.
        organ->handleNote (69, true);
        const auto out = render (*organ, static_cast<int> (sampleRate / 16.0f)); // one second

        // Skipping the first 0.2 s leaves out the attack and the offset it causes, which would
        // otherwise disturb both the frequency and the mean.
        const size_t settled = static_cast<size_t> (sampleRate * 0.2f);
        const double hz = enginetest::measuredFrequency (out, settled, sampleRate);
        EXPECT_NEAR (1200.0 * std::log2 (hz / 220.0), 0.0, 0.05) << sampleRate;

        // Half the period high, half low: the mean lies midway between the extremes.
        float lowest = 1e9f;
        float highest = -1e9f;
        double mean = 0.0;
        for (size_t i = settled; i < out.size(); ++i)
        {
            lowest = std::min (lowest, out[i]);
            highest = std::max (highest, out[i]);
            mean += out[i];
        }
        mean /= static_cast<double> (out.size() - settled);
        EXPECT_NEAR ((mean - lowest) / (highest - lowest), 0.5, 0.05) << sampleRate;
    }
}

TEST (DividerOrgan, ClearVoicesOpensEveryContact)
{
    auto organ = makeOrgan();
    setOnlyContact (*organ, 1, 1.0f);
    for (int key = 40; key < 50; ++key)
        organ->handleNote (key, true);
    render (*organ, 100);

    // Without the immediate flag the keys and contacts go but the levels stay, to decay over later
    // chunks. With the flag, as below, the levels drop to zero without any rendering.
    organ->clearVoices (false);
    EXPECT_EQ (organ->getKeysDown(), 0);
    EXPECT_EQ (organ->getContacts (45), 0u);
    EXPECT_GT (organ->getOutputLevel (45), 0.5f);

    organ->clearVoices (true);
    EXPECT_EQ (organ->getOutputLevel (45), 0.0f);
}

TEST (DividerOrgan, RaisingTheRateFromTwentyTwoKilohertzClearsNothing)
{
    auto organ = makeOrgan (22050.0f);
    setOnlyContact (*organ, 1, 1.0f);
    organ->handleNote (100, true);
    render (*organ, 100);
    const float level = organ->getOutputLevel (100);
    ASSERT_GT (level, 0.5f);

    // Raising the rate only lifts the bound from 122 to 128. Sounding outputs must keep their
    // exact level and contacts, whereas lowering it silences the outputs above the new bound.
    organ->setSampleRate (44100.0f);
    EXPECT_EQ (organ->getHighestOutput(), 128);
    EXPECT_EQ (organ->getOutputLevel (100), level);
    EXPECT_EQ (organ->getContacts (100), 0x02);
}
TEST (DividerOrgan, EveryKeyAtEveryRateAndTuningStaysInBoundsAndFinite)
{
    // Run under AddressSanitizer as well: every kernel write and level read must stay inside the
    // core's arrays whatever the rate and tuning, including tunings no control can reach.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Tuning
    {
        float referenceHz;
        float detuneCents;
    };
    const Tuning tunings[] = { { 407.9f, -100.0f }, { 494.1f, 100.0f }, { 440.0f, nan }, { 55.0f, 0.0f }, { 3520.0f, 0.0f }, { 440.0f, 1.0e6f }, { 440.0f, -1.0e6f } };

    for (const float sampleRate : { 22050.0f, 32000.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f })
        for (const auto& tuning : tunings)
        {
            SCOPED_TRACE (testing::Message() << sampleRate << " Hz, A = " << tuning.referenceHz << ", " << tuning.detuneCents << " cents");
            auto organ = makeOrgan (sampleRate);
            for (int i = 0; i < Organ::numGenerators; ++i)
                organ->setDetune (i, tuning.detuneCents);
            organ->setReferencePitch (tuning.referenceHz);
            organ->setAttackRelease (0.001f, 0.001f);
            const float everyContact[Organ::numContacts] = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
            organ->setMixLevels (everyContact);
            for (int key = 0; key < 128; ++key)
                organ->handleNote (key, true);

            float largest = 0.0f;
            // A rate / 32 count of 16-sample chunks is half a second of sound at every rate.
            for (const float sample : render (*organ, static_cast<int> (sampleRate / 32.0f)))
            {
                ASSERT_TRUE (std::isfinite (sample));
                largest = std::max (largest, std::abs (sample));
            }
            // With all keys down and all levels at 1, at most 760 contacts find an output: 116
            // sub, 128 unison, then 116, 104, 92, 80, 68 and 56. The limit leaves wide room above
            // that sum and catches a runaway.
            EXPECT_LT (largest, 4000.0f);
            // Silence would pass the checks above, so the organ must also be heard at each tuning.
            EXPECT_GT (largest, 0.0f);

            for (int key = 0; key < 128; ++key)
                organ->handleNote (key, false);
            EXPECT_EQ (organ->getKeysDown(), 0);
        }
}

TEST (DividerOrgan, SilenceStopsEverySoundAtOnceAndKeepsTheSettings)
{
    auto organ = makeOrgan();
    setOnlyContact (*organ, 1, 1.0f);
    organ->setReferencePitch (450.0f);
    // Keys up to the top octaves, whose outputs are the three stages inside each group of edges.
    for (int key = 30; key < 125; key += 7)
        organ->handleNote (key, true);
    render (*organ, 300);

    organ->silence();
    EXPECT_EQ (organ->getKeysDown(), 0);
    // Exact zeros from the first sample show that no release tail and no step already placed in
    // the ring survives.
    for (const float sample : render (*organ, 300))
        ASSERT_EQ (sample, 0.0f);

    EXPECT_EQ (organ->getReferencePitch(), 450.0f);
    organ->handleNote (60, true);
    // The mix is not set again, so a target above zero shows that the contact levels outlived the
    // silencing.
    EXPECT_GT (organ->getTargetLevel (60), 0.0f);
}
} // namespace
