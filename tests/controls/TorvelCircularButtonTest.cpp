// The drawn circular button: its size from the diameter and the image scale, its face, rim and
// shadow in each state and each of its icons probed in painted images, and the parameter binding
// it takes over from the image button. Also a sheet of both drawn buttons for a person to look at
// (drawn-buttons.png in the folder that CANTIFLORA_SNAPSHOT_DIR names).
#include "controls/TorvelCircularButton.h"

#include "ButtonTestSupport.h"
#include "DrawnButtonChecks.h"
#include "PixelProbe.h"
#include "Snapshot.h"
#include "controls/TorvelSwitch.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using torvel::TorvelCircularButton;

// Icons change ink with the toggle state, so a probe has to compare with the colour that belongs
// to the state being painted.
const juce::Colour offInk (0xff232323u);
const juce::Colour onInk (0xff1c1610u);

/** Points of a button of diameter 101 (D = 100, face centre (50.5, 47)): on the rim left of the
    face, in the drop shadow below the rim, in the face's middle, and at 0.55 of the face's height
    where the middle stop of its gradient lies. */
const juce::Point<int> onRim (6, 47), belowRim (50, 97), faceMiddle (50, 47), faceMiddleStop (50, 51);

// The button is declared last and so destroyed first, before its panel and before the processor
// whose parameter some tests bind to it.
struct CircularButtonFixture : testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    controlstest::OneSwitchProcessor processor;
    controlstest::ClickCounter counter;
    juce::Component panel;
    TorvelCircularButton button;

    CircularButtonFixture()
    {
        panel.setBounds (0, 0, 300, 200);
        panel.setVisible (true);
        panel.addAndMakeVisible (button);
    }

    /** What the button paints at its own size times zoom. */
    juce::Image paint (float zoom = 1.0f)
    {
        // The image starts out fully transparent, so the probes can read the alpha of the shadow
        // and the rim. A snapshot of the panel would blend them with what lies behind.
        juce::Image image (juce::Image::ARGB, juce::roundToInt (static_cast<float> (button.getWidth()) * zoom), juce::roundToInt (static_cast<float> (button.getHeight()) * zoom), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (zoom));
        // paintButton is called directly with hover and press both false, so what is painted
        // depends on the toggle state, the enabled state, the colours and the icon.
        button.paintButton (g, false, false);
        return image;
    }

    /** The button at diameter 101 with icon, on or off. */
    juce::Image paintLarge (int icon, bool isOn, bool enabled = true)
    {
        button.setup (nullptr, 0, 0, icon, 101);
        // The same button is painted several times within one test, so the toggle and enabled
        // states are set on every call and nothing carries over from the previous one.
        button.setToggleState (isOn, juce::dontSendNotification);
        button.setEnabled (enabled);
        return paint();
    }
};

TEST_F (CircularButtonFixture, ItIsSizedFromItsDiameterMadeOddAndTheImageScale)
{
    struct Case
    {
        int diameter, scale;
        // Diameters below 18 are raised to 18, and an even one is stored as it is but drawn one
        // larger: 10 is stored as 18 with a natural size of 19. The scale then divides with
        // truncation, 25 / 2 = 12 and 31 / 3 = 10, and scales outside 1 to 3 count as 1.
        int storedDiameter, natural, bounds, storedScale;
    } const cases[] = {
        { 20, 1, 20, 21, 21, 1 },
        { 18, 1, 18, 19, 19, 1 },
        { 10, 1, 18, 19, 19, 1 },
        { 25, 2, 25, 25, 12, 2 },
        { 31, 3, 31, 31, 10, 3 },
        { 20, 0, 20, 21, 21, 1 },
        { 40, 9, 40, 41, 41, 1 },
    };
    // Both ways of setting up must size the button alike, so every row runs through each of them.
    for (const bool bound : { true, false })
        for (const auto& c : cases)
        {
            TorvelCircularButton sized;
            panel.addAndMakeVisible (sized);
            sized.imageScale = c.scale;
            if (bound)
                sized.setup (processor.parameter, 7, 9, TorvelCircularButton::infoIcon, c.diameter);
            else
                sized.setupImages (7, 9, TorvelCircularButton::infoIcon, nullptr, c.diameter);

            const auto what = juce::String (bound ? "setup " : "setupImages ") + juce::String (c.diameter) + " at " + juce::String (c.scale);
            EXPECT_EQ (sized.diameter, c.storedDiameter) << what;
            EXPECT_EQ (sized.naturalWidth, c.natural) << what;
            EXPECT_EQ (sized.naturalHeight, c.natural) << what;
            EXPECT_EQ (sized.getBounds(), juce::Rectangle<int> (7, 9, c.bounds, c.bounds)) << what;
            EXPECT_EQ (sized.imageScale, c.storedScale) << what;
            EXPECT_EQ (sized.icon, TorvelCircularButton::infoIcon) << what;
            EXPECT_EQ (sized.getNormalImage().getBounds(), juce::Rectangle<int> (c.natural, c.natural)) << what;
            // The inherited images are blank but have the natural size. They carry the dimensions,
            // while the visible face comes from the painting code.
            EXPECT_TRUE (pixelprobe::isBlank (sized.getNormalImage())) << what;
            EXPECT_TRUE (pixelprobe::isBlank (sized.getDownImage())) << what;
            EXPECT_TRUE (sized.getClickingTogglesState()) << what;
        }
}

TEST_F (CircularButtonFixture, ANewDiameterMovesTheBoundsAndOnlyAResizeNowStoresTheCorrectedScale)
{
    button.setup (nullptr, 5, 6, 0, 20);
    // A scale of 5 is out of range and both calls size the button as if it were 1: 30 becomes 31
    // and 44 becomes 45. The first leaves the stored 5 alone and the second replaces it with 1.
    button.imageScale = 5;
    button.setDiameter (30, false);
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (5, 6, 31, 31));
    EXPECT_EQ (button.imageScale, 5);
    button.setDiameter (44, true);
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (5, 6, 45, 45));
    EXPECT_EQ (button.imageScale, 1);
}

TEST_F (CircularButtonFixture, ADiameterOfEighteenIsDrawnSeventeenAcross)
{
    button.setup (nullptr, 0, 0, 7, 18);
    ASSERT_EQ (button.getLocalBounds(), juce::Rectangle<int> (19, 19));
    // The lit state casts no shadow, so the measured ink ends at the rim.
    button.setToggleState (true, juce::dontSendNotification);
    // Enlarging four times separates the two candidates: 0.95 * 17 * 4 = 64.6 against 0.95 * 18 *
    // 4 = 68.4, a gap well beyond the tolerance of 1.5. At normal size they would be less than one
    // pixel apart.
    constexpr float zoom = 4.0f;
    const auto image = paint (zoom);
    // The rim is 0.95 D across: 16.15 pixels for D = 17, where D = 18 would give 17.1.
    const auto rim = pixelprobe::inkBounds (image, image.getBounds(), 128);
    EXPECT_NEAR (rim.getWidth(), 0.95f * 17.0f * zoom, 1.5f);
}

TEST_F (CircularButtonFixture, OnlyTheUnlitButtonCastsADropShadow)
{
    const auto shadow = juce::Colour (0xff202121u).withAlpha (0.45f);
    EXPECT_TRUE (pixelprobe::pixelIs (paintLarge (7, false), belowRim.x, belowRim.y, shadow.getARGB(), 2));
    // The expected value 0 is a fully transparent pixel, so the lit button must leave this point
    // untouched.
    EXPECT_TRUE (pixelprobe::pixelIs (paintLarge (7, true), belowRim.x, belowRim.y, 0));
}

TEST_F (CircularButtonFixture, TheFaceIsLitInTheAccentOrTheButtonColourWhileOn)
{
    const juce::Colour blue (0xff3060d0u);
    struct Case
    {
        bool isOn, custom;
        juce::Colour middle;
    } const cases[] = {
        { false, false, juce::Colour (0xffa19c96u) },
        { false, true, juce::Colour (0xffa19c96u) },
        { true, false, juce::Colour (0xfff6b36du) },
        { true, true, blue },
    };
    for (const auto& c : cases)
    {
        // The colour stays on the button between rows, so the third row has to clear what the
        // second one set. The second row also shows that a custom colour has no effect while the
        // button is off.
        if (c.custom)
            button.setButtonColour (blue);
        else
            button.clearButtonColour();
        EXPECT_EQ (button.hasButtonColour, c.custom);
        // The probe sits on the middle stop of the gradient, where the colour appears unmixed. At
        // other heights it would be blended with a neighbouring stop.
        EXPECT_TRUE (pixelprobe::pixelIs (paintLarge (7, c.isOn), faceMiddleStop.x, faceMiddleStop.y, c.middle.getARGB(), 3)) << "on " << c.isOn << ", custom " << c.custom;
    }
}

TEST_F (CircularButtonFixture, DisabledTheRimFadesButTheShadowAndTheFaceKeepTheirAlpha)
{
    const juce::Colour rimOn (0xff14110fu);
    const auto shadow = juce::Colour (0xff202121u).withAlpha (0.45f);
    for (const bool isOn : { false, true })
    {
        const auto enabled = paintLarge (7, isOn);
        const auto disabled = paintLarge (7, isOn, false);
        // Three heights on the face are compared between the enabled and the disabled image. Equal
        // pixels with alpha 255 show that disabling does not make the face translucent.
        for (const auto point : { faceMiddle, faceMiddleStop, juce::Point<int> (50, 80) })
        {
            EXPECT_EQ (disabled.getPixelAt (point.x, point.y), enabled.getPixelAt (point.x, point.y)) << "on " << isOn << " at " << point.toString();
            EXPECT_EQ (disabled.getPixelAt (point.x, point.y).getAlpha(), 255);
        }
    }
    EXPECT_TRUE (pixelprobe::pixelIs (paintLarge (7, true), onRim.x, onRim.y, rimOn.getARGB(), 1));
    // The disabled rim keeps its colour and drops to an alpha of 0.45, checked against the
    // transparent background. The shadow on the next line is expected at the same alpha as on an
    // enabled button.
    EXPECT_TRUE (pixelprobe::pixelIs (paintLarge (7, true, false), onRim.x, onRim.y, rimOn.withAlpha (0.45f).getARGB(), 2));
    EXPECT_TRUE (pixelprobe::pixelIs (paintLarge (7, false, false), belowRim.x, belowRim.y, shadow.getARGB(), 2));
}

TEST_F (CircularButtonFixture, EachIconIsDrawnInInkWhereItsShapeLies)
{
    using Points = std::vector<juce::Point<int>>;
    struct Case
    {
        const char* name;
        int icon;
        bool isOn;
        // Ink points must match the ink within 3, while clear points must differ from it by more
        // than 40, so a half-covered edge pixel fails as either. Play and stop share one icon
        // number and are told apart by the toggle state; 7 and -1 draw no icon.
        Points ink, clear;
    } const cases[] = {
        { "power", TorvelCircularButton::powerIcon, false, { { 50, 25 }, { 50, 77 }, { 22, 48 }, { 78, 48 } }, { { 63, 22 }, { 50, 48 } } },
        { "note", TorvelCircularButton::noteIcon, false, { { 39, 64 }, { 50, 40 } }, { { 70, 64 }, { 25, 25 } } },
        { "curve", TorvelCircularButton::curveIcon, true, { { 50, 47 }, { 25, 66 }, { 75, 27 } }, { { 25, 27 }, { 75, 66 } } },
        { "info", TorvelCircularButton::infoIcon, false, { { 50, 20 }, { 50, 55 } }, { { 50, 32 }, { 35, 55 } } },
        { "play", TorvelCircularButton::playStopIcon, false, { { 50, 47 }, { 38, 47 }, { 70, 47 } }, { { 70, 30 }, { 66, 64 } } },
        { "stop", TorvelCircularButton::playStopIcon, true, { { 50, 47 }, { 66, 31 }, { 35, 63 } }, { { 74, 47 }, { 50, 70 } } },
        { "none", 7, false, {}, { { 50, 47 }, { 50, 25 }, { 50, 77 } } },
        { "none", -1, true, {}, { { 50, 47 }, { 50, 25 }, { 50, 77 } } },
    };
    for (const auto& c : cases)
    {
        const auto image = paintLarge (c.icon, c.isOn);
        const auto ink = (c.isOn ? onInk : offInk).getARGB();
        for (const auto point : c.ink)
            EXPECT_TRUE (pixelprobe::pixelIs (image, point.x, point.y, ink, 3)) << c.name << " at " << point.toString();
        for (const auto point : c.clear)
            EXPECT_FALSE (pixelprobe::pixelIs (image, point.x, point.y, ink, 40)) << c.name << " at " << point.toString();
    }
}

TEST_F (CircularButtonFixture, ItTakesItsStateAndNameFromTheParameterAndLeavesWritingToTheWindow)
{
    // The setup is handed over as a function, so the shared check decides when the button is bound
    // to the parameter.
    controlstest::checkParameterBinding (button, processor, counter, [this] { button.setup (processor.parameter, 10, 10, TorvelCircularButton::powerIcon, 24); });
}

TEST (DrawnButtonsSheet, SwitchesAndCircularButtonsInEveryState)
{
    juce::ScopedJuceInitialiser_GUI juce;
    struct Sheet : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2b2a28u)); }
    } sheet;
    sheet.setBounds (0, 0, 460, 250);
    // The list owns the buttons and is declared after the sheet, so they are destroyed before the
    // component they were added to.
    std::vector<std::unique_ptr<juce::Button>> buttons;

    // Row 1: switches off, on, disabled off and on, custom colours, no lip, made 10 by 10, twice
    // as large.
    int x = 10;
    for (int i = 0; i < 8; ++i)
    {
        auto made = std::make_unique<torvel::TorvelSwitch>();
        sheet.addAndMakeVisible (*made);
        // The last two switches ask for 10 by 10 and 76 by 42, the others for 38 by 21.
        made->setupImages (x, 12, nullptr, i == 6 ? 10 : (i == 7 ? 76 : 38), i == 6 ? 10 : (i == 7 ? 42 : 21));
        made->setToggleState (i % 2 == 1, juce::dontSendNotification);
        made->setEnabled (i != 2 && i != 3);
        if (i == 4)
            made->setColours (juce::Colour (0xffe0d0c0u), juce::Colour (0xffd08a2cu), juce::Colour (0xff303848u));
        if (i == 5)
            made->setLipVisible (false);
        // The next position uses the width the switch really has after setup, which need not be
        // the width that was asked for.
        x += made->getWidth() + 12;
        buttons.push_back (std::move (made));
    }

    // Rows 2 to 4: each icon (and none) off and on at diameter 36; disabled; custom colour and a
    // diameter of 18.
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 12; ++i)
        {
            auto made = std::make_unique<TorvelCircularButton>();
            sheet.addAndMakeVisible (*made);
            // Columns go in pairs, off then on: i / 2 runs from 0 to 4 for the icons, and the last
            // pair, columns 10 and 11, gets 7, which draws none.
            const auto icon = i / 2 < 5 ? i / 2 : 7;
            // A diameter of 36 makes a button 37 wide, so neighbours touch without overlapping.
            // The last column starts at 10 + 11 * 37 = 417 and ends at 454, inside the sheet's
            // 460.
            made->setupImages (10 + i * 37, 70 + row * 55, icon, nullptr, row == 2 && i >= 6 ? 18 : 36);
            made->setToggleState (i % 2 == 1, juce::dontSendNotification);
            made->setEnabled (row != 1);
            if (row == 2 && i < 6)
                made->setButtonColour (juce::Colour (0xff4aa0d8u));
            buttons.push_back (std::move (made));
        }

    controlstest::saveSnapshot (sheet, "drawn-buttons.png", 2.0f);
    // Eight switches and three rows of twelve circular buttons make 44. Apart from this count the
    // sheet is meant to be judged by eye.
    EXPECT_EQ (buttons.size(), 44u);
}
} // namespace
