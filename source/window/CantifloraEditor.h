#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class CantifloraPluginWindow;
class CantifloraProcessor;
class CantifloraWindowHalf;

/** The processor's editor. It shows its one plug-in window, which is always laid out at 900 by 626
    pixels, uniformly scaled by the window scale (0.5 to 2). The host and the bottom-right corner
    grip resize it at the aspect ratio 900 : 626 between 450 by 313 and 1800 by 1252; the scale is
    kept in the processor's window-scale option and the options are saved 1500 ms after the first
    step of a resize (and once 1500 ms after opening). A double-click on the grip returns it to
    900 by 626. Message thread. */
class CantifloraEditor final : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    /** Opens at the processor's window scale. Called by the window half's createEditor only. */
    CantifloraEditor (CantifloraProcessor& owner, CantifloraWindowHalf& windowHalf);
    ~CantifloraEditor() override;

    static constexpr int designWidth = 900;
    static constexpr int designHeight = 626;
    static constexpr double aspectRatio = 900.0 / 626.0;
    static constexpr double minScale = 0.5;
    static constexpr double maxScale = 2.0;
    /** Delay from the first step of a resize (or from opening) to saving the options. */
    static constexpr int saveDelayMs = 1500;
    /** Delay from a double-click on the corner grip to the return to full size. */
    static constexpr int resetDelayMs = 100;
    static constexpr juce::uint32 backgroundColour = 0xff2c2c2d;

    /** Receives its own clicks and, as their mouse listener, those of the corner grip and of the
        plug-in window: a double-click on the grip returns the editor to full size. */
    void mouseDown (const juce::MouseEvent& event) override;
    /** Fills what the plug-in window does not cover. */
    void paint (juce::Graphics& g) override;
    /** Scales the plug-in window to the editor's width, stores the scale and arms the save. */
    void resized() override;

    /** A length of the 900 by 626 design at a window scale, in pixels: the nearest pixel, an exact
        half rounded down. Every size the editor takes for a scale comes from here, so a size the
        host left it at reopens unchanged. */
    static int scaledLength (int designLength, double scale) noexcept;

    /** The editor's bounds at a window scale (0.5 to 2), at the origin: the size it opens at for
        that stored scale, before any content scale the host sets. A VST2 host that asks for the
        editor's size before opening it is told this, with its content scale applied, without an
        editor being made. Any thread. */
    static juce::Rectangle<int> boundsAtScale (double scale) noexcept;

    CantifloraWindowHalf& getWindowHalf() const noexcept { return windowHalf; }
    CantifloraPluginWindow& getPluginWindow() const noexcept { return *window; }

private:
    void timerCallback() override;
    void applyScale();

    // The window is created in the constructor and kept until the destructor.
    std::unique_ptr<CantifloraPluginWindow> window;
    CantifloraProcessor& processor;
    CantifloraWindowHalf& windowHalf;
    // The scale the settings file holds as far as this editor knows: read at opening, then saved.
    double savedScale = 1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CantifloraEditor)
};
