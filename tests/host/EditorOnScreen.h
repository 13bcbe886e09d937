#pragma once

// Opening a plug-in's editor in the test host's window and waiting until a person could use it,
// and running the host until what a test waits for has come.
#include "PluginHost.h"
#include "X11EditorProbe.h"

namespace hosttest
{
/** Runs the host until ready() holds or a generous bound passes; true when it held. ready() is
    asked once a turn and not again after it held, as it may compare with what it saw before. */
template <typename Condition>
bool idleUntil (PluginInstance& instance, Condition ready)
{
    for (int i = 0; i < 1000; ++i)
    {
        if (ready())
            return true;
        instance.idle (10);
    }
    return false;
}

/** Opens instance's editor and runs the host until the editor's own window stands in the host's
    window and is on the screen, so that the pointer reaches it; that window, or 0 when it did not
    come within a generous bound. */
inline unsigned long openEditorOnScreen (PluginInstance& instance, X11EditorProbe& probe)
{
    if (! instance.openEditorWindow())
        return 0;
    for (int i = 0; i < 2000; ++i)
    {
        if (const auto window = probe.childOf (instance.editorHostWindow()); window != 0 && probe.isViewable (window))
            return window;
        instance.idle (10);
    }
    return 0;
}
} // namespace hosttest
