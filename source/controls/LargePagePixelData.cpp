/*
 * Keeps an image's pixels in a HugePageBlock while presenting them to JUCE with a software image's
 * layout. The row stride is fixed at construction, and drawing, direct pixel access and cloning
 * all address the block through it. An RGB row 5 pixels wide takes 15 bytes and is padded to 16.
 */
#include "LargePagePixelData.h"

#include <cstring>
#include <new>

juce::Image LargePagePixelData::create (juce::Image::PixelFormat format, int imageWidth, int imageHeight)
{
    // Both the object and its pixel block are allocated inside the try, so either failure ends as
    // an invalid image.
    try
    {
        return juce::Image (juce::ImagePixelData::Ptr (new LargePagePixelData (format, imageWidth, imageHeight)));
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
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
    // Listeners are told before drawing starts, since handing out a context means the pixels may
    // change. The Image given to the renderer holds a reference that keeps them alive.
    sendDataChangeMessage();
    return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
}

void LargePagePixelData::initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode)
{
    // For ARGB pixels in a row of 20 bytes, x = 2 and y = 3 give 2 * 4 + 3 * 20 = 68.
    const auto offset = static_cast<size_t> (x) * static_cast<size_t> (pixelStride) + static_cast<size_t> (y) * static_cast<size_t> (lineStride);
    bitmap.data = bytes() + offset;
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
    // Rows are copied one by one, without padding, so the two strides need not agree.
    juce::Image copyImage (copy);
    const juce::Image::BitmapData target (copyImage, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        std::memcpy (target.getLinePointer (y), bytes() + static_cast<size_t> (y) * static_cast<size_t> (lineStride), static_cast<size_t> (width * pixelStride));
    return copy;
}

std::unique_ptr<juce::ImageType> LargePagePixelData::createType() const
{
    return std::make_unique<juce::SoftwareImageType>();
}
