/*
 * Pairs each generated file name with a deferred function that yields its bytes, and looks names
 * up in that table. The helpers in the unnamed namespace wrap a drawing, icon or sound routine in
 * a function without arguments, so building the table renders nothing: the cost falls on whoever
 * calls a recipe's render. The table is built on first use and is read-only afterwards, which lets
 * the generator's worker threads share it and take recipes by index. No rendered bytes are kept
 * here.
 */
#include "AssetCatalogue.h"

#include "AudioFileEncoding.h"
#include "ImpulseResponses.h"
#include "KnobStrips.h"
#include "KnockSounds.h"
#include "PanelBackground.h"
#include "PedalImages.h"
#include "SkinCanvas.h"
#include "SvgIcons.h"
#include "SwitchImages.h"
#include "TopBarImages.h"

namespace assets
{
namespace
{
using Render = std::function<juce::MemoryBlock()>;

// The drawing runs inside the returned function, on the thread that calls it, and not when png
// itself is called.
Render png (std::function<juce::Image()> draw)
{
    // The closure takes ownership of draw by moving it in, since the parameter is gone by the time
    // the recipe runs.
    return [draw = std::move (draw)] { return skin::encodePng (draw()); };
}

// Takes the function that makes the style rather than a finished style, so that the style too is
// computed only when the strip is rendered.
Render strip (skin::KnobStyle (*style)())
{
    return png ([style] { return skin::renderKnobStrip (style()); });
}

// glyph and isOn are captured by value, because a reference to either would dangle once topBar has
// returned.
Render topBar (skin::TopBarGlyph glyph, bool isOn)
{
    return png ([glyph, isOn] { return skin::renderTopBarImage (glyph, isOn); });
}

// Only the pointer is captured, so fileName must outlive the table; the string literals passed
// below do.
Render svg (const char* fileName)
{
    return [fileName] {
        // text has to stay in a local variable while the block copies from it, as toRawUTF8 points
        // into the string's own storage. The byte count leaves out the terminating zero, so none
        // ends up in the file.
        const auto text = skin::svgIcon (fileName);
        return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    };
}

// index counts from 0 while the file names count from 1: "Slap1.ogg" is knock (0) and "Slap6.ogg"
// is knock (5).
Render knock (int index)
{
    return [index] { return audioassets::encodeOggVorbis (audioassets::renderKnock (index), audioassets::knockSampleRate); };
}
} // namespace

// The reference stays valid until the program's static objects are destroyed, so callers may hold
// on to it while they render.
const std::vector<Recipe>& recipes()
{
    using skin::TopBarGlyph;
    // A local static is initialised once even when several threads arrive together. File names
    // must be unique, since renderAsset stops at the first match. The flag passed to renderRocker
    // picks the bottom (true) or the top (false) image, unlike the on/off flags around it.
    static const std::vector<Recipe> table {
        { "lock.png", png ([] { return skin::renderPadlock (true); }) },
        { "unlock.png", png ([] { return skin::renderPadlock (false); }) },
        { "echo.png", png ([] { return skin::renderPedal (skin::Pedal::echo); }) },
        { "echo_knob.png", strip (skin::echoKnobStyle) },
        { "flange.png", png ([] { return skin::renderPedal (skin::Pedal::flanger); }) },
        { "flange_knob.png", strip (skin::flangeKnobStyle) },
        { "sync_on.png", png ([] { return skin::renderSyncButton (true); }) },
        { "sync_off.png", png ([] { return skin::renderSyncButton (false); }) },
        { "fx_off.png", png ([] { return skin::renderFxLamp (false); }) },
        { "fx_on.png", png ([] { return skin::renderFxLamp (true); }) },
        { "indent.png", png (skin::renderPedalTray) },
        { "phase_knob.png", strip (skin::phaseKnobStyle) },
        { "phaser.png", png ([] { return skin::renderPedal (skin::Pedal::phaser); }) },
        { "stomp_off.png", png ([] { return skin::renderStompToggle (false); }) },
        { "stomp_on.png", png ([] { return skin::renderStompToggle (true); }) },
        { "bell_off_2x.png", topBar (TopBarGlyph::bell, false) },
        { "bell_on_2x.png", topBar (TopBarGlyph::bell, true) },
        { "bypass_off_2x.png", topBar (TopBarGlyph::bypass, false) },
        { "bypass_on_2x.png", topBar (TopBarGlyph::bypass, true) },
        { "delete_off_2x.png", topBar (TopBarGlyph::remove, false) },
        { "delete_on_2x.png", topBar (TopBarGlyph::remove, true) },
        { "more_off_2x.png", topBar (TopBarGlyph::more, false) },
        { "more_on_2x.png", topBar (TopBarGlyph::more, true) },
        { "next_off_2x.png", topBar (TopBarGlyph::next, false) },
        { "next_on_2x.png", topBar (TopBarGlyph::next, true) },
        { "prev_off_2x.png", topBar (TopBarGlyph::previous, false) },
        { "prev_on_2x.png", topBar (TopBarGlyph::previous, true) },
        { "random_off_2x.png", topBar (TopBarGlyph::randomise, false) },
        { "random_on_2x.png", topBar (TopBarGlyph::randomise, true) },
        { "save_off_2x.png", topBar (TopBarGlyph::save, false) },
        { "save_on_2x.png", topBar (TopBarGlyph::save, true) },
        { "logo_embossed.png", png (skin::renderEmbossedEmblem) },
        { "keys_on.png", png ([] { return skin::renderPageTab (true); }) },
        { "keys_off.png", png ([] { return skin::renderPageTab (false); }) },
        { "background.png", png (skin::renderPanelBackground) },
        { "button_bottom_on.png", png ([] { return skin::renderRocker (true); }) },
        { "button_red_off.png", png ([] { return skin::renderRedRocker (false); }) },
        { "button_red_on.png", png ([] { return skin::renderRedRocker (true); }) },
        { "button_top_on.png", png ([] { return skin::renderRocker (false); }) },
        { "knob_bare.png", strip (skin::bareKnobStyle) },
        { "knob_big.png", strip (skin::bigKnobStyle) },
        { "knob_small.png", strip (skin::smallKnobStyle) },
        { "small_knob3.png", strip (skin::smallKnob3Style) },
        { "screw1.png", png ([] { return skin::renderScrew (0); }) },
        { "screw2.png", png ([] { return skin::renderScrew (1); }) },
        { "screw3.png", png ([] { return skin::renderScrew (2); }) },
        { "screw4.png", png ([] { return skin::renderScrew (3); }) },
        { "button_on.png", png ([] { return skin::renderPushButton (true); }) },
        { "button_off.png", png ([] { return skin::renderPushButton (false); }) },
        { "switch_on.png", png ([] { return skin::renderSlideSwitch (true); }) },
        { "switch_off.png", png ([] { return skin::renderSlideSwitch (false); }) },
        { "Cantiflora_512.png", png ([] { return skin::renderAppIcon (512); }) },
        { "Cantiflora_1024.png", png ([] { return skin::renderAppIcon (1024); }) },
        { "quillmoore-logo.svg", svg ("quillmoore-logo.svg") },
        { "chevron-left.svg", svg ("chevron-left.svg") },
        { "chevron-right.svg", svg ("chevron-right.svg") },
        { "corner.svg", svg ("corner.svg") },
        { "discord.svg", svg ("discord.svg") },
        { "download.svg", svg ("download.svg") },
        { "envelope.svg", svg ("envelope.svg") },
        { "facebook.svg", svg ("facebook.svg") },
        { "instagram.svg", svg ("instagram.svg") },
        { "key.svg", svg ("key.svg") },
        { "lock-solid.svg", svg ("lock-solid.svg") },
        { "meh-blank.svg", svg ("meh-blank.svg") },
        { "newspaper.svg", svg ("newspaper.svg") },
        { "settings.svg", svg ("settings.svg") },
        { "twitter.svg", svg ("twitter.svg") },
        { "unlock-solid.svg", svg ("unlock-solid.svg") },
        { "youtube.svg", svg ("youtube.svg") },
        { "reverb.wav", [] { return audioassets::encodeFloatWav ({ audioassets::renderReverbResponse() }, audioassets::responseSampleRate); } },
        { "speakers.wav", [] {
             // One call renders both channels; keeping the result avoids rendering the pair once
             // per channel.
             const auto cabinet = audioassets::renderSpeakerResponse();
             return audioassets::encodeFloatWav ({ cabinet[0], cabinet[1] }, audioassets::responseSampleRate);
         } },
        { "Slap1.ogg", knock (0) },
        { "Slap2.ogg", knock (1) },
        { "Slap3.ogg", knock (2) },
        { "Slap4.ogg", knock (3) },
        { "Slap5.ogg", knock (4) },
        { "Slap6.ogg", knock (5) },
    };
    return table;
}

// Searches the table from the top with an exact, case-sensitive comparison and renders on the
// calling thread: "lock.png" matches the first entry, "LOCK.PNG" matches none.
juce::MemoryBlock renderAsset (const juce::String& fileName)
{
    for (const auto& recipe : recipes())
        if (fileName == recipe.fileName)
            return recipe.render();

    // A knock whose encoding failed also comes back as an empty block, so the result alone does
    // not tell an unknown name from a failed render.
    return {};
}
} // namespace assets
