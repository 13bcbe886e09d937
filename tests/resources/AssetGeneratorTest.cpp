// The generator is deterministic, and the table embeds exactly what it makes: rendering an asset
// again gives the embedded bytes.
#include "AssetCatalogue.h"
#include "KnockSounds.h"
#include "SkinCanvas.h"
#include "core/EmbeddedResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace
{
// Shares one JUCE session and one set of typefaces among all tests of the suite, since GoogleTest
// runs the two static methods once around them. JUCE must start before the typefaces load.
class AssetGenerator : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        juceLifetime = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        ASSERT_TRUE (skin::loadTypefaces (juce::File (CANTIFLORA_OPEN_SANS_REGULAR), juce::File (CANTIFLORA_OPEN_SANS_BOLD)));
    }

    static void TearDownTestSuite()
    {
        // The typefaces go first, while JUCE is still running; the reset then shuts JUCE down.
        skin::releaseTypefaces();
        juceLifetime.reset();
    }

    // Fonts and glyph caches are JUCE singletons that its shutdown releases.
    static inline std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceLifetime;
};

// Maps a file name to its resource name by dropping hyphens and turning dots into underscores:
// "lock-solid.svg" would become "locksolid_svg".
juce::String resourceNameOf (juce::String fileName)
{
    return fileName.removeCharacters ("-").replaceCharacter ('.', '_');
}
} // namespace

TEST_F (AssetGenerator, MakesEveryResourceExceptTheSystemFonts)
{
    std::set<juce::String> generated;
    for (const auto& recipe : assets::recipes())
        generated.insert (resourceNameOf (recipe.fileName));

    // The set drops duplicates, so two files mapped to one resource name would lower the count. 78
    // is 53 images, 17 icons, 6 knocks and 2 impulse responses.
    EXPECT_EQ (generated.size(), 78u);
    for (int index = 0; index < EmbeddedResources::namedResourceCount; ++index)
    {
        const juce::String name (EmbeddedResources::namedResourceList[index]);
        // Comparing two booleans checks both directions: a font must not be generated, and
        // anything else must be.
        EXPECT_EQ (generated.count (name) == 1, ! name.endsWith ("_ttf")) << name;
    }
}

TEST_F (AssetGenerator, RenderingAgainGivesTheEmbeddedBytes)
{
    // One of each kind of asset, among them text, gradients, shadows and both encoders.
    const char* const fileNames[] = { "lock.png", "screw3.png", "knob_bare.png", "button_bottom_on.png", "echo.png", "logo_embossed.png", "save_on_2x.png", "corner.svg", "settings.svg", "speakers.wav", "Slap1.ogg", "Slap5.ogg" };

    for (const auto* fileName : fileNames)
    {
        SCOPED_TRACE (fileName);
        const auto first = assets::renderAsset (fileName);
        const auto second = assets::renderAsset (fileName);
        ASSERT_GT (first.getSize(), 0u);
        EXPECT_EQ (first, second) << "not deterministic";

        int size = 0;
        // The temporary string lives until the end of this statement, so its raw pointer is valid
        // throughout the call.
        const auto* embedded = EmbeddedResources::findResource (resourceNameOf (fileName).toRawUTF8(), size);
        ASSERT_NE (embedded, nullptr);
        // Must hold before memcmp, which reads as many bytes from the embedded data as were
        // rendered.
        ASSERT_EQ (static_cast<size_t> (size), first.getSize());
        EXPECT_EQ (std::memcmp (embedded, first.getData(), first.getSize()), 0);
    }
}

TEST_F (AssetGenerator, KnockSignalsHaveTheirLengthsAndDifferFromEachOther)
{
    std::vector<std::vector<float>> knocks;
    for (int index = 0; index < 6; ++index)
    {
        knocks.push_back (audioassets::renderKnock (index));
        EXPECT_EQ (static_cast<int> (knocks.back().size()), audioassets::knockLengths[static_cast<size_t> (index)]);
        EXPECT_EQ (knocks.back().back(), 0.0f) << "a knock ends in silence";
    }

    for (size_t a = 0; a < knocks.size(); ++a)
    {
        for (size_t b = a + 1; b < knocks.size(); ++b)
        {
            // Compares equal counts of samples, because vectors of different lengths would be
            // unequal whatever they held. Every knock must have at least 7000 samples.
            EXPECT_NE (std::vector<float> (knocks[a].begin(), knocks[a].begin() + 7000), std::vector<float> (knocks[b].begin(), knocks[b].begin() + 7000));
        }
    }
}
