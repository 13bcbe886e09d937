/*
 * Draws a rounded panel centred in this component, with a logo, the version, four headed lines and
 * a notice, and closes it by mouse clicks. showAbout lays the panel out, fades it in and resets
 * the counters; mouseDown then sorts each click into one of three kinds. Clicks on the logo band
 * bring up a bubble and change its text, clicks on the bubble dismiss it, and the rest count
 * towards closing. resized computes the box position that layout, painting and hit testing share.
 */
#include "AboutWindow.h"

#include "../controls/EmbeddedTypefaces.h"
#include "../core/CantifloraState.h"
#include "../core/EmbeddedResources.h"
#include "../core/ScrambledText.h"

namespace
{
constexpr int logoTop = 11;
constexpr int logoHeight = 48;
// The band that counts logo clicks: just above the logo to just below it.
constexpr int logoBandTop = 10;
constexpr int logoBandBottom = 59;
constexpr int nameTop = 73;
constexpr int versionTop = 93;
constexpr int titleHeight = 20;
constexpr int firstHeadingTop = 125;
constexpr int firstLineTop = 141;
constexpr int entrySpacing = 45;
constexpr int entryHeight = 22;
constexpr int noticeBelowLastLine = 32;
constexpr int noticeHeight = 42;
constexpr int bubbleInset = 15;
constexpr int bubbleTop = 78;
constexpr int bubbleHeight = 38;
constexpr float nameFontHeight = 16.0f;
constexpr float versionFontHeight = 12.0f;
constexpr float entryFontHeight = 14.0f;
constexpr float bubbleFontHeight = 14.0f;
constexpr float cornerSize = 9.0f;
constexpr juce::uint32 boxColour = 0xffd2d2d2;
constexpr float boxAlpha = 0.95f;
constexpr float outlineDarkening = 0.4f;
constexpr float outlineAlpha = 0.45f;
constexpr int bubbleAppearsAt = 4;

struct Entry
{
    juce::String heading;
    juce::String line;
};

// Built on the first call and kept, so the references handed out stay valid and layoutContent can
// fetch an entry on each pass without building the strings again.
const std::array<Entry, 4>& entries()
{
    static constexpr torvel::ScrambledText heading1 ("Sound");
    static constexpr torvel::ScrambledText line1 ("A divider organ, modelled");
    static constexpr torvel::ScrambledText heading2 ("Effects");
    static constexpr torvel::ScrambledText line2 ("Echo, phaser and flanger");
    static constexpr torvel::ScrambledText heading3 ("Framework");
    static constexpr torvel::ScrambledText line3 ("Built with JUCE");
    static constexpr torvel::ScrambledText heading4 ("Formats");
    static constexpr torvel::ScrambledText line4 ("VST2 and CLAP on Linux");
    static const std::array<Entry, 4> texts { { { heading1.text(), line1.text() },
                                                { heading2.text(), line2.text() },
                                                { heading3.text(), line3.text() },
                                                { heading4.text(), line4.text() } } };
    return texts;
}

const juce::String& versionText()
{
    static constexpr torvel::ScrambledText prefix ("Version ");
    static constexpr torvel::ScrambledText infix (" (");
    static constexpr torvel::ScrambledText word ("64-bit");
    static const juce::String text = prefix.text() + CantifloraState::version + infix.text() + word.text() + ")";
    return text;
}

const juce::String& noticeText()
{
    static constexpr torvel::ScrambledText notice ("\xc2\xa9 2019-2026 Quillmoore\nAll rights reserved.");
    static const juce::String text = notice.text();
    return text;
}

/** The bubble's further remarks and the logo clicks that bring each one. */
struct Remark
{
    int atClick;
    juce::String text;
};

// Each text stays until the next listed click: the bubble has its first remark at clicks 4 and 5,
// the first entry here at 6 and 7, and the last from 42 on.
const std::array<Remark, 5>& remarks()
{
    static constexpr torvel::ScrambledText r1 ("Still looking?");
    static constexpr torvel::ScrambledText r2 ("There is nothing more here.");
    static constexpr torvel::ScrambledText r3 ("Really, nothing at all.");
    static constexpr torvel::ScrambledText r4 ("You have clicked a lot.");
    static constexpr torvel::ScrambledText r5 ("Fine. You win.");
    static const std::array<Remark, 5> texts { { { 6, r1.text() }, { 8, r2.text() }, { 10, r3.text() }, { 38, r4.text() }, { 42, r5.text() } } };
    return texts;
}

const char* const firstRemark = "You are uncommonly curious!";
} // namespace

AboutWindow::AboutWindow()
{
    bubble.setAlwaysOnTop (true);
    bubble.setAlpha (0.0f);
    bubble.setVisible (false);
    setAlwaysOnTop (true);
}

AboutWindow::~AboutWindow()
{
    bubble.removeMouseListener (this);
}

void AboutWindow::showAbout (int clicks)
{
    layoutContent();
    animator.fadeIn (this, fadeMs);
    // The counters start afresh on each opening. With clicks at 1, the first click outside logo
    // and bubble closes the panel; with 2, the first is only counted.
    clicksToClose = clicks;
    closeClicks = 0;
    logoClicks = 0;
    // Also a bubble still fading in: it must not appear over the reopened panel.
    if (bubble.isVisible())
    {
        // Passing false leaves the bubble at its present opacity instead of jumping to the end of
        // the animation, and the fade-out starts from there.
        bubble.animator.cancelAnimation (&bubble, false);
        bubble.animator.fadeOut (&bubble, bubbleFadeMs);
    }
}

void AboutWindow::resized()
{
    boxX = (getWidth() - boxWidth) / 2;
    boxY = (getHeight() - boxHeight) / 2;
    layoutContent();
}

void AboutWindow::layoutContent()
{
    const int x = boxX;
    const int y = boxY;
    const int w = boxWidth;

    if (logo != nullptr)
        removeChildComponent (logo.get());
    // The logo is parsed anew on each layout because replaceColour changes it for good: once black
    // is gone, a later text colour could not be applied. Null means the data could not be read,
    // and the panel goes without a logo.
    logo = juce::Drawable::createFromImageData (EmbeddedResources::quillmoorelogo_svg, static_cast<size_t> (EmbeddedResources::quillmoorelogo_svgSize));
    if (logo != nullptr)
    {
        addAndMakeVisible (*logo);
        logo->setTransformToFit (juce::Rectangle<int> (x, y + logoTop, w, logoHeight).toFloat(), juce::RectanglePlacement::centred);
        logo->replaceColour (juce::Colours::black, findColour (juce::Label::textColourId));
        // Clicks on the logo and, below, on the labels must fall through to the panel, where
        // mouseDown counts them.
        logo->setInterceptsMouseClicks (false, false);
    }

    const auto place = [&] (int index, int top, int height, juce::Font font, const juce::String& text) {
        auto& label = labels[static_cast<size_t> (index)];
        addAndMakeVisible (label);
        label.setJustificationType (juce::Justification::centred);
        label.setBounds (x, y + top, w, height);
        label.setFont (font);
        label.setText (text, juce::dontSendNotification);
        label.setInterceptsMouseClicks (false, false);
    };

    place (nameLabel, nameTop, titleHeight, juce::Font (nameFontHeight, juce::Font::bold), "Cantiflora");
    place (versionLabel, versionTop, titleHeight, juce::Font (versionFontHeight, juce::Font::plain), versionText());
    for (int i = 0; i < 4; ++i)
    {
        const auto& entry = entries()[static_cast<size_t> (i)];
        place (firstHeading + i, firstHeadingTop + i * entrySpacing, entryHeight, juce::Font (entryFontHeight, juce::Font::bold), entry.heading);
        place (firstLine + i, firstLineTop + i * entrySpacing, entryHeight, juce::Font (entryFontHeight, juce::Font::plain), entry.line);
    }
    const int lastLineTop = firstLineTop + 3 * entrySpacing;
    place (noticeLabel, lastLineTop + noticeBelowLastLine, noticeHeight, juce::Font (entryFontHeight, juce::Font::plain), noticeText());

    // Added without being made visible, so a layout does not reveal the bubble; it also puts the
    // first remark back.
    addChildComponent (bubble);
    bubble.setBounds (x + bubbleInset, y + bubbleTop, w - 2 * bubbleInset, bubbleHeight);
    bubble.text = firstRemark;
    const auto bubbleFont = torvel::EmbeddedTypefaces::atSansSize (bubbleFontHeight);
    if (bubble.font != bubbleFont)
        bubble.font = bubbleFont;
    bubble.repaint();
    // Adding the listener again has no effect.
    bubble.addMouseListener (this, true);
}

void AboutWindow::paint (juce::Graphics& g)
{
    // One pixel is left free on each side so that the outline, which straddles the edge, stays
    // inside the panel's area.
    const auto box = juce::Rectangle<int> (boxX + 1, boxY + 1, boxWidth - 2, boxHeight - 2).toFloat();
    g.setColour (juce::Colour (boxColour).withAlpha (boxAlpha));
    g.fillRoundedRectangle (box, cornerSize);
    g.setColour (juce::Colour (boxColour).darker (outlineDarkening).withAlpha (outlineAlpha));
    g.drawRoundedRectangle (box, cornerSize, 1.0f);
}

void AboutWindow::mouseDown (const juce::MouseEvent& event)
{
    // Clicks the bubble passes on are measured in the panel's coordinates as well.
    const auto position = event.getEventRelativeTo (this).getPosition();
    // Strict at the top and inclusive at the bottom: y from boxY + 11 to boxY + 59 counts, and x
    // includes both edges.
    const bool inLogoBand = position.x >= boxX && position.x <= boxX + boxWidth && position.y > boxY + logoBandTop && position.y <= boxY + logoBandBottom;
    const bool onBubble = event.originalComponent == &bubble || bubble.isParentOf (event.originalComponent);

    if (inLogoBand && ! onBubble)
    {
        ++logoClicks;
        // Only the exact fourth click starts the fade-in. A bubble dismissed before click 6 stays
        // hidden while the later remarks still change its text.
        if (logoClicks == bubbleAppearsAt)
            bubble.animator.fadeIn (&bubble, bubbleFadeMs);
        for (const auto& remark : remarks())
            if (logoClicks == remark.atClick)
            {
                bubble.text = remark.text;
                bubble.repaint();
            }
        return;
    }

    if (onBubble)
    {
        if (bubble.getAlpha() > 0.0f)
            bubble.animator.fadeOut (&bubble, bubbleFadeMs);
        return;
    }

    ++closeClicks;
    // The alpha test keeps a fully transparent panel from starting another fade.
    if (closeClicks >= clicksToClose && getAlpha() > 0.0f)
        animator.fadeOut (this, fadeMs);
}
