#pragma once

#include "controls/RealtimeInput.h"

#include <set>

namespace controlstest
{
/** Key state that the test scripts: the key codes it holds. In force for its life. */
class ScriptedInput final : public torvel::RealtimeInput::Source
{
public:
    bool isKeyCodeDown (int keyCode) override { return heldKeys.count (keyCode) > 0; }

    void press (int keyCode) { heldKeys.insert (keyCode); }
    void release (int keyCode) { heldKeys.erase (keyCode); }

private:
    std::set<int> heldKeys;
    torvel::RealtimeInput::ScopedSource inForce { *this };
};
} // namespace controlstest
