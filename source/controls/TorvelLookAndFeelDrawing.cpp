// How the look-and-feel draws and lays out the standard widgets: buttons, popup menus, combo
// boxes, tooltips and the corner resizer.
#include "TorvelLookAndFeel.h"

#include "../core/EmbeddedResources.h"

#include <cmath>

namespace torvel
{
namespace
{
constexpr float buttonCornerRadius = 6.0f;
constexpr float buttonEnabledAlpha = 0.9f;
// Shared by the fill and text of a disabled button and by the text of a disabled toggle.
constexpr float disabledAlpha = 0.5f;
constexpr float buttonHighlightDarkness = 0.15f;
constexpr float buttonDownDarkness = 0.2f;
constexpr int buttonMaxTextIndentY = 4;

constexpr float toggleMaxBoxSize = 14.0f;
constexpr float toggleBoxShare = 0.75f;
constexpr float toggleTickWidthFactor = 1.1f;
constexpr float toggleBoxX = 4.0f;
constexpr int toggleTextGap = 5;
constexpr int toggleTextRightMargin = 2;
constexpr int toggleMaxLines = 10;
constexpr float toggleFontHeight = 16.0f;

constexpr float tickCircleShare = 0.7f;
constexpr float tickCircleShiftX = 2.0f;
constexpr float tickDotInset = 3.0f;

constexpr float menuCornerRadius = 2.0f;
// Built from a literal rather than through findColour, so changing the palette does not change
// this outline.
const juce::Colour menuOutline = juce::Colour (0xffd2d2d2).darker (0.4f).withAlpha (0.45f);
constexpr float separatorAlpha = 0.3f;
constexpr int separatorInset = 5;
constexpr float inactiveItemOpacity = 0.3f;
constexpr float itemHighlightRadius = 3.0f;
constexpr float itemIconInset = 6.0f;
constexpr float tickDotSize = 6.0f;
constexpr float subMenuArrowShare = 0.65f;
constexpr float subMenuArrowAspect = 0.6f;
constexpr int subMenuArrowMargin = 5;
constexpr int itemTextIndent = 7;
constexpr int itemTextRightMargin = 9;
constexpr float shortcutHeightShare = 0.75f;

constexpr float headerFontHeight = 16.0f;
constexpr int headerIndent = 12;
constexpr int headerRightMargin = 4;
constexpr float headerHeightShare = 0.8f;

constexpr float tooltipMaxWidth = 400.0f;
constexpr float tooltipMarginX = 18.0f;
constexpr float tooltipMarginY = 9.0f;
constexpr int tooltipGapLeft = 12;
constexpr int tooltipGapRight = 24;
constexpr int tooltipGapY = 6;
constexpr float tooltipCornerRadius = 3.0f;

constexpr float resizerMargin = 2.0f;
constexpr float resizerIdleAlpha = 0.3f;

/** Nearest integer, halves to even. */
int roundHalfToEven (float value)
{
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int> (std::nearbyint (value));
}

// Shared by getTooltipBounds and drawTooltip: both must use the same font and width limit, or the
// text would break differently from the box measured for it.
juce::TextLayout layoutTooltip (const juce::String& text, juce::Font font, juce::Colour colour)
{
    juce::AttributedString string;
    string.setJustification (juce::Justification::centred);
    string.append (text, font, colour);

    juce::TextLayout layout;
    // Balancing evens out the line lengths, so a long tip does not end in one very short line.
    layout.createLayoutWithBalancedLineLengths (string, tooltipMaxWidth);
    return layout;
}
} // namespace

void TorvelLookAndFeel::drawButtonBackground (juce::Graphics& g,
                                              juce::Button& button,
                                              const juce::Colour& backgroundColour,
                                              bool shouldDrawButtonAsHighlighted,
                                              bool shouldDrawButtonAsDown)
{
    // Scales the alpha the colour already has: a background at 0.5 ends at 0.45 when enabled and
    // 0.25 when disabled.
    auto fill = backgroundColour.withMultipliedAlpha (button.isEnabled() ? buttonEnabledAlpha : disabledAlpha);
    auto outline = findColour (juce::TextButton::textColourOffId);
    if (shouldDrawButtonAsHighlighted)
        fill = fill.darker (buttonHighlightDarkness);

    // One pixel less than the button, and the path starts at 0.5, so the 1-pixel stroke stays
    // inside and falls on whole pixels. A width of 80 gives a path from 0.5 to 79.5 and a line
    // that covers 0 to 80.
    const auto width = button.getWidth() - 1;
    const auto height = button.getHeight() - 1;
    if (width <= 0 || height <= 0)
        return;

    const bool left = button.isConnectedOnLeft();
    const bool right = button.isConnectedOnRight();
    const bool top = button.isConnectedOnTop();
    const bool bottom = button.isConnectedOnBottom();

    juce::Path path;
    // A corner is round only if neither side that meets there is connected. A button connected on
    // the left alone has two square corners on the left and two round ones on the right.
    path.addRoundedRectangle (0.5f,
                              0.5f,
                              static_cast<float> (width),
                              static_cast<float> (height),
                              buttonCornerRadius,
                              buttonCornerRadius,
                              ! (left || top),
                              ! (right || top),
                              ! (left || bottom),
                              ! (right || bottom));

    g.setColour (fill);
    g.fillPath (path);

    // Pressing affects just the outline; the fill reacts to the highlight flag above.
    if (shouldDrawButtonAsDown)
        outline = outline.darker (buttonDownDarkness);
    g.setColour (outline);
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

void TorvelLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.setColour (button.findColour (juce::TextButton::textColourOnId).withMultipliedAlpha (button.isEnabled() ? 1.0f : disabledAlpha));

    const auto width = button.getWidth();
    const auto height = button.getHeight();
    // Half the height limits the indent on low buttons: a height of 24 gives 4, a height of 6
    // gives 3.
    const auto yIndent = juce::jmin (buttonMaxTextIndentY, roundHalfToEven (static_cast<float> (height) * 0.5f));
    // The integer division grows the side indent slowly with the smaller side: 80 by 24 gives 24 /
    // 8 + 2 = 5, which leaves 70 pixels for the text. The font height is the upper limit.
    const auto indent = juce::jmin (roundHalfToEven (font.getHeight()), juce::jmin (width, height) / 8 + 2);

    // The last argument lets a text that is too long end in an ellipsis.
    g.drawText (button.getButtonText(), indent, yIndent, width - 2 * indent, height - 2 * yIndent, juce::Justification::centred, true);
}

void TorvelLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto width = button.getWidth();
    const auto height = button.getHeight();

    if (button.hasKeyboardFocus (true))
    {
        g.setColour (button.findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, width, height, 1);
    }

    // The box follows the height up to a limit. A height of 24 gives size 14 and tickWidth 15.4,
    // placed at y 4.3; a height of 16 gives 12 and 13.2, at y 1.4.
    const auto size = juce::jmin (toggleMaxBoxSize, static_cast<float> (height) * toggleBoxShare);
    const auto tickWidth = size * toggleTickWidthFactor;
    drawTickBox (g,
                 button,
                 toggleBoxX,
                 (static_cast<float> (height) - tickWidth) * 0.5f,
                 tickWidth,
                 tickWidth,
                 button.getToggleState(),
                 button.isEnabled(),
                 shouldDrawButtonAsHighlighted,
                 shouldDrawButtonAsDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (juce::Font (regularTypeface()).withHeight (toggleFontHeight));
    // Must follow setColour, which would replace the reduced opacity.
    if (! button.isEnabled())
        g.setOpacity (disabledAlpha);

    // Truncated before the gap is added: a tickWidth of 15.4 puts the text at 20.
    const auto textX = static_cast<int> (tickWidth) + toggleTextGap;
    g.drawFittedText (button.getButtonText(), textX, 0, width - textX - toggleTextRightMargin, height, juce::Justification::centredLeft, toggleMaxLines);
}

// The enabled, highlighted and pressed flags are ignored, and the colours come from this object
// rather than the component, so the circle looks the same in all those states.
void TorvelLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h, bool ticked, bool, bool, bool)
{
    // The circle is smaller than the box it is given and is centred in its height, then moved half
    // a pixel down. With w and h of 15.4 it measures 10.78 and starts 2.81 below y.
    const auto size = tickCircleShare * w;
    const auto top = y - 0.5f + (h - size) * 0.5f + 1.0f;
    const auto left = x - tickCircleShiftX;

    g.setColour (findColour (juce::ToggleButton::textColourId));
    g.drawEllipse (left, top, size, size, 1.0f);

    if (ticked)
    {
        // The circle less 3 pixels on each side, so 10.78 leaves a dot of 4.78. Circles of 6
        // pixels or less have no room for one, and the clamp keeps the size from going negative.
        const auto dot = juce::jmax (size - 2.0f * tickDotInset, 0.0f);
        g.setColour (findColour (juce::ToggleButton::tickColourId));
        g.fillEllipse (left + tickDotInset, top + tickDotInset, dot, dot);
    }
}

void TorvelLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const juce::Rectangle<float> bounds (static_cast<float> (width), static_cast<float> (height));
    // backgroundColourId is transparent in this palette, so the fill has to come from the
    // highlight colour.
    g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId).withAlpha (menuAlpha));
    g.fillRoundedRectangle (bounds, menuCornerRadius);
    g.setColour (menuOutline);
    // Stroked along the very edge, so half the line's width lies outside the given bounds.
    g.drawRoundedRectangle (bounds, menuCornerRadius, 1.0f);
}

void TorvelLookAndFeel::drawPopupMenuItem (juce::Graphics& g,
                                           const juce::Rectangle<int>& area,
                                           bool isSeparator,
                                           bool isActive,
                                           bool isHighlighted,
                                           bool isTicked,
                                           bool hasSubMenu,
                                           const juce::String& text,
                                           const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon,
                                           const juce::Colour* textColour)
{
    const auto font = getPopupMenuFont();
    g.setFont (font);

    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();
    const auto h = area.getHeight();

    if (isSeparator)
    {
        const auto lineAreaHeight = juce::jmax (h, 0);
        // Centres a line of one pixel: a height of 10 gives 4.5, rounded to 4. With a height of 0
        // both the offset and the line's thickness come out as 0, and nothing is drawn.
        const auto lineY = juce::jmin (lineAreaHeight, roundHalfToEven (static_cast<float> (lineAreaHeight) * 0.5f - 0.5f));
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (separatorAlpha));
        g.fillRect (x + separatorInset, y + lineY, juce::jmax (w - 2 * separatorInset, 0), juce::jmin (1, lineAreaHeight - lineY));
        return;
    }

    // One pixel is taken off each side, then a square as high as the item is set aside for the
    // icon or tick. An item of 150 by 24 has an inner size of 148 by 22, a column of 22 and 126
    // pixels left for text. The clamps keep tiny items from producing negative sizes.
    const auto innerWidth = juce::jmax (w - 2, 0);
    const auto innerHeight = juce::jmax (h - 2, 0);
    const auto iconColumn = juce::jmin (innerWidth, innerHeight);
    const auto textLeft = x + 1 + iconColumn;
    auto textWidth = innerWidth - iconColumn;

    if (isHighlighted)
    {
        // Placed from the item component's origin, as JUCE paints each item in its own component.
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId).darker (menuHighlightDarkness).withAlpha (menuAlpha));
        // For an item of 150 by 24 this is 140 by 18 pixels, starting at 5, 3.
        g.fillRoundedRectangle (5.0f, 3.0f, static_cast<float> (juce::jmax (innerWidth - 8, 0)), static_cast<float> (juce::jmax (innerHeight - 4, 0)), itemHighlightRadius);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        // An item's own colour applies only while it is not highlighted. The colour chosen here
        // also serves the tick dot, the arrow and the shortcut text.
        g.setColour (textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId));
    }

    // Has to come after both setColour branches, since each would replace the opacity.
    if (! isActive)
        g.setOpacity (inactiveItemOpacity);

    const auto columnSide = static_cast<float> (juce::jmax (iconColumn - 2, 0));
    const auto columnHeight = static_cast<float> (juce::jmax (innerHeight - 2, 0));
    // An icon takes precedence: a ticked item that has one shows no dot, because both would use
    // the same column.
    if (icon != nullptr)
    {
        const juce::Rectangle<float> iconArea (static_cast<float> (x) + 9.0f,
                                               static_cast<float> (y) + 5.0f,
                                               juce::jmax (columnSide - itemIconInset, 0.0f),
                                               juce::jmax (columnHeight - itemIconInset, 0.0f));
        // Large icons are shrunk to fit and small ones keep their size, centred in the area.
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        // Placed from the component's origin like the highlight, not from area. For a height of 24
        // the column is 20 by 20, so the dot starts at 14, 8.
        g.fillEllipse (columnSide * 0.5f + 4.0f, columnHeight * 0.5f - 2.0f + menuTickOffsetY, tickDotSize, tickDotSize);
    }

    if (hasSubMenu)
    {
        const auto arrow = subMenuArrowShare * font.getAscent();
        // Limited to the remaining width so that textWidth cannot become negative below.
        const auto arrowWidth = juce::jmin (textWidth, static_cast<int> (arrow));
        // Worked out before textWidth is reduced; afterwards the arrow would shift left by its own
        // width.
        const auto arrowX = static_cast<float> (textLeft + textWidth - arrowWidth - subMenuArrowMargin);
        textWidth -= arrowWidth;
        const auto centreY = static_cast<float> (y + 1) + static_cast<float> (innerHeight) * 0.5f;

        juce::Path triangle;
        triangle.addTriangle (arrowX, centreY - arrow * 0.5f, arrowX, centreY + arrow * 0.5f, arrowX + subMenuArrowAspect * arrow, centreY);
        g.fillPath (triangle);
    }

    // The indent moves the text right without narrowing it, and the right margin pays for both:
    // with a textWidth of 126 the area is 117 wide and ends 2 pixels before the column's right
    // edge.
    const juce::Rectangle<int> textArea (textLeft + itemTextIndent, y, textWidth - juce::jmin (textWidth, itemTextRightMargin), innerHeight);
    // One line only; a minimum scale of 0 stands for JUCE's default limit on squeezing the text
    // horizontally.
    g.drawFittedText (text, textArea, juce::Justification::centredLeft, 1, 0.0f);

    if (shortcutKeyText.isNotEmpty())
    {
        // Three quarters of the menu font, so 16 becomes 12. It shares the text's area but is
        // aligned to the right.
        g.setFont (font.withHeight (font.getHeight() * shortcutHeightShare).withHorizontalScale (menuAlpha));
        g.drawText (shortcutKeyText, textArea.toFloat(), juce::Justification::centredRight, true);
    }
}

void TorvelLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName)
{
    g.setFont (juce::Font (boldTypeface()).withHeight (headerFontHeight));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // Bottom-aligned in the shortened height, which leaves a gap under the name: an area 30 high
    // gives the text 24.
    g.drawFittedText (sectionName,
                      area.getX() + headerIndent,
                      area.getY(),
                      area.getWidth() - headerIndent - headerRightMargin,
                      static_cast<int> (static_cast<float> (area.getHeight()) * headerHeightShare),
                      juce::Justification::bottomLeft,
                      1);
}

void TorvelLookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics&, int, int, bool)
{
}

// A menu with a parent opens inside that component instead of in a desktop window of its own. The
// result is null when neither the target nor the options supply a parent.
juce::Component* TorvelLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    if (auto* target = options.getTargetComponent())
        if (auto* parent = target->getParentComponent())
            return parent;

    return options.getParentComponent();
}

void TorvelLookAndFeel::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&)
{
}

void TorvelLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The height set here also becomes the height of the menu's items, which
    // getOptionsForComboBoxPopupMenu reads from the label: a box 26 high gives 24 for both.
    label.setBounds (1, 1, box.getWidth(), box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
    label.repaint();
}

juce::PopupMenu::Options TorvelLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // The target set here is what getParentComponentForMenuOptions uses to find the component the
    // menu opens in.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withMinimumWidth (box.getWidth())
        .withMaximumNumColumns (1)
        .withStandardItemHeight (label.getHeight());
}

juce::Rectangle<int> TorvelLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea)
{
    // Only the size matters here, so the colour passed is arbitrary.
    const auto layout = layoutTooltip (tipText, getPopupMenuFont(), juce::Colours::black);
    const auto w = static_cast<int> (layout.getWidth() + tooltipMarginX);
    const auto h = static_cast<int> (layout.getHeight() + tooltipMarginY);

    // Past the centre the tip goes to the left or above, otherwise to the right or below. In an
    // area from 0 to 1000, a tip 100 wide starts at 788 for a point at 900 and at 124 for a point
    // at 100.
    const auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + tooltipGapLeft) : screenPos.x + tooltipGapRight;
    const auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + tooltipGapY) : screenPos.y + tooltipGapY;
    // Moves the box back inside, and shrinks it if it is larger than the area.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void TorvelLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<float> bounds (static_cast<float> (width), static_cast<float> (height));
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds, tooltipCornerRadius);

    // The constructor does not set this colour, so it is the one from LookAndFeel_V4 unless set
    // elsewhere.
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    // Inset by half a pixel so that the whole line lies inside the tooltip; the clamps cover sizes
    // under one pixel.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (bounds.getWidth() - 1.0f, 0.0f), juce::jmax (bounds.getHeight() - 1.0f, 0.0f), tooltipCornerRadius, 1.0f);

    layoutTooltip (text, getPopupMenuFont(), findColour (juce::TooltipWindow::textColourId)).draw (g, bounds);
}

void TorvelLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool)
{
    drawCornerIcon (g, EmbeddedResources::corner_svg, static_cast<size_t> (EmbeddedResources::corner_svgSize), w, h, isMouseOver);
}

void TorvelLookAndFeel::drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&)
{
}

void TorvelLookAndFeel::drawCornerIcon (juce::Graphics& g, const void* svgData, size_t svgSize, int w, int h, bool isMouseOver)
{
    // Parsed anew on every paint; a resizer repaints rarely.
    const auto icon = juce::Drawable::createFromImageData (svgData, svgSize);
    if (icon == nullptr)
        return;

    const juce::Rectangle<float> area (resizerMargin,
                                       resizerMargin,
                                       static_cast<float> (w) - 2.0f * resizerMargin,
                                       static_cast<float> (h) - 2.0f * resizerMargin);
    // Stretched without regard to proportions: a resizer of 20 by 16 gives the icon 16 by 12,
    // starting at 2, 2.
    icon->setTransformToFit (area, juce::RectanglePlacement::stretchToFit);
    // Matches only pure black. Because the drawable is new on each call, the black is there to be
    // replaced every time; a kept one would already hold the colour of the previous paint.
    icon->replaceColour (juce::Colours::black, isMouseOver ? juce::Colours::lightgrey : juce::Colours::lightgrey.withAlpha (resizerIdleAlpha));
    icon->draw (g, 1.0f);
}
} // namespace torvel
