/*
 * Works out which buttons and keys a click counts as, purely from the flags it is given, so the
 * same input gives the same answer.
 */
#include "ClickModifiers.h"

namespace torvel
{
juce::ModifierKeys ClickModifiers::of (const juce::MouseEvent& event, bool leftHanded)
{
    return leftHanded ? swappedForLeftHand (event.mods) : event.mods;
}

juce::ModifierKeys ClickModifiers::swappedForLeftHand (juce::ModifierKeys modifiers)
{
    constexpr int left = juce::ModifierKeys::leftButtonModifier;
    constexpr int right = juce::ModifierKeys::rightButtonModifier;
    const int flags = modifiers.getRawFlags();
    // Both bits are cleared, then set from the untouched flags: Shift + left gives Shift + right.
    int swapped = flags & ~(left | right);
    if ((flags & left) != 0)
        swapped |= right;
    if ((flags & right) != 0)
        swapped |= left;
    return juce::ModifierKeys (swapped);
}

bool ClickModifiers::isContextClick (juce::ModifierKeys modifiers)
{
    return modifiers.isCtrlDown() || modifiers.isRightButtonDown();
}
} // namespace torvel
