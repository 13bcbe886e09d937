/*
 * Turns the test host's events into CLAP structures, presents vectors as CLAP event lists, and
 * runs plug-in calls on a separate thread. The lists hand the plug-in a C struct whose ctx points
 * back at the C++ object, from which static callbacks recover it. Input lists borrow pointers to
 * events, while output lists copy what they receive. The audio thread and its caller share one
 * mutex and one condition variable, and the caller sleeps until its job is done.
 */
#pragma once

// Pieces of the CLAP test host shared by its source files.
#include "ClapHost.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace hosttest
{
namespace clapdetail
{
using Clock = std::chrono::steady_clock;

/** A host-side event of any kind the test host sends. */
union AnyEvent
{
    clapabi::clap_event_header header;
    clapabi::clap_event_note note;
    clapabi::clap_event_midi midi;
    clapabi::clap_event_param_value param;
};

inline clapabi::clap_event_header headerOf (std::uint32_t size, std::uint32_t time, std::uint16_t type)
{
    return { size, time, clapabi::CLAP_CORE_EVENT_SPACE_ID, type, 0 };
}

inline AnyEvent toClapEvent (const MidiEvent& event)
{
    AnyEvent any{};
    // CLAP event times are unsigned, so a negative offset is clamped to 0 before the cast would
    // turn it into a huge one.
    const auto time = static_cast<std::uint32_t> (std::max (0, event.sampleOffset));
    const int kind = event.status & 0xf0;

    if (kind == 0x90 || kind == 0x80)
    {
        // MIDI treats a note-on with velocity 0 as a note-off: status 0x93 with data2 0 becomes
        // CLAP_EVENT_NOTE_OFF on channel 3.
        const bool isOn = kind == 0x90 && event.data2 > 0;
        any.note.header = headerOf (sizeof (clapabi::clap_event_note), time, isOn ? clapabi::CLAP_EVENT_NOTE_ON : clapabi::CLAP_EVENT_NOTE_OFF);
        any.note.note_id = -1;
        any.note.port_index = 0;
        any.note.channel = static_cast<std::int16_t> (event.status & 0x0f);
        any.note.key = event.data1;
        any.note.velocity = event.data2 / 127.0;
        return any;
    }

    any.midi.header = headerOf (sizeof (clapabi::clap_event_midi), time, clapabi::CLAP_EVENT_MIDI);
    any.midi.port_index = 0;
    any.midi.data[0] = event.status;
    any.midi.data[1] = event.data1;
    any.midi.data[2] = event.data2;
    return any;
}

// Stores addresses, so the events must outlive the list. ctx is this object's own address: a
// copied or moved EventList would still refer to its source.
struct EventList
{
    std::vector<const clapabi::clap_event_header*> events;

    clapabi::clap_input_events list{ this, size, get };

    static std::uint32_t size (const clapabi::clap_input_events* in)
    {
        return static_cast<std::uint32_t> (static_cast<EventList*> (in->ctx)->events.size());
    }

    static const clapabi::clap_event_header* get (const clapabi::clap_input_events* in, std::uint32_t index)
    {
        auto& events = static_cast<EventList*> (in->ctx)->events;
        return index < events.size() ? events[index] : nullptr;
    }
};

struct OutputList
{
    std::vector<ClapOutputEvent>& events;
    std::mutex& lock;
    clapabi::clap_output_events list{ this, push };

    // Copies the fields out because the plug-in's event need not live past this call. Types other
    // than values and gestures are recorded by type alone. It takes the lock itself, so the code
    // that triggers it must not hold that lock.
    static bool push (const clapabi::clap_output_events* out, const clapabi::clap_event_header* event)
    {
        auto& self = *static_cast<OutputList*> (out->ctx);
        ClapOutputEvent copy;
        copy.type = event->type;
        if (event->type == clapabi::CLAP_EVENT_PARAM_VALUE)
        {
            const auto& value = *reinterpret_cast<const clapabi::clap_event_param_value*> (event);
            copy.paramId = value.param_id;
            copy.value = value.value;
        }
        else if (event->type == clapabi::CLAP_EVENT_PARAM_GESTURE_BEGIN || event->type == clapabi::CLAP_EVENT_PARAM_GESTURE_END)
        {
            copy.paramId = reinterpret_cast<const clapabi::clap_event_param_gesture*> (event)->param_id;
        }
        const std::lock_guard<std::mutex> guard (self.lock);
        self.events.push_back (copy);
        return true;
    }
};
} // namespace clapdetail

/** The instance's audio thread: runs one job at a time for the main thread and waits for it. */
class ClapInstance::AudioThread
{
public:
    AudioThread()
        : thread ([this] { run(); })
    {
    }

    ~AudioThread()
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            quit = true;
        }
        wake.notify_all();
        thread.join();
    }

    // Only the job's address is stored, which is enough because this blocks until run() has
    // cleared pending. The job runs with the mutex held, so it must not use call() itself.
    void call (const std::function<void()>& job)
    {
        std::unique_lock<std::mutex> guard (mutex);
        pending = &job;
        wake.notify_all();
        wake.wait (guard, [this] { return pending == nullptr; });
    }

    std::thread::id id() const { return thread.get_id(); }

private:
    void run()
    {
        std::unique_lock<std::mutex> guard (mutex);
        for (;;)
        {
            // A pending job is looked at before quit, so one already posted still runs before the
            // thread ends.
            wake.wait (guard, [this] { return quit || pending != nullptr; });
            if (pending != nullptr)
            {
                (*pending)();
                pending = nullptr;
                wake.notify_all();
            }
            else if (quit)
            {
                return;
            }
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    const std::function<void()>* pending = nullptr;
    bool quit = false;
    // Declared last so that the mutex, the condition and the flags are initialised before run()
    // starts using them.
    std::thread thread;
};

} // namespace hosttest
