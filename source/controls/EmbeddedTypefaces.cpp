/*
 * Keeps four typefaces made from two embedded font files, each file once at its own size and once
 * resized to DejaVu Sans proportions. The static functions reach them through the singleton and
 * choose by weight; one fallback object serves all four.
 */
#include "EmbeddedTypefaces.h"

#include "../core/EmbeddedResources.h"
#include "MemoryFontTypeface.h"
#include "SystemFontFallback.h"

namespace torvel
{
namespace
{
/** DejaVu Sans (Book and Bold alike): 2048 units to the em, ascender 1901, descender -483. */
constexpr float dejaVuSansEm = 2048.0f;
constexpr float dejaVuSansAscender = 1901.0f;
constexpr float dejaVuSansDescender = -483.0f;
// The height is ascender minus descender, 1901 + 483 = 2384 units. That makes the em 2048 / 2384,
// about 0.859 of the font height, and puts the baseline 1901 / 2384, about 0.797 of it, below the
// top.
constexpr MemoryFontTypeface::Sizing dejaVuSansSizing { dejaVuSansEm / (dejaVuSansAscender - dejaVuSansDescender),
                                                        dejaVuSansAscender / (dejaVuSansAscender - dejaVuSansDescender),
                                                        "Open Sans at the system's sans size" };
} // namespace

JUCE_IMPLEMENT_SINGLETON (EmbeddedTypefaces)

EmbeddedTypefaces::EmbeddedTypefaces()
    : EmbeddedTypefaces (std::make_shared<SystemFontFallback>())
{
}

EmbeddedTypefaces::EmbeddedTypefaces (const std::shared_ptr<SystemFontFallback>& fallback)
    : regular (new MemoryFontTypeface (EmbeddedResources::OpenSansRegular_ttf, static_cast<size_t> (EmbeddedResources::OpenSansRegular_ttfSize), fallback))
    , bold (new MemoryFontTypeface (EmbeddedResources::OpenSansBold_ttf, static_cast<size_t> (EmbeddedResources::OpenSansBold_ttfSize), fallback))
    , regularAtSansSize (new MemoryFontTypeface (EmbeddedResources::OpenSansRegular_ttf, static_cast<size_t> (EmbeddedResources::OpenSansRegular_ttfSize), fallback, dejaVuSansSizing))
    , boldAtSansSize (new MemoryFontTypeface (EmbeddedResources::OpenSansBold_ttf, static_cast<size_t> (EmbeddedResources::OpenSansBold_ttfSize), fallback, dejaVuSansSizing))
{
}

EmbeddedTypefaces::~EmbeddedTypefaces()
{
    // Clears the singleton's pointer, so that a later getInstance does not return the deleted
    // object.
    clearSingletonInstance();
}

juce::Typeface::Ptr EmbeddedTypefaces::typefaceFor (const juce::Font& font)
{
    const auto* typefaces = getInstance();
    // The flags are compared whole, not masked: bold and italic together differ from bold alone
    // and get the regular typeface.
    return font.getStyleFlags() == juce::Font::bold ? typefaces->bold : typefaces->regular;
}

juce::Font EmbeddedTypefaces::atSansSize (float height, bool isBold)
{
    const auto* typefaces = getInstance();
    return juce::Font (isBold ? typefaces->boldAtSansSize : typefaces->regularAtSansSize).withHeight (height);
}
} // namespace torvel
