#pragma once

#include <cstddef>
#include <functional>

/** Holds the skin's decoding threads between two rows of an image, as a busy machine holds a thread
    it gives no core: this test program defines skinImageRowDecoded (SkinImageDecoder), which, while
    a HeldSkinDecoding lives and holds, waits on a thread named "CantifloraSkin" (WorkerThreads)
    until it lets go. Any other thread (a reader lending a hand, the cache's own thread) decodes as
    ever. One at a time. */
class HeldSkinDecoding
{
public:
    HeldSkinDecoding();
    /** Lets go of the threads it holds. */
    ~HeldSkinDecoding();

    /** Lets the threads held go on, and every later one pass; true the first time. */
    bool release();

    /** Lets the threads held now go on, but holds again, until release, any decoding thread that
        decodes a further row, and counts those rows (rowsAfterLettingGo): a row after the one a
        thread was held behind, or, for a thread in the middle of a row, after that row. Returns
        at once. */
    void letGoForOneRow();

    /** The rows decoded on decoding threads since letGoForOneRow. */
    std::size_t rowsAfterLettingGo() const;

    /** Waits until at least count threads are held or have been; false when release came first. */
    bool waitUntilHeld (std::size_t count);

    /** The threads held now. */
    std::size_t heldNow() const;

    HeldSkinDecoding (const HeldSkinDecoding&) = delete;
    HeldSkinDecoding& operator= (const HeldSkinDecoding&) = delete;
};

/** Calls onRow with the row's number after each row that SkinImageDecoder decodes on the thread
    that makes it, while it lives (through this program's skinImageRowDecoded). */
class DecodedRowsOnThisThread
{
public:
    explicit DecodedRowsOnThisThread (std::function<void (int)> onRow);
    ~DecodedRowsOnThisThread();

    DecodedRowsOnThisThread (const DecodedRowsOnThisThread&) = delete;
    DecodedRowsOnThisThread& operator= (const DecodedRowsOnThisThread&) = delete;

private:
    std::function<void (int)> onRow;
    std::function<void (int)>* const outer;
};
