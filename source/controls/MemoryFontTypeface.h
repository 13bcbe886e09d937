#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <optional>

namespace torvel
{
class SystemFontFallback;

/** A typeface read from the bytes of a TrueType or OpenType font file held in memory, by a
    FreeType library of its own: nothing else of the system's fonts is looked at, no folder is
    listed and no font is looked up by name.

    Each character's glyph is loaded on its first use: the outline unhinted, in font units, scaled
    so that the font's ascender minus its descender is 1, or as a given sizing says (y downwards,
    origin on the baseline at the glyph's left), its advance likewise, and the font's kerning
    ('kern' table) with every other character the font maps. A character the font does not map gets, with fallback fonts,
    the glyph of an installed font that maps it (SystemFontFallback, at the same em as this font,
    without kerning), and else the font's missing-glyph outline (glyph 0, Open Sans's empty box).
    A face FreeType cannot open gives a typeface without a name or glyphs.

    Glyphs are loaded on the thread that draws or measures text: the message thread, or a thread
    holding the message-thread lock (JUCE's OpenGL renderer). */
class MemoryFontTypeface final : public juce::CustomTypeface
{
public:
    /** How large the glyphs are drawn for a font height of 1: the font's em, and the part of the
        height above the baseline (the rest is below it); and the family name the typeface goes by,
        which must differ from the font's own (the framework keeps rendered glyphs by the font's
        family, style and height, not by its typeface). */
    struct Sizing
    {
        float emPerHeight;
        float ascent;
        const char* family;
    };

    /** Copies the font file's bytes; the family and style are the font's own. The fallback fonts,
        when given, draw the characters the font lacks (a bold face asks them for bold glyphs). A
        sizing, when given, replaces the font's own (its ascender minus its descender as the
        height) and its family name. */
    MemoryFontTypeface (const void* fontFileData,
                        size_t fontFileSize,
                        std::shared_ptr<SystemFontFallback> fallbackFonts = nullptr,
                        std::optional<Sizing> sizing = std::nullopt);
    ~MemoryFontTypeface() override;

    /** True when FreeType read the bytes as a font with outlines. */
    bool hasFace() const noexcept;

protected:
    bool loadGlyphIfPossible (juce::juce_wchar character) override;

private:
    struct Face;
    std::unique_ptr<Face> face;
    const std::shared_ptr<SystemFontFallback> fallback;
    /** Font units in the typeface's unit height. */
    float unitsPerHeight = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MemoryFontTypeface)
};
} // namespace torvel
