#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <mutex>
#include <optional>

namespace torvel
{
/** The installed fonts, for the characters the embedded typefaces lack: the desktop's own font
    matching (fontconfig, through a configuration of this object's own, loaded on the first
    question) names a font file that maps the character, preferring a sans-serif one of the weight
    asked for, and a FreeType library of this object's own opens that file from the path's bytes
    (no framework string or file is ever made of a path or a name fontconfig gives). The answer for
    each character and weight is kept, and each font file is opened once; the faces stay open for
    as long as this object lives. A font without outlines (a bitmap or colour font) is not used.

    Any thread: one lock of its own serialises the questions, and only the threads that draw or
    measure text ask (the message thread, or a thread holding the message-thread lock), never the
    audio thread. */
class SystemFontFallback
{
public:
    SystemFontFallback();
    ~SystemFontFallback();

    /** A glyph from an installed font, drawn at the unit height of the typeface asking. */
    struct Glyph
    {
        /** The outline, y downwards, origin on the baseline at the glyph's left. */
        juce::Path outline;
        /** The advance to the next glyph. */
        float advance = 0.0f;
    };

    /** The glyph of character from an installed font that maps it, scaled so that that font's em
        is emHeight (the em of the typeface asking, in its unit height); bold asks for a bold face.
        Nothing when no installed font maps the character. */
    std::optional<Glyph> glyphFor (juce::juce_wchar character, bool bold, float emHeight);

private:
    struct Fonts;
    std::mutex lock;
    std::unique_ptr<Fonts> fonts;

    JUCE_DECLARE_NON_COPYABLE (SystemFontFallback)
};
} // namespace torvel
