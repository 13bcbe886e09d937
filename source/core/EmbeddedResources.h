#pragma once

/** The resources compiled into each deliverable: skin images, icons, fonts, impulse responses and
    case-knock sounds, 80 in all. The build generates them (resources/) and packs each into the
    library; code reads a resource's bytes and size directly by its name, which is the source file
    name with every "-" removed and the "." before the extension written as "_"
    ("lock-solid.svg" gives locksolid_svg).

    All data is read-only, lives for the whole process and is available before any constructor
    runs (constant initialisation), on every thread. */
namespace EmbeddedResources
{
// TrueType fonts: Open Sans, for the look-and-feel.
extern const char* const OpenSansBold_ttf;
extern const int OpenSansBold_ttfSize;
extern const char* const OpenSansRegular_ttf;
extern const int OpenSansRegular_ttfSize;

// PNG skin images, knob film strips (129 frames stacked vertically) and top-bar images (shown at half size).
extern const char* const lock_png;
extern const int lock_pngSize;
extern const char* const unlock_png;
extern const int unlock_pngSize;
extern const char* const echo_png;
extern const int echo_pngSize;
extern const char* const echo_knob_png;
extern const int echo_knob_pngSize;
extern const char* const flange_png;
extern const int flange_pngSize;
extern const char* const flange_knob_png;
extern const int flange_knob_pngSize;
extern const char* const sync_on_png;
extern const int sync_on_pngSize;
extern const char* const sync_off_png;
extern const int sync_off_pngSize;
extern const char* const fx_off_png;
extern const int fx_off_pngSize;
extern const char* const fx_on_png;
extern const int fx_on_pngSize;
extern const char* const indent_png;
extern const int indent_pngSize;
extern const char* const phase_knob_png;
extern const int phase_knob_pngSize;
extern const char* const phaser_png;
extern const int phaser_pngSize;
extern const char* const stomp_off_png;
extern const int stomp_off_pngSize;
extern const char* const stomp_on_png;
extern const int stomp_on_pngSize;
extern const char* const bell_off_2x_png;
extern const int bell_off_2x_pngSize;
extern const char* const bell_on_2x_png;
extern const int bell_on_2x_pngSize;
extern const char* const bypass_off_2x_png;
extern const int bypass_off_2x_pngSize;
extern const char* const bypass_on_2x_png;
extern const int bypass_on_2x_pngSize;
extern const char* const delete_off_2x_png;
extern const int delete_off_2x_pngSize;
extern const char* const delete_on_2x_png;
extern const int delete_on_2x_pngSize;
extern const char* const more_off_2x_png;
extern const int more_off_2x_pngSize;
extern const char* const more_on_2x_png;
extern const int more_on_2x_pngSize;
extern const char* const next_off_2x_png;
extern const int next_off_2x_pngSize;
extern const char* const next_on_2x_png;
extern const int next_on_2x_pngSize;
extern const char* const prev_off_2x_png;
extern const int prev_off_2x_pngSize;
extern const char* const prev_on_2x_png;
extern const int prev_on_2x_pngSize;
extern const char* const random_off_2x_png;
extern const int random_off_2x_pngSize;
extern const char* const random_on_2x_png;
extern const int random_on_2x_pngSize;
extern const char* const save_off_2x_png;
extern const int save_off_2x_pngSize;
extern const char* const save_on_2x_png;
extern const int save_on_2x_pngSize;
extern const char* const logo_embossed_png;
extern const int logo_embossed_pngSize;
extern const char* const keys_on_png;
extern const int keys_on_pngSize;
extern const char* const keys_off_png;
extern const int keys_off_pngSize;
extern const char* const background_png;
extern const int background_pngSize;
extern const char* const button_bottom_on_png;
extern const int button_bottom_on_pngSize;
extern const char* const button_red_off_png;
extern const int button_red_off_pngSize;
extern const char* const button_red_on_png;
extern const int button_red_on_pngSize;
extern const char* const button_top_on_png;
extern const int button_top_on_pngSize;
extern const char* const knob_bare_png;
extern const int knob_bare_pngSize;
extern const char* const knob_big_png;
extern const int knob_big_pngSize;
extern const char* const knob_small_png;
extern const int knob_small_pngSize;
extern const char* const small_knob3_png;
extern const int small_knob3_pngSize;
extern const char* const screw1_png;
extern const int screw1_pngSize;
extern const char* const screw2_png;
extern const int screw2_pngSize;
extern const char* const screw3_png;
extern const int screw3_pngSize;
extern const char* const screw4_png;
extern const int screw4_pngSize;
extern const char* const button_on_png;
extern const int button_on_pngSize;
extern const char* const button_off_png;
extern const int button_off_pngSize;
extern const char* const switch_on_png;
extern const int switch_on_pngSize;
extern const char* const switch_off_png;
extern const int switch_off_pngSize;
extern const char* const Cantiflora_512_png;
extern const int Cantiflora_512_pngSize;
extern const char* const Cantiflora_1024_png;
extern const int Cantiflora_1024_pngSize;

// SVG icons: one black path each, recoloured by the code.
extern const char* const quillmoorelogo_svg;
extern const int quillmoorelogo_svgSize;
extern const char* const chevronleft_svg;
extern const int chevronleft_svgSize;
extern const char* const chevronright_svg;
extern const int chevronright_svgSize;
extern const char* const corner_svg;
extern const int corner_svgSize;
extern const char* const discord_svg;
extern const int discord_svgSize;
extern const char* const download_svg;
extern const int download_svgSize;
extern const char* const envelope_svg;
extern const int envelope_svgSize;
extern const char* const facebook_svg;
extern const int facebook_svgSize;
extern const char* const instagram_svg;
extern const int instagram_svgSize;
extern const char* const key_svg;
extern const int key_svgSize;
extern const char* const locksolid_svg;
extern const int locksolid_svgSize;
extern const char* const mehblank_svg;
extern const int mehblank_svgSize;
extern const char* const newspaper_svg;
extern const int newspaper_svgSize;
extern const char* const settings_svg;
extern const int settings_svgSize;
extern const char* const twitter_svg;
extern const int twitter_svgSize;
extern const char* const unlocksolid_svg;
extern const int unlocksolid_svgSize;
extern const char* const youtube_svg;
extern const int youtube_svgSize;

// Impulse responses: RIFF WAVE, IEEE float, 48000 Hz. reverb_wav mono, 624000 frames; speakers_wav stereo, 4409 frames.
extern const char* const reverb_wav;
extern const int reverb_wavSize;
extern const char* const speakers_wav;
extern const int speakers_wavSize;

// Case-knock sounds: Ogg Vorbis, mono, 44100 Hz.
extern const char* const Slap1_ogg;
extern const int Slap1_oggSize;
extern const char* const Slap2_ogg;
extern const int Slap2_oggSize;
extern const char* const Slap3_ogg;
extern const int Slap3_oggSize;
extern const char* const Slap4_ogg;
extern const int Slap4_oggSize;
extern const char* const Slap5_ogg;
extern const int Slap5_oggSize;
extern const char* const Slap6_ogg;
extern const int Slap6_oggSize;

/** Number of resources in the table. */
inline constexpr int namedResourceCount = 80;

/** Resource names and, at the same positions, their source file names. */
extern const char* const namedResourceList[namedResourceCount];
extern const char* const originalFilenames[namedResourceCount];

/** The bytes of the resource with this exact name, and their count in sizeInBytes. A null or
    empty name, or one that is not in the table, gives nullptr and a size of 0. */
const char* findResource (const char* name, int& sizeInBytes) noexcept;

/** The source file name of the resource with this exact name, or nullptr. */
const char* resourceOriginalFileName (const char* name) noexcept;
} // namespace EmbeddedResources
