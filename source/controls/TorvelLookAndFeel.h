#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** Look-and-feel of every window and control of the product: a dark palette on LookAndFeel_V4.
    Each processor owns one; its editor uses it. Message thread. */
class TorvelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TorvelLookAndFeel();
    ~TorvelLookAndFeel() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvelLookAndFeel)
};
} // namespace torvel
