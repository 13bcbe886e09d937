#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** The process's default look-and-feel while the plug-in's windows are open: the framework's
    LookAndFeel_V4 in everything but the typefaces, which are the embedded Open Sans for every
    family and style (EmbeddedTypefaces::typefaceFor).

    JUCE resolves every font that carries no typeface of its own through the process's default
    look-and-feel, and so does a typeface for a character it lacks (its fallback). Its own default
    would look the family up among the system's fonts, and its first lookup lists every font folder
    of the system (reading JUCE_FONT_PATH, XDG_DATA_HOME and HOME unchecked) and makes a String of
    every file name there: one name that is not UTF-8 overruns that string's buffer. With this one
    in place no font is looked up by name and JUCE lists no font folder (the characters Open Sans
    lacks are drawn from the installed font fontconfig names, opened from the path's bytes).

    One per library (each deliverable has its own JUCE), made by install and deleted when JUCE
    shuts its GUI down; the next window made installs a new one. Message thread. */
class EmbeddedFontsLookAndFeel final : public juce::LookAndFeel_V4, private juce::DeletedAtShutdown
{
public:
    EmbeddedFontsLookAndFeel();
    ~EmbeddedFontsLookAndFeel() override;

    /** Makes this library's instance the process's default look-and-feel, creating it, unless it
        already is. Message thread, before a window resolves its first font. */
    static void install();

    /** The embedded Open Sans for any family: bold for a font whose style is exactly bold. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    JUCE_DECLARE_SINGLETON (EmbeddedFontsLookAndFeel, false)

private:
    JUCE_DECLARE_NON_COPYABLE (EmbeddedFontsLookAndFeel)
};
} // namespace torvel
