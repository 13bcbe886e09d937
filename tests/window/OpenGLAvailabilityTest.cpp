// Telling an OpenGL drawn in software from one drawn in hardware: by the renderer's name, and by
// asking the test's display (xvfb-run's, whose GLX is Mesa's, drawn by llvmpipe), with and without
// a driver named in the environment.
#include "window/OpenGLAvailability.h"
#include "controls/VirtualDisplay.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
struct RendererNameCase
{
    const char* name;
    bool isSoftware;
};

TEST (OpenGLAvailabilityTest, RendererNamesOfSoftwareRasterisersAreToldApart)
{
    const RendererNameCase cases[] = {
        // Mesa's software rasterisers, as GL_RENDERER and Mesa's device name give them.
        { "llvmpipe (LLVM 15.0.6, 256 bits)", true },
        { "llvmpipe (LLVM 11.0.1, 128 bits)", true },
        { "softpipe", true },
        { "Software Rasterizer", true },
        { "Mesa X11 swrast", true },
        { "LLVMPIPE", true },
        // Another renderer's name around one of them: Vulkan's software device under zink, and a
        // virtual machine's GPU that the host draws in software.
        { "zink (lavapipe)", true },
        { "zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))", true },
        { "virgl (LLVMPIPE (LLVM 15.0.6, 256 bits))", true },
        { "SwiftShader Device (Subzero)", true },
        { "D3D12 (Microsoft Basic Render Driver)", true },
        // Graphics devices, some of whose drivers also name LLVM as their compiler.
        { "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false },
        { "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false },
        { "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false },
        { "NV134", false },
        { "virgl (NVIDIA GeForce RTX 3060/PCIe/SSE2)", false },
        { "SVGA3D; build: RELEASE;  LLVM;", false },
        { "D3D12 (NVIDIA GeForce RTX 3070)", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (OpenGLAvailability::isSoftwareRendererName (c.name), c.isSoftware) << '"' << c.name << '"';
}

struct DisplayCase
{
    /** GALLIUM_DRIVER, or nullptr for none. */
    const char* galliumDriver;
    /** What the renderer's name contains; nullptr when the display is not asked for one. */
    const char* nameContains;
};

TEST (OpenGLAvailabilityTest, TheTestDisplaysOpenGLIsDrawnInSoftware)
{
    // A connection held open: a bare X server resets when its last client leaves.
    const controlstest::VirtualDisplay display;
    const DisplayCase cases[] = {
        // The virtual display offers no direct rendering: Mesa's software rasteriser, known
        // without loading it.
        { nullptr, nullptr },
        // A driver named in the environment is loaded and asked.
        { "llvmpipe", "llvmpipe" },
        { "softpipe", "softpipe" },
    };
    for (const auto& c : cases)
    {
        const testsupport::ScopedEnvironment driver ("GALLIUM_DRIVER", c.galliumDriver);
        const auto answer = OpenGLAvailability::askDisplay();
        const std::string label = c.galliumDriver != nullptr ? c.galliumDriver : "(no driver named)";
        EXPECT_EQ (answer.renderer, OpenGLAvailability::Renderer::software) << label << ": " << answer.name;
        if (c.nameContains == nullptr)
            EXPECT_EQ (answer.name, "") << label;
        else
            EXPECT_NE (answer.name.find (c.nameContains), std::string::npos) << label << ": " << answer.name;
    }
    EXPECT_EQ (OpenGLAvailability::displayRenderer(), OpenGLAvailability::Renderer::software);
    EXPECT_FALSE (OpenGLAvailability::canPaintInHardware());
}
} // namespace
