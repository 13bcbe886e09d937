/*
 * Carries parameter edits from producer threads to the host's event list through one atomic mark
 * word per parameter and one shared flag. writeTo claims the flag, takes each parameter's marks
 * and hands them to writeParameter, which builds the events. Repeated marks merge, so several
 * changes between two writes become one value event. What the host refuses is put back and the
 * flag raised again, so delivery then depends on another writeTo call.
 */
#include "ClapParameterOutbox.h"

namespace clapadapter
{
ClapParameterOutbox::ClapParameterOutbox (const ClapParameters& parametersToUse)
    : parameters (parametersToUse)
    , numParameters (static_cast<int> (parametersToUse.count()))
    , marks (std::make_unique<std::atomic<std::uint32_t>[]> (static_cast<std::size_t> (numParameters)))
    , isInGesture (std::make_unique<std::atomic<bool>[]> (static_cast<std::size_t> (numParameters)))
    , hostGestureOpen (std::make_unique<bool[]> (static_cast<std::size_t> (numParameters)))
{
    // hostGestureOpen needs no loop, since make_unique value-initialises it to false.
    for (int i = 0; i < numParameters; ++i)
    {
        marks[static_cast<std::size_t> (i)].store (0);
        isInGesture[static_cast<std::size_t> (i)].store (false);
    }
}

void ClapParameterOutbox::mark (int index, std::uint32_t what) noexcept
{
    if (index < 0 || index >= numParameters)
        return;

    // The mark goes in before the flag is raised, while writeTo lowers the flag before it takes
    // marks. A mark arriving during a scan is therefore either taken by that scan or leaves the
    // flag up for the next.
    marks[static_cast<std::size_t> (index)].fetch_or (what, std::memory_order_acq_rel);
    anyPending.store (true, std::memory_order_release);
}

void ClapParameterOutbox::valueChanged (int index) noexcept
{
    mark (index, valueMark);
}

void ClapParameterOutbox::gestureBegan (int index) noexcept
{
    // The state is stored before the mark, so a consumer that sees the mark also sees this state
    // or a newer one.
    if (index >= 0 && index < numParameters)
        isInGesture[static_cast<std::size_t> (index)].store (true);
    mark (index, beginMark);
}

void ClapParameterOutbox::gestureEnded (int index) noexcept
{
    if (index >= 0 && index < numParameters)
        isInGesture[static_cast<std::size_t> (index)].store (false);
    mark (index, endMark);
}

bool ClapParameterOutbox::pushGesture (const clapabi::clap_output_events& out, std::uint16_t type, clapabi::clap_id id, std::uint32_t time) noexcept
{
    clapabi::clap_event_param_gesture event{};
    event.header = { sizeof (event), time, clapabi::CLAP_CORE_EVENT_SPACE_ID, type, 0 };
    event.param_id = id;
    return out.try_push (&out, &event.header);
}

bool ClapParameterOutbox::pushValue (const clapabi::clap_output_events& out, int index, std::uint32_t time) noexcept
{
    clapabi::clap_event_param_value event{};
    event.header = { sizeof (event), time, clapabi::CLAP_CORE_EVENT_SPACE_ID, clapabi::CLAP_EVENT_PARAM_VALUE, 0 };
    event.param_id = parameters.idAt (index);
    event.cookie = nullptr;
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = parameters.currentPlainValue (index);
    return out.try_push (&out, &event.header);
}

void ClapParameterOutbox::writeTo (const clapabi::clap_output_events& out, std::uint32_t time) noexcept
{
    // A list without try_push is turned away before the exchange, so the pending flag survives.
    if (out.try_push == nullptr || ! anyPending.exchange (false, std::memory_order_acq_rel))
        return;

    bool refused = false;

    for (int index = 0; index < numParameters; ++index)
    {
        const auto i = static_cast<std::size_t> (index);
        // Taking and clearing is one atomic step, so a mark added just afterwards is not lost. A
        // refusal does not stop the loop.
        const std::uint32_t what = marks[i].exchange (0, std::memory_order_acq_rel);
        if (what != 0 && ! writeParameter (out, index, what, time))
            refused = true;
    }

    if (refused)
        anyPending.store (true, std::memory_order_release);
}

bool ClapParameterOutbox::writeParameter (const clapabi::clap_output_events& out, int index, std::uint32_t what, std::uint32_t time) noexcept
{
    const auto i = static_cast<std::size_t> (index);
    const auto id = parameters.idAt (index);
    bool& open = hostGestureOpen[i];
    std::uint32_t remaining = what;

    // Sends one event; when the host refuses it, this mark and the ones not yet sent stay for the
    // next call.
    auto send = [&] (std::uint32_t markBit, bool pushed) {
        // The event has already been offered when this runs. If begin (1) is accepted and value
        // (2) refused out of marks 7, then 6 is put back; the OR keeps marks that producers added
        // meanwhile.
        if (! pushed)
        {
            marks[i].fetch_or (remaining, std::memory_order_acq_rel);
            return false;
        }
        remaining &= ~markBit;
        return true;
    };
    auto begin = [&] { return pushGesture (out, clapabi::CLAP_EVENT_PARAM_GESTURE_BEGIN, id, time); };
    auto end = [&] { return pushGesture (out, clapabi::CLAP_EVENT_PARAM_GESTURE_END, id, time); };

    const bool began = (what & beginMark) != 0;
    const bool ended = (what & endMark) != 0;
    const bool changed = (what & valueMark) != 0;

    // With both gesture marks the producers' current state tells their order: still in a gesture
    // means the old one ended and a new one began.
    if (began && ended && isInGesture[i].load())
    {
        // With marks 7 and a gesture open at the host, the events are end, begin, value: the value
        // falls in the new gesture, which stays open.
        if (open && ! send (endMark, end()))
            return false;
        open = false;
        // Cleared even when no end was sent, so a refused begin does not bring back the old
        // gesture's end.
        remaining &= ~endMark;

        if (! send (beginMark, begin()))
            return false;
        open = true;

        return ! changed || send (valueMark, pushValue (out, index, time));
    }

    if (began && ! open)
    {
        if (! send (beginMark, begin()))
            return false;
        open = true;
    }
    // Also cleared when the host already had the gesture open, so a refused value does not restore
    // a begin that needs no sending.
    remaining &= ~beginMark;

    if (changed && ! send (valueMark, pushValue (out, index, time)))
        return false;

    // An end without a gesture open at the host is dropped, which keeps begin and end events
    // paired.
    if (ended && open)
    {
        if (! send (endMark, end()))
            return false;
        open = false;
    }
    return true;
}
} // namespace clapadapter
