#pragma once

#include <memory>

// The VST2 interface exactly as JUCE's client reads it: the shim's fst declarations inside the
// namespace Vst2, so that both see one AEffect.
namespace Vst2
{
#include <pluginterfaces/vst2.x/aeffectx.h>
} // namespace Vst2

/** Stands between the host and JUCE's VST2 client for the calls the client does not survive.

    JUCE's client frees its channel tables when the host switches the plug-in off (effMainsChanged
    with 0) and builds them when it switches it on, and it reads them in every process call. A host
    that processes after switching the plug-in off would make it read freed memory. The guard takes
    over the effect's dispatcher, process and parameter callbacks: while the host has the effect
    switched off, a process call clears the host's output channels and touches nothing of the
    client (before the host switches it either way, the client switches itself on at the first
    process call, as some hosts need); a parameter value that is not finite never reaches the client, and any other is
    limited to 0..1. Everything else passes through unchanged.

    When the host closes the editor (effEditClose) the guard has the client delete it at once.
    The client itself, finding a question box or anything else modal open, only dismisses it and
    leaves the editor to its timer, still embedded in the window that the host destroys next: the
    client's message thread then goes on painting an editor whose window is gone, while the host
    deletes the plug-in, and the host crashes.

    It also puts the effect on the library's own message loop (Vst2MessageLoop), which answers the
    user between the host's idle calls. The host's calls that reach the client's message-thread
    state (effect open and close, the editor's opening, closing and size, the chunk, the program,
    the content scale) hold the loop's HostCallLock; effEditIdle no longer runs the client's loop,
    which would make the host's thread JUCE's message thread again. Calls to the host that concern
    its window (audioMasterSizeWindow, audioMasterUpdateDisplay) and that the loop's thread makes
    are kept and made at the host's next effEditIdle or effEditGetRect, from the host's own thread;
    every other call to the host passes straight on.

    Per effect it keeps the client's callbacks, the host's callback and an atomic on/off flag, in
    records that stay for as long as the library is loaded and are reused after an effect closes;
    the audio thread finds its record without a lock. */
class Vst2ProcessGuard
{
public:
    using EntryPoint = Vst2::AEffect* (*)(Vst2::audioMasterCallback);

    /** Builds an effect through the client's entry point on the library's message loop and takes
        over its callbacks; null when the client built none. The thread that creates plug-ins. */
    static Vst2::AEffect* create (EntryPoint clientEntry, Vst2::audioMasterCallback hostCallback);

private:
    /** Deletes the client's editor of effect now, whatever is open in it. Defined beside the
        client (Vst2Client.cpp), the only place that knows its type. Under the HostCallLock. */
    static void deleteEditorNow (Vst2::AEffect* effect);

    static Vst2::VstIntPtr dispatch (Vst2::AEffect* effect, int opcode, int index, Vst2::VstIntPtr value, void* ptr, float opt);
    static Vst2::VstIntPtr callHost (Vst2::AEffect* effect, int opcode, int index, Vst2::VstIntPtr value, void* ptr, float opt);
    static void processReplacing (Vst2::AEffect* effect, float** inputs, float** outputs, int numSamples);
    static void processDoubleReplacing (Vst2::AEffect* effect, double** inputs, double** outputs, int numSamples);
    static void setParameter (Vst2::AEffect* effect, int index, float value);
};
