#include "SkinImageDecoder.h"

#include "LargePagePixelData.h"
#include "SteppedInflater.h"
#include "engine/KeptForTheProcess.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{
constexpr juce::uint8 pngSignature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
/** Length, type and CRC around each chunk's data. */
constexpr size_t chunkFrame = 12;
constexpr size_t headerDataSize = 13;
constexpr int colourTypeRgb = 2;
constexpr int colourTypeRgba = 6;
/** The two bytes of the zlib header before the deflate stream (its Adler-32 trails it). */
constexpr size_t zlibHeaderSize = 2;
/** Limits an image's side so that a damaged header cannot ask for absurd memory. */
constexpr juce::uint32 maxSide = 1u << 16;
/** How much the window of inflated rows moves on at a time, at least: the bytes moved with it
    (what back references may read, and a row) are then a small share of those inflated. */
constexpr size_t windowSlide = 256 * 1024;

/** The stop flag of the decodes that are never stopped. */
const std::atomic<bool> neverStopped { false };

juce::uint32 readBigEndian (const juce::uint8* p) noexcept
{
    return (juce::uint32 (p[0]) << 24) | (juce::uint32 (p[1]) << 16) | (juce::uint32 (p[2]) << 8) | juce::uint32 (p[3]);
}

bool isChunk (const juce::uint8* type, const char* name) noexcept
{
    return std::memcmp (type, name, 4) == 0;
}

struct Header
{
    juce::uint32 width = 0;
    juce::uint32 height = 0;
    int colourType = 0;
};

/** PNG's Paeth predictor. */
inline juce::uint8 paeth (int left, int up, int upLeft) noexcept
{
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs (estimate - left);
    const int toUp = std::abs (estimate - up);
    const int toUpLeft = std::abs (estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return static_cast<juce::uint8> (left);
    return static_cast<juce::uint8> (toUp <= toUpLeft ? up : upLeft);
}

/** Reverses one row's filter in place; previous is the unfiltered row above, or nullptr for the
    first row. Returns false for an unknown filter type. */
template <size_t bytesPerPixel>
bool unfilterRow (int filter, juce::uint8* row, const juce::uint8* previous, size_t rowBytes) noexcept
{
    constexpr size_t bpp = bytesPerPixel;
    switch (filter)
    {
        case 0:
            return true;
        case 1:
            for (size_t i = bpp; i < rowBytes; ++i)
                row[i] = static_cast<juce::uint8> (row[i] + row[i - bpp]);
            return true;
        case 2:
            if (previous != nullptr)
                for (size_t i = 0; i < rowBytes; ++i)
                    row[i] = static_cast<juce::uint8> (row[i] + previous[i]);
            return true;
        case 3:
            for (size_t i = 0; i < rowBytes; ++i)
            {
                const int left = i >= bpp ? row[i - bpp] : 0;
                const int up = previous != nullptr ? previous[i] : 0;
                row[i] = static_cast<juce::uint8> (row[i] + ((left + up) >> 1));
            }
            return true;
        case 4:
            if (previous == nullptr)
            {
                // With no row above, the predictor is the left neighbour.
                for (size_t i = bpp; i < rowBytes; ++i)
                    row[i] = static_cast<juce::uint8> (row[i] + row[i - bpp]);
                return true;
            }
            for (size_t i = 0; i < bpp; ++i)
                row[i] = static_cast<juce::uint8> (row[i] + previous[i]);
            for (size_t i = bpp; i < rowBytes; ++i)
                row[i] = static_cast<juce::uint8> (row[i] + paeth (row[i - bpp], previous[i], previous[i - bpp]));
            return true;
        default:
            return false;
    }
}

/** Converts one unfiltered row into the image's pixels, as JUCE's reader does. */
template <size_t bytesPerPixel>
void convertRow (juce::uint8* dest, int pixelStride, const juce::uint8* src, juce::uint32 width) noexcept
{
    if constexpr (bytesPerPixel == 4)
    {
        // PixelARGB's setARGB and premultiply, without their branch, so that the loop vectorises:
        // each colour times alpha, rounded as premultiply rounds, and left as it is at full alpha.
        for (juce::uint32 x = 0; x < width; ++x, src += 4, dest += pixelStride)
        {
            const juce::uint32 alpha = src[3];
            const auto premultiplied = [alpha] (juce::uint32 colour) {
                return static_cast<juce::uint8> (alpha == 0xff ? colour : (colour * alpha + 0x7f) >> 8);
            };
            dest[juce::PixelARGB::indexA] = static_cast<juce::uint8> (alpha);
            dest[juce::PixelARGB::indexR] = premultiplied (src[0]);
            dest[juce::PixelARGB::indexG] = premultiplied (src[1]);
            dest[juce::PixelARGB::indexB] = premultiplied (src[2]);
        }
    }
    else
    {
        for (juce::uint32 x = 0; x < width; ++x, src += 3, dest += pixelStride)
            reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0, src[0], src[1], src[2]);
    }
}

/** Inflates the image data a row at a time, unfilters each row in place (once the stream has
    gone past what a back reference may still read of it) and converts it into image, looking at
    stop before each. The window slides on past the rows done, keeping the one above. False when
    the data is no image or stop was raised. */
template <size_t bytesPerPixel>
bool decodeRows (juce::Image& image, SteppedInflater& inflater, size_t filteredSize, const Header& header, const std::atomic<bool>& stop)
{
    const size_t rowBytes = header.width * bytesPerPixel;
    const size_t stride = rowBytes + 1;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    bool isInflated = false;

    for (juce::uint32 y = 0; y < header.height; ++y)
    {
        // Between two rows: a stopping thread gives its image up here, after a row's work.
        if (stop.load (std::memory_order_relaxed))
            return false;

        const size_t rowStart = y * stride;
        const size_t target = rowStart + stride + SteppedInflater::maxDistance;
        if (! isInflated && inflater.produced() < target)
        {
            if (! inflater.fits (target))
                inflater.slide (y > 0 ? rowStart - stride : 0);
            const auto result = inflater.inflateTo (target);
            if (result == SteppedInflater::Result::failed)
                return false;
            // Once the stream has ended it must have given the rows, no more.
            isInflated = result == SteppedInflater::Result::done;
            if (isInflated && inflater.produced() != filteredSize)
                return false;
        }

        auto* const line = inflater.at (rowStart);
        auto* const row = line + 1;
        const auto* const previous = y > 0 ? inflater.at (rowStart - stride + 1) : nullptr;
        if (! unfilterRow<bytesPerPixel> (line[0], row, previous, rowBytes))
            return false;
        convertRow<bytesPerPixel> (pixels.getLinePointer (static_cast<int> (y)), pixels.pixelStride, row, header.width);
        skinImageRowDecoded (static_cast<int> (y));
    }
    return true;
}
} // namespace

__attribute__ ((weak)) void skinImageRowDecoded (int) noexcept
{
}

juce::Image SkinImageDecoder::decode (const void* data, size_t size)
{
    return decode (data, size, neverStopped);
}

juce::Image SkinImageDecoder::decode (const void* data, size_t size, const std::atomic<bool>& stop)
{
    if (data != nullptr)
        if (auto image = decodeDirect (static_cast<const juce::uint8*> (data), size, stop); image.isValid())
            return image;

    // JUCE's reader decodes the whole image in one call: a stopped decode does not begin it.
    if (stop.load())
        return {};
    return juce::ImageFileFormat::loadFrom (data, size);
}

const juce::Identifier& SkinImageDecoder::alphaPropertyName()
{
    static const auto* const name = torvel::keptForTheProcess (new juce::Identifier ("originalImageHadAlpha"));
    return *name;
}

juce::Image SkinImageDecoder::decodeDirect (const juce::uint8* data, size_t size)
{
    return decodeDirect (data, size, neverStopped);
}

juce::Image SkinImageDecoder::decodeDirect (const juce::uint8* data, size_t size, const std::atomic<bool>& stop)
{
    if (stop.load() || size < sizeof (pngSignature) || std::memcmp (data, pngSignature, sizeof (pngSignature)) != 0)
        return {};

    Header header;
    bool hasHeader = false;
    // Spans of the IDAT chunks' data, in file order.
    std::vector<std::pair<const juce::uint8*, size_t>> imageData;
    size_t imageDataSize = 0;

    for (size_t at = sizeof (pngSignature); at + chunkFrame <= size;)
    {
        const size_t length = readBigEndian (data + at);
        const auto* type = data + at + 4;
        const auto* body = data + at + 8;
        if (length > size - at - chunkFrame)
            return {};

        if (isChunk (type, "IHDR"))
        {
            if (length != headerDataSize)
                return {};
            header.width = readBigEndian (body);
            header.height = readBigEndian (body + 4);
            header.colourType = body[9];
            const int bitDepth = body[8];
            const bool isPlain = body[10] == 0 && body[11] == 0 && body[12] == 0;
            if (bitDepth != 8 || ! isPlain || (header.colourType != colourTypeRgb && header.colourType != colourTypeRgba) || header.width == 0 || header.height == 0 || header.width > maxSide || header.height > maxSide)
                return {};
            hasHeader = true;
        }
        else if (isChunk (type, "IDAT"))
        {
            imageData.emplace_back (body, length);
            imageDataSize += length;
        }
        else if (isChunk (type, "tRNS") || isChunk (type, "PLTE"))
        {
            // Transparency or a palette changes what JUCE's reader makes of the pixels.
            return {};
        }
        else if (isChunk (type, "IEND"))
        {
            break;
        }
        at += length + chunkFrame;
    }

    if (! hasHeader || imageDataSize <= zlibHeaderSize)
        return {};

    // The zlib stream: deflate (method 8) without a preset dictionary.
    const auto* firstData = imageData.front().first;
    if (imageData.front().second < zlibHeaderSize || (firstData[0] & 0x0f) != 8 || (firstData[1] & 0x20) != 0)
        return {};

    std::vector<juce::uint8> joined;
    const juce::uint8* stream = firstData;
    if (imageData.size() > 1)
    {
        joined.resize (imageDataSize);
        size_t offset = 0;
        for (const auto& [chunk, length] : imageData)
        {
            std::memcpy (joined.data() + offset, chunk, length);
            offset += length;
        }
        stream = joined.data();
    }

    const size_t bytesPerPixel = header.colourType == colourTypeRgba ? 4 : 3;
    const size_t stride = header.width * bytesPerPixel + 1;
    const size_t filteredSize = header.height * stride;
    // The inflated rows go through a window that holds what back references may read, the rows
    // under way and room to step, and stays in the caches: the whole inflated image would be
    // fresh memory as large as the image, whose page faults cost more than the inflating.
    const size_t windowSize = std::min (filteredSize, 2 * SteppedInflater::maxDistance + 4 * stride + windowSlide);
    std::unique_ptr<juce::uint8[]> window (new (std::nothrow) juce::uint8[windowSize]);
    if (window == nullptr)
        return {};

    const bool hasAlpha = header.colourType == colourTypeRgba;
    // Every pixel is written below, so the image need not be cleared first.
    const auto format = hasAlpha ? juce::Image::ARGB : juce::Image::RGB;
    const auto width = static_cast<int> (header.width);
    const auto height = static_cast<int> (header.height);
    auto image = LargePagePixelData::isLarge (size_t { header.width } * header.height * bytesPerPixel) ? LargePagePixelData::create (format, width, height)
                                                                                                       : juce::Image (format, width, height, false);
    if (! image.isValid())
        return {};
    image.getProperties()->set (alphaPropertyName(), image.hasAlphaChannel());
    if (image.hasAlphaChannel() != hasAlpha)
        return {};

    SteppedInflater inflater (stream + zlibHeaderSize, imageDataSize - zlibHeaderSize, window.get(), windowSize, filteredSize);
    const bool isComplete = hasAlpha ? decodeRows<4> (image, inflater, filteredSize, header, stop)
                                     : decodeRows<3> (image, inflater, filteredSize, header, stop);
    // A stopped or failed decode leaves nothing behind: the image goes with this function.
    return isComplete ? image : juce::Image();
}
