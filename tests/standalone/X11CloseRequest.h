#pragma once

namespace standalonetest
{
/** Asks the window with this X id to close as a window manager does (WM_DELETE_WINDOW); false
    when there is no display. */
bool sendCloseRequest (unsigned long windowId);
} // namespace standalonetest
