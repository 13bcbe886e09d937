#pragma once

#include <string>
#include <string_view>

/** Whether the editor can paint through OpenGL on this process's X display, and whether that
    OpenGL is drawn in hardware.

    The "QM-AccelerateGUI" option attaches an OpenGL context only where it is drawn in hardware. A
    renderer that draws on the processor (Mesa's llvmpipe, softpipe or swrast: virtual machines,
    remote and virtual displays, machines without a GPU driver) paints the editor more slowly than
    the framework's own renderer, and its first context costs the loading of its driver (some
    400 ms for llvmpipe), so there the framework's renderer paints, whatever the option says. */
namespace OpenGLAvailability
{
enum class Renderer
{
    /** No GLX on the display, or no true-colour, double-buffered frame-buffer configuration: an
        attached context could not be made (it would fail on its render thread). */
    none,
    /** OpenGL drawn on the processor. */
    software,
    /** OpenGL drawn by a graphics device. */
    hardware
};

/** What the display offers, and the renderer's name as its driver gives it (empty when the
    display was not asked for it). */
struct DisplayRenderer
{
    Renderer renderer = Renderer::none;
    std::string name;
};

/** Asks the display ($DISPLAY), over a short connection of its own whose X errors reach no error
    handler. A display without direct rendering (neither DRI3 nor DRI2) and without NVIDIA's GLX
    gets Mesa's software rasteriser: that is known without loading any driver. Otherwise GLX is
    asked for a frame-buffer configuration and Mesa for its renderer (GLX_MESA_query_renderer),
    which loads the driver for the moment; an OpenGL without that query is a vendor's own,
    drawn in hardware. Any thread but the audio thread; slow when it loads a driver. */
DisplayRenderer askDisplay();

/** The display's renderer, asked on the first call in the process and kept (read-only) after
    it. Any thread but the audio thread. */
Renderer displayRenderer();

/** True when an OpenGL context on this display would be drawn in hardware, so that the
    "QM-AccelerateGUI" option attaches one. */
bool canPaintInHardware();

/** True when a renderer's name (GL_RENDERER, or Mesa's device name) is that of one that draws on
    the processor; case does not matter. */
bool isSoftwareRendererName (std::string_view name);
} // namespace OpenGLAvailability
