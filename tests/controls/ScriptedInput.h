#pragma once

#include "controls/RealtimeInput.h"

#include <set>

namespace controlstest
{
/** Live input that the test scripts: the buttons and modifiers it sets, the key codes it holds.
    In force for its life. */
class ScriptedInput final : public torvel::RealtimeInput::Source
{
public:
    juce::ModifierKeys modifiers() override { return heldModifiers; }
    bool isKeyCodeDown (int keyCode) override { return heldKeys.count (keyCode) > 0; }

    void press (int keyCode) { heldKeys.insert (keyCode); }
    void release (int keyCode) { heldKeys.erase (keyCode); }

    juce::ModifierKeys heldModifiers;

private:
    std::set<int> heldKeys;
    torvel::RealtimeInput::ScopedSource inForce { *this };
};
} // namespace controlstest
