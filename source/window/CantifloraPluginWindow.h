#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CantifloraEditor;
class CantifloraProcessor;

/** The editor's one content component: the instrument panel, the top bar and the pages, always laid
    out at 900 by 626 pixels in its own coordinates (the editor scales it). It lives exactly as long
    as its editor. This is the frame the panel is built into; for now it paints its background
    only. Message thread. */
class CantifloraPluginWindow final : public juce::Component
{
public:
    /** Called by the editor only, with the editor that owns it. */
    CantifloraPluginWindow (CantifloraProcessor& processor, CantifloraEditor& editor);
    ~CantifloraPluginWindow() override;

    static constexpr int windowWidth = 900;
    static constexpr int windowHeight = 626;
    static constexpr juce::uint32 backgroundColour = 0xff2b2c2b;

    /** Fills the whole window with its background colour. */
    void paint (juce::Graphics& g) override;

private:
    CantifloraProcessor& processor;
    CantifloraEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CantifloraPluginWindow)
};
