#include "TorvelLabel.h"

void TorvelLabel::mouseEnter (const juce::MouseEvent& event)
{
    juce::Label::mouseEnter (event);
    // Left as the hand on exit: the cursor only shows over the label anyway.
    if (onClick)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void TorvelLabel::mouseDown (const juce::MouseEvent& event)
{
    juce::Label::mouseDown (event);
    if (onClick)
        onClick();
}
