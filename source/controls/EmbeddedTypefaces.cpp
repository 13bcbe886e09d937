#include "EmbeddedTypefaces.h"

#include "../core/EmbeddedResources.h"
#include "MemoryFontTypeface.h"

namespace torvel
{
JUCE_IMPLEMENT_SINGLETON (EmbeddedTypefaces)

EmbeddedTypefaces::EmbeddedTypefaces()
    : regular (new MemoryFontTypeface (EmbeddedResources::OpenSansRegular_ttf, static_cast<size_t> (EmbeddedResources::OpenSansRegular_ttfSize)))
    , bold (new MemoryFontTypeface (EmbeddedResources::OpenSansBold_ttf, static_cast<size_t> (EmbeddedResources::OpenSansBold_ttfSize)))
{
}

EmbeddedTypefaces::~EmbeddedTypefaces()
{
    clearSingletonInstance();
}

juce::Typeface::Ptr EmbeddedTypefaces::typefaceFor (const juce::Font& font)
{
    const auto* typefaces = getInstance();
    return font.getStyleFlags() == juce::Font::bold ? typefaces->bold : typefaces->regular;
}
} // namespace torvel
