#pragma once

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
    /** Memory aligned to a huge page, advised for huge pages where it spans whole ones. */
    class Block
    {
    public:
        explicit Block (size_t bytes);
        ~Block();

        juce::uint8* data() const noexcept { return bytes; }
        bool isValid() const noexcept { return bytes != nullptr; }

        Block (const Block&) = delete;
        Block& operator= (const Block&) = delete;

    private:
        juce::uint8* bytes = nullptr;
    };

    /** The size of a huge page: 2 MiB. */
    static constexpr size_t hugePageBytes = size_t { 2 } << 20;

    /** True for blocks of at least one huge page, which gain from them. */
    static bool isLarge (size_t bytes) noexcept;

    /** An uncleared image of format ARGB or RGB; an invalid image when memory ran out. */
    static juce::Image create (juce::Image::PixelFormat format, int imageWidth, int imageHeight);

    LargePagePixelData (juce::Image::PixelFormat format, int imageWidth, int imageHeight);

    bool isValid() const noexcept { return pixels.isValid(); }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override;
    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override;
    juce::ImagePixelData::Ptr clone() override;
    std::unique_ptr<juce::ImageType> createType() const override;

private:
    const int pixelStride;
    const int lineStride;
    Block pixels;
};
