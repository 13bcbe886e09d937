#pragma once

#include "EditorOrganHostFixture.h"
#include "ScreenPixels.h"
#include "X11ScreenReader.h"

#include <cstdint>
#include <vector>

namespace hosttest
{
/** An organ's editor on the screen, read back as pixels: what it shows, and the picture it settles
    on once its drawing is done. */
class SettledEditorHostTest : public EditorOrganHostTest
{
protected:
    /** The screen over the whole editor. */
    std::vector<std::uint32_t> editorPixels()
    {
        const auto [width, height] = instance->editorSize();
        return screen.pixels (editorWindow, 0, 0, width, height);
    }

    /** Runs the host until the editor shows the same painted picture twice in a row; that picture. */
    std::vector<std::uint32_t> settledPicture()
    {
        std::vector<std::uint32_t> previous;
        std::vector<std::uint32_t> now;
        const bool settled = idleUntil ([&] {
            now = editorPixels();
            const bool same = isPainted (now) && now == previous;
            previous = now;
            return same;
        });
        EXPECT_TRUE (settled) << "the editor's picture never settled";
        return now;
    }

    X11ScreenReader screen;
};
} // namespace hosttest
