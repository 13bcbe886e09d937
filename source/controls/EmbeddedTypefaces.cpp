#include "EmbeddedTypefaces.h"

#include "../core/EmbeddedResources.h"

namespace torvel
{
JUCE_IMPLEMENT_SINGLETON (EmbeddedTypefaces)

EmbeddedTypefaces::EmbeddedTypefaces()
    : regular (juce::Typeface::createSystemTypefaceFor (EmbeddedResources::OpenSansRegular_ttf,
                                                        static_cast<size_t> (EmbeddedResources::OpenSansRegular_ttfSize)))
    , bold (juce::Typeface::createSystemTypefaceFor (EmbeddedResources::OpenSansBold_ttf,
                                                     static_cast<size_t> (EmbeddedResources::OpenSansBold_ttfSize)))
{
}

EmbeddedTypefaces::~EmbeddedTypefaces()
{
    clearSingletonInstance();
}
} // namespace torvel
