#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

/** Decodes the skin's embedded PNG images quickly: the image data is inflated in one call by
    libdeflate, unfiltered row by row and written straight into the juce::Image's pixels, with the
    same conversion JUCE's PNG reader makes (colour type 6 becomes premultiplied ARGB, colour type 2
    RGB), so the result equals juce::ImageFileFormat::loadFrom byte for byte.

    The checksums (chunk CRCs and the zlib stream's Adler-32) are not verified: the data is our own,
    compiled into the library. Anything other than 8-bit RGB or RGBA without interlacing or a
    transparency chunk, and any data the fast path cannot read, goes through JUCE's reader instead,
    which then decides the result. Any thread; no shared state. */
class SkinImageDecoder
{
public:
    /** The image held by the PNG file in data (size bytes); an invalid image when it holds none. */
    static juce::Image decode (const void* data, size_t size);

    /** The fast path alone; an invalid image where decode hands the data to JUCE's reader. */
    static juce::Image decodeDirect (const juce::uint8* data, size_t size);

    /** The name of the image property that tells whether the file had alpha, as JUCE's reader sets
        it. Made on the first call and never destroyed: call it once on a thread that makes the
        decoders' work, so that decoding threads still running while the process exits touch no
        part of JUCE's string pool, which goes with the process's statics. */
    static const juce::Identifier& alphaPropertyName();
};
