#include "FreeTypeGlyphOutline.h"

#include FT_OUTLINE_H

namespace torvel
{
namespace
{
/** FreeType hands the outline's points to the walk below doubled (FT_Outline_Funcs::shift), so
    that the on-curve points it implies halfway between two conic control points are whole
    numbers too, not rounded down. */
constexpr int outlineShift = 1;

/** Receives FreeType's walk along a glyph's contours and draws them into a path, scaled from
    (doubled) font units, y downwards. */
struct OutlineWalk
{
    juce::Path& path;
    float scale;
    bool hasOpenContour = false;

    juce::Point<float> toPoint (const FT_Vector& v) const noexcept
    {
        return { scale * static_cast<float> (v.x), -scale * static_cast<float> (v.y) };
    }

    static OutlineWalk& of (void* user) noexcept { return *static_cast<OutlineWalk*> (user); }

    static int moveTo (const FT_Vector* to, void* user)
    {
        auto& walk = of (user);
        if (walk.hasOpenContour)
            walk.path.closeSubPath();
        walk.path.startNewSubPath (walk.toPoint (*to));
        walk.hasOpenContour = true;
        return 0;
    }

    static int lineTo (const FT_Vector* to, void* user)
    {
        auto& walk = of (user);
        walk.path.lineTo (walk.toPoint (*to));
        return 0;
    }

    static int conicTo (const FT_Vector* control, const FT_Vector* to, void* user)
    {
        auto& walk = of (user);
        walk.path.quadraticTo (walk.toPoint (*control), walk.toPoint (*to));
        return 0;
    }

    static int cubicTo (const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user)
    {
        auto& walk = of (user);
        walk.path.cubicTo (walk.toPoint (*control1), walk.toPoint (*control2), walk.toPoint (*to));
        return 0;
    }
};
} // namespace

bool FreeTypeGlyphOutline::load (FT_Face face, FT_UInt glyphIndex, float scale, juce::Path& outline)
{
    if (FT_Load_Glyph (face, glyphIndex, loadFlags) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;

    OutlineWalk walk { outline, scale / static_cast<float> (1 << outlineShift) };
    const FT_Outline_Funcs walkFunctions { &OutlineWalk::moveTo, &OutlineWalk::lineTo, &OutlineWalk::conicTo, &OutlineWalk::cubicTo, outlineShift, 0 };
    if (FT_Outline_Decompose (&face->glyph->outline, &walkFunctions, &walk) != 0)
        return false;
    if (walk.hasOpenContour)
        outline.closeSubPath();
    return true;
}
} // namespace torvel
