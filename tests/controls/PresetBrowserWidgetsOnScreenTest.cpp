// The preset library's text field and icon buttons in a real window on the (virtual) display: the
// field's focused outline, its placeholder while focused, select-all on focus, and the keys and
// focus changes that reach its callbacks and listeners; then the display's own pointer and
// keyboard (xdotool) hovering, pressing and clicking the buttons and clicking and typing into the
// fields. Run under xvfb-run.
#include "presets/PresetBrowserCloseButton.h"
#include "presets/PresetBrowserIconButton.h"

#include "MessagePump.h"
#include "MetadataEditorTestSupport.h"
#include "RealPointer.h"
#include "Snapshot.h"
#include "TestWindow.h"
#include "VirtualDisplay.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
constexpr juce::uint32 outline = 0xffa8aca8;
constexpr juce::uint32 focusedOutline = 0xff777d77;
constexpr juce::uint32 selection = 0xffd8ded8;
constexpr juce::uint32 white = 0xffffffff;

/** Two fields of the save panel's kind in a window on the display: one that selects all its text
    when focused and one that hides its placeholder while focused, like the browser's search. */
struct FieldWindow
{
    controlstest::TestWindow window;
    torvel::PresetBrowserMetadataEditor field;
    torvel::PresetBrowserMetadataEditor search;

    FieldWindow()
    {
        for (auto* f : { &field, &search })
        {
            f->setFont (juce::Font (12.0f));
            window.addAndMakeVisible (*f);
        }
        field.setBounds (100, 100, 160, 24);
        field.setSelectAllWhenFocused (true);
        field.setPlaceholder ("Preset Name", juce::Colour (0xbf74746f));
        search.setBounds (100, 150, 160, 24);
        search.setPlaceholder ("Search", juce::Colour (0xbf74746f));
        search.hidePlaceholderWhileFocused = true;
        messagepump::until ([this] { return window.getPeer() != nullptr && window.isShowing(); });
        // Pointer events reach a window only once the X server has mapped it.
        EXPECT_TRUE (realpointer::waitUntilViewable (window));
    }

    static bool placeholderShows (juce::Component& f)
    {
        const auto image = controlstest::drawField (f);
        return ! controlstest::inkOver (image, controlstest::insideText (image), juce::Colour (white)).isEmpty();
    }

    static juce::uint32 outlineColour (juce::Component& f) { return controlstest::drawField (f).getPixelAt (160, 0).getARGB(); }
};

struct MetadataEditorOnScreen : testing::Test
{
    controlstest::VirtualDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    FieldWindow on;

    static bool focus (juce::Component& f)
    {
        f.grabKeyboardFocus();
        return messagepump::until ([&f] { return f.hasKeyboardFocus (true); });
    }

    /** A key as the window's peer receives it from the display, then its messages delivered. */
    void press (const juce::KeyPress& key)
    {
        on.window.getPeer()->handleKeyPress (key);
        messagepump::drain();
    }
};

TEST_F (MetadataEditorOnScreen, TheOutlineTakesTheFocusedColourAndThePlaceholderStaysUnlessTheFieldHidesIt)
{
    struct Case
    {
        torvel::PresetBrowserMetadataEditor* focused;
        juce::uint32 fieldOutline, searchOutline;
        bool fieldPlaceholder, searchPlaceholder;
    } const cases[] = {
        { &on.field, focusedOutline, outline, true, true },
        { &on.search, outline, focusedOutline, true, false },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (focus (*c.focused));
        EXPECT_TRUE (pixelprobe::pixelIs (controlstest::drawField (on.field), 160, 0, c.fieldOutline));
        EXPECT_TRUE (pixelprobe::pixelIs (controlstest::drawField (on.search), 160, 0, c.searchOutline));
        EXPECT_EQ (FieldWindow::placeholderShows (on.field), c.fieldPlaceholder);
        EXPECT_EQ (FieldWindow::placeholderShows (on.search), c.searchPlaceholder);
    }
    controlstest::saveSnapshot (on.window, "preset-metadata-editors-search-focused.png");
}

TEST_F (MetadataEditorOnScreen, AFieldThatSelectsAllWhenFocusedShowsTheWholeTextSelected)
{
    on.field.setText ("Jazz Organ", juce::dontSendNotification);
    on.search.setText ("Blues", juce::dontSendNotification);

    ASSERT_TRUE (focus (on.field));
    EXPECT_EQ (on.field.getHighlightedRegion(), juce::Range<int> (0, 10));
    auto image = controlstest::drawField (on.field);
    EXPECT_GT (controlstest::pixelsOf (image, controlstest::insideText (image), selection), 200) << "the selection colour behind the text";
    EXPECT_LE (controlstest::darkestPixel (image, controlstest::insideText (image)).getRed(), 0x30) << "selected text stays dark";
    controlstest::saveSnapshot (on.field, "preset-metadata-editor-selected.png", 4.0f);

    ASSERT_TRUE (focus (on.search));
    EXPECT_TRUE (on.search.getHighlightedRegion().isEmpty()) << "the search field does not select all";
    image = controlstest::drawField (on.search);
    EXPECT_EQ (controlstest::pixelsOf (image, controlstest::insideText (image), selection), 0);
}

TEST_F (MetadataEditorOnScreen, TypedKeysReturnEscapeAndFocusLossReachTheCallbacksAndTheListeners)
{
    // The display is shared with the test programs that ctest runs meanwhile: a window of theirs
    // that takes the X input focus takes it from this window too (and may give it back), so the
    // field loses its focus, or selects its text again, through none of this test's doing. Such a
    // pass starts again; a field that goes wrong in every pass fails.
    const juce::StringArray typed { "change B", "change Ba", "change Ban", "change Bank", "return", "escape" };
    constexpr int mostPasses = 5;
    juce::StringArray lastCalls;
    juce::String lastText;
    for (int pass = 0; pass < mostPasses; ++pass)
    {
        controlstest::FieldEvents events (on.field);
        on.field.setText ({}, juce::dontSendNotification);
        ASSERT_TRUE (focus (on.field));
        for (const auto character : juce::String ("Bank"))
            press (juce::KeyPress (static_cast<int> (character), {}, character));
        press (juce::KeyPress (juce::KeyPress::returnKey));
        press (juce::KeyPress (juce::KeyPress::escapeKey));
        lastCalls = events.calls;
        lastText = on.field.getText();
        if (events.calls != typed || lastText != "Bank")
            continue;

        EXPECT_EQ (on.field.getText(), "Bank") << "one line: Return adds nothing, Escape clears nothing";
        ASSERT_TRUE (focus (on.search));
        messagepump::drain();
        EXPECT_EQ (events.calls, juce::StringArray ({ "change B", "change Ba", "change Ban", "change Bank", "return", "escape", "focus lost" }));
        EXPECT_EQ (events.heard, juce::StringArray ({ "return", "escape", "focus lost" }));
        return;
    }
    FAIL() << "every pass went wrong; the last heard " << lastCalls.joinIntoString (", ") << " and left \"" << lastText << "\"";
}

/** The display's own pointer and keyboard, driven by xdotool. */
struct PresetBrowserWidgetsUnderTheRealPointer : testing::Test
{
    controlstest::VirtualDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    FieldWindow on;
    torvel::PresetBrowserIconButton darkMode { "Toggle preset browser dark mode", torvel::PresetBrowserIconButton::darkModeIcon };
    torvel::PresetBrowserCloseButton close { "Close preset browser" };
    int darkModeClicks = 0;
    int closeClicks = 0;

    PresetBrowserWidgetsUnderTheRealPointer()
    {
        darkMode.setClickingTogglesState (true);
        darkMode.onClick = [this] { ++darkModeClicks; };
        close.onClick = [this] { ++closeClicks; };
        on.window.addAndMakeVisible (darkMode);
        on.window.addAndMakeVisible (close);
        darkMode.setBounds (100, 40, 24, 24);
        close.setBounds (140, 40, 24, 24);
        realpointer::waitUntilViewable (on.window);
        realpointer::moveTo ({ 10, 10 });
        messagepump::drain();
    }

    ~PresetBrowserWidgetsUnderTheRealPointer() override
    {
        // A button left down would confuse the next test.
        realpointer::xdotool ({ "mouseup", "1" });
    }

    /** Puts the pointer over button's centre; true once the button sees it there. */
    static bool hover (juce::Button& button)
    {
        return realpointer::moveTo (button.getScreenBounds().getCentre()) && messagepump::until ([&button] { return button.getState() == juce::Button::buttonOver; });
    }

    /** Moves the pointer off button; true once the button sees it gone. */
    static bool leave (juce::Button& button)
    {
        return realpointer::moveTo ({ 10, 10 }) && messagepump::until ([&button] { return button.getState() == juce::Button::buttonNormal; });
    }

    /** Presses the display's left button over a hovered button; true once the button sees it down. */
    static bool press (juce::Button& button)
    {
        return realpointer::xdotool ({ "mousedown", "1" }) && messagepump::until ([&button] { return button.getState() == juce::Button::buttonDown; });
    }

    /** The colour at a point of a 24 by 24 button's icon box (fractions of it), painted at scale 2. */
    static juce::uint32 colourAt (juce::Button& button, float fx, float fy)
    {
        const auto image = button.createComponentSnapshot (button.getLocalBounds(), true, 2.0f);
        return image.getPixelAt (static_cast<int> (2.0f * (1.5f + 21.0f * fx)), static_cast<int> (2.0f * (1.5f + 21.0f * fy))).getARGB();
    }

    static juce::uint32 faded (juce::uint32 argb, float alpha) { return juce::Colour (argb).withAlpha (alpha).getARGB(); }

    /** Colours equal to within six steps per channel (a translucent fill's colour rounds). */
    static testing::AssertionResult colourIs (juce::uint32 actual, juce::uint32 expected)
    {
        const juce::Colour a (actual), e (expected);
        const auto near = [] (int x, int y) { return std::abs (x - y) <= 6; };
        if (near (a.getAlpha(), e.getAlpha()) && near (a.getRed(), e.getRed()) && near (a.getGreen(), e.getGreen()) && near (a.getBlue(), e.getBlue()))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << a.toDisplayString (true) << " instead of " << e.toDisplayString (true);
    }
};

TEST_F (PresetBrowserWidgetsUnderTheRealPointer, TheButtonsShowHoverAndPressAndAClickReachesTheirOwner)
{
    struct Case
    {
        juce::Button* button;
        float inkX, inkY, gapX, gapY; // a point of the icon or cross, a point of the fill only
        float hoverAlpha;
        const int* clicks;
    } const cases[] = {
        { &darkMode, 0.29f, 0.6f, 0.05f, 0.5f, 0.72f, &darkModeClicks },
        { &close, 0.32f, 0.32f, 0.5f, 0.32f, 0.75f, &closeClicks },
    };
    for (const auto& c : cases)
    {
        auto& button = *c.button;
        const auto name = button.getName();
        ASSERT_TRUE (hover (button)) << name;
        EXPECT_TRUE (colourIs (colourAt (button, c.gapX, c.gapY), faded (selection, c.hoverAlpha))) << name;
        EXPECT_TRUE (colourIs (colourAt (button, c.inkX, c.inkY), 0xff74746f)) << name;

        ASSERT_TRUE (press (button)) << name;
        EXPECT_TRUE (colourIs (colourAt (button, c.gapX, c.gapY), faded (selection, 0.95f))) << name;
        EXPECT_TRUE (colourIs (colourAt (button, c.inkX, c.inkY), 0xff202020)) << name;
        controlstest::saveSnapshot (button, "preset-browser-" + name.replaceCharacter (' ', '-') + "-pressed.png", 4.0f);
        EXPECT_EQ (*c.clicks, 0) << "a click lands on the release";

        ASSERT_TRUE (realpointer::xdotool ({ "mouseup", "1" }));
        ASSERT_TRUE (messagepump::until ([&c] { return *c.clicks == 1; })) << name;

        ASSERT_TRUE (leave (button)) << name;
        EXPECT_EQ (colourAt (button, c.gapX, c.gapY) >> 24, 0u) << name << ": no fill once the pointer left";
    }

    // The dark-mode button toggled on its click: the sun, whose ray lies where the moon left a gap.
    EXPECT_TRUE (darkMode.getToggleState());
    EXPECT_TRUE (colourIs (colourAt (darkMode, 0.82f, 0.5f), 0xff74746f));
    EXPECT_EQ (colourAt (darkMode, 0.29f, 0.6f) >> 24, 0u) << "no moon";
}

TEST_F (PresetBrowserWidgetsUnderTheRealPointer, AClickedFieldSelectsAllTakesTypedKeysAndLetsGoOfTheFocus)
{
    controlstest::FieldEvents events (on.field);
    on.field.setText ("Jazz Organ", juce::dontSendNotification);

    ASSERT_TRUE (realpointer::moveTo (on.field.getScreenBounds().getCentre()));
    ASSERT_TRUE (realpointer::click (1));
    ASSERT_TRUE (messagepump::until ([this] { return on.field.hasKeyboardFocus (true); }));
    EXPECT_EQ (on.field.getHighlightedRegion(), juce::Range<int> (0, 10)) << "the click that focused it selects all";

    ASSERT_TRUE (realpointer::xdotool ({ "type", "--delay", "30", "Blues" }));
    ASSERT_TRUE (messagepump::until ([this] { return on.field.getText() == "Blues"; })) << on.field.getText();
    ASSERT_TRUE (realpointer::xdotool ({ "key", "Return" }));
    ASSERT_TRUE (messagepump::until ([&events] { return events.heard.contains ("return"); }));
    ASSERT_TRUE (realpointer::xdotool ({ "key", "Escape" }));
    ASSERT_TRUE (messagepump::until ([&events] { return events.heard.contains ("escape"); }));
    EXPECT_EQ (on.field.getText(), "Blues");
    EXPECT_TRUE (pixelprobe::pixelIs (controlstest::drawField (on.field), 160, 0, focusedOutline));

    ASSERT_TRUE (realpointer::moveTo (on.search.getScreenBounds().getCentre()));
    ASSERT_TRUE (realpointer::click (1));
    ASSERT_TRUE (messagepump::until ([this] { return on.search.hasKeyboardFocus (true); }));
    ASSERT_TRUE (messagepump::until ([&events] { return events.heard.contains ("focus lost"); }));
    messagepump::drain();
    EXPECT_TRUE (pixelprobe::pixelIs (controlstest::drawField (on.field), 160, 0, outline));
    EXPECT_FALSE (FieldWindow::placeholderShows (on.search)) << "the search field hides its placeholder while focused";
    // Each key's change is reported; how many keys one report covers depends on when the messages run.
    ASSERT_GE (events.calls.size(), 4);
    EXPECT_EQ (events.calls.indexOf ("return"), events.calls.size() - 3);
    EXPECT_EQ (events.calls[events.calls.size() - 4], "change Blues");
    EXPECT_EQ (juce::StringArray (events.calls.begin() + events.calls.size() - 3, 3), juce::StringArray ({ "return", "escape", "focus lost" }));
    EXPECT_EQ (events.heard, juce::StringArray ({ "return", "escape", "focus lost" }));
}
} // namespace
