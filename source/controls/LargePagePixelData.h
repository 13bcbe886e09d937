#pragma once

#include "engine/HugePageBlock.h"

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

/** The pixels of a large decoded skin image, in memory that the kernel may back with transparent
    huge pages (2 MiB): making a fresh 20 MB film strip then takes some ten page faults instead of
    some five thousand, which on a virtual machine cost more than decoding it. Otherwise it behaves
    as JUCE's software image does (same strides, a software renderer, copies are software images).
    The pixels are not cleared: the decoder writes every one. Created on any thread; afterwards as
    thread-safe as any juce::Image. */
class LargePagePixelData : public juce::ImagePixelData
{
public:
    /** True for images of at least one huge page, which gain from them. */
    static bool isLarge (size_t bytes) noexcept { return torvel::HugePageBlock::isLarge (bytes); }

    /** An uncleared image of format ARGB or RGB; an invalid image when memory ran out. */
    static juce::Image create (juce::Image::PixelFormat format, int imageWidth, int imageHeight);

    /** Throws std::bad_alloc when the pixels' memory cannot be had. */
    LargePagePixelData (juce::Image::PixelFormat format, int imageWidth, int imageHeight);

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override;
    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override;
    juce::ImagePixelData::Ptr clone() override;
    std::unique_ptr<juce::ImageType> createType() const override;

private:
    juce::uint8* bytes() const noexcept { return static_cast<juce::uint8*> (pixels.data()); }

    const int pixelStride;
    const int lineStride;
    torvel::HugePageBlock pixels;
};
