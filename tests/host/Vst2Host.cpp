/*
 * Loads a VST2 plug-in with dlopen and plays the host's part towards it for the tests. Calls into
 * the plug-in go through the instance's dispatch, getParameter, setParameter and processReplacing;
 * calls back arrive in hostCallback, which finds the instance in AEffect::user and lets it count,
 * record and answer them. The gentle host takes no lock around these calls. The strict host holds
 * one recursive lock around its calls and the callbacks, asks for a chunk in each idle turn and
 * runs an audio thread outside that lock. A caller prepares before it processes, and destroys an
 * instance before the library whose code it runs.
 */
#include "Vst2Host.h"

#include "Vst2Interface.h"
#include "X11ParentWindow.h"
#include "X11WindowManagerAtoms.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <sstream>
#include <thread>
#include <utility>

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

namespace hosttest
{
namespace
{
using vst2::AEffect;

// The answer to audioMasterVersion, both from inside the entry point, where no instance exists
// yet, and from answerCallback later.
constexpr int hostVstVersion = 2400;
/** As many events as a host sends in one block; a flood of notes fits. */
constexpr int maxEventsPerBlock = 4096;

/** How long the strict host waits for its own lock before it counts a breach and goes on. */
constexpr auto hostLockBound = std::chrono::seconds (10);
/** The strict host's audio thread: one effSetProgram call per block of 128 samples at 44.1 kHz. */
constexpr auto audioThreadPeriod = std::chrono::microseconds (2900);
/** Room for the audio thread's timings: 50 minutes of calls. */
constexpr size_t maxAudioThreadCalls = 1 << 20;

/** Set on every thread that has called into a plug-in through this host: the host's threads. A
    callback on a thread without it comes from one of the plug-in's own threads. */
thread_local bool isHostThread = false;
/** Set on the strict host's audio thread, which never takes the host's lock. */
thread_local bool isStrictAudioThread = false;
/** Called from the first callback inside the entry point; see createVst2InstanceCalling. */
thread_local const std::function<void()>* callInsideEntryPoint = nullptr;

class Vst2Instance;

/** The host's time information at the very end of a readable page, before a page that cannot be
    read: a plug-in that reads beyond the structure a host passes stops with a fault. */
class GuardedTimeInfo
{
public:
    // Maps two pages in one piece, closes the second, and places the structure so that its last
    // byte is the last readable one. With pages of 4096 bytes, a structure of 88 bytes would start
    // at offset 4008.
    GuardedTimeInfo()
        : pageBytes (static_cast<size_t> (::sysconf (_SC_PAGESIZE)))
    {
        pages = ::mmap (nullptr, 2 * pageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // Without the closed second page the guard would prove nothing, so a failure here ends the
        // test program instead of letting it go on.
        if (pages == MAP_FAILED || ::mprotect (static_cast<char*> (pages) + pageBytes, pageBytes, PROT_NONE) != 0)
            std::abort();
        // The start is correctly aligned, because both the page size and the structure's size are
        // multiples of its alignment.
        info = new (static_cast<char*> (pages) + pageBytes - sizeof (vst2::VstTimeInfo)) vst2::VstTimeInfo {};
    }

    // Both pages came from one mmap, so one munmap of the full length gives them back.
    ~GuardedTimeInfo() { ::munmap (pages, 2 * pageBytes); }

    // The object owns its mapping; a copy would unmap the same pages a second time.
    GuardedTimeInfo (const GuardedTimeInfo&) = delete;
    GuardedTimeInfo& operator= (const GuardedTimeInfo&) = delete;

    vst2::VstTimeInfo& get() noexcept { return *info; }

private:
    const size_t pageBytes;
    void* pages = nullptr;
    vst2::VstTimeInfo* info = nullptr;
};

/** The host callback keeps the instance in AEffect::user once the plug-in has been created; the
    first calls, made from inside VSTPluginMain, arrive while user is still empty. */
vst2::VstIntPtr hostCallback (AEffect* effect, int opcode, int index, vst2::VstIntPtr value, void* ptr, float opt);

// Owns one created effect from effOpen to effClose. The plug-in may call back from any thread, so
// what callbacks write is kept in atomics or behind a small mutex of its own: the host's lock is
// absent in the gentle host and skipped on the strict audio thread.
class Vst2Instance final : public Vst2PluginInstance
{
public:
    Vst2Instance (AEffect* createdEffect, Vst2HostMode hostMode)
        : effect (createdEffect)
        , mode (hostMode)
    {
        // Must come before effOpen: the callbacks the plug-in makes while it opens then reach this
        // instance and not the bare answers given inside the entry point.
        effect->user = this;
        dispatch (vst2::effOpen);
        if (mode == Vst2HostMode::strict)
        {
            // Sized before the thread starts, so the thread never allocates between its timed
            // calls and the storage does not move while another thread reads it.
            audioCallMicroseconds.resize (maxAudioThreadCalls);
            audioThread = std::thread ([this] { runAudioThread(); });
        }
    }

    // The order matters. The audio thread calls the effect directly, so it ends first; the editor
    // closes and processing stops while the effect still exists; effClose comes last. After
    // closeEffect the dispatcher calls among these steps do nothing.
    ~Vst2Instance() override
    {
        endTheAudioThread();
        closeEditorWindow();
        release();
        dispatch (vst2::effClose);
    }

    /** Calls the plug-in's dispatcher; once the effect is closed, nothing (its memory is gone). */
    vst2::VstIntPtr dispatch (int opcode, int index = 0, vst2::VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        if (isClosed)
            return 0;
        // Marks the thread as the host's and, in the strict host, holds the lock until the plug-in
        // has returned.
        const HostCall call (*this);
        return effect->dispatcher (effect, opcode, index, value, ptr, opt);
    }

    void closeEffect() override
    {
        // The audio thread does not look at isClosed, so it has to be joined before the effect's
        // memory goes.
        endTheAudioThread();
        dispatch (vst2::effClose);
        // Set after the call, since dispatch would otherwise swallow effClose itself. From here on
        // dispatch returns 0, which keeps the destructor from closing the effect twice.
        isClosed = true;
    }

    long long dispatchOpcode (int opcode, int index, long long value, void* ptr, float opt) override
    {
        return static_cast<long long> (dispatch (opcode, index, static_cast<vst2::VstIntPtr> (value), ptr, opt));
    }

    std::vector<double> audioThreadCallMicroseconds() override
    {
        // The acquire pairs with the release store in runAudioThread: each slot below the count
        // read here is completely written, even while the thread goes on measuring. The gentle
        // host has no slots and gives an empty list.
        const auto count = std::min (audioCalls.load (std::memory_order_acquire), audioCallMicroseconds.size());
        return { audioCallMicroseconds.begin(), audioCallMicroseconds.begin() + static_cast<std::ptrdiff_t> (count) };
    }

    // An empty text means no breach. Callbacks on foreign threads are counted in both modes, lock
    // timeouts in the strict host alone.
    std::string hostContractBreaches() override
    {
        std::ostringstream breaches;
        if (const int foreign = foreignThreadCallbacks.load(); foreign > 0)
            breaches << foreign << " callbacks on threads of the plug-in's own (the first: opcode " << firstForeignOpcode.load() << "); ";
        if (const int timeouts = lockTimeouts.load(); timeouts > 0)
            breaches << timeouts << " waits for the host's lock without end (a thread of the plug-in's waits for the host while the host waits for it)";
        return breaches.str();
    }

    PluginIdentity identity() override
    {
        PluginIdentity result;
        result.name = readString (vst2::effGetEffectName, 64);
        result.vendor = readString (vst2::effGetVendorString, 64);
        const auto version = static_cast<unsigned> (dispatch (vst2::effGetVendorVersion));
        // One byte per part, and the top byte is ignored: 0x00010203 becomes "1.2.3".
        result.version = std::to_string ((version >> 16) & 0xff) + "." + std::to_string ((version >> 8) & 0xff) + "." + std::to_string (version & 0xff);
        const auto id = static_cast<std::uint32_t> (effect->uniqueID);
        // Takes the four characters from the highest byte down: 0x41424344 becomes "ABCD".
        for (int shift = 24; shift >= 0; shift -= 8)
            result.uniqueId += static_cast<char> ((id >> shift) & 0xff);
        result.isSynth = (effect->flags & vst2::effFlagsIsSynth) != 0;
        return result;
    }

    int numParameters() override { return effect->numParams; }

    // Reads the parameter's present value and text as its defaults, so they are the defaults only
    // as long as nothing has changed the parameter.
    ParameterInfo parameterInfo (int index) override
    {
        ParameterInfo info;
        info.name = readString (vst2::effGetParamName, 64, index);
        // The name serves as the id here, so two parameters of the same name would share an id.
        info.id = info.name;
        info.defaultNormalised = getParameter (index);
        info.defaultText = readString (vst2::effGetParamDisplay, 64, index);
        return info;
    }

    double parameterNormalised (int index) override { return getParameter (index); }

    void setParameterNormalised (int index, double value) override { setParameter (index, static_cast<float> (value)); }

    // effGetParamDisplay describes the parameter's present value, so the wanted value is set for
    // the moment of the question and the earlier one put back. The plug-in sees two real parameter
    // changes.
    std::string parameterText (int index, double normalised) override
    {
        const float previous = getParameter (index);
        setParameter (index, static_cast<float> (normalised));
        auto text = readString (vst2::effGetParamDisplay, 64, index);
        setParameter (index, previous);
        return text;
    }

    std::optional<double> parameterFromText (int index, const std::string& text) override
    {
        const float previous = getParameter (index);
        // The dispatcher takes a pointer to writable memory, so the plug-in gets a copy and the
        // caller's text stays as it was.
        std::string copy = text;
        if (dispatch (vst2::effString2Parameter, index, 0, copy.data()) == 0)
            return std::nullopt;
        // The plug-in answers by setting the parameter itself; the result is read back from there
        // before the earlier value returns.
        const double result = getParameter (index);
        setParameter (index, previous);
        return result;
    }

    bool offerLayout (int numInputChannels, int numOutputChannels) override
    {
        // An arrangement is a header followed by one speaker record per channel.
        constexpr size_t maxSpeakers = 8;
        // Builds one arrangement in raw bytes, zeroed, with room for eight speaker records
        // whatever the channel count. The type follows the count: 0 is empty, 1 mono, 2 stereo,
        // and anything else is offered as kSpeakerArr30Cine.
        auto makeArrangement = [] (int numChannels) {
            std::vector<std::uint8_t> storage (sizeof (vst2::VstSpeakerArrangement) + maxSpeakers * sizeof (vst2::VstSpeakerProperties), 0);
            auto* arrangement = reinterpret_cast<vst2::VstSpeakerArrangement*> (storage.data());
            arrangement->numChannels = numChannels;
            arrangement->type = numChannels == 0   ? vst2::kSpeakerArrEmpty
                                : numChannels == 1 ? vst2::kSpeakerArrMono
                                : numChannels == 2 ? vst2::kSpeakerArrStereo
                                                   : vst2::kSpeakerArr30Cine;
            return storage;
        };
        auto input = makeArrangement (numInputChannels);
        auto output = makeArrangement (numOutputChannels);
        // The input arrangement travels as an integer in value and the output arrangement in ptr.
        // Both vectors live until the call has returned.
        return dispatch (vst2::effSetSpeakerArrangement, 0, reinterpret_cast<vst2::VstIntPtr> (input.data()), output.data()) != 0;
    }

    // Switches an active plug-in off first, because layout, sample rate and block size are set
    // while processing is stopped. If the layout is refused, the result is false and the instance
    // stays switched off. samplePosition is left as it is, so the song position runs on across a
    // second prepare.
    bool prepare (double sampleRate, int maxBlockSize, int numOutputChannels) override
    {
        release();
        if (! offerLayout (0, numOutputChannels))
            return false;

        outputChannels = numOutputChannels;
        currentSampleRate = sampleRate;
        currentBlockSize = maxBlockSize;
        dispatch (vst2::effSetSampleRate, 0, 0, nullptr, static_cast<float> (sampleRate));
        dispatch (vst2::effSetBlockSize, 0, maxBlockSize);
        // Switching on follows the rate and block size, so the plug-in knows both when it gets
        // ready to play.
        dispatch (vst2::effMainsChanged, 0, 1);
        dispatch (vst2::effStartProcess);
        active = true;
        return true;
    }

    // Undoes prepare in reverse order. A second call, or one before prepare, sends nothing, which
    // lets prepare and the destructor call it freely.
    void release() override
    {
        if (! active)
            return;
        dispatch (vst2::effStopProcess);
        dispatch (vst2::effMainsChanged, 0, 0);
        active = false;
    }

    bool process (std::vector<std::vector<float>>& outputs, int numSamples, const std::vector<MidiEvent>& events) override
    {
        // Refuses a block before prepare, after release or switchOff, or with fewer output vectors
        // than the prepared channels, since the plug-in writes through one pointer per channel.
        if (! active || static_cast<int> (outputs.size()) < outputChannels)
            return false;

        processReplacing (outputs, numSamples, events);
        // Advanced after the call, so a plug-in that asks for the time while it processes gets the
        // position of the block's first sample.
        samplePosition += numSamples;
        return true;
    }

    // Sends the off switch without effStopProcess. As active is cleared, process refuses from then
    // on and a later release sends nothing more.
    void switchOff() override
    {
        dispatch (vst2::effMainsChanged, 0, 0);
        active = false;
    }

    // Goes round the check of active in process, so that a test can make the call a switched-off
    // plug-in may still get. The song position does not move, and the caller must supply enough
    // output vectors itself.
    void processWhileSwitchedOff (std::vector<std::vector<float>>& outputs, int numSamples, const std::vector<MidiEvent>& events) override
    {
        processReplacing (outputs, numSamples, events);
    }

    void setTransport (const Transport& newTransport) override { transport = newTransport; }

    void callBeforeEachProcess (std::function<void()> beforeCall) override { beforeProcess = std::move (beforeCall); }

    int latencySamples() override { return effect->initialDelay; }

    bool takeLatencyChangedNotice() override
    {
        // Reads and clears in one step, so no notice is lost between the two; several notices
        // since the last question count as one.
        return ioChangedNotices.exchange (0) > 0;
    }

    double tailSeconds() override
    {
        const auto samples = dispatch (vst2::effGetTailSize);
        // Converts samples to seconds at the prepared rate: 88200 samples at 44100 Hz are 2
        // seconds.
        return currentSampleRate > 0.0 ? static_cast<double> (samples) / currentSampleRate : 0.0;
    }

    long long tailSizeSamples() override { return static_cast<long long> (dispatch (vst2::effGetTailSize)); }

    bool outputPin (int index, int& flags, std::string& label, size_t& shortLabelLength) override
    {
        // Room behind the record, as hosts leave it: the short label may be written one byte long.
        struct
        {
            vst2::VstPinProperties properties;
            char slack[16];
        } pin {};
        if (dispatch (vst2::effGetOutputProperties, index, 0, &pin.properties) == 0)
            return false;
        flags = pin.properties.flags;
        label = std::string (pin.properties.label, strnlen (pin.properties.label, sizeof (pin.properties.label)));
        // The count may run on into the slack, so a short label that is too long shows up as a
        // length greater than its field. The zeroed record ends the count for a shorter one.
        shortLabelLength = strnlen (pin.properties.shortLabel, sizeof (pin.properties.shortLabel) + sizeof (pin.slack));
        return true;
    }

    int numOutputs() override { return effect->numOutputs; }
    int numInputs() override { return effect->numInputs; }
    long long category() override { return static_cast<long long> (dispatch (vst2::effGetPlugCategory)); }
    long long canDo (const std::string& what) override
    {
        std::string copy = what;
        return static_cast<long long> (dispatch (vst2::effCanDo, 0, 0, copy.data()));
    }

    std::vector<std::uint8_t> saveState() override
    {
        void* data = nullptr;
        // The plug-in stores the address of its own data in data and returns the size. The bytes
        // are copied out at once, so the result does not depend on how long the plug-in keeps
        // them.
        const auto size = dispatch (vst2::effGetChunk, 0, 0, &data);
        if (data == nullptr || size <= 0)
            return {};
        const auto* bytes = static_cast<const std::uint8_t*> (data);
        return { bytes, bytes + size };
    }

    bool loadState (const std::vector<std::uint8_t>& state) override
    {
        auto copy = state;
        return dispatch (vst2::effSetChunk, 0, static_cast<vst2::VstIntPtr> (copy.size()), copy.data()) != 0;
    }

    HostEdits takeHostEdits() override
    {
        // Each counter is taken and cleared on its own, not all four together: an edit made
        // meanwhile on another thread may be split between this result and the next.
        HostEdits edits;
        edits.gesturesBegun = beginEdits.exchange (0);
        edits.gesturesEnded = endEdits.exchange (0);
        edits.valuesReported = automates.exchange (0);
        edits.displayUpdates = displayUpdates.exchange (0);
        return edits;
    }

    bool hasEditor() override { return (effect->flags & vst2::effFlagsHasEditor) != 0; }

    bool openAndCloseEditor (int idleMilliseconds) override
    {
        // A window of its own, apart from editorParent, so resize requests made meanwhile are
        // recorded but do not resize it. It outlives the effEditClose calls below, as the editor
        // sits inside it.
        X11ParentWindow parent (900, 626, preparesXlib());
        if (! parent.isValid())
            return false;

        vst2::ERect* rect = nullptr;
        dispatch (vst2::effEditGetRect, 0, 0, &rect);
        if (dispatch (vst2::effEditOpen, 0, 0, reinterpret_cast<void*> (parent.handle())) == 0)
            return false;

        if (rect == nullptr || rect->right - rect->left <= 0 || rect->bottom - rect->top <= 0)
        {
            // The editor is open by now, so the failure path has to close it too before the parent
            // window goes.
            dispatch (vst2::effEditClose);
            return false;
        }
        idle (idleMilliseconds);
        dispatch (vst2::effEditClose);
        return true;
    }

    // Refuses when a window is already open or the editor reports no usable size. After a failed
    // effEditOpen the parent window is dropped again, and the next call can start afresh.
    bool openEditorWindow() override
    {
        const auto [width, height] = editorSize();
        if (editorParent != nullptr || width <= 0 || height <= 0)
            return false;

        // Stored before effEditOpen, so that an audioMasterSizeWindow callback made while the
        // editor opens finds the window to resize.
        editorParent = std::make_unique<X11ParentWindow> (width, height, preparesXlib());
        if (! editorParent->isValid() || dispatch (vst2::effEditOpen, 0, 0, reinterpret_cast<void*> (editorParent->handle())) == 0)
        {
            editorParent.reset();
            return false;
        }
        return true;
    }

    void closeEditorWindow() override
    {
        if (editorParent == nullptr)
            return;
        // The editor closes before its parent window is destroyed, so it can still take its own
        // window down in order.
        dispatch (vst2::effEditClose);
        editorParent.reset();
    }

    // Destroys the window under an open editor but keeps editorParent, so closeEditorWindow still
    // sends effEditClose afterwards.
    void destroyEditorHostWindow() override
    {
        if (editorParent != nullptr)
            editorParent->destroyWindow();
    }

    std::pair<int, int> editorSize() override
    {
        vst2::ERect* rect = nullptr;
        dispatch (vst2::effEditGetRect, 0, 0, &rect);
        if (rect == nullptr)
            return { 0, 0 };
        return { rect->right - rect->left, rect->bottom - rect->top };
    }

    unsigned long editorHostWindow() override { return editorParent != nullptr ? editorParent->handle() : 0; }

    std::vector<std::pair<int, int>> editorResizeRequests() override
    {
        // Requests may arrive on another thread, so the list is copied under its lock.
        const std::lock_guard<std::mutex> guard (resizeLock);
        return resizeRequests;
    }

    void idle (int milliseconds) override
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
        // The test comes at the end, so even 0 milliseconds gives the plug-in one idle turn.
        do
        {
            idleTurn();
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        } while (std::chrono::steady_clock::now() < end);
    }

    void idleAtPace (int milliseconds, const std::vector<int>& intervalsMs) override
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
        do
        {
            idleTurn();
            // paceStep is kept between calls, so the pattern goes on where the last call left it:
            // with 5 and 20 the waits are 5, 20, 5 and so on. An empty list means 10 ms.
            const int interval = intervalsMs.empty() ? 10 : intervalsMs[paceStep++ % intervalsMs.size()];
            std::this_thread::sleep_for (std::chrono::milliseconds (interval));
        } while (std::chrono::steady_clock::now() < end);
    }

    std::optional<float> lastAutomatedValue (int index) override
    {
        const std::lock_guard<std::mutex> guard (automatedLock);
        const auto found = automatedValues.find (index);
        return found != automatedValues.end() ? std::optional<float> (found->second) : std::nullopt;
    }

    // Arms one hook for one callback. Arming again before it has fired replaces the waiting one.
    void callInsideNextCallback (int opcode, std::function<void()> whileInside) override
    {
        const std::lock_guard<std::mutex> guard (hookLock);
        hookOpcode = opcode;
        hook = std::move (whileInside);
    }

    vst2::VstIntPtr onHostCallback (int opcode, int index, vst2::VstIntPtr value, void* ptr, float opt)
    {
        // The counter is raised for each foreign callback, but the opcode is kept for the first
        // alone.
        if (! isHostThread && foreignThreadCallbacks++ == 0)
            firstForeignOpcode.store (opcode);

        // The hook is moved out under hookLock and run after that lock is released, so it can arm
        // another hook or let a second thread call back without a deadlock on it.
        std::function<void()> whileInside;
        {
            const std::lock_guard<std::mutex> guard (hookLock);
            if (hook != nullptr && hookOpcode == opcode)
                whileInside = std::exchange (hook, nullptr);
        }
        if (whileInside != nullptr)
            whileInside();

        // Taken after the hook has run. When the callback comes from inside a host call on the
        // same thread, the strict host's lock is already held and is simply entered once more.
        const HostLockHold hold (*this);
        return answerCallback (opcode, index, value, ptr, opt);
    }

    AEffect* const effect;

private:
    /** Holds the strict host's lock for its scope (not on its audio thread); nothing for the
        gentle host. A wait without end is given up and counted. */
    class HostLockHold
    {
    public:
        explicit HostLockHold (Vst2Instance& instance)
            : owner (instance)
        {
            // The audio thread must not wait for whatever the other host threads are doing, so
            // neither its calls nor its callbacks take the lock.
            if (owner.mode != Vst2HostMode::strict || isStrictAudioThread)
                return;
            isHeld = owner.hostLock.try_lock_for (hostLockBound);
            if (! isHeld)
                ++owner.lockTimeouts;
        }

        ~HostLockHold()
        {
            // After a timeout the lock belongs to another thread, so it is released only if it was
            // really obtained.
            if (isHeld)
                owner.hostLock.unlock();
        }

        HostLockHold (const HostLockHold&) = delete;
        HostLockHold& operator= (const HostLockHold&) = delete;

    private:
        Vst2Instance& owner;
        bool isHeld = false;
    };

    /** One call of the host's into the plug-in: its thread is the host's, and the strict host
        holds its lock. */
    class HostCall
    {
    public:
        explicit HostCall (Vst2Instance& instance)
            : hold (instance)
        {
        }

    private:
        struct MarkThread
        {
            // The mark is not taken back when the call ends: the thread counts as the host's for
            // the rest of its life, for all instances.
            MarkThread() noexcept { isHostThread = true; }
        };

        MarkThread mark; // before the lock's wait: a thread waiting for it is the host's already
        HostLockHold hold;
    };

    float getParameter (int index)
    {
        const HostCall call (*this);
        return effect->getParameter (effect, index);
    }

    void setParameter (int index, float value)
    {
        const HostCall call (*this);
        effect->setParameter (effect, index, value);
    }

    bool preparesXlib() const { return mode == Vst2HostMode::gentle; }

    /** One turn of the host's idle loop: the editor's idle call and, for the strict host, the
        chunk an undo step or an autosave takes between two of them. */
    void idleTurn()
    {
        dispatch (vst2::effEditIdle);
        if (mode == Vst2HostMode::strict)
        {
            // The chunk itself is thrown away; what counts is that the plug-in has to produce one
            // while its editor is open and the audio thread is running.
            void* data = nullptr;
            dispatch (vst2::effGetChunk, 0, 0, &data);
        }
    }

    /** Stops the strict host's audio thread, if it runs. */
    void endTheAudioThread()
    {
        // False in the gentle host, where no thread was started, and after an earlier join, so
        // closeEffect and the destructor can both call this.
        if (! audioThread.joinable())
            return;
        stopAudioThread.store (true);
        audioThread.join();
    }

    /** The strict host's audio thread: effSetProgram every period, each call timed. */
    void runAudioThread()
    {
        // This thread calls the dispatcher without a HostCall, so it has to mark itself.
        isHostThread = true;
        isStrictAudioThread = true;
        auto next = std::chrono::steady_clock::now();
        while (! stopAudioThread.load())
        {
            const auto start = std::chrono::steady_clock::now();
            // Called directly and without the lock, so it can overlap with any call another host
            // thread is making.
            effect->dispatcher (effect, vst2::effSetProgram, 0, 0, nullptr, 0.0f);
            const auto took = std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count();
            const auto slot = audioCalls.load (std::memory_order_relaxed);
            // Once the slots are full the calls go on, but their times are no longer kept.
            if (slot < audioCallMicroseconds.size())
            {
                audioCallMicroseconds[slot] = took;
                // Published after the slot is written; with the order reversed, a reader could
                // count a time that is not there yet.
                audioCalls.store (slot + 1, std::memory_order_release);
            }
            // Counted from the planned time and not from now. After a call of 10 ms the next ones
            // follow without sleep until the schedule of 2.9 ms is caught up.
            next += audioThreadPeriod;
            std::this_thread::sleep_until (next);
        }
    }

    // Opcodes not listed get 0. Events are counted or noted here and read later through the take
    // and last-value methods.
    vst2::VstIntPtr answerCallback (int opcode, int index, vst2::VstIntPtr value, void* ptr, float opt)
    {
        switch (opcode)
        {
            case vst2::audioMasterVersion:
                return hostVstVersion;
            case vst2::audioMasterIOChanged:
                ++ioChangedNotices;
                return 1;
            // The musician's edits, from whichever thread made them, and the display update.
            case vst2::audioMasterAutomate:
            {
                // Keeps the latest value per parameter index for lastAutomatedValue, whichever
                // thread reported it.
                const std::lock_guard<std::mutex> guard (automatedLock);
                automatedValues[index] = opt;
                ++automates;
                return 0;
            }
            case vst2::audioMasterBeginEdit:
                ++beginEdits;
                return 0;
            case vst2::audioMasterEndEdit:
                ++endEdits;
                return 0;
            case vst2::audioMasterUpdateDisplay:
                ++displayUpdates;
                return 0;
            case vst2::audioMasterCanDo:
                return ptr != nullptr && std::strcmp (static_cast<const char*> (ptr), "sizeWindow") == 0 ? 1 : 0;
            case vst2::audioMasterSizeWindow:
            {
                // The host's window takes the size the editor asks for.
                {
                    // The inner scope frees resizeLock before the window is resized, so readers of
                    // the list do not wait for X11. The width comes in index and the height in
                    // value.
                    const std::lock_guard<std::mutex> guard (resizeLock);
                    resizeRequests.emplace_back (index, static_cast<int> (value));
                }
                if (editorParent != nullptr)
                    editorParent->resize (index, static_cast<int> (value));
                return 1;
            }
            case vst2::audioMasterGetTime:
                // Without a transport the plug-in gets a null pointer and has to cope with a host
                // that offers no time.
                return transport.hasTransport ? reinterpret_cast<vst2::VstIntPtr> (fillTimeInfo()) : 0;
            case vst2::audioMasterGetSampleRate:
                return static_cast<vst2::VstIntPtr> (currentSampleRate);
            case vst2::audioMasterGetBlockSize:
                return currentBlockSize;
            case vst2::audioMasterGetProductString:
                // The callback passes no length, so this text and the vendor's must stay short
                // enough for the buffer the plug-in provides.
                std::strcpy (static_cast<char*> (ptr), "Cantiflora test host");
                return 1;
            case vst2::audioMasterGetVendorString:
                std::strcpy (static_cast<char*> (ptr), "Quillmoore tests");
                return 1;
            default:
                return 0;
        }
    }

    std::string readString (int opcode, size_t capacity, int index = 0)
    {
        // The zeroed spare 64 bytes take a text somewhat longer than the given capacity and still
        // leave a terminator behind it.
        std::vector<char> text (capacity + 64, 0);
        dispatch (opcode, index, 0, text.data());
        return text.data();
    }

    /** Sends the events, then makes one processReplacing call into outputs, sized to numSamples. */
    void processReplacing (std::vector<std::vector<float>>& outputs, int numSamples, const std::vector<MidiEvent>& events)
    {
        // The events go first, in a call of their own, because they belong to the block that
        // follows; their offsets count from its first sample.
        sendEvents (events);

        std::vector<float*> outputPointers;
        for (auto& channel : outputs)
        {
            // Resized before its address is taken, since a resize may move the samples.
            channel.resize (static_cast<size_t> (numSamples));
            outputPointers.push_back (channel.data());
        }

        // The plug-in is offered a layout without inputs, so there is a list to pass but no
        // samples behind it.
        float* noInputs[1] = { nullptr };
        const HostCall call (*this);
        // Runs inside the host call, directly before processReplacing, so in the strict host it
        // already holds the lock.
        if (beforeProcess)
            beforeProcess();
        effect->processReplacing (effect, noInputs, outputPointers.data(), numSamples);
    }

    void sendEvents (const std::vector<MidiEvent>& events)
    {
        // A block without events sends no effProcessEvents at all.
        if (events.empty())
            return;

        // Events beyond maxEventsPerBlock are dropped, in the order given: of 5000 the first 4096
        // are sent.
        const auto count = std::min<size_t> (events.size(), maxEventsPerBlock);
        // Events and list are members, not locals, because a plug-in may keep their addresses
        // until processReplacing, which comes after this method has returned. Both have their full
        // size before an address is taken, so nothing moves in the loop.
        midiEvents.assign (count, {});
        eventStorage.assign (sizeof (vst2::VstEvents) + count * sizeof (vst2::VstEvent*), 0);
        auto* list = reinterpret_cast<vst2::VstEvents*> (eventStorage.data());
        list->numEvents = static_cast<int> (count);
        for (size_t i = 0; i < count; ++i)
        {
            auto& event = midiEvents[i];
            event.type = vst2::kVstMidiType;
            event.byteSize = sizeof (vst2::VstMidiEvent);
            event.deltaFrames = events[i].sampleOffset;
            event.midiData[0] = events[i].status;
            event.midiData[1] = events[i].data1;
            event.midiData[2] = events[i].data2;
            list->events[i] = reinterpret_cast<vst2::VstEvent*> (&event);
        }
        dispatch (vst2::effProcessEvents, 0, 0, list);
    }

    vst2::VstTimeInfo* fillTimeInfo()
    {
        // One structure per instance, overwritten by each request, so a pointer handed out earlier
        // shows the newer values.
        auto& timeInfo = guardedTimeInfo.get();
        timeInfo = {};
        timeInfo.sampleRate = currentSampleRate;
        timeInfo.samplePos = static_cast<double> (samplePosition);
        timeInfo.tempo = transport.tempo;
        timeInfo.timeSigNumerator = 4;
        timeInfo.timeSigDenominator = 4;
        // Quarter notes since the start: 88200 samples at 44100 Hz are 2 seconds, which at tempo
        // 120 makes 2 * 120 / 60 = 4.
        timeInfo.ppqPos = timeInfo.samplePos / currentSampleRate * transport.tempo / 60.0;
        timeInfo.flags = vst2::kVstTempoValid | vst2::kVstPpqPosValid | vst2::kVstTransportPlaying;
        if (transport.hasSmpte)
        {
            constexpr int smpteFramesPerSecond = 25;
            constexpr int subframesPerFrame = 80;
            timeInfo.smpteFrameRate = vst2::kVstSmpte25fps;
            // A start two seconds into the timecode, counted in subframes: 2 * 25 * 80 = 4000.
            timeInfo.smpteOffset = 2 * smpteFramesPerSecond * subframesPerFrame;
            timeInfo.flags |= vst2::kVstSmpteValid;
        }
        return &timeInfo;
    }

    // True between a successful prepare and the next release or switchOff.
    bool active = false;
    int outputChannels = 2;
    double currentSampleRate = 44100.0;
    int currentBlockSize = 512;
    // Samples played through process since the instance was made.
    long long samplePosition = 0;
    std::atomic<int> ioChangedNotices { 0 };
    std::atomic<int> automates { 0 };
    std::atomic<int> beginEdits { 0 };
    std::atomic<int> endEdits { 0 };
    std::atomic<int> displayUpdates { 0 };
    Transport transport;
    GuardedTimeInfo guardedTimeInfo;
    std::vector<vst2::VstMidiEvent> midiEvents;
    std::vector<std::uint8_t> eventStorage;
    std::unique_ptr<X11ParentWindow> editorParent;
    std::function<void()> beforeProcess;
    std::mutex resizeLock;
    std::vector<std::pair<int, int>> resizeRequests;
    std::size_t paceStep = 0;

    const Vst2HostMode mode;
    std::mutex automatedLock;
    std::map<int, float> automatedValues;
    std::mutex hookLock;
    int hookOpcode = 0;
    std::function<void()> hook;
    // Recursive, because a callback made inside a host call takes it again on the same thread;
    // timed, so that a deadlock ends in a counted breach and not in a test that hangs.
    std::recursive_timed_mutex hostLock;
    std::atomic<int> foreignThreadCallbacks { 0 };
    std::atomic<int> firstForeignOpcode { 0 };
    std::atomic<int> lockTimeouts { 0 };
    std::vector<double> audioCallMicroseconds;
    std::atomic<size_t> audioCalls { 0 };
    std::atomic<bool> stopAudioThread { false };
    /** Set once the host closed the effect (closeEffect). */
    bool isClosed = false;
    std::thread audioThread;
};

vst2::VstIntPtr hostCallback (AEffect* effect, int opcode, int index, vst2::VstIntPtr value, void* ptr, float opt)
{
    // Inside the entry point the effect may still be null or have no user, so both are checked
    // before the instance is used.
    if (effect != nullptr && effect->user != nullptr)
        return static_cast<Vst2Instance*> (effect->user)->onHostCallback (opcode, index, value, ptr, opt);

    if (opcode != vst2::audioMasterVersion)
        return 0;
    // Cleared before it is called, so it runs once even if the plug-in asks for the version again
    // meanwhile. The pointer is per thread: the entry point must ask on the thread that called
    // createVst2InstanceCalling.
    if (const auto* whileInside = std::exchange (callInsideEntryPoint, nullptr))
        (*whileInside)();
    return hostVstVersion;
}

class Vst2Library final : public PluginLibrary
{
public:
    Vst2Library (void* openedHandle, Vst2HostMode hostMode)
        : handle (openedHandle)
        , mode (hostMode)
    {
        // The strict host runs on a desktop: a window manager made its atoms before the host
        // started (this library's JUCE reads them as soon as the first effect is made). The
        // gentle host sets its X error handler before it loads a plug-in, as hosts do at start.
        if (mode == Vst2HostMode::strict)
            desktopAtoms = std::make_unique<X11WindowManagerAtoms>();
        else
            X11ParentWindow::prepareXlib();
    }

    // Unloads the plug-in's code, so instances made by this library must be destroyed first; each
    // destructor still calls into it.
    ~Vst2Library() override { dlclose (handle); }

    std::unique_ptr<PluginInstance> createInstance() override
    {
        using EntryPoint = AEffect* (*)(vst2::audioMasterCallback);
        auto entry = reinterpret_cast<EntryPoint> (dlsym (handle, "VSTPluginMain"));
        if (entry == nullptr)
            return nullptr;

        // The entry point is called without a HostCall, so the thread is marked here.
        isHostThread = true;
        AEffect* effect = entry (hostCallback);
        // A null effect or a wrong magic number means there is no usable AEffect, and nothing
        // further is called on it.
        if (effect == nullptr || effect->magic != vst2::kEffectMagic)
            return nullptr;

        // The instance takes over the effect and ends it with effClose.
        return std::make_unique<Vst2Instance> (effect, mode);
    }

private:
    void* const handle;
    const Vst2HostMode mode;
    std::unique_ptr<X11WindowManagerAtoms> desktopAtoms;
};
} // namespace

std::unique_ptr<PluginLibrary> loadVst2Library (const std::string& path, std::string& error, Vst2HostMode mode)
{
    // RTLD_NOW resolves the functions at once, so an unresolved one fails here and not in the
    // middle of a test. RTLD_LOCAL keeps the plug-in's symbols from serving libraries loaded
    // later.
    void* handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        error = dlerror();
        return nullptr;
    }

    // Both exported names are required, although createInstance calls VSTPluginMain.
    if (dlsym (handle, "VSTPluginMain") == nullptr || dlsym (handle, "main") == nullptr)
    {
        error = "missing VST2 entry points";
        dlclose (handle);
        return nullptr;
    }

    // The library object owns the handle from here and closes it in its destructor.
    return std::make_unique<Vst2Library> (handle, mode);
}

std::unique_ptr<PluginInstance> createVst2InstanceCalling (PluginLibrary& library, const std::function<void()>& whileInside)
{
    callInsideEntryPoint = &whileInside;
    auto instance = library.createInstance();
    // If the entry point never asked for the version, the pointer is still set. It is cleared here
    // because whileInside need not outlive this call, and a later createInstance must not run it.
    callInsideEntryPoint = nullptr;
    return instance;
}
} // namespace hosttest
