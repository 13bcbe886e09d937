/*
 * Decodes embedded PNGs with JUCE's own loader and compares images byte for byte, which gives
 * tests a reference that does not pass through the skin's decoder. The comparison of a whole cache
 * decodes the PNG for each slot afresh, fetches the cache's image for the same slot number and
 * hands both to the byte comparison, stopping at the first difference. An image that failed to
 * decode counts as different from everything, so a failure on both sides cannot pass as a match.
 * Nothing is kept between calls.
 */
#pragma once

#include "controls/SharedData.h"
#include "core/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <cstring>

/** The skin images straight from the embedded data, and byte comparison, for the cache's tests. */
namespace skinimages
{
// Data that JUCE cannot read gives an invalid image rather than an error, so a caller that needs a
// picture checks isValid.
inline juce::Image decode (const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
}

// Each call decodes again and returns a new image, so a test may change the result without
// affecting later calls.
inline juce::Image switchOn()
{
    return decode (EmbeddedResources::switch_on_png, EmbeddedResources::switch_on_pngSize);
}
inline juce::Image buttonOff()
{
    return decode (EmbeddedResources::button_off_png, EmbeddedResources::button_off_pngSize);
}
inline juce::Image screw1()
{
    return decode (EmbeddedResources::screw1_png, EmbeddedResources::screw1_pngSize);
}

inline bool sameBytes (const juce::Image& a, const juce::Image& b)
{
    // Two invalid images are not equal here. Checking format and bounds first also lets the loop
    // below use one image's width and height for both.
    if (! a.isValid() || ! b.isValid() || a.getFormat() != b.getFormat() || a.getBounds() != b.getBounds())
        return false;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    // Rows are compared one by one because a line in memory may be longer than its pixels, and the
    // padding has no defined content. A row 7 pixels wide with a pixelStride of 3 compares 21
    // bytes and ignores the rest.
    for (int y = 0; y < da.height; ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), static_cast<size_t> (da.width * da.pixelStride)) != 0)
            return false;
    return true;
}

/** Every slot of cache equals the image decoded from its embedded PNG, byte for byte. */
inline ::testing::AssertionResult holdsTheDecodedImages (const SharedData& cache)
{
    // The position in this table is the slot number: background_png is checked against
    // getPanelImage (0), button_off_png against getPanelImage (12). A change to the cache's slot
    // order needs the same change here.
    const std::pair<const char*, int> panel[] = {
        { EmbeddedResources::background_png, EmbeddedResources::background_pngSize },
        { EmbeddedResources::knob_big_png, EmbeddedResources::knob_big_pngSize },
        { EmbeddedResources::knob_small_png, EmbeddedResources::knob_small_pngSize },
        { EmbeddedResources::small_knob3_png, EmbeddedResources::small_knob3_pngSize },
        { EmbeddedResources::knob_bare_png, EmbeddedResources::knob_bare_pngSize },
        { EmbeddedResources::button_red_on_png, EmbeddedResources::button_red_on_pngSize },
        { EmbeddedResources::button_red_off_png, EmbeddedResources::button_red_off_pngSize },
        { EmbeddedResources::button_bottom_on_png, EmbeddedResources::button_bottom_on_pngSize },
        { EmbeddedResources::button_top_on_png, EmbeddedResources::button_top_on_pngSize },
        { EmbeddedResources::switch_on_png, EmbeddedResources::switch_on_pngSize },
        { EmbeddedResources::switch_off_png, EmbeddedResources::switch_off_pngSize },
        { EmbeddedResources::button_on_png, EmbeddedResources::button_on_pngSize },
        { EmbeddedResources::button_off_png, EmbeddedResources::button_off_pngSize },
    };
    // Slots are numbered from 0 again, apart from the panel's: screw1_png is extra slot 0 and
    // flange_png is extra slot 4.
    const std::pair<const char*, int> extra[] = {
        { EmbeddedResources::screw1_png, EmbeddedResources::screw1_pngSize },
        { EmbeddedResources::screw2_png, EmbeddedResources::screw2_pngSize },
        { EmbeddedResources::screw3_png, EmbeddedResources::screw3_pngSize },
        { EmbeddedResources::screw4_png, EmbeddedResources::screw4_pngSize },
        { EmbeddedResources::flange_png, EmbeddedResources::flange_pngSize },
        { EmbeddedResources::phaser_png, EmbeddedResources::phaser_pngSize },
        { EmbeddedResources::echo_png, EmbeddedResources::echo_pngSize },
        { EmbeddedResources::flange_knob_png, EmbeddedResources::flange_knob_pngSize },
        { EmbeddedResources::phase_knob_png, EmbeddedResources::phase_knob_pngSize },
        { EmbeddedResources::echo_knob_png, EmbeddedResources::echo_knob_pngSize },
        { EmbeddedResources::stomp_on_png, EmbeddedResources::stomp_on_pngSize },
        { EmbeddedResources::stomp_off_png, EmbeddedResources::stomp_off_pngSize },
        { EmbeddedResources::fx_on_png, EmbeddedResources::fx_on_pngSize },
        { EmbeddedResources::fx_off_png, EmbeddedResources::fx_off_pngSize },
        { EmbeddedResources::indent_png, EmbeddedResources::indent_pngSize },
        { EmbeddedResources::sync_on_png, EmbeddedResources::sync_on_pngSize },
        { EmbeddedResources::sync_off_png, EmbeddedResources::sync_off_pngSize },
        { EmbeddedResources::keys_on_png, EmbeddedResources::keys_on_pngSize },
        { EmbeddedResources::keys_off_png, EmbeddedResources::keys_off_pngSize },
        { EmbeddedResources::logo_embossed_png, EmbeddedResources::logo_embossed_pngSize },
    };

    // A slot added to the cache without an entry here stops the build, and the loops below cannot
    // run past either table. Only the counts are checked: two swapped entries still compile and
    // show up as a failed slot.
    static_assert (std::size (panel) == SharedData::numPanelSlots && std::size (extra) == SharedData::numExtraSlots);
    // A slot whose image is still invalid fails as well, so the cache must have finished decoding,
    // or finish within getPanelImage, for this to succeed.
    for (int slot = 0; slot < SharedData::numPanelSlots; ++slot)
        if (! skinimages::sameBytes (cache.getPanelImage (slot), skinimages::decode (panel[slot].first, panel[slot].second)))
            return ::testing::AssertionFailure() << "panel slot " << slot;
    // Reached only when every panel slot matched, so a failure names the first wrong slot, not all
    // of them.
    for (int slot = 0; slot < SharedData::numExtraSlots; ++slot)
        if (! skinimages::sameBytes (cache.getExtraImage (slot), skinimages::decode (extra[slot].first, extra[slot].second)))
            return ::testing::AssertionFailure() << "extra slot " << slot;
    return ::testing::AssertionSuccess();
}
} // namespace skinimages
