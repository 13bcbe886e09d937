#pragma once

#include <cstdint>
#include <vector>

namespace hosttest
{
/** Reads the pixels of an area of a window on the (virtual) X display, over a connection of the
    test's own, to check what a person would see. */
class X11ScreenReader
{
public:
    X11ScreenReader();

    bool isValid() const { return display != nullptr; }

    /** The colours (0xRRGGBB) of the area at x, y of width by height pixels of window, row by row;
        empty when it could not be read. */
    std::vector<std::uint32_t> pixels (unsigned long window, int x, int y, int width, int height);

private:
    void* display = nullptr;
};
} // namespace hosttest
