#pragma once

#include <juce_graphics/juce_graphics.h>

namespace torvel
{
/** The two Open Sans typefaces built into the plug-in (MemoryFontTypeface: read from the embedded
    font files, never from the system's fonts), made on first use and released when JUCE shuts its
    GUI down (with the last plug-in instance), before the library is unloaded: a typeface still held
    by a static then would take its rendered glyphs past the end of the process's use of JUCE. */
class EmbeddedTypefaces final : private juce::DeletedAtShutdown
{
public:
    EmbeddedTypefaces();
    ~EmbeddedTypefaces() override;

    const juce::Typeface::Ptr regular;
    const juce::Typeface::Ptr bold;

    /** The typeface that every font of the product is drawn with, whatever its family: the bold
        one for a font whose style is exactly bold (not italic, not underlined), else the regular
        one. Message thread. */
    static juce::Typeface::Ptr typefaceFor (const juce::Font& font);

    JUCE_DECLARE_SINGLETON (EmbeddedTypefaces, false)
};
} // namespace torvel
