// The skin's brightness and contrast through the plug-in window's options menu: the loading overlay
// covers the window until the panel has been rebuilt from the re-rendered cache, "Reset" brings
// back images equal to a fresh decode, a request made during a pass ends with the newest settings,
// and a window closed during a pass is left alone. Writes window-skin-brighter.png to
// CANTIFLORA_SNAPSHOT_DIR for a person to look at.
#include "WindowMenuSupport.h"
#include "WindowTestSupport.h"

#include "controls/SharedData.h"
#include "controls/SkinImages.h"
#include "controls/Snapshot.h"
#include "window/CantifloraWindowHalf.h"

namespace
{
using skinimages::sameBytes;
using windowtest::findItem;

class WindowSkinTest : public windowtest::PluginWindowTest
{
protected:
    void pick (std::initializer_list<const char*> path)
    {
        window().initMorePopupMenu();
        const auto* item = findItem (window().moreMenu, path);
        ASSERT_NE (item, nullptr);
        item->action();
    }

    SharedData& cache() const { return *dynamic_cast<CantifloraWindowHalf&> (*organ.windowHalf).sharedData; }

    /** Waits for the window's rebuild; false when the overlay was ever seen hidden before it. */
    bool waitForRebuild()
    {
        bool overlayHeld = true;
        const bool done = messagepump::until ([this, &overlayHeld] {
            if (! window().isSkinUpdatePending())
                return true;
            overlayHeld = overlayHeld && window().loadingOverlay.isVisible();
            return false;
        });
        messagepump::drain();
        return done && overlayHeld && ! window().loadingOverlay.isVisible() && ! window().loadingOverlay.isTimerRunning();
    }

    /** The window's background and the volume knob's strip, against the fresh decode adjusted. */
    bool showsSkinFor (float brightness, float contrast)
    {
        const auto background = skinimages::decode (EmbeddedResources::background_png, EmbeddedResources::background_pngSize);
        const auto knob = skinimages::decode (EmbeddedResources::knob_big_png, EmbeddedResources::knob_big_pngSize);
        const bool identity = brightness == 0.0f && contrast == 0.0f;
        const auto expectedBackground = identity ? background : SharedData::adjustImage (background, brightness, contrast);
        const auto expectedKnob = identity ? knob : SharedData::adjustImage (knob, brightness, contrast);
        const auto echo = skinimages::decode (EmbeddedResources::echo_png, EmbeddedResources::echo_pngSize);
        const auto expectedEcho = identity ? echo : SharedData::adjustImage (echo, brightness, contrast);
        return sameBytes (window().background.getImage(), expectedBackground) && sameBytes (window().volumeKnob.filmStrip, expectedKnob) && sameBytes (window().routingWindow.tile (0).pictureComponent.getImage(), expectedEcho);
    }
};

TEST_F (WindowSkinTest, TheOverlayCoversTheWindowUntilThePanelIsRebuilt)
{
    open();
    ASSERT_TRUE (showsSkinFor (0.0f, 0.0f));
    pick ({ "Skin", "Brightness", "+20%" });
    EXPECT_TRUE (window().loadingOverlay.isVisible());
    EXPECT_EQ (window().loadingOverlay.getBounds(), window().getLocalBounds());
    EXPECT_EQ (window().getChildren().getLast(), &window().loadingOverlay);
    ASSERT_TRUE (waitForRebuild());
    EXPECT_FLOAT_EQ (organ.brightness, 0.2f);
    EXPECT_TRUE (showsSkinFor (0.2f, 0.0f));

    pick ({ "Skin", "Contrast", "-15%" });
    ASSERT_TRUE (waitForRebuild());
    EXPECT_TRUE (showsSkinFor (0.2f, -0.15f));

    // The ticked value picked again renders again.
    pick ({ "Skin", "Contrast", "-15%" });
    EXPECT_TRUE (window().loadingOverlay.isVisible());
    ASSERT_TRUE (waitForRebuild());
    EXPECT_TRUE (showsSkinFor (0.2f, -0.15f));
}

TEST_F (WindowSkinTest, ResetBringsBackTheImagesOfAFreshDecode)
{
    open();
    pick ({ "Skin", "Brightness", "-30%" });
    pick ({ "Skin", "Contrast", "+30%" });
    ASSERT_TRUE (waitForRebuild());
    ASSERT_FALSE (showsSkinFor (0.0f, 0.0f));
    pick ({ "Skin", "Reset" });
    ASSERT_TRUE (waitForRebuild());
    EXPECT_EQ (organ.brightness, 0.0f);
    EXPECT_EQ (organ.contrast, 0.0f);
    EXPECT_TRUE (showsSkinFor (0.0f, 0.0f));

    // One rebuild leaves one set of controls.
    EXPECT_EQ (window().knobs.size(), 19);
    EXPECT_EQ (window().buttons.size(), 17);
}

TEST_F (WindowSkinTest, ARequestDuringAPassEndsWithTheNewestSettings)
{
    open();
    pick ({ "Skin", "Brightness", "+30%" });
    pick ({ "Skin", "Brightness", "-10%" });
    pick ({ "Skin", "Contrast", "+5%" });
    EXPECT_TRUE (window().isSkinUpdatePending());
    ASSERT_TRUE (waitForRebuild());
    EXPECT_TRUE (showsSkinFor (-0.1f, 0.05f));
    EXPECT_TRUE (cache().holdsImagesFor (-0.1f, 0.05f));
}

TEST_F (WindowSkinTest, AWindowClosedDuringAPassIsLeftAloneAndTheNextOneShowsTheSkin)
{
    open();
    pick ({ "Skin", "Brightness", "+25%" });
    editor.reset();
    ASSERT_TRUE (messagepump::until ([this] { return ! cache().isRenderPending(); }));
    messagepump::drain();

    open();
    EXPECT_TRUE (showsSkinFor (0.25f, 0.0f));
    EXPECT_FALSE (window().loadingOverlay.isVisible());
}

TEST_F (WindowSkinTest, TheStoredSkinIsTickedAndShownAfterARestart)
{
    open();
    pick ({ "Skin", "Brightness", "+15%" });
    pick ({ "Skin", "Contrast", "-5%" });
    ASSERT_TRUE (waitForRebuild());
    controlstest::saveSnapshot (window(), "window-skin-brighter.png");
    editor.reset();
    processor.reset (createPluginFilter());
    auto& restarted = dynamic_cast<CantifloraProcessor&> (*processor);
    editor.reset (dynamic_cast<CantifloraEditor*> (restarted.createEditor()));

    EXPECT_TRUE (showsSkinFor (0.15f, -0.05f));
    window().initMorePopupMenu();
    EXPECT_EQ (windowtest::tickedTexts (*findItem (window().moreMenu, { "Skin", "Brightness" })->subMenu), juce::StringArray ("+15%"));
    EXPECT_EQ (windowtest::tickedTexts (*findItem (window().moreMenu, { "Skin", "Contrast" })->subMenu), juce::StringArray ("-5%"));

    pick ({ "Skin", "Reset" });
    ASSERT_TRUE (waitForRebuild());
}
} // namespace
