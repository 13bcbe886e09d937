#pragma once

#include "../controls/TorvelBubble.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

/** The about panel: over the whole plug-in window, a light rounded box of 240 by 360 pixels in its
    middle with the maker's logo, the product's name and version, four short entries and the
    maker's notice. It fades in when shown and out on a click outside the logo; clicking the logo
    again and again brings up a bubble with a few remarks. Hidden until shown; always on top of its
    siblings. Message thread. */
class AboutWindow final : public juce::Component
{
public:
    AboutWindow();
    ~AboutWindow() override;

    static constexpr int boxWidth = 240;
    static constexpr int boxHeight = 360;
    static constexpr int fadeMs = 35;
    static constexpr int bubbleFadeMs = 300;

    /** Shows the panel over the window; clicksToClose clicks outside the logo close it again. */
    void showAbout (int clicksToClose);
    /** Places and fills every child for the current size. */
    void layoutContent();

    /** The box, in the panel's coordinates. */
    juce::Rectangle<int> getBoxBounds() const { return { boxX, boxY, boxWidth, boxHeight }; }

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    enum LabelIndex
    {
        nameLabel,
        versionLabel,
        firstHeading,
        firstLine = firstHeading + 4,
        noticeLabel = firstLine + 4,
        numLabels
    };

    std::unique_ptr<juce::Drawable> logo;
    std::array<juce::Label, numLabels> labels;
    torvel::TorvelBubble bubble;

private:
    juce::ComponentAnimator animator;
    int boxX = 1;
    int boxY = 1;
    int closeClicks = 0;
    int clicksToClose = 1;
    int logoClicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutWindow)
};
