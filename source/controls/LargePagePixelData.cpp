#include "LargePagePixelData.h"

#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

bool LargePagePixelData::isLarge (size_t bytes) noexcept
{
    return bytes >= hugePageBytes;
}

LargePagePixelData::Block::Block (size_t count)
{
    void* memory = nullptr;
    if (posix_memalign (&memory, hugePageBytes, juce::jmax (count, size_t { 1 })) != 0)
        return;

    bytes = static_cast<juce::uint8*> (memory);
    // Only whole huge pages: the tail keeps small pages, so no memory is added. Where the kernel
    // offers no huge pages the advice is ignored and nothing changes but speed.
    if (const auto whole = count - count % hugePageBytes; whole > 0)
        madvise (memory, whole, MADV_HUGEPAGE);
}

LargePagePixelData::Block::~Block()
{
    std::free (bytes);
}

juce::Image LargePagePixelData::create (juce::Image::PixelFormat format, int imageWidth, int imageHeight)
{
    const juce::ReferenceCountedObjectPtr<LargePagePixelData> pixelData (new LargePagePixelData (format, imageWidth, imageHeight));
    if (! pixelData->isValid())
        return {};
    return juce::Image (juce::ImagePixelData::Ptr (pixelData.get()));
}

LargePagePixelData::LargePagePixelData (juce::Image::PixelFormat format, int imageWidth, int imageHeight)
    : juce::ImagePixelData (format, imageWidth, imageHeight)
    , pixelStride (format == juce::Image::RGB ? 3 : format == juce::Image::ARGB ? 4
                                                                                : 1)
    // Rows padded to four bytes, as in JUCE's software images.
    , lineStride ((pixelStride * juce::jmax (1, imageWidth) + 3) & ~3)
    , pixels (static_cast<size_t> (lineStride) * static_cast<size_t> (juce::jmax (1, imageHeight)))
{
}

std::unique_ptr<juce::LowLevelGraphicsContext> LargePagePixelData::createLowLevelContext()
{
    sendDataChangeMessage();
    return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
}

void LargePagePixelData::initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode)
{
    const auto offset = static_cast<size_t> (x) * static_cast<size_t> (pixelStride) + static_cast<size_t> (y) * static_cast<size_t> (lineStride);
    bitmap.data = pixels.data() + offset;
    bitmap.size = static_cast<size_t> (height) * static_cast<size_t> (lineStride) - offset;
    bitmap.pixelFormat = pixelFormat;
    bitmap.lineStride = lineStride;
    bitmap.pixelStride = pixelStride;

    if (mode != juce::Image::BitmapData::readOnly)
        sendDataChangeMessage();
}

juce::ImagePixelData::Ptr LargePagePixelData::clone()
{
    // A copy is an ordinary software image.
    auto copy = juce::SoftwareImageType().create (pixelFormat, width, height, false);
    juce::Image copyImage (copy);
    const juce::Image::BitmapData target (copyImage, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        std::memcpy (target.getLinePointer (y), pixels.data() + static_cast<size_t> (y) * static_cast<size_t> (lineStride), static_cast<size_t> (width * pixelStride));
    return copy;
}

std::unique_ptr<juce::ImageType> LargePagePixelData::createType() const
{
    return std::make_unique<juce::SoftwareImageType>();
}
