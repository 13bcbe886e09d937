#pragma once

#include "PluginHost.h"

#include <functional>

namespace hosttest
{
/** How the VST2 host treats the plug-in.

    gentle: calls the plug-in from whichever thread the test uses and takes every callback as it
    comes; it prepares Xlib for threads and keeps X errors from ending the process.

    strict: as hosts that serialise everything said to a plug-in: every call into the plug-in and
    every callback it makes hold one lock of the host's per plug-in (a recursive one: the thread
    that holds it may call again). Its idle turns call effEditIdle and then, as an undo step or an
    autosave does, effGetChunk. An audio thread of its own calls effSetProgram every 2.9 ms,
    without that lock, as hosts do from their audio thread, and times each call. It leaves Xlib
    as it finds it: no thread preparation, no X error handler. A wait for its lock that lasts 10 s
    is given up and counted as a breach: a thread of the plug-in's waits for the host while the
    host waits for it. */
enum class Vst2HostMode
{
    gentle,
    strict
};

/** What a VST2 host can ask beyond the common surface. */
class Vst2PluginInstance : public PluginInstance
{
public:
    /** Offers input and output arrangements of the given channel counts; true when accepted. */
    virtual bool offerLayout (int inputChannels, int outputChannels) = 0;
    virtual long long tailSizeSamples() = 0;
    /** Output pin properties; shortLabelLength counts the short label without its terminator. */
    virtual bool outputPin (int index, int& flags, std::string& label, size_t& shortLabelLength) = 0;
    virtual int numOutputs() = 0;
    virtual int numInputs() = 0;
    virtual long long category() = 0;
    virtual long long canDo (const std::string& what) = 0;
    /** Sends the events, then makes one processReplacing call whether or not the host has switched
        the plug-in on: before the first prepare or after release, as some hosts do. */
    virtual void processWhileSwitchedOff (std::vector<std::vector<float>>& outputs, int numSamples, const std::vector<MidiEvent>& events) = 0;
    /** Sends effMainsChanged off whether or not the plug-in is on. */
    virtual void switchOff() = 0;
    /** Calls the plug-in's dispatcher with opcode and its arguments, as the host does. */
    virtual long long dispatchOpcode (int opcode, int index = 0, long long value = 0, void* ptr = nullptr, float opt = 0.0f) = 0;
    /** The strict host's audio thread: how long each of its effSetProgram calls took, in
        microseconds, oldest first; empty for the gentle host. */
    virtual std::vector<double> audioThreadCallMicroseconds() = 0;
    /** The value the plug-in last reported for a parameter (audioMasterAutomate); empty when it
        reported none. */
    virtual std::optional<float> lastAutomatedValue (int index) = 0;
    /** Closes the effect (effClose alone, whatever is open), as a host that deletes it; the host's
        later calls reach nothing. */
    virtual void closeEffect() = 0;
    /** Calls whileInside from inside the plug-in's next callback with opcode, on the thread that
        makes it, before the host answers it. */
    virtual void callInsideNextCallback (int opcode, std::function<void()> whileInside) = 0;
};

/** Loads a VST2 deliverable through its exported VSTPluginMain. */
std::unique_ptr<PluginLibrary> loadVst2Library (const std::string& path, std::string& error, Vst2HostMode mode = Vst2HostMode::gentle);

/** Creates an instance of a VST2 library and calls whileInside from the first callback that the
    plug-in makes inside its entry point (audioMasterVersion), on the creating thread, before the
    entry point returns. */
std::unique_ptr<PluginInstance> createVst2InstanceCalling (PluginLibrary& library, const std::function<void()>& whileInside);
} // namespace hosttest
