#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** The padlock badge that a locked control shows in its top-left corner: its inset from the
    control's corner, its side and its image. */
struct LockBadge
{
    static constexpr int inset = 2;
    static constexpr int side = 13;
    /** The lock icon style that asks for the padlock to be decoded again. */
    static constexpr int padlockStyle = 4;

    /** The padlock, decoded from the embedded resources. */
    static juce::Image decodePadlock();
};
} // namespace torvel
