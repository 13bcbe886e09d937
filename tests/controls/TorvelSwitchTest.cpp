// The drawn slide switch: its size from the drawn size and the image scale, its drawing in each
// state probed in painted images, and the parameter binding it takes over from the image button.
#include "controls/TorvelSwitch.h"

#include "ButtonTestSupport.h"
#include "DrawnButtonChecks.h"
#include "PixelProbe.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The thumb and track colours have to equal the switch's defaults: the thumb test compares with
// them without calling setColours.
const juce::Colour thumbOff (0xffc7bcabu);
const juce::Colour thumbOn (0xff8f9f6eu);
const juce::Colour track (0xff181914u);
const juce::Colour outerTrack (0xff050505u);

/** In a 38 by 21 switch: the middle of the thumb while off, of the thumb while on, of the track,
    a point of the outer track above the inner one, and one of the lip below both. */
constexpr int offThumbX = 9, onThumbX = 28, thumbY = 9;
// The two thumb points mirror each other, 9 pixels from either edge column of 0 to 37, and row 9
// crosses thumb and track alike.
const juce::Point<int> middleOfTrack (19, 9), outerTrackTop (19, 1), lipBottom (19, 18);

// The switch is declared after its panel and the JUCE initialiser, so it is destroyed before both.
struct SwitchFixture : testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    controlstest::OneSwitchProcessor processor;
    controlstest::ClickCounter counter;
    juce::Component panel;
    torvel::TorvelSwitch toggle;

    SwitchFixture()
    {
        panel.setBounds (0, 0, 200, 100);
        panel.setVisible (true);
        panel.addAndMakeVisible (toggle);
    }

    /** What the switch paints at its own size. */
    juce::Image paint (bool highlighted = false, bool down = false)
    {
        // The image starts fully transparent, so a layer without colour leaves no trace and half
        // alpha can be measured. Its size is the switch's own, so setup has to run first.
        juce::Image image (juce::Image::ARGB, toggle.getWidth(), toggle.getHeight(), true);
        juce::Graphics g (image);
        toggle.paintButton (g, highlighted, down);
        return image;
    }
};

TEST_F (SwitchFixture, ItIsSizedFromItsDrawnSizeAndTheImageScale)
{
    // The drawn size is first raised to at least 12 each way, then divided by the scale to give
    // the bounds: 30 by 5 at scale 2 becomes 30 by 12, then 15 by 6, and 21 / 2 gives 10. Scales 1
    // to 3 are kept; 0 and 4 count as 1.
    struct Case
    {
        int width, height, scale;
        int naturalWidth, naturalHeight, boundsWidth, boundsHeight, storedScale;
    } const cases[] = {
        { 38, 21, 1, 38, 21, 38, 21, 1 },
        { 38, 21, 2, 38, 21, 19, 10, 2 },
        { 40, 24, 3, 40, 24, 13, 8, 3 },
        { 10, 10, 1, 12, 12, 12, 12, 1 },
        { 30, 5, 2, 30, 12, 15, 6, 2 },
        { 38, 21, 0, 38, 21, 38, 21, 1 },
        { 38, 21, 4, 38, 21, 38, 21, 1 },
    };
    // Both ways of setting up, with a parameter and without, have to give the same sizes.
    for (const bool bound : { true, false })
        for (const auto& c : cases)
        {
            torvel::TorvelSwitch sized;
            panel.addAndMakeVisible (sized);
            // Set before the setup call, which works out the bounds from it.
            sized.imageScale = c.scale;
            if (bound)
                sized.setup (processor.parameter, 7, 9, c.width, c.height);
            else
                sized.setupImages (7, 9, nullptr, c.width, c.height);

            const auto what = juce::String (bound ? "setup " : "setupImages ") + juce::String (c.width) + " x " + juce::String (c.height) + " at " + juce::String (c.scale);
            EXPECT_EQ (sized.getBounds(), juce::Rectangle<int> (7, 9, c.boundsWidth, c.boundsHeight)) << what;
            EXPECT_EQ (sized.switchWidth, c.naturalWidth) << what;
            EXPECT_EQ (sized.switchHeight, c.naturalHeight) << what;
            EXPECT_EQ (sized.naturalWidth, c.naturalWidth) << what;
            EXPECT_EQ (sized.naturalHeight, c.naturalHeight) << what;
            EXPECT_EQ (sized.imageScale, c.storedScale) << what;
            // The images of the underlying button keep the natural size but stay blank, because
            // the switch draws itself in paintButton.
            EXPECT_EQ (sized.getNormalImage().getBounds(), juce::Rectangle<int> (c.naturalWidth, c.naturalHeight)) << what;
            EXPECT_TRUE (pixelprobe::isBlank (sized.getNormalImage())) << what;
            EXPECT_TRUE (pixelprobe::isBlank (sized.getDownImage())) << what;
            EXPECT_TRUE (sized.getClickingTogglesState()) << what;
        }
}

TEST_F (SwitchFixture, ANewSizeMovesTheBoundsAtOnceOrOnlyWhenTheSwitchHasSome)
{
    toggle.imageScale = 2;
    toggle.setup (nullptr, 5, 6, 38, 21);
    // The last argument asks for new bounds now: 60 by 30 at scale 2 gives 30 by 15, and the
    // position stays at 5, 6.
    toggle.setSwitchSize (60, 30, true);
    EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (5, 6, 30, 15));

    // 7 is no valid scale, so the bounds are computed as if it were 1 and become the full 50 by
    // 20. The switch already has bounds, so they follow even with false.
    toggle.imageScale = 7;
    toggle.setSwitchSize (50, 20, false);
    EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (5, 6, 50, 20));
    EXPECT_EQ (toggle.imageScale, 7) << "only a resize now stores the corrected scale";
    toggle.setSwitchSize (50, 20, true);
    EXPECT_EQ (toggle.imageScale, 1);

    // Never placed, so its bounds are empty. With false the new size is noted for later and the
    // bounds stay empty.
    torvel::TorvelSwitch unplaced;
    unplaced.setSwitchSize (50, 20, false);
    EXPECT_TRUE (unplaced.getBounds().isEmpty());
    EXPECT_EQ (unplaced.naturalWidth, 50);
}

TEST_F (SwitchFixture, TheThumbSitsLeftWhileOffAndRightWhileOnAndBrightensUnderTheMouse)
{
    toggle.setup (nullptr, 0, 0, 38, 21);
    // The left and right colours are what the two thumb positions show: one has the thumb, the
    // other the bare track. Pressing alone changes nothing, and pressing under the mouse looks the
    // same as hovering.
    struct Case
    {
        bool isOn, highlighted, down;
        juce::Colour left, right;
    } const cases[] = {
        { false, false, false, thumbOff, track },
        { true, false, false, track, thumbOn },
        { false, true, false, thumbOff.brighter (0.02f), track },
        { true, true, false, track, thumbOn.brighter (0.02f) },
        { false, false, true, thumbOff, track },
        { true, true, true, track, thumbOn.brighter (0.02f) },
    };
    for (const auto& c : cases)
    {
        // No notification is sent, so the drawing is tested apart from clicks and parameters.
        toggle.setToggleState (c.isOn, juce::dontSendNotification);
        const auto image = paint (c.highlighted, c.down);
        const auto what = juce::String ("on ") + (c.isOn ? "1" : "0") + ", over " + (c.highlighted ? "1" : "0") + ", down " + (c.down ? "1" : "0");
        EXPECT_TRUE (pixelprobe::pixelIs (image, offThumbX, thumbY, c.left.getARGB(), 0)) << what;
        EXPECT_TRUE (pixelprobe::pixelIs (image, onThumbX, thumbY, c.right.getARGB(), 0)) << what;
    }
    // If so small a step rounded back to the same colour, the highlighted rows above would prove
    // nothing.
    EXPECT_NE (thumbOff.brighter (0.02f), thumbOff);
}

// The other layers are made transparent in each case, so the probed pixel can come from one layer
// alone.
TEST_F (SwitchFixture, EachLayerIsDrawnInItsColourAndAtHalfAlphaWhenDisabled)
{
    toggle.setup (nullptr, 0, 0, 38, 21);
    const auto none = juce::Colours::transparentBlack;
    struct Case
    {
        const char* layer;
        juce::Colour thumb, inner, outer;
        bool lip;
        juce::Point<int> at;
        juce::Colour expected;
    } const cases[] = {
        { "thumb", thumbOff, none, none, false, { offThumbX, thumbY }, thumbOff },
        { "track", none, track, none, false, middleOfTrack, track },
        { "outer track", none, none, outerTrack, false, outerTrackTop, outerTrack },
        { "lip", none, track, none, true, lipBottom, track.brighter (0.15f) },
    };
    for (const auto& c : cases)
    {
        // The thumb colour is passed for both off and on, so the toggle state does not matter
        // here.
        toggle.setColours (c.thumb, c.thumb, c.inner);
        toggle.setOuterTrackColour (c.outer);
        toggle.setLipVisible (c.lip);
        for (const bool enabled : { true, false })
        {
            toggle.setEnabled (enabled);
            const auto expected = c.expected.withMultipliedAlpha (enabled ? 1.0f : 0.5f);
            // At half alpha the channels are stored premultiplied in 8 bits, and rounding there
            // and back can shift them slightly, hence the tolerance of 3 instead of 1.
            EXPECT_TRUE (pixelprobe::pixelIs (paint(), c.at.x, c.at.y, expected.getARGB(), enabled ? 1 : 3)) << c.layer << ", enabled " << enabled;
        }
    }
}

TEST_F (SwitchFixture, ASwitchMadeTenByTenIsDrawnTwelveByTwelve)
{
    // 10 is under the minimum of 12, so both sides grow before the bounds are set.
    toggle.setup (nullptr, 0, 0, 10, 10);
    ASSERT_EQ (toggle.getLocalBounds(), juce::Rectangle<int> (12, 12));
    const auto image = paint();
    // The lip under the track ends 1.7 pixels above the bottom edge.
    EXPECT_EQ (pixelprobe::inkBounds (image, image.getBounds()), juce::Rectangle<int> (12, 11));
}

TEST_F (SwitchFixture, ItTakesItsStateAndNameFromTheParameterAndLeavesWritingToTheWindow)
{
    // Setup is handed over as a callable, so the shared check chooses when the switch is bound.
    controlstest::checkParameterBinding (toggle, processor, counter, [this] { toggle.setup (processor.parameter, 10, 10, 38, 21); });
}
} // namespace
