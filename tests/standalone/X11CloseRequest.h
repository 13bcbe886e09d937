#pragma once

namespace standalonetest
{
/** Asks the window with this X id to close as a window manager does (WM_DELETE_WINDOW); false
    when there is no display or no such window any more (a program on its way out has destroyed
    it). */
bool sendCloseRequest (unsigned long windowId);
} // namespace standalonetest
