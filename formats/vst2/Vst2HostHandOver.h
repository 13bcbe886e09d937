#pragma once

#include "Vst2Declarations.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

/** Carries what the client says to the host of one effect over to the host's own threads.

    The client calls the host from whichever thread it runs on. A call made on a host thread inside
    one of the host's calls (the audio thread asking for the transport or reporting a learned
    controller, the host's thread opening or closing the editor) passes straight on. A call made on
    any other thread (the library's message loop above all) never reaches the host from there: the
    edits (begin, automate and end, in their order), display updates, I/O changes and window size
    requests are kept until deliver() hands them over on a host thread, and the one question such a
    thread asks (whether the host sizes its window) is answered with what the host said when the
    editor opened. Any other call from such a thread is answered with 0 and not passed on. */
class Vst2HostHandOver
{
public:
    /** Marks the calling thread as inside a call of the host's for as long as it lives. Nests. */
    class HostCallScope
    {
    public:
        HostCallScope() noexcept;
        ~HostCallScope();

        HostCallScope (const HostCallScope&) = delete;
        HostCallScope& operator= (const HostCallScope&) = delete;

        /** True while the calling thread is inside a host's call. */
        static bool isActive() noexcept;
    };

    /** Starts handing over to host, with nothing kept. Under the loop's HostCallLock. */
    void start (Vst2::audioMasterCallback host);
    /** Forgets the host and whatever was kept. Under the loop's HostCallLock. */
    void stop();

    /** The client's call to the host, from any thread: passed on, kept or answered here. */
    Vst2::VstIntPtr call (Vst2::AEffect* effect, int opcode, int index, Vst2::VstIntPtr value, void* ptr, float opt);

    /** Takes the calling thread as the one that opens and idles the editor. Host thread. */
    void noteEditorThread() noexcept;
    /** True on the thread that last opened or idled the editor (before that, the one that made
        the effect). */
    bool isEditorThread() const noexcept;

    /** Asks the host what a thread of ours may need to know later: whether it sizes the editor's
        window. Host thread, the editor about to open. */
    void askHost (Vst2::AEffect* effect);

    /** Makes the kept calls, oldest first, on the calling host thread; an edit's value is the
        parameter's value now. Returns at once when another thread is already delivering them.
        Host thread, without the HostCallLock. */
    void deliver (Vst2::AEffect* effect);

private:
    struct Kept
    {
        int opcode = 0;
        int index = 0;
        Vst2::VstIntPtr value = 0;
        float opt = 0.0f;
    };

    Vst2::VstIntPtr keep (int opcode, int index, Vst2::VstIntPtr value, float opt);

    std::atomic<Vst2::audioMasterCallback> host { nullptr };
    std::atomic<std::thread::id> editorThread {};
    std::atomic<Vst2::VstIntPtr> hostSizesWindow { 0 };
    std::atomic<bool> isDelivering { false };

    std::mutex keptLock; // held only to add or take one call, never while calling the host
    std::deque<Kept> kept;
};
