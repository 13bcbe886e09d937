// A sheet of every widget the look-and-feel draws, for a person to look at: written as
// lookandfeel-sheet.png into the folder that CANTIFLORA_SNAPSHOT_DIR names.
#include "controls/TorvelLookAndFeel.h"

#include "core/EmbeddedResources.h"

#include <gtest/gtest.h>

namespace
{
// Draws the widgets side by side on one 640 by 400 image by calling the look-and-feel's drawing
// methods directly, with states such as highlighted passed in instead of simulated. Each call goes
// through at, which gives it its own origin and clip, so a method can paint from (0, 0) as it
// would in a real component. The finished image goes to writeSheet, which saves it only when the
// environment variable is set, so an ordinary run leaves no file behind. Apart from one pixel
// inside the menu, nothing is checked automatically.
constexpr int sheetWidth = 640, sheetHeight = 400;

void writeSheet (const juce::Image& sheet)
{
    // An unset variable yields the empty default and nothing is written, so the drawing code is
    // still exercised. A folder that is set should be an absolute path, as juce::File expects.
    const auto folder = juce::SystemStats::getEnvironmentVariable ("CANTIFLORA_SNAPSHOT_DIR", {});
    if (folder.isEmpty())
        return;
    juce::FileOutputStream stream (juce::File (folder).getChildFile ("lookandfeel-sheet.png"));
    // A FileOutputStream on an existing file starts at its end. Without going back to 0 and
    // truncating, a second run would append its PNG to the old one.
    stream.setPosition (0);
    stream.truncate();
    juce::PNGImageFormat().writeImageToStream (sheet, stream);
}

/** Runs paint with the graphics' origin moved to (x, y), clipped to w by h. */
void at (juce::Graphics& g, int x, int y, int w, int h, const std::function<void()>& paint)
{
    // Restores the previous origin and clip when the function returns, so calls do not add up.
    juce::Graphics::ScopedSaveState state (g);
    // Must come before the clip, because the clip rectangle is given in the moved coordinates.
    g.setOrigin (x, y);
    g.reduceClipRegion (0, 0, w, h);
    paint();
}
} // namespace

TEST (TorvelLookAndFeelSampleSheet, DrawsEveryWidget)
{
    juce::ScopedJuceInitialiser_GUI juce;
    torvel::TorvelLookAndFeel lookAndFeel;

    juce::Image sheet (juce::Image::ARGB, sheetWidth, sheetHeight, true);
    juce::Graphics g (sheet);
    // An opaque mid grey, so that translucent parts such as the button fill show as blended
    // colours. The check at the end also relies on this exact colour.
    g.fillAll (juce::Colour (0xff5a5a5a));

    // Text buttons: normal, highlighted, down, disabled, and a connected pair.
    struct ButtonCase
    {
        const char* text;
        bool highlighted, down, enabled;
        int connected;
    } const buttons[] = {
        { "Normal", false, false, true, 0 },
        { "Highlighted", true, false, true, 0 },
        { "Down", false, true, true, 0 },
        { "Disabled", false, false, false, 0 },
        { "Left", false, false, true, juce::Button::ConnectedOnRight },
        { "Right", false, false, true, juce::Button::ConnectedOnLeft },
    };
    int x = 10;
    // Four 90 wide buttons with gaps of 8 start at 10, 108, 206 and 304. The pair follows at 402
    // and 462 with no gap between, so that the joined edges meet.
    for (const auto& b : buttons)
    {
        juce::TextButton button (b.text);
        button.setLookAndFeel (&lookAndFeel);
        button.setBounds (0, 0, b.connected != 0 ? 60 : 90, 28);
        // Enabled state and connected edges are set on the button because the drawing calls have
        // no argument for them, unlike highlighted and down.
        button.setEnabled (b.enabled);
        button.setConnectedEdges (b.connected);
        at (g, x, 10, button.getWidth(), 28, [&] {
            lookAndFeel.drawButtonBackground (g, button, button.findColour (juce::TextButton::buttonColourId), b.highlighted, b.down);
            lookAndFeel.drawButtonText (g, button, b.highlighted, b.down);
        });
        x += button.getWidth() + (b.connected == juce::Button::ConnectedOnRight ? 0 : 8);
        button.setLookAndFeel (nullptr);
    }

    // Toggle buttons on a light panel, as in the options windows.
    g.setColour (juce::Colour (0xffd2d2d2));
    g.fillRect (10, 50, 280, 110);
    struct ToggleCase
    {
        const char* text;
        bool ticked, enabled;
        int height;
    } const toggles[] = {
        { "Ticked", true, true, 24 },
        { "Not ticked", false, true, 24 },
        { "Disabled, ticked", true, false, 24 },
        { "Small, 12 high", true, true, 12 },
    };
    int y = 55;
    // The rows start at 55, 81, 107 and 133, each its height plus 2 after the one before. The last
    // ends at 145, inside the panel that reaches down to 160.
    for (const auto& t : toggles)
    {
        juce::ToggleButton button (t.text);
        button.setLookAndFeel (&lookAndFeel);
        button.setBounds (0, 0, 260, t.height);
        button.setToggleState (t.ticked, juce::dontSendNotification);
        button.setEnabled (t.enabled);
        at (g, 15, y, 260, t.height, [&] { lookAndFeel.drawToggleButton (g, button, false, false); });
        y += t.height + 2;
        button.setLookAndFeel (nullptr);
    }

    // A popup menu: background, a header, items of every kind.
    const auto icon = juce::Drawable::createFromImageData (EmbeddedResources::locksolid_svg, static_cast<size_t> (EmbeddedResources::locksolid_svgSize));
    struct ItemCase
    {
        const char* text;
        const char* shortcut;
        bool separator, active, highlighted, ticked, subMenu, withIcon;
        int height;
    } const items[] = {
        { "Plain item", "", false, true, false, false, false, false, 24 },
        { "Ticked item", "", false, true, false, true, false, false, 24 },
        { "Highlighted item", "", false, true, true, true, false, false, 24 },
        { "Inactive item", "", false, false, false, true, false, false, 24 },
        { "", "", true, true, false, false, false, false, 10 },
        { "Sub-menu", "", false, true, false, false, true, false, 24 },
        { "Save", "Ctrl+S", false, true, false, false, false, false, 24 },
        { "Lock", "", false, true, false, true, false, true, 24 },
    };
    constexpr int menuX = 320, menuY = 50, menuWidth = 220;
    // Two borders and a 30 high header, then the items. With a border of 2 that is 34 plus seven
    // items of 24 and a separator of 10, giving 212, so the menu ends at y 262.
    int menuHeight = 2 * lookAndFeel.getPopupMenuBorderSize() + 30;
    for (const auto& item : items)
        menuHeight += item.height;
    at (g, menuX, menuY, menuWidth, menuHeight, [&] { lookAndFeel.drawPopupMenuBackground (g, menuWidth, menuHeight); });
    // From here on y walks down the menu as the items are drawn: the header starts at 52 and the
    // first item at 82. The background goes first since the rows are painted over it.
    y = menuY + lookAndFeel.getPopupMenuBorderSize();
    at (g, menuX, y, menuWidth, 30, [&] { lookAndFeel.drawPopupMenuSectionHeader (g, { 0, 0, menuWidth, 30 }, "Section header"); });
    y += 30;
    for (const auto& item : items)
    {
        at (g, menuX, y, menuWidth, item.height, [&] {
            lookAndFeel.drawPopupMenuItem (g, { 0, 0, menuWidth, item.height }, item.separator, item.active, item.highlighted, item.ticked, item.subMenu, item.text, item.shortcut, item.withIcon ? icon.get() : nullptr, nullptr);
        });
        y += item.height;
    }

    // A combo box (its label only), a tooltip and a value bubble.
    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    box.addItem ("Combo box text", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setBounds (0, 0, 160, 24);
    // Paints the box together with its children, which is needed because the text belongs to the
    // child label; the box's own paint would leave it out.
    at (g, 10, 175, 160, 24, [&] { box.paintEntireComponent (g, false); });
    box.setLookAndFeel (nullptr);

    const juce::String tip ("A tooltip, laid out in balanced lines no wider than four hundred pixels.");
    // Only the size is used. The position that comes back is ignored, and the tip is drawn at (10,
    // 280) instead.
    const auto tipBounds = lookAndFeel.getTooltipBounds (tip, { 0, 0 }, { 0, 0, sheetWidth, sheetHeight });
    at (g, 10, 280, tipBounds.getWidth(), tipBounds.getHeight(), [&] { lookAndFeel.drawTooltip (g, tip, tipBounds.getWidth(), tipBounds.getHeight()); });

    struct Bubble : juce::BubbleComponent
    {
        void getContentSize (int& w, int& h) override
        {
            w = 60;
            h = 20;
        }
        void paintContent (juce::Graphics&, int, int) override {}
    } bubble;
    bubble.setLookAndFeel (&lookAndFeel);
    // The body ends at (110, 50), inside the 120 by 60 clip, which leaves 10 pixels around it for
    // the outline and any soft edge.
    at (g, 10, 320, 120, 60, [&] { lookAndFeel.drawBubble (g, bubble, { 60.0f, 4.0f }, { 10.0f, 14.0f, 100.0f, 36.0f }); });
    bubble.setLookAndFeel (nullptr);

    // Corner resizers: under the mouse, idle, and one whose icon does not parse.
    at (g, 420, 340, 40, 40, [&] { lookAndFeel.drawCornerResizer (g, 40, 40, true, false); });
    at (g, 470, 340, 40, 40, [&] { lookAndFeel.drawCornerResizer (g, 40, 40, false, false); });
    // An unfinished tag of 4 bytes, which leaves bare background at this place on the sheet.
    at (g, 520, 340, 40, 40, [&] { torvel::TorvelLookAndFeel::drawCornerIcon (g, "<svg", 4, 40, 40, true); });

    // Comes before the check, so the sheet is available to look at even when the check fails.
    writeSheet (sheet);
    // The point (420, 100) lies in the row of the first item, which runs from y 82 to 106.
    EXPECT_NE (sheet.getPixelAt (menuX + 100, menuY + 50), juce::Colour (0xff5a5a5a)) << "the menu was drawn";
}
