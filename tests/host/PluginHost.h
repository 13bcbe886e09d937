#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/** A small plug-in host for the tests: it loads a built deliverable with dlopen and drives it only
    through its format's entry points, as a music host would. One implementation per format. */
namespace hosttest
{
/** A short MIDI message at a sample position of the next block. */
struct MidiEvent
{
    int sampleOffset = 0;
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
};

/** What the host sees of one parameter. */
struct ParameterInfo
{
    std::string id;   // the format's identifier (CLAP: the parameter's text id is not in the ABI; the host uses its name)
    std::string name; // display name
    double defaultNormalised = 0.0;
    std::string defaultText;
    int numSteps = 0; // 0 for a continuous parameter
};

/** Identity of the loaded plug-in as the format reports it. */
struct PluginIdentity
{
    std::string name;
    std::string vendor;
    std::string version;
    std::string uniqueId; // VST2: the four-character id; CLAP: the descriptor id
    bool isSynth = false;
};

/** Host-side transport for the next blocks. */
struct Transport
{
    bool hasTransport = true;
    double tempo = 120.0;
    /** VST2: the time information also marks its SMPTE fields valid (25 fps, an offset of 2 s). */
    bool hasSmpte = false;
};

/** What the plug-in told the host about its parameters: the musician's edits, which a host in
    automation write or touch mode records, and the refreshes it asked for, which it does not. */
struct HostEdits
{
    int gesturesBegun = 0;  // VST2 audioMasterBeginEdit; CLAP gesture-begin events
    int gesturesEnded = 0;  // VST2 audioMasterEndEdit; CLAP gesture-end events
    int valuesReported = 0; // VST2 audioMasterAutomate; CLAP parameter value events
    int displayUpdates = 0; // VST2 audioMasterUpdateDisplay
    int valueRescans = 0;   // CLAP params.rescan with CLAP_PARAM_RESCAN_VALUES
    int dirtyMarks = 0;     // CLAP state.mark_dirty

    int edits() const { return gesturesBegun + gesturesEnded + valuesReported; }

    /** Adds what the host was told later on. */
    HostEdits& operator+= (const HostEdits& more)
    {
        gesturesBegun += more.gesturesBegun;
        gesturesEnded += more.gesturesEnded;
        valuesReported += more.valuesReported;
        displayUpdates += more.displayUpdates;
        valueRescans += more.valueRescans;
        dirtyMarks += more.dirtyMarks;
        return *this;
    }
};

class PluginInstance
{
public:
    virtual ~PluginInstance() = default;

    virtual PluginIdentity identity() = 0;

    virtual int numParameters() = 0;
    virtual ParameterInfo parameterInfo (int index) = 0;
    virtual double parameterNormalised (int index) = 0;
    /** Host automation: sets the value that the next process call sees. */
    virtual void setParameterNormalised (int index, double value) = 0;
    virtual std::string parameterText (int index, double normalised) = 0;
    virtual std::optional<double> parameterFromText (int index, const std::string& text) = 0;

    /** Activates processing at a rate and maximum block size with the given output channels. */
    virtual bool prepare (double sampleRate, int maxBlockSize, int numOutputChannels = 2) = 0;
    virtual void release() = 0;

    /** Renders one block into outputs[channel][sample]; returns false when the plug-in refused. */
    virtual bool process (std::vector<std::vector<float>>& outputs, int numSamples, const std::vector<MidiEvent>& events) = 0;
    /** Has every later process call run beforeCall on the thread that calls into the plug-in, right
        before the call (its events already handed over): the caller's thread for VST2, the
        instance's audio thread for CLAP. An empty function for none. Set it while no block renders. */
    virtual void callBeforeEachProcess (std::function<void()> beforeCall) = 0;

    virtual void setTransport (const Transport& transport) = 0;

    virtual int latencySamples() = 0;
    /** True once the plug-in has told the host that its latency changed since the last call. */
    virtual bool takeLatencyChangedNotice() = 0;
    virtual double tailSeconds() = 0;

    virtual std::vector<std::uint8_t> saveState() = 0;
    virtual bool loadState (const std::vector<std::uint8_t>& state) = 0;

    /** What the plug-in has told the host about its parameters since the last call. The CLAP host
        first flushes the parameters, so that changes waiting for a flush are counted. */
    virtual HostEdits takeHostEdits() = 0;

    virtual bool hasEditor() = 0;
    /** Opens the editor in a host window (X11), lets it run for a moment and closes it. */
    virtual bool openAndCloseEditor (int idleMilliseconds) = 0;
    /** Runs the plug-in's main-thread work (timers, idle) for a while. */
    virtual void idle (int milliseconds) = 0;
    /** Runs the plug-in's main-thread work for a while at a pace of the host's own, taking the
        intervals in turn: a VST2 host calls effEditIdle once per interval, a CLAP host calls every
        timer once per interval whatever period it asked for, and its descriptors as soon as they
        are ready. */
    virtual void idleAtPace (int milliseconds, const std::vector<int>& intervalsMs) = 0;

    /** Opens the editor in a new X11 window of the host's, sized as the plug-in asks, at host
        scale 1; false when it could not. The window follows the plug-in's resize requests. */
    virtual bool openEditorWindow() = 0;
    virtual void closeEditorWindow() = 0;
    /** Destroys the host's X11 window that holds the editor while the editor is still open, as a
        host does when the window manager closes that window (WM_DELETE_WINDOW); the editor stays
        until closeEditorWindow. */
    virtual void destroyEditorHostWindow() = 0;
    /** The editor's size as the plug-in reports it to the host; (0, 0) without an editor. */
    virtual std::pair<int, int> editorSize() = 0;
    /** The host's X11 window that holds the editor; 0 without one. */
    virtual unsigned long editorHostWindow() = 0;
    /** The sizes the plug-in asked the host's window to take, oldest first. */
    virtual std::vector<std::pair<int, int>> editorResizeRequests() = 0;

    /** What the plug-in did against the threads its host gave it, in words; empty when nothing.
        The VST2 host counts its callbacks made on a thread that never called into the plug-in
        (one of the plug-in's own) and, as the strict host, its waits for its own lock that
        found no end. */
    virtual std::string hostContractBreaches() { return {}; }
};

/** A loaded deliverable. Unloading (destruction) calls dlclose; every instance must be gone by then. */
class PluginLibrary
{
public:
    virtual ~PluginLibrary() = default;

    virtual std::unique_ptr<PluginInstance> createInstance() = 0;
};

enum class Format
{
    vst2,
    clap,
    /** The VST2 deliverable in a host that serialises its calls under a lock, as some do
        (Vst2HostMode::strict). */
    vst2StrictHost
};

const char* formatName (Format format);

inline bool isVst2 (Format format)
{
    return format != Format::clap;
}

/** Path of the built deliverable, taken from the build (CANTIFLORA_VST2_PATH, CANTIFLORA_CLAP_PATH). */
std::string deliverablePath (Format format);

/** Loads format's deliverable into library and makes instance; false, explained in error, when
    either fails. */
bool loadWithInstance (Format format, std::unique_ptr<PluginLibrary>& library, std::unique_ptr<PluginInstance>& instance, std::string& error);

/** Closes instance's editor, then lets instance and library go; returns the host-contract
    breaches the instance saw (empty when there is no instance). */
std::string unloadWithInstance (std::unique_ptr<PluginLibrary>& library, std::unique_ptr<PluginInstance>& instance);

/** Loads a deliverable; returns null and explains in error when it cannot be loaded. */
std::unique_ptr<PluginLibrary> loadLibrary (Format format, const std::string& path, std::string& error);
} // namespace hosttest
