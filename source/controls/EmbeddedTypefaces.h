#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace torvel
{
class SystemFontFallback;

/** The two Open Sans typefaces built into the plug-in (MemoryFontTypeface: read from the embedded
    font files, never looked up among the system's fonts), made on first use and released when
    JUCE shuts its GUI down (with the last plug-in instance), before the library is unloaded: a
    typeface still held by a static then would take its rendered glyphs past the end of the
    process's use of JUCE. A character Open Sans lacks is drawn by an installed font that maps it,
    as fontconfig finds it (one SystemFontFallback for both, asked only when such a character is
    first drawn or measured). */
class EmbeddedTypefaces final : private juce::DeletedAtShutdown
{
public:
    EmbeddedTypefaces();
    ~EmbeddedTypefaces() override;

    const juce::Typeface::Ptr regular;
    const juce::Typeface::Ptr bold;
    /** The same two drawn at the size of the system's sans-serif font (DejaVu Sans, which the
        framework picked for text that names no font): its em and baseline at a given height. */
    const juce::Typeface::Ptr regularAtSansSize;
    const juce::Typeface::Ptr boldAtSansSize;

    /** The typeface that every font of the product is drawn with, whatever its family: the bold
        one for a font whose style is exactly bold (not italic, not underlined), else the regular
        one. Message thread. */
    static juce::Typeface::Ptr typefaceFor (const juce::Font& font);

    /** Open Sans (bold or regular) at the given height, its letters as large as the system's sans
        draws them at that height (some 17 % larger than Open Sans's own): for the user's text
        (names, tags, fields, the bell's list) and the other text that names no font of its own.
        Message thread. */
    static juce::Font atSansSize (float height, bool isBold = false);

    JUCE_DECLARE_SINGLETON (EmbeddedTypefaces, false)

private:
    explicit EmbeddedTypefaces (const std::shared_ptr<SystemFontFallback>& fallback);
};
} // namespace torvel
