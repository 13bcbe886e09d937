// The skin-image cache on one thread: its slots, its sharing between plug-in instances, and passes
// run on the calling thread.
#include "controls/SharedData.h"
#include "SkinImages.h"
#include "controls/SkinAdjustment.h"
#include "core/CantifloraProcessor.h"
#include "window/CantifloraWindowHalf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

// Checks the cache's contents, ownership and settings, with expected pictures taken from the
// skinimages originals, SharedData::adjustImage or a formula written out here. A SharedData built
// directly is private to its test, while SharedData::acquire returns the one that plug-in
// instances share, which lives as long as someone owns it. Most passes run inside updateImages, so
// their results can be read on the next line; the last two tests instead let the cache's first
// pass run by itself and wait for it. Plug-in instances come from the factory function declared
// here.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
class SharedDataTest : public testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
};

/** The channel transform written out from its formula. */
int expectedChannel (int v, float brightness, float contrast)
{
    // Contrast 0 gives a factor of 1 and leaves the channel alone. For v = 200, brightness 0.3 and
    // contrast -0.3: c = -30, f = 225 * 259 / (289 * 255) = about 0.791, and 72 * 0.791 + 128 +
    // 38.4 = about 223.3.
    const float c = contrast * 100.0f;
    const float f = ((c + 255.0f) * 259.0f) / ((259.0f - c) * 255.0f);
    const float adjusted = ((static_cast<float> (v) - 128.0f) * f + 128.0f) + brightness * 128.0f;
    // Limits the result to 0..255 and drops the fraction instead of rounding, so 223.3 becomes
    // 223.
    return adjusted <= 0.0f ? 0 : adjusted > 255.0f ? 255
                                                    : static_cast<int> (adjusted);
}
} // namespace

TEST_F (SharedDataTest, SlotsHoldTheDecodedSkin)
{
    SharedData cache;
    EXPECT_TRUE (skinimages::holdsTheDecodedImages (cache));

    struct Case
    {
        int slot;
        int width, height;
    } const panelSizes[] = {
        { SharedData::knobSmall, 130, 15996 },
        { SharedData::knobBare, 100, 12900 },
        { SharedData::smallKnob3, 102, 14190 },
        { SharedData::switchOn, 78, 44 },
        { SharedData::switchOff, 78, 44 },
        { SharedData::buttonOn, 68, 66 },
        { SharedData::buttonOff, 68, 66 },
    };
    for (const auto& c : panelSizes)
    {
        EXPECT_EQ (cache.getPanelImage (c.slot).getWidth(), c.width) << c.slot;
        EXPECT_EQ (cache.getPanelImage (c.slot).getHeight(), c.height) << c.slot;
    }
    for (int slot : { SharedData::echo, SharedData::phaser, SharedData::flange })
        EXPECT_EQ (cache.getExtraImage (slot).getBounds(), juce::Rectangle<int> (460, 290)) << slot;

    // The indexes just below and just past the range must give a null image instead of reaching
    // outside the slots.
    for (int slot : { -1, static_cast<int> (SharedData::numPanelSlots) })
        EXPECT_FALSE (cache.getPanelImage (slot).isValid()) << slot;
    for (int slot : { -1, static_cast<int> (SharedData::numExtraSlots) })
        EXPECT_FALSE (cache.getExtraImage (slot).isValid()) << slot;
}

TEST_F (SharedDataTest, OwnersShareOneCacheAndANewOneIsBuiltAfterTheLast)
{
    // Watches the cache without owning it, so it expires as soon as a and b are gone.
    std::weak_ptr<SharedData> first;
    {
        const auto a = SharedData::acquire();
        const auto b = SharedData::acquire();
        EXPECT_EQ (a, b);
        first = a;
    }
    EXPECT_TRUE (first.expired());

    const auto c = SharedData::acquire();
    ASSERT_NE (c, nullptr);
    EXPECT_TRUE (first.expired());
    EXPECT_TRUE (skinimages::holdsTheDecodedImages (*c));
}

TEST_F (SharedDataTest, PlugInInstancesShareTheCacheOfTheProcess)
{
    std::weak_ptr<SharedData> first;
    {
        const std::unique_ptr<juce::AudioProcessor> a (createPluginFilter());
        const std::unique_ptr<juce::AudioProcessor> b (createPluginFilter());
        const auto* halfA = dynamic_cast<CantifloraWindowHalf*> (dynamic_cast<CantifloraProcessor&> (*a).windowHalf.get());
        const auto* halfB = dynamic_cast<CantifloraWindowHalf*> (dynamic_cast<CantifloraProcessor&> (*b).windowHalf.get());
        ASSERT_NE (halfA, nullptr);
        ASSERT_NE (halfB, nullptr);
        EXPECT_EQ (halfA->sharedData, halfB->sharedData);
        // The pointer from acquire is a temporary that goes at the end of this statement, so it
        // does not keep the cache alive for the expiry check below.
        EXPECT_EQ (halfA->sharedData, SharedData::acquire());
        first = halfA->sharedData;
    }
    EXPECT_TRUE (first.expired());
}

TEST_F (SharedDataTest, APassAdjustsEveryImageAndZeroRestoresTheDecodedSkin)
{
    SharedData cache;
    cache.updateImages (0.3f, -0.3f);

    // A few opaque pixels of a switch image against the formula.
    const auto original = skinimages::switchOn();
    const auto adjusted = cache.getPanelImage (SharedData::switchOn);
    int checked = 0;
    // On the 78 by 44 switch this samples 7 rows of 16 pixels, 112 in all.
    for (int y = 0; y < original.getHeight(); y += 7)
        for (int x = 0; x < original.getWidth(); x += 5)
        {
            const auto before = original.getPixelAt (x, y);
            // JUCE stores ARGB pixels premultiplied by alpha, so the channels of a translucent
            // pixel come back rounded and need not match the formula exactly.
            if (before.getAlpha() != 255)
                continue;
            const auto after = adjusted.getPixelAt (x, y);
            ASSERT_EQ (after.getRed(), expectedChannel (before.getRed(), 0.3f, -0.3f)) << x << ", " << y;
            ASSERT_EQ (after.getGreen(), expectedChannel (before.getGreen(), 0.3f, -0.3f)) << x << ", " << y;
            ASSERT_EQ (after.getBlue(), expectedChannel (before.getBlue(), 0.3f, -0.3f)) << x << ", " << y;
            ++checked;
        }
    // Keeps the loop from passing with next to nothing compared, should nearly all samples be
    // translucent.
    EXPECT_GT (checked, 10);

    // Every image is adjusted, and the same settings twice give the same images.
    EXPECT_TRUE (skinimages::sameBytes (cache.getExtraImage (SharedData::screw1), SharedData::adjustImage (skinimages::screw1(), 0.3f, -0.3f)));
    const auto firstPass = cache.getPanelImage (SharedData::buttonOff);
    // A pass has to start from the decoded images. Starting from the ones already adjusted would
    // add brightness 0.3 a second time.
    cache.updateImages (0.3f, -0.3f);
    EXPECT_TRUE (skinimages::sameBytes (cache.getPanelImage (SharedData::buttonOff), firstPass));

    cache.updateImages (0.0f, 0.0f);
    EXPECT_TRUE (skinimages::holdsTheDecodedImages (cache));
}

TEST_F (SharedDataTest, APassLeavesCopiesTakenBeforeItAlone)
{
    SharedData cache;
    // A juce::Image is a counted reference, so this one shares its pixels with the cache; only
    // createCopy gives separate ones. The pass must therefore put a new image in the slot rather
    // than write into the old pixels.
    const auto before = cache.getPanelImage (SharedData::switchOn);
    const auto untouched = before.createCopy();

    cache.updateImages (0.5f, 0.5f);
    EXPECT_TRUE (skinimages::sameBytes (before, untouched));
    // Shows that the pass did change the slot, without which the check above would prove nothing.
    EXPECT_FALSE (skinimages::sameBytes (cache.getPanelImage (SharedData::switchOn), untouched));
}

TEST_F (SharedDataTest, AdjustImageReturnsAnAdjustedCopy)
{
    const auto source = skinimages::buttonOff();
    const auto original = source.createCopy();
    const auto adjusted = SharedData::adjustImage (source, -0.5f, 0.5f);

    EXPECT_TRUE (skinimages::sameBytes (source, original));
    auto expected = original.createCopy();
    SkinAdjustment (-0.5f, 0.5f).apply (expected);
    EXPECT_TRUE (skinimages::sameBytes (adjusted, expected));
}

TEST_F (SharedDataTest, KnowsWhichSettingsItsImagesHold)
{
    const auto cache = SharedData::acquire();
    EXPECT_TRUE (cache->holdsImagesFor (0.0f, 0.0f));

    cache->updateImages (0.3f, -0.2f);
    EXPECT_TRUE (cache->holdsImagesFor (0.3f, -0.2f));
    EXPECT_FALSE (cache->holdsImagesFor (0.0f, 0.0f));
    // Both values have to match; the right brightness with another contrast is not enough.
    EXPECT_FALSE (cache->holdsImagesFor (0.3f, 0.0f));

    cache->updateImages (0.0f, 0.0f);
    EXPECT_TRUE (cache->holdsImagesFor (0.0f, 0.0f));
}

TEST_F (SharedDataTest, AProcessorWithStoredSkinOptionsRendersTheSharedCache)
{
    // The options as the options menu stores them; the next instance reads them at construction.
    {
        const std::unique_ptr<juce::AudioProcessor> writer (createPluginFilter());
        auto& processor = dynamic_cast<CantifloraProcessor&> (*writer);
        processor.brightness = 0.2f;
        processor.contrast = 0.1f;
        processor.saveGlobalOptions();
    }

    // Held across the instances below, so that they render into this cache and not into one that
    // goes with them.
    const auto cache = SharedData::acquire();
    ASSERT_TRUE (skinimages::holdsTheDecodedImages (*cache));
    {
        const std::unique_ptr<juce::AudioProcessor> reader (createPluginFilter());
        const auto rendered = cache->getPanelImage (SharedData::switchOn);
        EXPECT_TRUE (skinimages::sameBytes (rendered, SharedData::adjustImage (skinimages::switchOn(), 0.2f, 0.1f)));

        // A further instance with the same options finds the shared images done for them.
        const std::unique_ptr<juce::AudioProcessor> another (createPluginFilter());
        // Comparing juce::Image objects with == asks whether they share the same pixel data, not
        // whether they look alike. A repeated pass with equal results would therefore still fail
        // here.
        EXPECT_TRUE (cache->getPanelImage (SharedData::switchOn) == rendered) << "rendered again";

        auto& processor = dynamic_cast<CantifloraProcessor&> (*reader);
        processor.brightness = 0.0f;
        processor.contrast = 0.0f;
        // The stored options outlast the processor, so 0 and 0 are put back for instances created
        // later.
        processor.saveGlobalOptions();
    }
}

namespace
{
/** Waits, up to a generous bound for a busy machine, until the cache has no pass queued or running. */
bool settles (const SharedData& cache)
{
    // At most 6000 sleeps of 10 ms, about a minute.
    for (int i = 0; i < 6000 && cache.isRenderPending(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    return ! cache.isRenderPending();
}
} // namespace

TEST_F (SharedDataTest, TheFirstPassWaitsUntilDecodingMayBeginAndThenRunsWithoutAReader)
{
    SharedData cache;
    EXPECT_TRUE (cache.isRenderPending()) << "the first pass is neither queued nor running";
    cache.beginDecoding();
    // Has to come before the images are looked at: a reader can bring about the decoding itself,
    // which would hide a pass that never ran.
    EXPECT_TRUE (settles (cache)) << "the pass did not run once decoding could begin";
    EXPECT_TRUE (skinimages::holdsTheDecodedImages (cache));
}

TEST_F (SharedDataTest, AnOrganPreparedToPlayLetsItsSkinBeDecoded)
{
    const auto cache = SharedData::acquire();
    {
        const std::unique_ptr<juce::AudioProcessor> organ (createPluginFilter());
        // Constructing the organ must not start the decoding; prepareToPlay is what lets it begin.
        EXPECT_TRUE (cache->isRenderPending());
        organ->prepareToPlay (48000.0, 512);
        EXPECT_TRUE (settles (*cache)) << "the skin was not decoded after the organ was prepared";
        organ->releaseResources();
    }
    EXPECT_TRUE (skinimages::holdsTheDecodedImages (*cache));
}
