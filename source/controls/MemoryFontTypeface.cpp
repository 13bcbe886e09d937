#include "MemoryFontTypeface.h"

#include "../core/OutsideText.h"

#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace torvel
{
namespace
{
/** FreeType hands the outline's points to the walk below doubled (FT_Outline_Funcs::shift), so
    that the on-curve points it implies halfway between two conic control points are whole
    numbers too, not rounded down. */
constexpr int outlineShift = 1;

/** Glyphs are loaded as outlines in font units, as the font draws them: no hinting, no bitmap,
    no transform of the face. */
constexpr FT_Int32 outlineLoadFlags = FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING;

/** A name from the font's name table; one that is not UTF-8 is read as Latin-1. */
juce::String fontName (const char* name)
{
    return name != nullptr ? OutsideText::fromUtf8OrLatin1 (name, std::strlen (name)) : juce::String();
}

/** Receives FreeType's walk along a glyph's contours and draws them into a path, scaled from
    (doubled) font units to the typeface's unit height, y downwards. */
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

/** The FreeType library and face, and the font file's bytes, which the face reads for as long as
    it lives. */
struct MemoryFontTypeface::Face
{
    Face (const void* data, size_t size)
        : bytes (data, size)
    {
        if (FT_Init_FreeType (&library) != 0)
        {
            library = nullptr;
            return;
        }

        if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (bytes.getData()), static_cast<FT_Long> (bytes.getSize()), 0, &face) != 0)
        {
            face = nullptr;
            return;
        }

        if (! FT_IS_SCALABLE (face) || face->ascender - face->descender <= 0)
        {
            FT_Done_Face (face);
            face = nullptr;
            return;
        }

        // Characters are looked up by their Unicode code points; a font without a Unicode map is
        // read through the first map it has.
        if (FT_Select_Charmap (face, FT_ENCODING_UNICODE) != 0 && face->num_charmaps > 0)
            FT_Set_Charmap (face, face->charmaps[0]);
    }

    ~Face()
    {
        if (face != nullptr)
            FT_Done_Face (face);
        if (library != nullptr)
            FT_Done_FreeType (library);
    }

    /** Font units from the ascender down to the descender: the typeface's unit height. */
    float unitHeight() const noexcept { return static_cast<float> (face->ascender - face->descender); }

    juce::MemoryBlock bytes;
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Face)
};

MemoryFontTypeface::MemoryFontTypeface (const void* fontFileData, size_t fontFileSize)
    : face (std::make_unique<Face> (fontFileData, fontFileSize))
{
    if (hasFace())
    {
        const auto* ftFace = face->face;
        setCharacteristics (fontName (ftFace->family_name),
                            fontName (ftFace->style_name),
                            static_cast<float> (ftFace->ascender) / face->unitHeight(),
                            L' ');
    }
}

MemoryFontTypeface::~MemoryFontTypeface() = default;

bool MemoryFontTypeface::hasFace() const noexcept
{
    return face->face != nullptr;
}

bool MemoryFontTypeface::loadGlyphIfPossible (juce::juce_wchar character)
{
    if (! hasFace())
        return false;

    const auto ftFace = face->face;
    // 0 for a character the font does not map: its missing-glyph outline.
    const auto glyphIndex = FT_Get_Char_Index (ftFace, static_cast<FT_ULong> (character));
    if (FT_Load_Glyph (ftFace, glyphIndex, outlineLoadFlags) != 0 || ftFace->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;

    const float scale = 1.0f / face->unitHeight();
    juce::Path outline;
    OutlineWalk walk { outline, scale / static_cast<float> (1 << outlineShift) };
    const FT_Outline_Funcs walkFunctions { &OutlineWalk::moveTo, &OutlineWalk::lineTo, &OutlineWalk::conicTo, &OutlineWalk::cubicTo, outlineShift, 0 };
    if (FT_Outline_Decompose (&ftFace->glyph->outline, &walkFunctions, &walk) != 0)
        return false;
    if (walk.hasOpenContour)
        outline.closeSubPath();

    addGlyph (character, outline, static_cast<float> (ftFace->glyph->metrics.horiAdvance) * scale);

    if (FT_HAS_KERNING (ftFace))
    {
        // The pairs that start with this character: the glyph keeps them with itself.
        const auto height = face->unitHeight();
        FT_UInt rightIndex = 0;
        for (auto right = FT_Get_First_Char (ftFace, &rightIndex); rightIndex != 0; right = FT_Get_Next_Char (ftFace, right, &rightIndex))
        {
            FT_Vector kerning {};
            if (FT_Get_Kerning (ftFace, glyphIndex, rightIndex, FT_KERNING_UNSCALED, &kerning) == 0 && kerning.x != 0)
                addKerningPair (character, static_cast<juce::juce_wchar> (right), static_cast<float> (kerning.x) / height);
        }
    }
    return true;
}
} // namespace torvel
