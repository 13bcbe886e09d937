#pragma once

namespace controlstest
{
/** Makes the display (xvfb-run's) ready for top-level windows: a bare X server lacks the atoms a
    window manager would have created (WM_PROTOCOLS and its kin), and JUCE only looks those up.
    Interns them once per process; construct before the first JUCE window opens. */
struct VirtualDisplay
{
    VirtualDisplay();
};
} // namespace controlstest
