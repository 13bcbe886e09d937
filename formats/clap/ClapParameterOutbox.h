#pragma once

#include "ClapParameters.h"

#include <atomic>
#include <memory>

namespace clapadapter
{
/** Parameter changes that start in the plug-in (its editor, learned MIDI controllers) on their
    way to the host as value and gesture events.

    Producers on any thread mark a parameter with what happened to it (gesture began, value
    changed, gesture ended) in an atomic bit set; the consumer, the process or flush call, turns
    the marks into events in the order begin, value, end, with the value read when the events are
    written. Nothing allocates after construction and nothing waits. */
class ClapParameterOutbox
{
public:
    explicit ClapParameterOutbox (const ClapParameters& parametersToUse);

    /** Any thread; lock-free. */
    void valueChanged (int index) noexcept;
    void gestureBegan (int index) noexcept;
    void gestureEnded (int index) noexcept;

    bool hasPending() const noexcept { return anyPending.load (std::memory_order_acquire); }

    /** Writes the pending changes to the host's list at the given sample time. Marks that the host
        refuses stay for the next call. One caller at a time: the audio thread in process or flush,
        or the main thread in a flush while inactive. */
    void writeTo (const clapabi::clap_output_events& out, std::uint32_t time) noexcept;

private:
    enum : std::uint32_t
    {
        beginMark = 1u << 0,
        valueMark = 1u << 1,
        endMark = 1u << 2
    };

    void mark (int index, std::uint32_t what) noexcept;
    bool pushGesture (const clapabi::clap_output_events& out, std::uint16_t type, clapabi::clap_id id, std::uint32_t time) noexcept;
    bool pushValue (const clapabi::clap_output_events& out, int index, std::uint32_t time) noexcept;
    bool writeParameter (const clapabi::clap_output_events& out, int index, std::uint32_t what, std::uint32_t time) noexcept;

    const ClapParameters& parameters;
    const int numParameters;
    std::unique_ptr<std::atomic<std::uint32_t>[]> marks;
    std::unique_ptr<std::atomic<bool>[]> isInGesture; // as the producers last left it
    std::unique_ptr<bool[]> hostGestureOpen;          // as the host was last told; consumer only
    std::atomic<bool> anyPending{ false };
};
} // namespace clapadapter
