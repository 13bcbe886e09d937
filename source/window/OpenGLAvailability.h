#pragma once

/** Whether this display can give the editor an OpenGL context: the X server answers the GLX
    extension and offers a true-colour, double-buffered frame-buffer configuration. Asked over a
    short connection of its own, so a server without GLX is found out before a context is
    attached (an attached context that cannot be made would fail on its render thread).
    Message thread. */
namespace OpenGLAvailability
{
bool canCreateContext();
} // namespace OpenGLAvailability
