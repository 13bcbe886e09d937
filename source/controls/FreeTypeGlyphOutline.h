#pragma once

#include <juce_graphics/juce_graphics.h>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace torvel
{
/** Glyph outlines out of FreeType faces, for the product's own typefaces. */
struct FreeTypeGlyphOutline
{
    /** Glyphs are loaded as outlines in font units, as the font draws them: no hinting, no bitmap,
        no transform of the face. */
    static constexpr FT_Int32 loadFlags = FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING;

    /** Loads the glyph glyphIndex of face (loadFlags) and draws its contours into outline, scaled
        from font units by scale, y downwards, origin on the baseline at the glyph's left. False
        when FreeType cannot load it or it is not an outline. */
    static bool load (FT_Face face, FT_UInt glyphIndex, float scale, juce::Path& outline);
};
} // namespace torvel
