#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace torvel
{
/** A typeface read from the bytes of a TrueType or OpenType font file held in memory, by a
    FreeType library of its own: nothing else of the system's fonts is looked at, no folder is
    listed and no font is looked up by name.

    Each character's glyph is loaded on its first use: the outline unhinted, in font units, scaled
    so that the font's ascender minus its descender is 1 (y downwards, origin on the baseline at
    the glyph's left), its advance likewise, and the font's kerning ('kern' table) with every
    other character the font maps. A character the font does not map gets the font's missing-glyph
    outline (glyph 0, Open Sans's empty box). A face FreeType cannot open gives a typeface without
    a name or glyphs.

    Glyphs are loaded on the thread that draws or measures text: the message thread, or a thread
    holding the message-thread lock (JUCE's OpenGL renderer). */
class MemoryFontTypeface final : public juce::CustomTypeface
{
public:
    /** Copies the font file's bytes; the family and style are the font's own. */
    MemoryFontTypeface (const void* fontFileData, size_t fontFileSize);
    ~MemoryFontTypeface() override;

    /** True when FreeType read the bytes as a font with outlines. */
    bool hasFace() const noexcept;

protected:
    bool loadGlyphIfPossible (juce::juce_wchar character) override;

private:
    struct Face;
    std::unique_ptr<Face> face;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MemoryFontTypeface)
};
} // namespace torvel
