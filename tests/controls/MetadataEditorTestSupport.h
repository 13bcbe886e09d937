#pragma once

#include "PixelProbe.h"
#include "presets/PresetBrowserMetadataEditor.h"

namespace controlstest
{
/** The preset library's text field painted at scale 2 (device pixels), children included. */
inline juce::Image drawField (juce::Component& field)
{
    return field.createComponentSnapshot (field.getLocalBounds(), true, 2.0f);
}

/** The device pixels of a painted field of height 24 clear of its outline and rounded corners. */
inline juce::Rectangle<int> insideOutline (const juce::Image& image)
{
    return image.getBounds().reduced (6, 8);
}

/** insideOutline, right of the caret's place at the start of the text: where only the fill, the
    placeholder, text and selection show. */
inline juce::Rectangle<int> insideText (const juce::Image& image)
{
    return insideOutline (image).withTrimmedLeft (10);
}

/** The darkest pixel of region (by the sum of its channels). */
inline juce::Colour darkestPixel (const juce::Image& image, juce::Rectangle<int> region)
{
    auto darkest = juce::Colours::white;
    const auto brightness = [] (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); };
    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            if (const auto pixel = image.getPixelAt (x, y); brightness (pixel) < brightness (darkest))
                darkest = pixel;
    return darkest;
}

/** The smallest rectangle of region holding every pixel that differs from background by more
    than a faint edge would. */
inline juce::Rectangle<int> inkOver (const juce::Image& image, juce::Rectangle<int> region, juce::Colour background)
{
    juce::Rectangle<int> ink;
    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            const auto difference = std::abs (pixel.getRed() - background.getRed()) + std::abs (pixel.getGreen() - background.getGreen()) + std::abs (pixel.getBlue() - background.getBlue());
            if (difference > 40)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
        }
    return ink;
}

/** How many pixels of region have exactly the opaque colour argb, to within two steps. */
inline int pixelsOf (const juce::Image& image, juce::Rectangle<int> region, juce::uint32 argb)
{
    int count = 0;
    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            if (pixelprobe::pixelIs (image, x, y, argb, 2))
                ++count;
    return count;
}

/** Every callback and listener call of a text field, in order. */
struct FieldEvents : juce::TextEditor::Listener
{
    explicit FieldEvents (juce::TextEditor& observed)
        : field (observed)
    {
        field.onTextChange = [this] { calls.add ("change " + field.getText()); };
        field.onReturnKey = [this] { calls.add ("return"); };
        field.onEscapeKey = [this] { calls.add ("escape"); };
        field.onFocusLost = [this] { calls.add ("focus lost"); };
        field.addListener (this);
    }
    ~FieldEvents() override { field.removeListener (this); }

    void textEditorReturnKeyPressed (juce::TextEditor&) override { heard.add ("return"); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { heard.add ("escape"); }
    void textEditorFocusLost (juce::TextEditor&) override { heard.add ("focus lost"); }

    juce::TextEditor& field;
    juce::StringArray calls; // the callbacks
    juce::StringArray heard; // the listener
};
} // namespace controlstest
