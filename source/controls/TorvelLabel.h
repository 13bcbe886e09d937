#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A label that can carry a click action: with onClick set, the pointer turns into a hand over it
    and every mouse press calls onClick after the label's own handling. Message thread. */
class TorvelLabel : public juce::Label
{
public:
    using juce::Label::Label;

    /** Called on every mouse press; empty: a plain label. */
    std::function<void()> onClick;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
};
