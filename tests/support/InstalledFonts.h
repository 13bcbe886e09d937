#pragma once

// What the machine's installed fonts cover, as the desktop's font matching (fontconfig) sees them:
// tests that need an installed font for a script skip where there is none.
#include <fontconfig/fontconfig.h>

#include <initializer_list>

namespace testsupport
{
/** True when some installed outline font maps every one of the characters. */
inline bool installedFontMaps (std::initializer_list<char32_t> characters)
{
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr)
        return false;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    for (const auto c : characters)
        FcCharSetAddChar (wanted, static_cast<FcChar32> (c));
    FcPatternAddCharSet (pattern, FC_CHARSET, wanted);
    FcPatternAddBool (pattern, FC_OUTLINE, FcTrue);
    FcObjectSet* fields = FcObjectSetBuild (FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList (config, pattern, fields);
    const bool found = fonts != nullptr && fonts->nfont > 0;
    if (fonts != nullptr)
        FcFontSetDestroy (fonts);
    FcObjectSetDestroy (fields);
    FcCharSetDestroy (wanted);
    FcPatternDestroy (pattern);
    FcConfigDestroy (config);
    return found;
}
} // namespace testsupport
