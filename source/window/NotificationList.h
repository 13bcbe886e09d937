#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace torvel
{
/** The rows of the notifications window, one below the other in the order they were added; paints
    nothing itself. Message thread. */
class NotificationList final : public juce::Component
{
public:
    /** One notification: its icon, its title (bold) and text, and the web page a click opens. The
        server's texts are shown as they are, never read as markup. */
    class NotificationEntry final : public juce::Component
    {
    public:
        static constexpr int rowHeight = 64;
        static constexpr juce::uint32 inkColour = 0xff202020;

        NotificationEntry() = default;

        /** Fills the row; a link other than an http or https address opens nothing. The kind
            chooses the icon (a download, the window's own entries, or news). */
        void setContent (const juce::String& title, const juce::String& text, const juce::String& link, const juce::String& kind);

        /** True when a click opens a web page. */
        bool hasLink() const;

        void paint (juce::Graphics& g) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        /** Opens the link through the desktop's browser; the window stays open. */
        void mouseDown (const juce::MouseEvent&) override;

        bool isLast = true;
        bool hovered = false;
        juce::AttributedString content;
        std::unique_ptr<juce::Drawable> icon;
        juce::String link;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationEntry)
    };

    NotificationList() = default;

    juce::OwnedArray<NotificationEntry> rows;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationList)
};
} // namespace torvel
