// The six knock sounds are decoded once per process (side by side) and shared: each equals, sample
// for sample, the sound decoded on its own; the set lives while someone holds it.
#include "core/CaseKnockSounds.h"
#include "core/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

// Decodes each embedded Ogg clip alone and compares it with the matching entry of the set that
// shared() returns, then lets a set die and asks for another. Both tests rest on shared() handing
// out one object while an owner is alive. The second also needs its own pointer to be the last: a
// holder left elsewhere in the process would keep the set alive and make the expiry check fail.
TEST (CaseKnockSounds, TheSharedSetEqualsEachSoundDecodedOnItsOwn)
{
    const std::array<std::pair<const char*, int>, CaseKnockSounds::numSounds> knocks { { { EmbeddedResources::Slap1_ogg, EmbeddedResources::Slap1_oggSize },
                                                                                         { EmbeddedResources::Slap2_ogg, EmbeddedResources::Slap2_oggSize },
                                                                                         { EmbeddedResources::Slap3_ogg, EmbeddedResources::Slap3_oggSize },
                                                                                         { EmbeddedResources::Slap4_ogg, EmbeddedResources::Slap4_oggSize },
                                                                                         { EmbeddedResources::Slap5_ogg, EmbeddedResources::Slap5_oggSize },
                                                                                         { EmbeddedResources::Slap6_ogg, EmbeddedResources::Slap6_oggSize } } };
    const auto sounds = CaseKnockSounds::shared();
    ASSERT_NE (sounds, nullptr);
    // Compares pointers: while sounds is held, a second call must give the same object, not an
    // equal copy.
    EXPECT_EQ (CaseKnockSounds::shared(), sounds);

    juce::OggVorbisAudioFormat format;
    for (std::size_t i = 0; i < knocks.size(); ++i)
    {
        SCOPED_TRACE (i);
        std::unique_ptr<juce::AudioFormatReader> reader;
        juce::AudioBuffer<float> alone;
        CaseKnockSounds::decode (format, knocks[i].first, knocks[i].second, reader, alone);
        const auto& shared = sounds->samples[i];
        ASSERT_GT (alone.getNumSamples(), 0);
        // Stops the test if the lengths differ: std::equal below gets no end for its second range,
        // so a shorter shared sound would be read past its end.
        ASSERT_EQ (shared.getNumSamples(), alone.getNumSamples());
        EXPECT_TRUE (std::equal (alone.getReadPointer (0), alone.getReadPointer (0) + alone.getNumSamples(), shared.getReadPointer (0)));
        ASSERT_NE (sounds->readers[i], nullptr);
        EXPECT_EQ (sounds->sampleRates[i], reader->sampleRate);
    }
}

TEST (CaseKnockSounds, ANewSetIsDecodedOnceTheLastHolderLetGo)
{
    // A weak pointer watches the set without counting as a holder.
    std::weak_ptr<const CaseKnockSounds> old;
    {
        const auto sounds = CaseKnockSounds::shared();
        old = sounds;
        EXPECT_FALSE (old.expired());
    }
    EXPECT_TRUE (old.expired());

    const auto again = CaseKnockSounds::shared();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->samples[0].getNumSamples(), 8896);
}
