#include "SystemFontFallback.h"

#include "FreeTypeGlyphOutline.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include <fontconfig/fontconfig.h>

namespace torvel
{
namespace
{
/** The family asked for beside the character: among the fonts that map it, a sans-serif one is
    preferred, as the text around it is sans-serif. */
const char* const preferredFamily = "sans-serif";
} // namespace

/** Fontconfig's configuration, FreeType's library and the faces opened, with what each character
    was answered with. Made on the first question, under the lock. */
struct SystemFontFallback::Fonts
{
    Fonts()
        // Its own configuration (the system's and the user's fonts.conf and the fonts they name),
        // not the process's current one, which the host may use and change.
        : config (FcInitLoadConfigAndFonts())
    {
        if (FT_Init_FreeType (&library) != 0)
            library = nullptr;
    }

    ~Fonts()
    {
        for (const auto& [file, face] : faces)
            if (face != nullptr)
                FT_Done_Face (face);
        if (library != nullptr)
            FT_Done_FreeType (library);
        if (config != nullptr)
            FcConfigDestroy (config);
    }

    /** The face that fontconfig names for character and weight, opened; nullptr for none. */
    FT_Face faceFor (juce::juce_wchar character, bool bold)
    {
        const auto key = (static_cast<std::uint64_t> (character) << 1) | (bold ? 1u : 0u);
        const auto known = answers.find (key);
        if (known != answers.end())
            return known->second;

        const auto face = lookUp (character, bold);
        answers.emplace (key, face);
        return face;
    }

    FT_Face lookUp (juce::juce_wchar character, bool bold)
    {
        if (config == nullptr || library == nullptr)
            return nullptr;

        const auto codePoint = static_cast<FcChar32> (character);
        FcPattern* pattern = FcPatternCreate();
        FcCharSet* wanted = FcCharSetCreate();
        if (pattern == nullptr || wanted == nullptr)
        {
            if (pattern != nullptr)
                FcPatternDestroy (pattern);
            if (wanted != nullptr)
                FcCharSetDestroy (wanted);
            return nullptr;
        }
        FcCharSetAddChar (wanted, codePoint);
        FcPatternAddCharSet (pattern, FC_CHARSET, wanted);
        FcCharSetDestroy (wanted);
        FcPatternAddString (pattern, FC_FAMILY, reinterpret_cast<const FcChar8*> (preferredFamily));
        FcPatternAddInteger (pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddBool (pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute (config, pattern, FcMatchPattern);
        FcDefaultSubstitute (pattern);

        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch (config, pattern, &result);
        FcPatternDestroy (pattern);
        if (match == nullptr)
            return nullptr;

        // The best match need not map the character: fontconfig answers with the nearest font
        // when none does.
        FT_Face face = nullptr;
        FcCharSet* covered = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetCharSet (match, FC_CHARSET, 0, &covered) == FcResultMatch && FcCharSetHasChar (covered, codePoint) && FcPatternGetString (match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr)
        {
            if (FcPatternGetInteger (match, FC_INDEX, 0, &index) != FcResultMatch)
                index = 0;
            face = opened (reinterpret_cast<const char*> (file), index);
        }
        FcPatternDestroy (match);

        return face != nullptr && FT_Get_Char_Index (face, static_cast<FT_ULong> (character)) != 0 ? face : nullptr;
    }

    /** The face index of the font file at path (its bytes as fontconfig gives them), opened on its
        first use; nullptr when FreeType cannot open it as a font with outlines. */
    FT_Face opened (const char* path, int index)
    {
        auto key = std::make_pair (std::string (path), index);
        const auto known = faces.find (key);
        if (known != faces.end())
            return known->second;

        FT_Face face = nullptr;
        if (FT_New_Face (library, path, static_cast<FT_Long> (index), &face) != 0)
            face = nullptr;
        else if (! FT_IS_SCALABLE (face) || face->units_per_EM == 0 || FT_Select_Charmap (face, FT_ENCODING_UNICODE) != 0)
        {
            FT_Done_Face (face);
            face = nullptr;
        }
        faces.emplace (std::move (key), face);
        return face;
    }

    FcConfig* config = nullptr;
    FT_Library library = nullptr;
    std::map<std::pair<std::string, int>, FT_Face> faces;
    std::unordered_map<std::uint64_t, FT_Face> answers;

    JUCE_DECLARE_NON_COPYABLE (Fonts)
};

SystemFontFallback::SystemFontFallback() = default;

SystemFontFallback::~SystemFontFallback() = default;

std::optional<SystemFontFallback::Glyph> SystemFontFallback::glyphFor (juce::juce_wchar character, bool bold, float emHeight)
{
    const std::lock_guard<std::mutex> held (lock);
    if (fonts == nullptr)
        fonts = std::make_unique<Fonts>();

    const auto face = fonts->faceFor (character, bold);
    if (face == nullptr)
        return std::nullopt;

    const auto glyphIndex = FT_Get_Char_Index (face, static_cast<FT_ULong> (character));
    const float scale = emHeight / static_cast<float> (face->units_per_EM);
    Glyph glyph;
    if (! FreeTypeGlyphOutline::load (face, glyphIndex, scale, glyph.outline))
        return std::nullopt;
    glyph.advance = static_cast<float> (face->glyph->metrics.horiAdvance) * scale;
    return glyph;
}
} // namespace torvel
