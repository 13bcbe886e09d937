#include "ClickModifiers.h"

namespace torvel
{
juce::ModifierKeys ClickModifiers::of (const juce::MouseEvent& event, bool leftHanded)
{
    return leftHanded ? swappedForLeftHand (event.mods) : event.mods;
}

juce::ModifierKeys ClickModifiers::swappedForLeftHand (juce::ModifierKeys modifiers)
{
    const int flags = modifiers.getRawFlags();
    if (modifiers.isRightButtonDown())
        return juce::ModifierKeys ((flags & ~juce::ModifierKeys::rightButtonModifier) | juce::ModifierKeys::leftButtonModifier);
    return juce::ModifierKeys ((flags & ~juce::ModifierKeys::leftButtonModifier) | juce::ModifierKeys::rightButtonModifier);
}

bool ClickModifiers::isContextClick (juce::ModifierKeys modifiers)
{
    return modifiers.isCtrlDown() || modifiers.isRightButtonDown();
}
} // namespace torvel
