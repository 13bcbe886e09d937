/*
 * Fills, draws and handles the mouse for a single entry of the notification list. Setting the
 * content prepares the styled text, the link and the icon; painting then uses the prepared text,
 * while the icon draws itself as a child component. The link decides both the cursor shown and
 * whether a press opens a page, and the hover flag only changes the background.
 */
#include "NotificationList.h"

#include "../controls/DesktopServices.h"
#include "../controls/EmbeddedTypefaces.h"
#include "../core/EmbeddedResources.h"
#include "NotificationDocument.h"

namespace torvel
{
namespace
{
constexpr float textHeight = 14.0f;
constexpr float hoverCornerSize = 9.0f;
constexpr float hoverBrightening = 0.08f;
constexpr float hoverAlpha = 0.95f;
constexpr int hoverBottomGap = 6;
constexpr int separatorFromBottom = 3;
// Only the corner counts here; paint() supplies the size from the entry's own.
const juce::Rectangle<int> textArea { 26, 4, 0, 0 };
constexpr int textRightMargin = 30;
const juce::Rectangle<float> iconArea { 5.0f, 5.0f, 15.0f, 15.0f };

// The download word is tested first, so it wins when a kind contains both words. Any other kind,
// including an empty one, gets the newspaper.
std::unique_ptr<juce::Drawable> iconFor (const juce::String& kind)
{
    using namespace EmbeddedResources;
    if (kind.containsIgnoreCase (NotificationDocument::downloadKind()))
        return juce::Drawable::createFromImageData (download_svg, static_cast<size_t> (download_svgSize));
    if (kind.containsIgnoreCase (NotificationDocument::ownEntryKind()))
        return juce::Drawable::createFromImageData (mehblank_svg, static_cast<size_t> (mehblank_svgSize));
    return juce::Drawable::createFromImageData (newspaper_svg, static_cast<size_t> (newspaper_svgSize));
}
} // namespace

void NotificationList::NotificationEntry::setContent (const juce::String& title, const juce::String& text, const juce::String& newLink, const juce::String& kind)
{
    const juce::Colour ink (inkColour);
    // append() adds to what is there, so the earlier text must go first.
    content.clear();
    content.append (title + "\n", EmbeddedTypefaces::atSansSize (textHeight, true), ink);
    content.append (text + "\n", EmbeddedTypefaces::atSansSize (textHeight), ink);
    content.setJustification (juce::Justification::topLeft);
    content.setWordWrap (juce::AttributedString::byWord);

    link = newLink;
    setMouseCursor (hasLink() ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

    // The old icon is taken out of the entry before the assignment below destroys it.
    if (icon != nullptr)
        removeChildComponent (icon.get());
    icon = iconFor (kind);
    if (icon != nullptr)
    {
        addAndMakeVisible (*icon);
        // Otherwise the icon would take the mouse: moving onto it would end the entry's hover, and
        // a press on it would not reach mouseDown().
        icon->setInterceptsMouseClicks (false, false);
        icon->setTransformToFit (iconArea, juce::RectanglePlacement::centred);
        // Recolours only the black parts of the drawing, to match the text.
        icon->replaceColour (juce::Colours::black, ink);
    }
    repaint();
}

bool NotificationList::NotificationEntry::hasLink() const
{
    return DesktopServices::isWebAddress (link);
}

void NotificationList::NotificationEntry::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    if (hovered)
    {
        const auto fill = getLookAndFeel().findColour (juce::PopupMenu::highlightedBackgroundColourId).brighter (hoverBrightening).withAlpha (hoverAlpha);
        g.setColour (fill);
        g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (w), static_cast<float> (h - hoverBottomGap), hoverCornerSize);
    }

    // An entry 300 wide and 60 high gets a text box 270 by 54 at 26, 4, ending 4 pixels before the
    // right edge. Its separator lies at y 57, 3 pixels below the hover fill.
    content.draw (g, textArea.withSize (w - textRightMargin, h - hoverBottomGap).toFloat());

    if (! isLast)
    {
        g.setColour (juce::Colour (inkColour));
        const auto y = static_cast<float> (h - separatorFromBottom);
        g.drawLine (0.0f, y, static_cast<float> (w), y);
    }
}

void NotificationList::NotificationEntry::mouseEnter (const juce::MouseEvent&)
{
    // paint() reads the flag, so each change needs a repaint to show.
    hovered = true;
    repaint();
}

void NotificationList::NotificationEntry::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void NotificationList::NotificationEntry::mouseDown (const juce::MouseEvent&)
{
    // Only http and https links leave the window; "#", empty and any other scheme open nothing.
    if (hasLink())
        DesktopServices::current().openWebPage (link);
}
} // namespace torvel
