#include "MemoryFontTypeface.h"

#include "../core/OutsideText.h"
#include "FreeTypeGlyphOutline.h"
#include "SystemFontFallback.h"

#include <cstring>

namespace torvel
{
namespace
{
/** A name from the font's name table; one that is not UTF-8 is read as Latin-1. */
juce::String fontName (const char* name)
{
    return name != nullptr ? OutsideText::fromUtf8OrLatin1 (name, std::strlen (name)) : juce::String();
}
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

MemoryFontTypeface::MemoryFontTypeface (const void* fontFileData, size_t fontFileSize, std::shared_ptr<SystemFontFallback> fallbackFonts, std::optional<Sizing> sizing)
    : face (std::make_unique<Face> (fontFileData, fontFileSize))
    , fallback (std::move (fallbackFonts))
{
    if (hasFace())
    {
        const auto* ftFace = face->face;
        unitsPerHeight = sizing ? static_cast<float> (ftFace->units_per_EM) / sizing->emPerHeight : face->unitHeight();
        setCharacteristics (sizing ? juce::String (sizing->family) : fontName (ftFace->family_name),
                            fontName (ftFace->style_name),
                            sizing ? sizing->ascent : static_cast<float> (ftFace->ascender) / face->unitHeight(),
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
    // 0 for a character the font does not map: an installed font's glyph for it, where there is
    // one, else the font's missing-glyph outline.
    const auto glyphIndex = FT_Get_Char_Index (ftFace, static_cast<FT_ULong> (character));
    if (glyphIndex == 0 && fallback != nullptr)
    {
        const bool isBold = (ftFace->style_flags & FT_STYLE_FLAG_BOLD) != 0;
        if (auto installed = fallback->glyphFor (character, isBold, static_cast<float> (ftFace->units_per_EM) / unitsPerHeight))
        {
            addGlyph (character, installed->outline, installed->advance);
            return true;
        }
    }

    const float scale = 1.0f / unitsPerHeight;
    juce::Path outline;
    if (! FreeTypeGlyphOutline::load (ftFace, glyphIndex, scale, outline))
        return false;

    addGlyph (character, outline, static_cast<float> (ftFace->glyph->metrics.horiAdvance) * scale);

    if (FT_HAS_KERNING (ftFace))
    {
        // The pairs that start with this character: the glyph keeps them with itself.
        const auto height = unitsPerHeight;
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
