#include "SkinAdjustment.h"

#include <cmath>

namespace
{
/** Brightness 1 adds half the channel range. */
constexpr float brightnessScale = 128.0f;
/** Contrast 1 is 100 on the scale of the classic contrast-factor formula. */
constexpr float contrastScale = 100.0f;
constexpr float middleGrey = 128.0f;

/** A premultiplied ARGB pixel's channel without its alpha, as juce::PixelARGB::unpremultiply
    computes it for 0 < alpha < 255. */
inline juce::uint32 unpremultiplied (juce::uint32 channel, juce::uint32 alpha) noexcept
{
    return juce::jmin (0xffu, (channel * 0xffu) / alpha);
}

/** A channel multiplied by its alpha again, as juce::PixelARGB::premultiply computes it. */
inline juce::uint8 premultiplied (juce::uint32 channel, juce::uint32 alpha) noexcept
{
    return static_cast<juce::uint8> ((channel * alpha + 0x7f) >> 8);
}
} // namespace

SkinAdjustment::SkinAdjustment (float brightness, float contrast) noexcept
{
    const float b = limitSetting (brightness);
    const float c = limitSetting (contrast);
    identity = b == 0.0f && c == 0.0f;

    const float offset = b * brightnessScale;
    const float contrastC = c * contrastScale;
    const float factor = ((contrastC + 255.0f) * 259.0f) / ((259.0f - contrastC) * 255.0f);

    for (int v = 0; v < 256; ++v)
    {
        const float adjusted = ((static_cast<float> (v) - middleGrey) * factor + middleGrey) + offset;
        table[static_cast<size_t> (v)] = adjusted <= 0.0f    ? juce::uint8 { 0 }
                                         : adjusted > 255.0f ? juce::uint8 { 255 }
                                                             : static_cast<juce::uint8> (adjusted);
    }

    // Alpha 0 leaves every channel 0; alpha 255 is the plain table.
    premultipliedTable.assign (256 * 256, 0);
    for (juce::uint32 alpha = 1; alpha < 256; ++alpha)
        for (juce::uint32 value = 0; value < 256; ++value)
            premultipliedTable[alpha * 256 + value] = alpha == 0xff ? table[value]
                                                                    : premultiplied (table[unpremultiplied (value, alpha)], alpha);
}

float SkinAdjustment::limitSetting (float value) noexcept
{
    return std::isnan (value) ? 0.0f : juce::jlimit (-1.0f, 1.0f, value);
}

void SkinAdjustment::apply (juce::Image& image) const
{
    if (! image.isValid() || image.getFormat() == juce::Image::SingleChannel)
        return;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const bool hasAlpha = data.pixelFormat == juce::Image::ARGB;

    for (int y = 0; y < data.height; ++y)
    {
        auto* pixel = data.getLinePointer (y);

        if (! hasAlpha)
        {
            // An RGB pixel is opaque: its three bytes go straight through the table.
            for (int x = 0; x < data.width; ++x, pixel += data.pixelStride)
            {
                pixel[0] = table[pixel[0]];
                pixel[1] = table[pixel[1]];
                pixel[2] = table[pixel[2]];
            }
            continue;
        }

        for (int x = 0; x < data.width; ++x, pixel += data.pixelStride)
        {
            auto* argb = reinterpret_cast<juce::PixelARGB*> (pixel);
            const auto alpha = argb->getAlpha();
            // A fully transparent pixel comes out as transparent black, whatever it held.
            const auto* byAlpha = premultipliedTable.data() + alpha * 256;
            argb->setARGB (alpha, byAlpha[argb->getRed()], byAlpha[argb->getGreen()], byAlpha[argb->getBlue()]);
        }
    }
}
