#include "EmbeddedFontsLookAndFeel.h"

#include "EmbeddedTypefaces.h"

namespace torvel
{
JUCE_IMPLEMENT_SINGLETON (EmbeddedFontsLookAndFeel)

EmbeddedFontsLookAndFeel::EmbeddedFontsLookAndFeel() = default;

EmbeddedFontsLookAndFeel::~EmbeddedFontsLookAndFeel()
{
    clearSingletonInstance();
}

void EmbeddedFontsLookAndFeel::install()
{
    // The desktop first: JUCE deletes the objects it keeps for its shutdown in the reverse order
    // of their making, so this one goes before the desktop that points to it.
    auto& desktop = juce::Desktop::getInstance();
    auto* own = getInstance();
    if (&desktop.getDefaultLookAndFeel() != own)
        desktop.setDefaultLookAndFeel (own);
}

juce::Typeface::Ptr EmbeddedFontsLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    return EmbeddedTypefaces::typefaceFor (font);
}
} // namespace torvel
