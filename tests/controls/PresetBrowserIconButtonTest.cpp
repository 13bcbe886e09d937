// The preset library's icon and close buttons painted at scale 2 in every state and checked pixel
// by pixel: where each icon has ink and where it leaves a gap, the hover and pressed fills and the
// colours of each state, the moon and the sun of the dark-mode toggle, and buttons too small for
// an icon.
#include "presets/PresetBrowserIconButton.h"
#include "presets/PresetBrowserCloseButton.h"

#include "PixelProbe.h"
#include "Snapshot.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Icon = torvel::PresetBrowserIconButton;

constexpr float scale = 2.0f;
constexpr juce::uint32 hoverRgb = 0xff3060c0;
constexpr juce::uint32 iconRgb = 0xffc03020;
constexpr juce::uint32 pressedRgb = 0xff20a040;

enum class State
{
    normal,
    hovered,
    pressed
};

/** A point of the icon box of a 24 by 24 button, (1.5, 1.5) to (22.5, 22.5), as fractions of it. */
struct Fraction
{
    float fx, fy;
};

struct IconCase
{
    int kind;
    bool toggled;
    const char* name;
    std::vector<Fraction> ink;  // well inside the icon
    std::vector<Fraction> gaps; // well outside it, inside the hover fill
};

const std::vector<IconCase> iconCases {
    { Icon::plusIcon, false, "plus", { { 0.5f, 0.5f }, { 0.3f, 0.5f }, { 0.7f, 0.5f }, { 0.5f, 0.3f }, { 0.5f, 0.7f } }, { { 0.3f, 0.3f }, { 0.7f, 0.7f }, { 0.5f, 0.85f }, { 0.15f, 0.5f } } },
    { Icon::minusIcon, false, "minus", { { 0.5f, 0.5f }, { 0.3f, 0.5f }, { 0.7f, 0.5f } }, { { 0.5f, 0.3f }, { 0.5f, 0.7f }, { 0.15f, 0.5f } } },
    // Tray on the left, arrow pointing right; the gap between shaft and tray.
    { Icon::moveIcon, false, "move", { { 0.22f, 0.5f }, { 0.22f, 0.15f }, { 0.55f, 0.5f }, { 0.83f, 0.5f } }, { { 0.34f, 0.5f }, { 0.6f, 0.25f }, { 0.95f, 0.5f } } },
    // Tray at the bottom, arrow pointing down: the head is low, the shaft reaches the top.
    { Icon::importIcon, false, "import", { { 0.5f, 0.78f }, { 0.15f, 0.78f }, { 0.5f, 0.2f }, { 0.36f, 0.45f } }, { { 0.36f, 0.28f }, { 0.5f, 0.655f }, { 0.2f, 0.5f } } },
    // Tray at the bottom, arrow pointing up: the head is high, the shaft narrow below it.
    { Icon::exportIcon, false, "export", { { 0.5f, 0.78f }, { 0.85f, 0.78f }, { 0.5f, 0.45f }, { 0.36f, 0.28f } }, { { 0.36f, 0.45f }, { 0.5f, 0.655f }, { 0.2f, 0.2f } } },
    { Icon::deleteIcon, false, "delete", { { 0.5f, 0.6f }, { 0.15f, 0.23f }, { 0.5f, 0.11f } }, { { 0.14f, 0.6f }, { 0.25f, 0.09f }, { 0.5f, 0.95f } } },
    { Icon::folderIcon, false, "folder", { { 0.5f, 0.6f }, { 0.25f, 0.27f }, { 0.85f, 0.8f } }, { { 0.7f, 0.25f }, { 0.5f, 0.93f }, { 0.05f, 0.5f } } },
    // Moon: the crescent's left side, the bite on the right; no rays.
    { Icon::darkModeIcon, false, "moon", { { 0.29f, 0.6f }, { 0.4f, 0.7f } }, { { 0.62f, 0.37f }, { 0.82f, 0.5f }, { 0.5f, 0.15f } } },
    // Sun: the disc and the rays along the axes and the diagonals, a ring of gap between them.
    { Icon::darkModeIcon, true, "sun", { { 0.5f, 0.5f }, { 0.82f, 0.5f }, { 0.18f, 0.5f }, { 0.5f, 0.18f }, { 0.725f, 0.725f } }, { { 0.72f, 0.5f }, { 0.5f, 0.28f }, { 0.29f, 0.6f }, { 0.05f, 0.05f } } },
};

/** The device pixel under a point of the icon box of a 24 by 24 button. */
juce::Point<int> devicePixel (Fraction f)
{
    const float x = 1.5f + 21.0f * f.fx;
    const float y = 1.5f + 21.0f * f.fy;
    return { static_cast<int> (x * scale), static_cast<int> (y * scale) };
}

template <typename Button>
void paintIn (Button& button, State state)
{
    button.hoverColour = juce::Colour (hoverRgb);
    button.iconColour = juce::Colour (iconRgb);
    button.pressedIconColour = juce::Colour (pressedRgb);
    button.setState (state == State::normal    ? juce::Button::buttonNormal
                     : state == State::hovered ? juce::Button::buttonOver
                                               : juce::Button::buttonDown);
}

template <typename Button>
juce::Image draw (Button& button, State state)
{
    paintIn (button, state);
    return button.createComponentSnapshot (button.getLocalBounds(), true, scale);
}

/** Ink of the state's icon colour at full cover. */
juce::uint32 inkOf (State state)
{
    return state == State::pressed ? pressedRgb : iconRgb;
}

/** The hover fill as the state shows it: none, at alpha 0.72 or 0.95 for the icon button. */
juce::uint32 fillOf (State state, float hoverAlpha)
{
    if (state == State::normal)
        return 0;
    return juce::Colour (hoverRgb).withAlpha (state == State::pressed ? 0.95f : hoverAlpha).getARGB();
}

std::string describe (const char* name, State state, Fraction f)
{
    const char* states[] = { "normal", "hovered", "pressed" };
    return std::string (name) + " " + states[static_cast<int> (state)] + " at (" + std::to_string (f.fx) + ", " + std::to_string (f.fy) + ")";
}

/** Every pixel with ink has the colour rgb (its alpha aside); the faintest edge pixels, whose colour
    rounds away, are passed. */
testing::AssertionResult onlyColour (const juce::Image& image, juce::uint32 rgb)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto alpha = image.getPixelAt (x, y).getAlpha(); alpha >= 64)
                if (auto result = pixelprobe::pixelIs (image, x, y, juce::Colour (rgb).withAlpha (alpha).getARGB(), 8); ! result)
                    return result;
    return testing::AssertionSuccess();
}

struct PresetBrowserButtons : testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
};

TEST_F (PresetBrowserButtons, EachIconHasInkAndGapsWhereItsShapeSaysInEveryState)
{
    for (const auto& c : iconCases)
        for (const auto state : { State::normal, State::hovered, State::pressed })
        {
            Icon button ("icon", c.kind);
            button.setSize (24, 24);
            button.setToggleState (c.toggled, juce::dontSendNotification);
            const auto image = draw (button, state);
            for (const auto f : c.ink)
                EXPECT_TRUE (pixelprobe::pixelIs (image, devicePixel (f).x, devicePixel (f).y, inkOf (state), 6)) << describe (c.name, state, f);
            for (const auto f : c.gaps)
                EXPECT_TRUE (pixelprobe::pixelIs (image, devicePixel (f).x, devicePixel (f).y, fillOf (state, 0.72f))) << describe (c.name, state, f);
        }
}

TEST_F (PresetBrowserButtons, TheHoverFillCoversTheButtonLessOnePixelWithRoundedCorners)
{
    Icon button ("icon", Icon::minusIcon);
    button.setSize (24, 24);
    const auto image = draw (button, State::hovered);
    const auto fill = fillOf (State::hovered, 0.72f);
    EXPECT_EQ (pixelprobe::inkBounds (image, image.getBounds(), 1), juce::Rectangle<int> (2, 2, 44, 44)) << "the fill spans (1, 1) to (23, 23)";
    EXPECT_TRUE (pixelprobe::pixelIs (image, 2, 24, fill)) << "left edge";
    EXPECT_TRUE (pixelprobe::pixelIs (image, 24, 45, fill)) << "bottom edge";
    EXPECT_TRUE (pixelprobe::pixelIs (image, 2, 2, 0)) << "rounded corner";
    EXPECT_TRUE (pixelprobe::pixelIs (image, 45, 45, 0)) << "rounded corner";
}

TEST_F (PresetBrowserButtons, TheDarkModeButtonFollowsItsToggleStateAndTheOthersIgnoreIt)
{
    for (const int kind : { Icon::plusIcon, Icon::moveIcon, Icon::folderIcon, Icon::darkModeIcon })
    {
        Icon button ("icon", kind);
        button.setSize (24, 24);
        const auto off = draw (button, State::normal);
        button.setToggleState (true, juce::dontSendNotification);
        const auto on = draw (button, State::normal);
        bool same = true;
        for (int y = 0; y < off.getHeight(); ++y)
            for (int x = 0; x < off.getWidth(); ++x)
                same = same && off.getPixelAt (x, y) == on.getPixelAt (x, y);
        EXPECT_EQ (same, kind != Icon::darkModeIcon) << "kind " << kind;
    }
}

TEST_F (PresetBrowserButtons, ButtonsTooSmallForAnIconShowOnlyPlusMinusAndTheFill)
{
    struct Case
    {
        int size;
        int kind;
        bool hasIcon;
    };
    std::vector<Case> cases;
    for (int kind = Icon::plusIcon; kind <= Icon::darkModeIcon; ++kind)
    {
        cases.push_back ({ 7, kind, kind <= Icon::minusIcon });
        cases.push_back ({ 8, kind, kind != Icon::darkModeIcon }); // the moon needs more room still
    }
    cases.push_back ({ 14, Icon::darkModeIcon, true });
    for (const int outOfRange : { -1, 8, 100 })
        cases.push_back ({ 24, outOfRange, false });

    for (const auto& c : cases)
    {
        Icon button ("icon", c.kind);
        button.setSize (c.size, c.size);
        EXPECT_EQ (! pixelprobe::isBlank (draw (button, State::normal)), c.hasIcon) << "kind " << c.kind << ", size " << c.size;

        const auto hovered = draw (button, State::hovered);
        EXPECT_GT (pixelprobe::maxAlpha (hovered, hovered.getBounds()), 0) << "kind " << c.kind << ", size " << c.size;
        if (! c.hasIcon)
        {
            EXPECT_TRUE (onlyColour (hovered, hoverRgb)) << "only the fill: kind " << c.kind << ", size " << c.size;
        }
    }
}

TEST_F (PresetBrowserButtons, TheCloseButtonDrawsACrossOverAFillMoreOpaqueThanTheIconButtons)
{
    const std::vector<Fraction> ink { { 0.5f, 0.5f }, { 0.32f, 0.32f }, { 0.68f, 0.32f }, { 0.32f, 0.68f }, { 0.68f, 0.68f } };
    const std::vector<Fraction> gaps { { 0.5f, 0.32f }, { 0.32f, 0.5f }, { 0.68f, 0.5f }, { 0.5f, 0.68f }, { 0.15f, 0.15f }, { 0.85f, 0.85f } };
    for (const auto state : { State::normal, State::hovered, State::pressed })
    {
        torvel::PresetBrowserCloseButton button ("Close preset browser");
        button.setSize (24, 24);
        const auto image = draw (button, state);
        for (const auto f : ink)
            EXPECT_TRUE (pixelprobe::pixelIs (image, devicePixel (f).x, devicePixel (f).y, inkOf (state), 6)) << describe ("cross", state, f);
        for (const auto f : gaps)
            EXPECT_TRUE (pixelprobe::pixelIs (image, devicePixel (f).x, devicePixel (f).y, fillOf (state, 0.75f))) << describe ("cross", state, f);
        if (state != State::normal)
        {
            EXPECT_TRUE (pixelprobe::pixelIs (image, 2, 2, 0)) << "rounded corner";
        }
    }
}

TEST_F (PresetBrowserButtons, TheNameIsTheButtonsTextAndTheDefaultColoursAreTheLightScheme)
{
    Icon icon ("Delete preset", Icon::deleteIcon);
    torvel::PresetBrowserCloseButton close ("Close preset browser");
    EXPECT_EQ (icon.getName(), "Delete preset");
    EXPECT_EQ (icon.getButtonText(), "Delete preset");
    EXPECT_EQ (close.getButtonText(), "Close preset browser");
    EXPECT_EQ (icon.iconKind, Icon::deleteIcon);
    for (const auto& colours : { std::vector<juce::Colour> { icon.hoverColour, icon.iconColour, icon.pressedIconColour }, std::vector<juce::Colour> { close.hoverColour, close.iconColour, close.pressedIconColour } })
        EXPECT_EQ (colours, (std::vector<juce::Colour> { juce::Colour (0xffd8ded8), juce::Colour (0xff74746f), juce::Colour (0xff202020) }));
}

/** Every icon in its three states and the close button, in the light colours, for a person to
    look at (CANTIFLORA_SNAPSHOT_DIR). */
TEST_F (PresetBrowserButtons, SampleSheet)
{
    struct Sheet : juce::Component
    {
        juce::OwnedArray<juce::Button> buttons;
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xfff7f7f4)); }
    } sheet;
    sheet.setSize (10 * 28, 3 * 28);
    for (int row = 0; row < 3; ++row)
    {
        const auto state = row == 0 ? juce::Button::buttonNormal : row == 1 ? juce::Button::buttonOver
                                                                            : juce::Button::buttonDown;
        for (int column = 0; column < 10; ++column)
        {
            juce::Button* button = column < 9 ? static_cast<juce::Button*> (new Icon ("icon", juce::jmin (column, 7)))
                                              : static_cast<juce::Button*> (new torvel::PresetBrowserCloseButton ("close"));
            button->setToggleState (column == 8, juce::dontSendNotification);
            button->setBounds (column * 28 + 2, row * 28 + 2, 24, 24);
            sheet.addAndMakeVisible (sheet.buttons.add (button));
            button->setState (state); // after being shown: showing puts the state back to the pointer's
        }
    }
    controlstest::saveSnapshot (sheet, "preset-browser-buttons.png", 4.0f);
    EXPECT_FALSE (pixelprobe::isBlank (sheet.createComponentSnapshot (sheet.getLocalBounds())));
}
} // namespace
