#pragma once

#include "Vst2Declarations.h"

class Vst2HostHandOver;

/** Stands between the host and JUCE's VST2 client.

    Threads, and who may wait for whom:
    - The host's editor thread (the one that opens, idles and closes the editor; most hosts make
      every call but processing there) makes the calls that reach the client's message-thread
      state: effect open and close, the editor's opening, closing and size, the chunk and the
      content scale. Each holds the library's message loop for its length (HostCallLock), which
      waits until the loop's thread is between two messages. It is also where everything the
      window says to the host arrives: at each effEditIdle, and before and after each call that
      held the loop.
    - Any other host thread (an autosave or loader thread) may make those calls too: they wait for
      the loop as long, and hand over nothing.
    - The host's audio thread (processing, events, parameters, programs, bypass, the questions
      about the plug-in) and every call not listed above never wait for the loop's thread. Their
      own calls to the host (the transport, the edits of learned controllers) pass straight on.
    - The loop's thread (Vst2MessageLoop, ours: JUCE's message thread, the editor, its timers)
      never calls the host and waits for no host thread: Vst2HostHandOver keeps its calls for the
      editor thread. So a host that makes its calls under a lock of its own, and takes that lock
      again in its callbacks, never waits for a thread that waits for it.
    - The client's own locks: a state the window applies holds the audio thread off for the
      moment it takes to set the values (the processor's callback lock), as the host's chunk does.

    The guard also survives what the client does not. JUCE's client frees its channel tables when
    the host switches the plug-in off (effMainsChanged with 0) and builds them when it switches it
    on, and it reads them in every process call: while the host has the effect switched off, a
    process call clears the host's output channels and touches nothing of the client (before the
    host switches it either way, the client switches itself on at the first process call, as some
    hosts need). A parameter value that is not finite never reaches the client; any other is
    limited to 0..1. A text for a parameter (effString2Parameter) in which the parameter finds no
    value, or another value than the one written, is refused (0) and the parameter keeps its value;
    so is a typed value or a program name that is not UTF-8: the client would copy it past the end
    of its string (torvel::OutsideText).

    When the host closes the editor (effEditClose) the guard has the client delete it at once.
    The client itself, finding a question box or anything else modal open, only dismisses it and
    leaves the editor to its timer, still embedded in the window that the host destroys next: the
    loop's thread would then go on painting an editor whose window is gone while the host deletes
    the plug-in. A host that closes the effect (effClose) with the editor still open has the
    editor deleted the same way first, while the host still hears the effect, so that the end-edit
    of a drag it cuts short reaches it before the close returns.

    Once the process has begun to exit (Vst2GuardedEffects::hasExitBegun), the host's calls return
    at once: a host whose static objects close their effects while exit() runs, after the
    library's own statics are gone, finds no message thread to wait for. effClose then only
    forgets the effect and leaves the client to the process's end; no new effect is made. The
    audio thread's calls check the same flag (one atomic load, no wait): a process call then clears
    the outputs and a parameter set is dropped. The client's other callbacks (getParameter and the
    plug-in's fields) are the client's own and still reach it.

    Per effect it keeps the client's callbacks, the hand-over to the host, the effect's share of
    the message loop and an atomic on/off flag, in records that stay for as long as the library is
    loaded and are reused after an effect closes; the audio thread finds its record without a
    lock. */
class Vst2ProcessGuard
{
public:
    using EntryPoint = Vst2::AEffect* (*)(Vst2::audioMasterCallback);

    /** Builds an effect through the client's entry point on the library's message loop and takes
        over its callbacks; null when the client built none, or when the host program's path is
        not UTF-8 (torvel::OutsideEnvironment::isProgramPathText). Returns once the loop's thread has
        settled (Vst2MessageLoop::waitForTheThreadToSettle), as effOpen and effEditOpen do; made
        inside a host call of ours (from the host's callback of another effect's entry point), at
        once, and that call settles it as it ends. The thread that creates plug-ins. */
    static Vst2::AEffect* create (EntryPoint clientEntry, Vst2::audioMasterCallback hostCallback);

private:
    /** create's work under the HostCallLock: the client's effect, its callbacks taken over. */
    static Vst2::AEffect* createOnTheLoop (EntryPoint clientEntry, Vst2::audioMasterCallback hostCallback);

    /** Deletes the client's editor of effect now, whatever is open in it. Defined beside the
        client (Vst2Client.cpp), the only place that knows its type. Under the HostCallLock. */
    static void deleteEditorNow (Vst2::AEffect* effect);

    /** When the client has no editor for effect (none opened, or the last one closed), sets rect
        to the size of the one it would make now, exactly as the client would report it once made,
        and returns true; makes no editor and touches nothing of the window's (skin, fonts,
        display). False when the client has an editor, whose own answer holds, or would make none.
        Defined beside the client. Under the HostCallLock. */
    static bool editorRectWithoutEditor (Vst2::AEffect* effect, Vst2::ERect& rect);

    /** Whether the client's parameter at index reads text, the host's NUL-terminated bytes, as a
        value (torvel::CheckedValueText::readsAsValue: the typed-number grammar with the parameter's
        units and words), as a CLAP host's text_to_value is answered;
        true for a parameter that cannot tell, which the client then reads its own way. False for
        no text or bytes that are not UTF-8. Defined beside the client. Any host thread. */
    static bool readsAsValue (Vst2::AEffect* effect, int index, const char* text);

    /** Deletes the editor of effect, if open, while the host still hears the effect: the end of a
        drag that the host's effClose cuts short reaches the host (on this thread, inside its
        call) before the close returns, as when the host closes the editor first. Host thread. */
    static void closeEditorFirst (Vst2::AEffect* effect, Vst2HostHandOver& handOver);

    static Vst2::VstIntPtr dispatch (Vst2::AEffect* effect, int opcode, int index, Vst2::VstIntPtr value, void* ptr, float opt);
    static Vst2::VstIntPtr callHost (Vst2::AEffect* effect, int opcode, int index, Vst2::VstIntPtr value, void* ptr, float opt);
    static void processReplacing (Vst2::AEffect* effect, float** inputs, float** outputs, int numSamples);
    static void processDoubleReplacing (Vst2::AEffect* effect, double** inputs, double** outputs, int numSamples);
    static void setParameter (Vst2::AEffect* effect, int index, float value);
};
