#pragma once

#include "NotificationList.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** The notifications over the whole plug-in window: it dims the window and draws a light panel
    that hangs below the top bar's bell, with a list of rows that scrolls once there are more than
    two. Hidden until showPanel; a click outside the list closes it (after the given number of
    clicks); clicks on rows open their links and leave it open. Always on top of its siblings.
    Message thread. */
class NotificationWindow final : public juce::Component
{
public:
    /** panelWidth: the panel's width in pixels. */
    explicit NotificationWindow (int panelWidth);
    ~NotificationWindow() override;

    static constexpr int fadeMs = 35;
    static constexpr int scrollBarThickness = 12;

    /** The panel's right edge lies at x, its top 24 pixels below y. */
    void setAnchor (int x, int y);
    /** Deletes every row. */
    void clearNotifications();
    /** Appends a row. */
    void addNotification (const juce::String& title, const juce::String& text, const juce::String& link, const juce::String& kind);
    /** Sizes the panel for its rows and fades the window in; dismissThreshold clicks outside the
        list close it. */
    void showPanel (int dismissThreshold);

    /** The panel as it is painted. */
    juce::Rectangle<float> getPanelArea() const;
    int getNumRows() const { return list.rows.size(); }
    NotificationList::NotificationEntry* getRow (int index) const { return list.rows[index]; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent&) override;

    juce::Viewport viewport;
    NotificationList list;

private:
    juce::ComponentAnimator animator;
    const int panelWidth;
    int panelHeight = 72;
    int widthAdjustment = 0;
    int panelX = 0;
    int panelY = 0;
    int anchorX = 0;
    int anchorY = 0;
    int clickCount = 0;
    int dismissClicks = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationWindow)
};
} // namespace torvel
