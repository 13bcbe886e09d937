#pragma once

#include "PluginHost.h"

#include <ClapAbiExtensions.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

/** The CLAP side of the test host: loads a .clap with dlopen (or takes an entry linked into the
    test) and drives it only through the CLAP ABI, as a music host does. The thread that creates an
    instance is its main thread; process, start/stop_processing, reset and active flushes run on an
    audio thread of the instance's own. Calls the plug-in makes into the host from a thread the ABI
    does not allow are recorded as violations. */
namespace hosttest
{
/** What the test host offers the plug-in. */
struct ClapHostOptions
{
    bool offerTimerSupport = true;
    bool offerPosixFdSupport = true;
    bool offerGui = true;
    /** The host restarts the plug-in as soon as it asks (at the host's next main-thread work);
        otherwise it waits until the test calls restartAsRequested, as a host may take its time. */
    bool restartsWhenAsked = true;
};

/** A parameter event that the plug-in sent to the host. */
struct ClapOutputEvent
{
    std::uint16_t type = 0;
    std::uint32_t paramId = 0;
    double value = 0.0;
};

class ClapInstance final : public PluginInstance
{
public:
    ClapInstance (const clapabi::clap_plugin_factory& factory, const clapabi::clap_plugin_descriptor& descriptor, const ClapHostOptions& options);
    ~ClapInstance() override;

    /** False when create_plugin or init failed. */
    bool isValid() const noexcept { return plugin != nullptr; }

    PluginIdentity identity() override;
    int numParameters() override;
    ParameterInfo parameterInfo (int index) override;
    double parameterNormalised (int index) override;
    void setParameterNormalised (int index, double value) override;
    std::string parameterText (int index, double normalised) override;
    std::optional<double> parameterFromText (int index, const std::string& text) override;
    /** Activates and starts processing; the output port then has numOutputChannels channels. */
    bool prepare (double sampleRate, int maxBlockSize, int numOutputChannels = 2) override;
    void release() override;
    bool process (std::vector<std::vector<float>>& outputs, int numSamples, const std::vector<MidiEvent>& events) override;
    void callBeforeEachProcess (std::function<void()> beforeCall) override { beforeProcess = std::move (beforeCall); }
    void setTransport (const Transport& transport) override;
    int latencySamples() override;
    bool takeLatencyChangedNotice() override;
    double tailSeconds() override;
    std::vector<std::uint8_t> saveState() override;
    bool loadState (const std::vector<std::uint8_t>& state) override;
    HostEdits takeHostEdits() override;
    bool hasEditor() override;
    bool openAndCloseEditor (int idleMilliseconds) override;
    void idle (int milliseconds) override;
    void idleAtPace (int milliseconds, const std::vector<int>& intervalsMs) override;
    bool openEditorWindow() override { return openEditor(); }
    void closeEditorWindow() override { closeEditor(); }
    void destroyEditorHostWindow() override;
    std::pair<int, int> editorSize() override;
    unsigned long editorHostWindow() override { return parentWindow; }
    std::vector<std::pair<int, int>> editorResizeRequests() override;

    // CLAP-only access for the CLAP tests.
    const clapabi::clap_plugin& clapPlugin() const noexcept { return *plugin; }
    template <typename Extension>
    const Extension* extension (const char* id) const
    {
        return static_cast<const Extension*> (plugin->get_extension (plugin, id));
    }

    /** What the output buffers hold before the plug-in writes them. */
    static constexpr float unwrittenSample = 1.0e6f;

    /** One process call with events of the test's own making (they must stay alive for the call),
        merged by time with the pending parameter changes. Returns the plug-in's status. */
    clapabi::clap_process_status processEvents (std::vector<std::vector<float>>& outputs,
                                                int numSamples,
                                                const std::vector<const clapabi::clap_event_header*>& events);
    /** params.flush with the pending parameter changes: on the audio thread while active, else here. */
    void flushParameters();
    /** reset on the audio thread. */
    void resetPlugin();
    /** Deactivates and activates the plug-in again if it asked for that and is active; true when it
        did. Main thread. */
    bool restartAsRequested();
    /** Runs a function on the instance's audio thread and waits for it. */
    void runOnAudioThread (const std::function<void()>& function);

    /** Parameter events the plug-in sent in its last process or flush. */
    std::vector<ClapOutputEvent> takeOutputEvents();
    /** The largest number of bytes one stream call moves (0: no limit). */
    void setStreamChunkBytes (std::size_t bytes) { streamChunkBytes = bytes; }

    /** X11 editor steps: a parent window of the host's own, then the gui calls. */
    bool openEditor();
    void closeEditor();
    unsigned long editorParentWindow() const noexcept { return parentWindow; }

    struct Notices
    {
        int restartRequests = 0;
        int processRequests = 0;
        int latencyChanged = 0;
        int flushRequests = 0;
        int markDirty = 0;
        int restartsPerformed = 0;
        std::vector<std::uint32_t> rescans;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> resizeRequests;
        std::vector<std::string> violations;
        std::vector<std::string> logMessages;
    };
    /** What the plug-in asked of the host so far. Main thread. */
    Notices notices();
    std::vector<std::uint32_t> registeredTimerPeriods();
    std::vector<int> registeredFds();

private:
    class AudioThread;
    struct HostCallbacks;

    void connectHost();
    void serviceMainThread();
    void restart();
    void violation (const std::string& what);
    bool isMainThread() const noexcept { return std::this_thread::get_id() == mainThread; }
    bool isAudioThread() const noexcept;
    double normalisedFromPlain (int index, double plain);
    double plainFromNormalised (int index, double normalised);
    void drainX11();
    void followResizeRequests();

    ClapHostOptions options;
    clapabi::clap_host host {};
    const clapabi::clap_plugin* plugin = nullptr;
    const clapabi::clap_plugin_descriptor* descriptor = nullptr;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::unique_ptr<AudioThread> audioThread;

    std::mutex lock; // guards notices and output events against the audio thread
    Notices noticed;
    std::vector<ClapOutputEvent> outputEvents;
    std::atomic<bool> callbackRequested { false };
    std::atomic<bool> restartRequested { false };
    std::atomic<bool> flushRequested { false };
    std::atomic<bool> latencyNotice { false };

    struct Timer
    {
        std::uint32_t periodMs;
        std::chrono::steady_clock::time_point due;
    };
    std::map<std::uint32_t, Timer> timers;
    /** The host's own timer pace while idleAtPace runs; empty: the periods the plug-in asked for. */
    std::vector<int> timerPaceMs;
    std::size_t paceStep = 0;
    std::uint32_t nextTimerId = 1;
    std::map<int, std::uint32_t> fds;

    bool isActive = false;
    bool isActivating = false;
    bool isProcessing = false;
    double sampleRate = 44100.0;
    int maxBlockSize = 0;
    int outputChannels = 2;
    int lastLatency = 0;
    int latencyAtActivation = 0;
    std::int64_t steadyTime = 0;
    Transport transport;
    std::vector<clapabi::clap_event_param_value> pendingParameterEvents;
    std::size_t streamChunkBytes = 0;
    std::function<void()> beforeProcess;

    void* display = nullptr;
    unsigned long parentWindow = 0;
    bool editorCreated = false;
    std::size_t followedResizeRequests = 0;
    std::size_t countedRescans = 0;
    int countedDirtyMarks = 0;
};

class ClapLibrary final : public PluginLibrary
{
public:
    ClapLibrary (void* handle, const clapabi::clap_plugin_entry& entry, const clapabi::clap_plugin_factory& factory, const ClapHostOptions& options);
    ~ClapLibrary() override;

    std::unique_ptr<PluginInstance> createInstance() override;
    /** Null when the plug-in cannot be created. */
    std::unique_ptr<ClapInstance> createClapInstance();

    const clapabi::clap_plugin_entry& entry() const noexcept { return pluginEntry; }
    const clapabi::clap_plugin_factory& factory() const noexcept { return pluginFactory; }

private:
    void* handle;
    const clapabi::clap_plugin_entry& pluginEntry;
    const clapabi::clap_plugin_factory& pluginFactory;
    ClapHostOptions options;
};

/** Loads a .clap: dlopen (RTLD_NOW | RTLD_LOCAL), clap_entry, init(path), the plug-in factory.
    Destroying the library calls deinit, then dlclose. */
std::unique_ptr<PluginLibrary> loadClapLibrary (const std::string& path, std::string& error);
std::unique_ptr<ClapLibrary> loadClapLibrary (const std::string& path, std::string& error, const ClapHostOptions& options);

/** Opens an entry that is linked into the test itself: init, factory; deinit on destruction. */
std::unique_ptr<ClapLibrary> openClapEntry (const clapabi::clap_plugin_entry& entry, std::string& error, const ClapHostOptions& options = {});
} // namespace hosttest
