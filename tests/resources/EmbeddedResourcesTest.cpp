/*
 * Checks the embedded resource table from both sides: what it lists, and what the lookups by name
 * return. The listed names are compared with a fixed set and with the names derived from the
 * original file names. A local reference hash shows that the names do not collide among
 * themselves, and it is then used to build foreign names that do collide with them. Lookups are
 * tried with good names, near misses, null and those colliding names. A failed lookup has to give
 * a null pointer and set the size to 0.
 */
#include "core/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

namespace
{
// The names the rest of the product reads, as the resource table's contract lists them.
const std::set<std::string> expectedNames {
    "OpenSansBold_ttf",
    "OpenSansRegular_ttf",
    "lock_png",
    "unlock_png",
    "echo_png",
    "echo_knob_png",
    "flange_png",
    "flange_knob_png",
    "sync_on_png",
    "sync_off_png",
    "fx_off_png",
    "fx_on_png",
    "indent_png",
    "phase_knob_png",
    "phaser_png",
    "stomp_off_png",
    "stomp_on_png",
    "bell_off_2x_png",
    "bell_on_2x_png",
    "bypass_off_2x_png",
    "bypass_on_2x_png",
    "delete_off_2x_png",
    "delete_on_2x_png",
    "more_off_2x_png",
    "more_on_2x_png",
    "next_off_2x_png",
    "next_on_2x_png",
    "prev_off_2x_png",
    "prev_on_2x_png",
    "random_off_2x_png",
    "random_on_2x_png",
    "save_off_2x_png",
    "save_on_2x_png",
    "logo_embossed_png",
    "keys_on_png",
    "keys_off_png",
    "background_png",
    "button_bottom_on_png",
    "button_red_off_png",
    "button_red_on_png",
    "button_top_on_png",
    "knob_bare_png",
    "knob_big_png",
    "knob_small_png",
    "small_knob3_png",
    "screw1_png",
    "screw2_png",
    "screw3_png",
    "screw4_png",
    "button_on_png",
    "button_off_png",
    "switch_on_png",
    "switch_off_png",
    "Cantiflora_512_png",
    "Cantiflora_1024_png",
    "quillmoorelogo_svg",
    "chevronleft_svg",
    "chevronright_svg",
    "corner_svg",
    "discord_svg",
    "download_svg",
    "envelope_svg",
    "facebook_svg",
    "instagram_svg",
    "key_svg",
    "locksolid_svg",
    "mehblank_svg",
    "newspaper_svg",
    "settings_svg",
    "twitter_svg",
    "unlocksolid_svg",
    "youtube_svg",
    "reverb_wav",
    "speakers_wav",
    "Slap1_ogg",
    "Slap2_ogg",
    "Slap3_ogg",
    "Slap4_ogg",
    "Slap5_ogg",
    "Slap6_ogg"
};

/** Reference name hash: 31 x hash + byte, bytes as signed 8-bit values, wrapping at 32 bits. */
std::int32_t referenceHash (const std::string& name)
{
    // Computed unsigned because unsigned overflow wraps, while signed overflow would be undefined.
    // The cast through signed char gives the same hash on platforms where plain char is unsigned.
    // For "ab" the steps are 97, then 97 x 31 + 98 = 3105.
    std::uint32_t hash = 0;
    for (const auto c : name)
        hash = hash * 31u + static_cast<std::uint32_t> (static_cast<std::int32_t> (static_cast<signed char> (c)));
    return static_cast<std::int32_t> (hash);
}

// Drops each dash first, then turns the last dot into an underscore: "lock-solid.svg" becomes
// "locksolid.svg" and then "locksolid_svg". A name without a dot loses just its dashes.
std::string nameFromFileName (std::string fileName)
{
    std::string name;
    for (const auto c : fileName)
        if (c != '-')
            name += c;

    const auto dot = name.rfind ('.');
    if (dot != std::string::npos)
        name[dot] = '_';
    return name;
}

/** A different name with the same hash: raising one character by 1 and lowering the next by 31
    leaves 31 x a + b unchanged. */
std::string collidingName (const std::string& name)
{
    // Needs at least two characters. For "lock_png" the ending "ng" becomes "oH": 31 x 110 + 103
    // and 31 x 111 + 72 are both 3513, so everything hashed before them carries on unchanged.
    auto other = name;
    const auto last = other.size() - 1;
    other[last - 1] = static_cast<char> (other[last - 1] + 1);
    other[last] = static_cast<char> (other[last] - 31);
    return other;
}
} // namespace

TEST (EmbeddedResources, TableHoldsTheEightyContractNamesOnce)
{
    ASSERT_EQ (EmbeddedResources::namedResourceCount, 80);

    std::set<std::string> names;
    for (const auto* name : EmbeddedResources::namedResourceList)
        names.insert (name);

    // A set drops repeats, so 80 entries from a list of 80 means no name occurs twice.
    EXPECT_EQ (names.size(), 80u) << "names are not distinct";
    EXPECT_EQ (names, expectedNames);
}

TEST (EmbeddedResources, EveryNameIsItsFileNameWithoutDashesAndWithTheDotAsUnderscore)
{
    // The name list and the file name list run in parallel, so an entry added to one needs its
    // partner at the same index in the other. The right-hand side is a std::string, which makes
    // this a comparison of text and not of pointers.
    for (int index = 0; index < EmbeddedResources::namedResourceCount; ++index)
        EXPECT_EQ (EmbeddedResources::namedResourceList[index], nameFromFileName (EmbeddedResources::originalFilenames[index]))
            << EmbeddedResources::originalFilenames[index];
}

TEST (EmbeddedResources, NameHashesAreAllDifferent)
{
    // Ties the reference hash to a known value first, since the collision tests below rely on it.
    EXPECT_EQ (referenceHash ("lock_png"), 1909659925);

    std::set<std::int32_t> hashes;
    for (const auto* name : EmbeddedResources::namedResourceList)
        hashes.insert (referenceHash (name));
    EXPECT_EQ (hashes.size(), 80u);
}

TEST (EmbeddedResources, EveryResourceIsFoundWithItsBytes)
{
    for (const auto* name : EmbeddedResources::namedResourceList)
    {
        // Starts at -1 so that a positive size must have been written by the lookup.
        int size = -1;
        const auto* data = EmbeddedResources::findResource (name, size);
        EXPECT_NE (data, nullptr) << name;
        EXPECT_GT (size, 0) << name;
    }

    int size = 0;
    // Compares addresses: the lookup must hand out the table's own array, not a copy of its bytes.
    EXPECT_EQ (EmbeddedResources::findResource ("background_png", size), EmbeddedResources::background_png);
    EXPECT_EQ (size, EmbeddedResources::background_pngSize);
}

TEST (EmbeddedResources, FindResourceGivesTheResourceWithItsSignature)
{
    struct Case
    {
        const char* name;
        const char* signature;
        // Given explicitly because the font signature begins with a zero byte, where strlen would
        // already stop at 0.
        std::size_t signatureLength;
    };

    const Case cases[] = { { "reverb_wav", "RIFF", 4 },
                           { "speakers_wav", "RIFF", 4 },
                           { "lock_png", "\x89PNG\r\n\x1a\n", 8 },
                           { "Slap4_ogg", "OggS", 4 },
                           { "corner_svg", "<svg", 4 },
                           { "OpenSansRegular_ttf", "\x00\x01\x00\x00", 4 } };

    for (const auto& c : cases)
    {
        int size = 0;
        const auto* data = EmbeddedResources::findResource (c.name, size);
        ASSERT_NE (data, nullptr) << c.name;
        // Comes before memcmp so that the comparison cannot read past the end of a short resource.
        ASSERT_GE (size, static_cast<int> (c.signatureLength));
        EXPECT_EQ (std::memcmp (data, c.signature, c.signatureLength), 0) << c.name;
    }

    int size = 0;
    EmbeddedResources::findResource ("reverb_wav", size);
    EXPECT_EQ (size, 2496044);
}

TEST (EmbeddedResources, FindResourceGivesNothingForNamesNotInTheTable)
{
    // Near misses of real names: file names instead of resource names, wrong case, one character
    // short, one too many, and a trailing space.
    const char* const absent[] = { nullptr, "", "lock.png", "lock-solid.svg", "LOCK_PNG", "lock_pn", "lock_pngx", "reverb_wav " };

    for (const auto* name : absent)
    {
        // A non-zero start value shows that a failed lookup sets the size to 0 itself.
        int size = 123;
        EXPECT_EQ (EmbeddedResources::findResource (name, size), nullptr) << (name != nullptr ? name : "(null)");
        EXPECT_EQ (size, 0);
    }
}

TEST (EmbeddedResources, ANameThatSharesAResourcesHashFindsNothing)
{
    for (const auto* name : EmbeddedResources::namedResourceList)
    {
        const auto other = collidingName (name);
        // Confirms that the built name really differs in text and really shares the hash, so the
        // lookup below tests a true collision. A lookup that trusted the hash alone would return
        // the resource here.
        ASSERT_NE (other, name);
        ASSERT_EQ (referenceHash (other), referenceHash (name)) << other;

        int size = 123;
        EXPECT_EQ (EmbeddedResources::findResource (other.c_str(), size), nullptr) << other << " collides with " << name;
        EXPECT_EQ (size, 0);
    }
}

TEST (EmbeddedResources, OriginalFileNameIsFoundByExactResourceName)
{
    struct Case
    {
        const char* name;
        const char* expected;
    };

    // Underscores already present in a file name stay as they are, as in "bell_off_2x.png". The
    // lookup runs one way, so passing the file name itself finds nothing.
    const Case cases[] = { { "locksolid_svg", "lock-solid.svg" },
                           { "OpenSansBold_ttf", "OpenSans-Bold.ttf" },
                           { "Slap6_ogg", "Slap6.ogg" },
                           { "bell_off_2x_png", "bell_off_2x.png" },
                           { "lock-solid.svg", nullptr },
                           { "locksolid_sv", nullptr },
                           { "", nullptr },
                           { nullptr, nullptr } };

    for (const auto& c : cases)
    {
        const auto* found = EmbeddedResources::resourceOriginalFileName (c.name);
        // A null expectation needs a pointer check, while EXPECT_STREQ compares the text and also
        // fails if nothing was found.
        if (c.expected == nullptr)
            EXPECT_EQ (found, nullptr) << (c.name != nullptr ? c.name : "(null)");
        else
            EXPECT_STREQ (found, c.expected);
    }
}
