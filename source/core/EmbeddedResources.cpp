/*
 * Finds a compiled-in resource by its name at run time and gives its bytes and size, or the name
 * of the file it came from. Three tables run in parallel: the same position in each stands for the
 * same resource, and that position is the only link between them. findResource looks for the name
 * in namedResourceList and reads dataReferences at the index it hits; resourceOriginalFileName
 * scans the same list but reads originalFilenames. The tables do not change while the program
 * runs, so lookups need no set-up call and no lock.
 */
#include "EmbeddedResources.h"

#include <cstdint>
#include <cstring>

namespace EmbeddedResources
{
// The search keys, and the order the other two tables must follow. A new resource goes at the same
// position in all three, and namedResourceCount rises by one. An entry too many does not compile,
// but one too few leaves a null pointer at the end, which a lookup would then read through.
const char* const namedResourceList[namedResourceCount] = {
    "OpenSansBold_ttf",
    "OpenSansRegular_ttf",
    "lock_png",
    "unlock_png",
    "echo_png",
    "echo_knob_png",
    "flange_png",
    "flange_knob_png",
    "sync_on_png",
    "sync_off_png",
    "fx_off_png",
    "fx_on_png",
    "indent_png",
    "phase_knob_png",
    "phaser_png",
    "stomp_off_png",
    "stomp_on_png",
    "bell_off_2x_png",
    "bell_on_2x_png",
    "bypass_off_2x_png",
    "bypass_on_2x_png",
    "delete_off_2x_png",
    "delete_on_2x_png",
    "more_off_2x_png",
    "more_on_2x_png",
    "next_off_2x_png",
    "next_on_2x_png",
    "prev_off_2x_png",
    "prev_on_2x_png",
    "random_off_2x_png",
    "random_on_2x_png",
    "save_off_2x_png",
    "save_on_2x_png",
    "logo_embossed_png",
    "keys_on_png",
    "keys_off_png",
    "background_png",
    "button_bottom_on_png",
    "button_red_off_png",
    "button_red_on_png",
    "button_top_on_png",
    "knob_bare_png",
    "knob_big_png",
    "knob_small_png",
    "small_knob3_png",
    "screw1_png",
    "screw2_png",
    "screw3_png",
    "screw4_png",
    "button_on_png",
    "button_off_png",
    "switch_on_png",
    "switch_off_png",
    "Cantiflora_512_png",
    "Cantiflora_1024_png",
    "quillmoorelogo_svg",
    "chevronleft_svg",
    "chevronright_svg",
    "corner_svg",
    "discord_svg",
    "download_svg",
    "envelope_svg",
    "facebook_svg",
    "instagram_svg",
    "key_svg",
    "locksolid_svg",
    "mehblank_svg",
    "newspaper_svg",
    "settings_svg",
    "twitter_svg",
    "unlocksolid_svg",
    "youtube_svg",
    "reverb_wav",
    "speakers_wav",
    "Slap1_ogg",
    "Slap2_ogg",
    "Slap3_ogg",
    "Slap4_ogg",
    "Slap5_ogg",
    "Slap6_ogg"
};

// A table is needed because a resource name cannot be turned back into its file name:
// "locksolid_svg" does not show where the "-" of "lock-solid.svg" stood. An entry out of place
// still compiles and gives the wrong file name.
const char* const originalFilenames[namedResourceCount] = {
    "OpenSans-Bold.ttf",
    "OpenSans-Regular.ttf",
    "lock.png",
    "unlock.png",
    "echo.png",
    "echo_knob.png",
    "flange.png",
    "flange_knob.png",
    "sync_on.png",
    "sync_off.png",
    "fx_off.png",
    "fx_on.png",
    "indent.png",
    "phase_knob.png",
    "phaser.png",
    "stomp_off.png",
    "stomp_on.png",
    "bell_off_2x.png",
    "bell_on_2x.png",
    "bypass_off_2x.png",
    "bypass_on_2x.png",
    "delete_off_2x.png",
    "delete_on_2x.png",
    "more_off_2x.png",
    "more_on_2x.png",
    "next_off_2x.png",
    "next_on_2x.png",
    "prev_off_2x.png",
    "prev_on_2x.png",
    "random_off_2x.png",
    "random_on_2x.png",
    "save_off_2x.png",
    "save_on_2x.png",
    "logo_embossed.png",
    "keys_on.png",
    "keys_off.png",
    "background.png",
    "button_bottom_on.png",
    "button_red_off.png",
    "button_red_on.png",
    "button_top_on.png",
    "knob_bare.png",
    "knob_big.png",
    "knob_small.png",
    "small_knob3.png",
    "screw1.png",
    "screw2.png",
    "screw3.png",
    "screw4.png",
    "button_on.png",
    "button_off.png",
    "switch_on.png",
    "switch_off.png",
    "Cantiflora_512.png",
    "Cantiflora_1024.png",
    "quillmoore-logo.svg",
    "chevron-left.svg",
    "chevron-right.svg",
    "corner.svg",
    "discord.svg",
    "download.svg",
    "envelope.svg",
    "facebook.svg",
    "instagram.svg",
    "key.svg",
    "lock-solid.svg",
    "meh-blank.svg",
    "newspaper.svg",
    "settings.svg",
    "twitter.svg",
    "unlock-solid.svg",
    "youtube.svg",
    "reverb.wav",
    "speakers.wav",
    "Slap1.ogg",
    "Slap2.ogg",
    "Slap3.ogg",
    "Slap4.ogg",
    "Slap5.ogg",
    "Slap6.ogg"
};

namespace
{
// Holds the addresses of a resource's two variables, not their values. The header declares them
// extern, so their values are not constant expressions here; copying them could leave the table to
// be filled during start-up, too late for a lookup made by another static constructor.
struct DataReference
{
    const char* const* bytes;
    // Needed beside the bytes because binary data such as a PNG holds zero bytes, where strlen
    // would stop short.
    const int* size;
};

/** Where each resource's bytes are, in table order. */
const DataReference dataReferences[namedResourceCount] = {
    { &OpenSansBold_ttf, &OpenSansBold_ttfSize },
    { &OpenSansRegular_ttf, &OpenSansRegular_ttfSize },
    { &lock_png, &lock_pngSize },
    { &unlock_png, &unlock_pngSize },
    { &echo_png, &echo_pngSize },
    { &echo_knob_png, &echo_knob_pngSize },
    { &flange_png, &flange_pngSize },
    { &flange_knob_png, &flange_knob_pngSize },
    { &sync_on_png, &sync_on_pngSize },
    { &sync_off_png, &sync_off_pngSize },
    { &fx_off_png, &fx_off_pngSize },
    { &fx_on_png, &fx_on_pngSize },
    { &indent_png, &indent_pngSize },
    { &phase_knob_png, &phase_knob_pngSize },
    { &phaser_png, &phaser_pngSize },
    { &stomp_off_png, &stomp_off_pngSize },
    { &stomp_on_png, &stomp_on_pngSize },
    { &bell_off_2x_png, &bell_off_2x_pngSize },
    { &bell_on_2x_png, &bell_on_2x_pngSize },
    { &bypass_off_2x_png, &bypass_off_2x_pngSize },
    { &bypass_on_2x_png, &bypass_on_2x_pngSize },
    { &delete_off_2x_png, &delete_off_2x_pngSize },
    { &delete_on_2x_png, &delete_on_2x_pngSize },
    { &more_off_2x_png, &more_off_2x_pngSize },
    { &more_on_2x_png, &more_on_2x_pngSize },
    { &next_off_2x_png, &next_off_2x_pngSize },
    { &next_on_2x_png, &next_on_2x_pngSize },
    { &prev_off_2x_png, &prev_off_2x_pngSize },
    { &prev_on_2x_png, &prev_on_2x_pngSize },
    { &random_off_2x_png, &random_off_2x_pngSize },
    { &random_on_2x_png, &random_on_2x_pngSize },
    { &save_off_2x_png, &save_off_2x_pngSize },
    { &save_on_2x_png, &save_on_2x_pngSize },
    { &logo_embossed_png, &logo_embossed_pngSize },
    { &keys_on_png, &keys_on_pngSize },
    { &keys_off_png, &keys_off_pngSize },
    { &background_png, &background_pngSize },
    { &button_bottom_on_png, &button_bottom_on_pngSize },
    { &button_red_off_png, &button_red_off_pngSize },
    { &button_red_on_png, &button_red_on_pngSize },
    { &button_top_on_png, &button_top_on_pngSize },
    { &knob_bare_png, &knob_bare_pngSize },
    { &knob_big_png, &knob_big_pngSize },
    { &knob_small_png, &knob_small_pngSize },
    { &small_knob3_png, &small_knob3_pngSize },
    { &screw1_png, &screw1_pngSize },
    { &screw2_png, &screw2_pngSize },
    { &screw3_png, &screw3_pngSize },
    { &screw4_png, &screw4_pngSize },
    { &button_on_png, &button_on_pngSize },
    { &button_off_png, &button_off_pngSize },
    { &switch_on_png, &switch_on_pngSize },
    { &switch_off_png, &switch_off_pngSize },
    { &Cantiflora_512_png, &Cantiflora_512_pngSize },
    { &Cantiflora_1024_png, &Cantiflora_1024_pngSize },
    { &quillmoorelogo_svg, &quillmoorelogo_svgSize },
    { &chevronleft_svg, &chevronleft_svgSize },
    { &chevronright_svg, &chevronright_svgSize },
    { &corner_svg, &corner_svgSize },
    { &discord_svg, &discord_svgSize },
    { &download_svg, &download_svgSize },
    { &envelope_svg, &envelope_svgSize },
    { &facebook_svg, &facebook_svgSize },
    { &instagram_svg, &instagram_svgSize },
    { &key_svg, &key_svgSize },
    { &locksolid_svg, &locksolid_svgSize },
    { &mehblank_svg, &mehblank_svgSize },
    { &newspaper_svg, &newspaper_svgSize },
    { &settings_svg, &settings_svgSize },
    { &twitter_svg, &twitter_svgSize },
    { &unlocksolid_svg, &unlocksolid_svgSize },
    { &youtube_svg, &youtube_svgSize },
    { &reverb_wav, &reverb_wavSize },
    { &speakers_wav, &speakers_wavSize },
    { &Slap1_ogg, &Slap1_oggSize },
    { &Slap2_ogg, &Slap2_oggSize },
    { &Slap3_ogg, &Slap3_oggSize },
    { &Slap4_ogg, &Slap4_oggSize },
    { &Slap5_ogg, &Slap5_oggSize },
    { &Slap6_ogg, &Slap6_oggSize },
};

/** 31 x hash + byte over the name's bytes taken as signed 8-bit values, wrapping at 32 bits. */
constexpr std::uint32_t nameHash (const char* name) noexcept
{
    std::uint32_t hash = 0;
    // The cast to signed char gives the same hash whether or not the platform's plain char is
    // signed: byte 0xE9 counts as -23, added as 4294967273, not as 233. For "ab" the hash goes
    // from 0 to 97, then to 31 x 97 + 98 = 3105.
    for (; *name != 0; ++name)
        hash = 31u * hash + static_cast<std::uint32_t> (static_cast<std::int32_t> (static_cast<signed char> (*name)));
    return hash;
}
} // namespace

const char* findResource (const char* name, int& sizeInBytes) noexcept
{
    // Set before any return, so a caller that reuses one variable does not keep the size of an
    // earlier hit after a miss.
    sizeInBytes = 0;
    if (name == nullptr || *name == 0)
        return nullptr;

    // The hash picks the candidate; the names are then compared, so a different name that happens
    // to share a resource's hash finds nothing.
    const auto hash = nameHash (name);
    for (int index = 0; index < namedResourceCount; ++index)
    {
        // The || skips strcmp unless the hashes agree, and strcmp then decides: "Aa" and "BB", for
        // example, both hash to 2112. The table's hashes are not stored, so a miss hashes all 80
        // names again on each call.
        if (nameHash (namedResourceList[index]) != hash || std::strcmp (namedResourceList[index], name) != 0)
            continue;

        // The index found among the names serves for the data too: "lock_png" is at 2, so entry 2
        // gives lock_pngSize and lock_png. The pointer refers to the embedded data itself, so the
        // caller must not free it.
        sizeInBytes = *dataReferences[index].size;
        return *dataReferences[index].bytes;
    }

    return nullptr;
}

const char* resourceOriginalFileName (const char* name) noexcept
{
    // strcmp must not be given null. An empty name needs no such test: it equals no entry and
    // falls through to the nullptr at the end.
    if (name == nullptr)
        return nullptr;

    // "locksolid_svg" matches at index 65, and originalFilenames[65] is "lock-solid.svg".
    for (int index = 0; index < namedResourceCount; ++index)
        if (std::strcmp (namedResourceList[index], name) == 0)
            return originalFilenames[index];

    return nullptr;
}
} // namespace EmbeddedResources
