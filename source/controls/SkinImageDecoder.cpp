#include "SkinImageDecoder.h"

#include "LargePagePixelData.h"
#include "engine/KeptForTheProcess.h"

#include <libdeflate.h>

#include <cstring>
#include <memory>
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

/** Inflates the joined image data, unfilters it and converts it into image, as JUCE's reader does. */
template <size_t bytesPerPixel>
bool unfilterInto (juce::Image& image, juce::uint8* filtered, const Header& header)
{
    const size_t rowBytes = header.width * bytesPerPixel;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    const juce::uint8* previous = nullptr;

    for (juce::uint32 y = 0; y < header.height; ++y)
    {
        auto* line = filtered + y * (rowBytes + 1);
        auto* row = line + 1;
        if (! unfilterRow<bytesPerPixel> (line[0], row, previous, rowBytes))
            return false;
        previous = row;

        auto* dest = pixels.getLinePointer (static_cast<int> (y));
        const auto* src = row;
        if constexpr (bytesPerPixel == 4)
        {
            for (juce::uint32 x = 0; x < header.width; ++x, src += 4, dest += pixels.pixelStride)
            {
                auto* pixel = reinterpret_cast<juce::PixelARGB*> (dest);
                pixel->setARGB (src[3], src[0], src[1], src[2]);
                pixel->premultiply();
            }
        }
        else
        {
            for (juce::uint32 x = 0; x < header.width; ++x, src += 3, dest += pixels.pixelStride)
                reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0, src[0], src[1], src[2]);
        }
    }
    return true;
}
} // namespace

juce::Image SkinImageDecoder::decode (const void* data, size_t size)
{
    if (data != nullptr)
        if (auto image = decodeDirect (static_cast<const juce::uint8*> (data), size); image.isValid())
            return image;

    return juce::ImageFileFormat::loadFrom (data, size);
}

const juce::Identifier& SkinImageDecoder::alphaPropertyName()
{
    static const auto* const name = torvel::keptForTheProcess (new juce::Identifier ("originalImageHadAlpha"));
    return *name;
}

juce::Image SkinImageDecoder::decodeDirect (const juce::uint8* data, size_t size)
{
    if (size < sizeof (pngSignature) || std::memcmp (data, pngSignature, sizeof (pngSignature)) != 0)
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
    const size_t filteredSize = header.height * (header.width * bytesPerPixel + 1);
    // Large blocks in huge pages: fresh memory's page faults cost more than the inflating.
    torvel::HugePageBlock filteredBlock;
    try
    {
        filteredBlock = torvel::HugePageBlock (filteredSize);
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
    auto* const filtered = static_cast<juce::uint8*> (filteredBlock.data());
    if (filtered == nullptr)
        return {};

    const std::unique_ptr<libdeflate_decompressor, decltype (&libdeflate_free_decompressor)> inflater (libdeflate_alloc_decompressor(),
                                                                                                       &libdeflate_free_decompressor);
    if (inflater == nullptr)
        return {};

    size_t consumed = 0;
    if (libdeflate_deflate_decompress_ex (inflater.get(), stream + zlibHeaderSize, imageDataSize - zlibHeaderSize, filtered, filteredSize, &consumed, nullptr) != LIBDEFLATE_SUCCESS)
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

    const bool isComplete = hasAlpha ? unfilterInto<4> (image, filtered, header) : unfilterInto<3> (image, filtered, header);
    return isComplete ? image : juce::Image();
}
