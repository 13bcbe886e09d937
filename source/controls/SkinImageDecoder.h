#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cstddef>

/** Decodes the skin's embedded PNG images quickly, a row at a time: the image data is inflated
    (SteppedInflater) a row at a time, 32 KiB ahead of the rows, into a small window that stays in
    the caches; each row is unfiltered there and written straight into the juce::Image's pixels,
    with the same conversion JUCE's PNG reader makes (colour type 6 becomes premultiplied ARGB,
    colour type 2 RGB), so the result equals juce::ImageFileFormat::loadFrom byte for byte.

    A decode given a stop flag looks at it between two rows and gives the image up once it is
    raised: the thread that decodes leaves within a row's work, not an image's, and the image, only
    partly written, goes with it (an invalid image is returned; nothing of it was handed out).

    The checksums (chunk CRCs and the zlib stream's Adler-32) are not verified: the data is our own,
    compiled into the library. Anything other than 8-bit RGB or RGBA without interlacing or a
    transparency chunk, and any data the fast path cannot read, goes through JUCE's reader instead,
    which then decides the result. Any thread; no shared state. */
class SkinImageDecoder
{
public:
    /** The image held by the PNG file in data (size bytes); an invalid image when it holds none. */
    static juce::Image decode (const void* data, size_t size);

    /** As decode, but an invalid image once stop is raised (any thread may raise it) before the
        image is whole. */
    static juce::Image decode (const void* data, size_t size, const std::atomic<bool>& stop);

    /** The fast path alone; an invalid image where decode hands the data to JUCE's reader, or once
        stop is raised. */
    static juce::Image decodeDirect (const juce::uint8* data, size_t size);
    static juce::Image decodeDirect (const juce::uint8* data, size_t size, const std::atomic<bool>& stop);

    /** The name of the image property that tells whether the file had alpha, as JUCE's reader sets
        it. Made on the first call and never destroyed: call it once on a thread that makes the
        decoders' work, so that decoding threads still running while the process exits touch no
        part of JUCE's string pool, which goes with the process's statics. */
    static const juce::Identifier& alphaPropertyName();
};

/** Called by SkinImageDecoder on the decoding thread after each row it has written into an image,
    before it looks at its stop flag again; row counts from 0. It does nothing: a test program
    defines its own (the one here is weak) to count the rows a thread decodes, or to hold the
    thread between two rows as a busy machine holds a thread it gives no core. */
void skinImageRowDecoded (int row) noexcept;
