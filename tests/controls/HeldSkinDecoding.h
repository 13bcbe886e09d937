#pragma once

#include <cstddef>

/** Holds the skin's decoding threads in the middle of an image, as a busy machine holds a thread
    it gives no core: this test program's libdeflate_deflate_decompress_ex, which SkinImageDecoder
    calls once per image, waits while a HeldSkinDecoding lives and lets it go, when it is called on
    a thread named "CantifloraSkin" (WorkerThreads), and then goes on to libdeflate's. Any other
    thread (a reader lending a hand, the cache's own thread) decodes as ever. One at a time. */
class HeldSkinDecoding
{
public:
    HeldSkinDecoding();
    /** Lets go of the threads it holds. */
    ~HeldSkinDecoding();

    /** Lets the threads held go on, and every later one pass; true the first time. */
    bool release();

    /** Waits until at least count threads are held or have been; false when release came first. */
    bool waitUntilHeld (std::size_t count);

    /** The threads held now. */
    std::size_t heldNow() const;

    HeldSkinDecoding (const HeldSkinDecoding&) = delete;
    HeldSkinDecoding& operator= (const HeldSkinDecoding&) = delete;
};
