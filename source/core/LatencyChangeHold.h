#pragma once

namespace torvel
{
/** A processor whose latency follows a setting that it would otherwise take up inside its audio
    callback, by preparing itself again there. A format whose host lets the latency change only
    while it activates the plug-in (CLAP) looks for this interface on the processor and asks it to
    hold such a setting, with the latency it gives, as the last prepareToPlay left it until the next
    one; the adapter then asks the host for a new activation. */
class LatencyChangeHold
{
public:
    virtual ~LatencyChangeHold() = default;

    /** From now on, a changed setting that would change the latency takes effect at the next
        prepareToPlay and not before; its parameter shows the new value meanwhile. Called once,
        before the first prepareToPlay. Main thread. */
    virtual void holdLatencyChangesUntilPrepare() noexcept = 0;

    /** True while held: a changed setting waits for the next prepareToPlay. Any thread, the audio
        thread included: a few atomic loads. */
    virtual bool isChangeWaitingForPrepare() const noexcept = 0;
};
} // namespace torvel
