/*
 * Turns an anchor point, a fixed width and the number of rows into the panel's geometry, which
 * layout and painting then share. Rows are added first; showPanel then picks the height from their
 * count, lays out again and starts the fade. A row added later lengthens the list but leaves the
 * panel's height as it was until the next showPanel.
 */
#include "NotificationWindow.h"

namespace torvel
{
namespace
{
constexpr int rowHeight = NotificationList::NotificationEntry::rowHeight;
constexpr int panelBelowAnchor = 24;
constexpr int viewportInset = 4;
constexpr int viewportWidthReduction = 6;
// The viewport's reduction of 6 plus the 12 pixel scroll bar: a panel of 300 gives a viewport of
// 294 and a list of 282, so the bar covers no row.
constexpr int listWidthReduction = 18;
constexpr int scrollingPanelHeight = 130;
constexpr int shortPanelHeight = 66;
constexpr int narrowedBy = -10;
constexpr float shadeAlpha = 0.45f;
constexpr float cornerSize = 9.0f;
constexpr juce::uint32 panelColour = 0xffd2d2d2;
constexpr float panelAlpha = 0.95f;
constexpr float outlineDarkening = 0.4f;
constexpr float outlineAlpha = 0.45f;
} // namespace

NotificationWindow::NotificationWindow (int width)
    : panelWidth (width)
{
    setAlwaysOnTop (true);
    viewport.setScrollBarThickness (scrollBarThickness);
    viewport.setViewedComponent (&list, false);
    addAndMakeVisible (viewport);
    // The layout depends on the anchor and panel width, not on this component's size, so the list
    // has its width before the first row copies it.
    resized();
}

NotificationWindow::~NotificationWindow()
{
    clearNotifications();
}

void NotificationWindow::setAnchor (int x, int y)
{
    anchorX = x;
    anchorY = y;
    resized();
}

void NotificationWindow::clearNotifications()
{
    for (int i = list.rows.size(); --i >= 0;)
        list.rows.remove (i);
}

void NotificationWindow::addNotification (const juce::String& title, const juce::String& text, const juce::String& link, const juce::String& kind)
{
    // Taken before the add, after which getLast would return the new row; null for an empty list.
    auto* previous = list.rows.getLast();
    auto* row = list.rows.add (new NotificationList::NotificationEntry());
    list.addAndMakeVisible (row);

    const auto n = list.rows.size();
    row->setBounds (0, (n - 1) * rowHeight, list.getWidth(), rowHeight);
    row->setContent (title, text, link, kind);
    list.setBounds (0, 0, list.getWidth(), n * rowHeight);

    if (previous != nullptr)
        previous->isLast = false;
}

void NotificationWindow::showPanel (int dismissThreshold)
{
    if (list.rows.size() > 2)
    {
        panelHeight = scrollingPanelHeight;
        widthAdjustment = 0;
        viewport.setScrollBarsShown (true, false);
    }
    else
    {
        panelHeight = list.rows.size() == 2 ? scrollingPanelHeight : shortPanelHeight;
        widthAdjustment = narrowedBy;
        // The last two arguments also turn off scrolling without bars, such as by the mouse wheel.
        viewport.setScrollBarsShown (false, false, false, false);
    }

    // Called directly because a new panel height does not change the component's own bounds, which
    // would otherwise trigger the layout.
    resized();
    repaint();
    animator.fadeIn (this, fadeMs);
    dismissClicks = dismissThreshold;
    clickCount = 0;
}

juce::Rectangle<float> NotificationWindow::getPanelArea() const
{
    // The half pixel centres the one-pixel outline on whole pixels: width 300 narrowed by 10 runs
    // from panelX + 0.5 to panelX + 289.5.
    return { static_cast<float> (panelX) + 0.5f,
             static_cast<float> (panelY) + 0.5f,
             static_cast<float> (panelWidth + widthAdjustment - 1),
             static_cast<float> (panelHeight - 1) };
}

void NotificationWindow::resized()
{
    panelX = anchorX - panelWidth;
    panelY = anchorY + panelBelowAnchor;

    viewport.setBounds (panelX + viewportInset, panelY + viewportInset, panelWidth - viewportWidthReduction, panelHeight - 2 * viewportInset);
    viewport.setScrollBarThickness (scrollBarThickness);
    // The viewport places the list (at its scroll position); only its size is set here.
    list.setSize (panelWidth - listWidthReduction, list.rows.size() * rowHeight);
    for (auto* row : list.rows)
        row->setSize (list.getWidth(), rowHeight);
}

void NotificationWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (shadeAlpha));

    const auto panel = getPanelArea();
    g.setColour (juce::Colour (panelColour).withAlpha (panelAlpha));
    g.fillRoundedRectangle (panel, cornerSize);
    g.setColour (juce::Colour (panelColour).darker (outlineDarkening).withAlpha (outlineAlpha));
    g.drawRoundedRectangle (panel, cornerSize, 1.0f);
}

void NotificationWindow::mouseDown (const juce::MouseEvent&)
{
    ++clickCount;
    if (clickCount >= dismissClicks && getAlpha() > 0.0f)
        animator.fadeOut (this, fadeMs);
}
} // namespace torvel
