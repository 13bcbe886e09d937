#pragma once

#include "Buffer.h"
#include "SingleConvolver.h"

#include <atomic>

namespace torvel
{
/** Zero-latency convolution with a response of any length at a cost on the calling thread that
    does not grow with the response: the response is cut into a head [0, T) and a first tail block
    [T, 2T), both convolved at the small block size H on the calling thread, and the rest [2T, L),
    convolved at the large block size T by a background step once per tail block of input, whose
    result is played 2T samples later: exactly its offset in the response.

    Head and first tail block share one delay line of H-sized partitions (the first tail block's
    partitions are simply the later ones): both see the same input blocks, so one forward and one
    inverse transform per head block serve both, and the first tail's products are summed once per
    head block with the head's older ones.

    This base class runs the background step synchronously; Convolver runs it on a thread of its
    own. The wait for a late step is bounded: when a step has not come back in time, the tail of
    that block is dropped (silence in place of the background part), the fault is counted, and the
    stage starts a fresh history once the step has come back. */
class DoubleConvolver
{
public:
    /** How long the caller waits for a background step that is still running when its result is
        due. A healthy step takes a few milliseconds; the limit only guards against a worker that
        died or never started. */
    static constexpr int backgroundWaitLimitMs = 250;

    /** A prepared response: its length, block sizes and the shared spectra of both stages. */
    struct Response
    {
        int length = 0;
        int headBlockSize = 0;
        int tailBlockSize = 0;
        SingleConvolver::Response head;
        SingleConvolver::Response background;
    };

    DoubleConvolver() = default;
    virtual ~DoubleConvolver() = default;

    DoubleConvolver (const DoubleConvolver&) = delete;
    DoubleConvolver& operator= (const DoubleConvolver&) = delete;

    /** Splits and transforms the response (trailing samples below 1e-6 dropped; block sizes rounded
        up to powers of two). Ready only when a sample of at least 1e-6 remains. A second init
        replaces the first response. Returns false only when memory runs out or the block sizes are
        unusable (the convolver is then released and not ready). Allocates; never the audio thread. */
    bool init (int headBlockSizeSamples, int tailBlockSizeSamples, const float* response, int length);

    /** Takes another convolver's prepared response (see getResponse), sharing its spectra, and
        builds only this convolver's own signal history: the output is the same, bit for bit, as
        that of a convolver given the response itself. A response of length 0 leaves the convolver
        released and not ready. Returns false only when memory runs out. Allocates; never the audio
        thread. */
    bool init (const Response& response);

    /** The response as prepared by the last init; length 0 when not ready. */
    Response getResponse() const;

    /** Writes `length` samples of the input convolved with the response to output, which must not
        be the input array. Leaves output untouched while not ready. Audio thread: allocation-free;
        its one wait is the bounded hand-over of the background step. */
    void process (const float* input, float* output, int length) noexcept;

    /** Takes `length` samples of input as process() would and writes nothing, for a caller that
        would throw the output away: the background step goes on as ever, and the head stage keeps
        only its input history (SingleConvolver::advance), so that a later process() gives the
        same output, bit for bit, as if every call had been process(). */
    void advance (const float* input, int length) noexcept;

    /** Tests only: see SingleConvolver::setRebuildsAfterAdvance. */
    void setRebuildsAfterAdvance (bool rebuild) noexcept { headStage.setRebuildsAfterAdvance (rebuild); }

    /** Clears all signal history and keeps the response. Waits (bounded) for a background step in
        flight; a step that does not come back in time is discarded when it does. */
    void reset() noexcept;
    /** Forgets the input so far, as reset does, without waiting: the following output is the
        convolution of the following input alone. A background step in flight keeps its stage and
        buffers; the result it brings back belongs to the input forgotten and is dropped at the next
        hand-over, whose step starts the stage from nothing. Keeps the response. Audio thread:
        allocation-free, lock-free, wait-free. */
    void forgetInput() noexcept;

    /** Frees everything init built; process has no effect until the next init. */
    void release() noexcept;

    void clearReady() noexcept { ready.store (false, std::memory_order_release); }
    /** Releases the stages and keeps the work buffers. */
    void releaseStages() noexcept;

    bool isReady() const noexcept { return ready.load (std::memory_order_acquire); }
    /** True when the response reaches past the first tail block, so that a background step plays
        its rest. Not while the convolver is being initialised. */
    bool hasBackgroundStage() const noexcept { return ! tailInput.isEmpty(); }
    int getHeadBlockSize() const noexcept { return headBlockSize; }
    int getTailBlockSize() const noexcept { return tailBlockSize; }
    int getResponseLength() const noexcept { return irLength; }
    /** Tail blocks whose background part was dropped because its step came back too late. */
    int getMissedTailBlocks() const noexcept { return missedTailBlocks.load (std::memory_order_relaxed); }

protected:
    /** Hands the block in backgroundInput to the background step. Base: runs it at once. */
    virtual void startBackgroundProcessing() noexcept;
    /** Waits up to timeoutMs for the step in flight; true when no step is in flight any more. */
    virtual bool waitForBackgroundProcessing (int timeoutMs) noexcept;

    /** The background step itself: restarts the stage's history when asked, then convolves one
        tail block from backgroundInput into backgroundOutput. */
    void runBackgroundStep() noexcept;

private:
    /** The tail part of a call: gathers the input for the background step, and adds the
        background result into output unless it is null. */
    void runTail (const float* input, float* output, int length) noexcept;
    void handOverTailBlock() noexcept;
    /** Allocates the tail stage's hand-over buffers for tailBlockSize. */
    void allocateTailBuffers();
    /** Starts the signal history from nothing and marks the convolver ready. */
    void becomeReady() noexcept;

    std::atomic<bool> ready { false };
    int irLength = 0;
    int headBlockSize = 0;
    int tailBlockSize = 0;
    int tailInputFill = 0;
    int playPosition = 0;
    /** Response [0, min(2T, L)) at block size H: the head and the first tail block. */
    SingleConvolver headStage;
    /** Response [2T, L) at block size T, run by the background step. */
    SingleConvolver backgroundStage;
    Buffer<float> backgroundOutput;
    Buffer<float> backgroundPlay;
    Buffer<float> tailInput;
    Buffer<float> backgroundInput;

    /** A step was handed over and has not been collected in time (caller's thread only). */
    bool backgroundStepLate = false;
    /** The input was forgotten since the last hand-over (caller's thread only): the result of the
        step handed over then is of the input forgotten. */
    bool backgroundResultForgotten = false;
    /** Set by the caller before a start; the step then restarts the stage's history first. */
    std::atomic<bool> backgroundResetPending { false };
    std::atomic<int> missedTailBlocks { 0 };
};
} // namespace torvel
