/*
 * Implements the host side of the CLAP conversation: the callbacks the plug-in calls, the
 * main-thread loop that answers them, and the X11 window that holds its editor. Callbacks find
 * their instance through host_data and mostly just record a notice or set an atomic flag. idle
 * then turns the flags into calls on the main thread and also serves timers, file descriptors and
 * resize requests. The notices are shared between threads and guarded by lock, whereas the timer
 * and descriptor maps have no lock and belong to the main thread.
 */
#include "ClapHost.h"

#include "ClapHostInternals.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <cstring>
#include <poll.h>

namespace hosttest
{
using namespace clapdetail;

/** The host's functions as the plug-in calls them. */
struct ClapInstance::HostCallbacks
{
    static ClapInstance& self (const clapabi::clap_host* host) { return *static_cast<ClapInstance*> (host->host_data); }

    // Records the breach and returns, so the callback still does its work. violation takes the
    // instance's lock, which is not recursive, so callbacks must call this before they lock it
    // themselves; the other order would deadlock.
    static void mainOnly (const clapabi::clap_host* host, const char* what)
    {
        if (! self (host).isMainThread())
            self (host).violation (std::string (what) + " off the main thread");
    }

    // CLAP lets any thread ask for this, so it only sets a flag and counts the request. The
    // restart itself is left to the main thread.
    static void requestRestart (const clapabi::clap_host* host)
    {
        auto& instance = self (host);
        instance.restartRequested = true;
        const std::lock_guard<std::mutex> guard (instance.lock);
        ++instance.noticed.restartRequests;
    }

    static void requestProcess (const clapabi::clap_host* host)
    {
        const std::lock_guard<std::mutex> guard (self (host).lock);
        ++self (host).noticed.processRequests;
    }

    static void requestCallback (const clapabi::clap_host* host) { self (host).callbackRequested = true; }

    static void log (const clapabi::clap_host* host, clapabi::clap_log_severity, const char* message)
    {
        const std::lock_guard<std::mutex> guard (self (host).lock);
        self (host).noticed.logMessages.emplace_back (message != nullptr ? message : "");
    }

    static bool isMainThread (const clapabi::clap_host* host) { return self (host).isMainThread(); }
    static bool isAudioThread (const clapabi::clap_host* host) { return self (host).isAudioThread(); }

    static void rescan (const clapabi::clap_host* host, clapabi::clap_param_rescan_flags flags)
    {
        mainOnly (host, "params.rescan");
        // CLAP allows parameter info to change only while the plug-in is inactive; rescans with
        // other flags pass at any time.
        if ((flags & clapabi::CLAP_PARAM_RESCAN_INFO) != 0 && self (host).isActive)
            self (host).violation ("params.rescan(INFO) while active");
        const std::lock_guard<std::mutex> guard (self (host).lock);
        self (host).noticed.rescans.push_back (flags);
    }

    static void clear (const clapabi::clap_host* host, clapabi::clap_id, clapabi::clap_param_clear_flags) { mainOnly (host, "params.clear"); }

    static void requestFlush (const clapabi::clap_host* host)
    {
        // CLAP forbids this request on the audio thread. It is noted as a violation but still
        // served like any other.
        if (self (host).isAudioThread())
            self (host).violation ("params.request_flush on the audio thread");
        self (host).flushRequested = true;
        const std::lock_guard<std::mutex> guard (self (host).lock);
        ++self (host).noticed.flushRequests;
    }

    static void markDirty (const clapabi::clap_host* host)
    {
        mainOnly (host, "state.mark_dirty");
        const std::lock_guard<std::mutex> guard (self (host).lock);
        ++self (host).noticed.markDirty;
    }

    static void latencyChanged (const clapabi::clap_host* host)
    {
        mainOnly (host, "latency.changed");
        // The latency may change while activation is under way, which isActivating marks, but not
        // during normal active running.
        if (self (host).isActive && ! self (host).isActivating)
            self (host).violation ("latency.changed while active");
        self (host).latencyNotice = true;
        const std::lock_guard<std::mutex> guard (self (host).lock);
        ++self (host).noticed.latencyChanged;
    }

    static void resizeHintsChanged (const clapabi::clap_host*) {}

    static bool requestResize (const clapabi::clap_host* host, std::uint32_t width, std::uint32_t height)
    {
        const std::lock_guard<std::mutex> guard (self (host).lock);
        self (host).noticed.resizeRequests.emplace_back (width, height);
        return true;
    }

    static bool requestShow (const clapabi::clap_host*) { return true; }
    static bool requestHide (const clapabi::clap_host*) { return true; }
    static void closed (const clapabi::clap_host*, bool) {}

    static bool registerTimer (const clapabi::clap_host* host, std::uint32_t periodMs, clapabi::clap_id* id)
    {
        mainOnly (host, "timer_support.register_timer");
        auto& instance = self (host);
        // Without a place to return the id, the plug-in could never unregister the timer, so
        // nothing is registered.
        if (id == nullptr)
            return false;
        *id = instance.nextTimerId++;
        // A stored period of 0 would leave the timer due on every pass of idle, so that poll never
        // waits; it becomes 1 ms. The first due time uses the period as given, so 0 is due at
        // once.
        instance.timers[*id] = { std::max<std::uint32_t> (periodMs, 1), Clock::now() + std::chrono::milliseconds (periodMs) };
        return true;
    }

    static bool unregisterTimer (const clapabi::clap_host* host, clapabi::clap_id id)
    {
        mainOnly (host, "timer_support.unregister_timer");
        return self (host).timers.erase (id) > 0;
    }

    // A descriptor that is already registered gives false and keeps its old flags; changing them
    // takes modifyFd.
    static bool registerFd (const clapabi::clap_host* host, int fd, clapabi::clap_posix_fd_flags_t flags)
    {
        mainOnly (host, "posix_fd_support.register_fd");
        return self (host).fds.emplace (fd, flags).second;
    }

    static bool modifyFd (const clapabi::clap_host* host, int fd, clapabi::clap_posix_fd_flags_t flags)
    {
        mainOnly (host, "posix_fd_support.modify_fd");
        auto& fds = self (host).fds;
        const auto it = fds.find (fd);
        if (it == fds.end())
            return false;
        it->second = flags;
        return true;
    }

    static bool unregisterFd (const clapabi::clap_host* host, int fd)
    {
        mainOnly (host, "posix_fd_support.unregister_fd");
        return self (host).fds.erase (fd) > 0;
    }

    // The plug-in gets pointers to these tables, so they are static and outlive each instance. The
    // initialisers follow the field order of the ABI structs, and the functions they name must be
    // declared above them.
    static inline const clapabi::clap_host_log logExtension { log };
    static inline const clapabi::clap_host_thread_check threadCheck { isMainThread, isAudioThread };
    static inline const clapabi::clap_host_params params { rescan, clear, requestFlush };
    static inline const clapabi::clap_host_state state { markDirty };
    static inline const clapabi::clap_host_latency latency { latencyChanged };
    static inline const clapabi::clap_host_gui gui { resizeHintsChanged, requestResize, requestShow, requestHide, closed };
    static inline const clapabi::clap_host_timer_support timerSupport { registerTimer, unregisterTimer };
    static inline const clapabi::clap_host_posix_fd_support fdSupport { registerFd, modifyFd, unregisterFd };

    static const void* getExtension (const clapabi::clap_host* host, const char* id)
    {
        const auto& options = self (host).options;
        // An extension switched off in the options stays in the list with a null pointer, so the
        // plug-in gets the same answer as for an unknown id.
        const std::pair<const char*, const void*> offered[] = {
            { clapabi::CLAP_EXT_LOG, &logExtension },
            { clapabi::CLAP_EXT_THREAD_CHECK, &threadCheck },
            { clapabi::CLAP_EXT_PARAMS, &params },
            { clapabi::CLAP_EXT_STATE, &state },
            { clapabi::CLAP_EXT_LATENCY, &latency },
            { clapabi::CLAP_EXT_GUI, options.offerGui ? &gui : nullptr },
            { clapabi::CLAP_EXT_TIMER_SUPPORT, options.offerTimerSupport ? &timerSupport : nullptr },
            { clapabi::CLAP_EXT_POSIX_FD_SUPPORT, options.offerPosixFdSupport ? &fdSupport : nullptr },
        };
        for (const auto& [name, extension] : offered)
            if (id != nullptr && std::strcmp (id, name) == 0)
                return extension;
        return nullptr;
    }
};

void ClapInstance::connectHost()
{
    host.clap_version = clapabi::CLAP_VERSION;
    // HostCallbacks::self casts this pointer back, so the instance must stay at its address for as
    // long as the plug-in lives.
    host.host_data = this;
    host.name = "Cantiflora test host";
    host.vendor = "Quillmoore";
    host.url = "";
    host.version = "1.0";
    host.get_extension = HostCallbacks::getExtension;
    host.request_restart = HostCallbacks::requestRestart;
    host.request_process = HostCallbacks::requestProcess;
    host.request_callback = HostCallbacks::requestCallback;
}

void ClapInstance::violation (const std::string& what)
{
    const std::lock_guard<std::mutex> guard (lock);
    noticed.violations.push_back (what);
}

// Main-thread services: callbacks, restarts, timers, file descriptors --------------------------------

void ClapInstance::serviceMainThread()
{
    // The flag is cleared before the call, so a request made from within on_main_thread is kept
    // for the next pass.
    if (callbackRequested.exchange (false))
        plugin->on_main_thread (plugin);

    if (options.restartsWhenAsked)
        restartAsRequested();

    if (flushRequested.exchange (false))
        flushParameters();
}

void ClapInstance::drainX11()
{
    auto* x = static_cast<Display*> (display);
    // XNextEvent blocks on an empty queue, hence the XPending check. The events are discarded;
    // reading them keeps the queue from growing.
    while (x != nullptr && XPending (x) > 0)
    {
        XEvent event;
        XNextEvent (x, &event);
    }
}

void ClapInstance::idle (int milliseconds)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds (milliseconds);

    for (;;)
    {
        serviceMainThread();
        followResizeRequests();
        drainX11();

        const auto now = Clock::now();
        const auto* timerSupport = extension<clapabi::clap_plugin_timer_support> (clapabi::CLAP_EXT_TIMER_SUPPORT);
        // Due timers are collected first and called afterwards, because on_timer may register or
        // unregister timers and so change the map being walked.
        std::vector<std::uint32_t> due;
        for (auto& [id, timer] : timers)
            if (timer.due <= now)
            {
                due.push_back (id);
                // With a 30 ms period and a due time of 100, a pass at 105 sets 130. A pass at 200
                // sets 200, so a late timer does not replay each missed tick.
                if (timerPaceMs.empty())
                    timer.due = std::max (timer.due + std::chrono::milliseconds (timer.periodMs), now);
                else
                    timer.due = now + std::chrono::milliseconds (timerPaceMs[paceStep++ % timerPaceMs.size()]);
            }
        for (const auto id : due)
            if (timerSupport != nullptr && timers.count (id) != 0)
                timerSupport->on_timer (plugin, id);

        // Checked after the services and timers, so even idle (0) does one round of them.
        if (Clock::now() >= deadline)
            break;

        auto wakeAt = deadline;
        for (const auto& entry : timers)
            wakeAt = std::min (wakeAt, entry.second.due);

        std::vector<pollfd> polled;
        for (const auto& [fd, flags] : fds)
        {
            short events = 0;
            if ((flags & clapabi::CLAP_POSIX_FD_READ) != 0)
                events |= POLLIN;
            if ((flags & clapabi::CLAP_POSIX_FD_WRITE) != 0)
                events |= POLLOUT;
            polled.push_back ({ fd, events, 0 });
        }

        // A timer due in 3 ms gives a timeout of 3, one due in 40 ms gives 5, and an overdue one
        // gives 0, which polls without waiting.
        const auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds> (wakeAt - Clock::now()).count();
        // Wakes at least every few milliseconds for requests made from other threads.
        const int timeout = static_cast<int> (std::clamp<long long> (waitMs, 0, 5));
        // A timeout and an interrupted poll both start a new pass, where the timers are looked at
        // again.
        if (poll (polled.data(), polled.size(), timeout) <= 0)
            continue;

        const auto* fdSupport = extension<clapabi::clap_plugin_posix_fd_support> (clapabi::CLAP_EXT_POSIX_FD_SUPPORT);
        for (const auto& entry : polled)
        {
            // The descriptor is looked up again because an earlier on_fd call in this loop may
            // have unregistered it.
            if (entry.revents == 0 || fdSupport == nullptr || fds.count (entry.fd) == 0)
                continue;

            clapabi::clap_posix_fd_flags_t flags = 0;
            if ((entry.revents & POLLIN) != 0)
                flags |= clapabi::CLAP_POSIX_FD_READ;
            if ((entry.revents & POLLOUT) != 0)
                flags |= clapabi::CLAP_POSIX_FD_WRITE;
            // poll reports these conditions even when they were not asked for, so they reach the
            // plug-in whatever flags it registered.
            if ((entry.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
                flags |= clapabi::CLAP_POSIX_FD_ERROR;
            fdSupport->on_fd (plugin, entry.fd, flags);
        }
    }
}

// A timer that is already scheduled first fires at its old due time and follows the given
// intervals from then on. An empty list leaves the plug-in's own periods in force.
void ClapInstance::idleAtPace (int milliseconds, const std::vector<int>& intervalsMs)
{
    timerPaceMs = intervalsMs;
    idle (milliseconds);
    timerPaceMs.clear();
}

// Returns a copy made under the lock, so the caller can read it while the audio thread goes on
// recording.
ClapInstance::Notices ClapInstance::notices()
{
    const std::lock_guard<std::mutex> guard (lock);
    return noticed;
}

// In order of registration, as ids only count up; a period registered as 0 shows up as 1.
std::vector<std::uint32_t> ClapInstance::registeredTimerPeriods()
{
    std::vector<std::uint32_t> periods;
    for (const auto& entry : timers)
        periods.push_back (entry.second.periodMs);
    return periods;
}

std::vector<int> ClapInstance::registeredFds()
{
    std::vector<int> result;
    for (const auto& entry : fds)
        result.push_back (entry.first);
    return result;
}

// Editor --------------------------------------------------------------------------------------------

bool ClapInstance::hasEditor()
{
    const auto* gui = extension<clapabi::clap_plugin_gui> (clapabi::CLAP_EXT_GUI);
    // The last argument asks for an embedded editor, not a floating window, matching the create
    // call in openEditor.
    return gui != nullptr && gui->is_api_supported (plugin, clapabi::CLAP_WINDOW_API_X11, false);
}

namespace
{
// Like every host that uses Xlib, the test host keeps X errors from ending the process (Xlib's
// default handler exits). A bare X server without a window manager lacks atoms such as
// _NET_WM_PID that windows are tagged with, which the server answers with harmless errors.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

bool ClapInstance::openEditor()
{
    XSetErrorHandler (ignoreXError);

    const auto* gui = extension<clapabi::clap_plugin_gui> (clapabi::CLAP_EXT_GUI);
    if (gui == nullptr || editorCreated)
        return false;

    auto* x = XOpenDisplay (nullptr);
    if (x == nullptr)
        return false;
    // Stored before the steps that can fail, so that closeEditor can release the connection, and
    // the editor if it was created, after a false return.
    display = x;

    editorCreated = gui->create (plugin, clapabi::CLAP_WINDOW_API_X11, false);
    std::uint32_t width = 0, height = 0;
    // The size is needed before the parent window can be made, as X11 does not accept a window of
    // zero width or height.
    if (! editorCreated || ! gui->set_scale (plugin, 1.0) || ! gui->get_size (plugin, &width, &height) || width == 0 || height == 0)
        return false;

    parentWindow = XCreateSimpleWindow (x, DefaultRootWindow (x), 0, 0, width, height, 0, 0, 0);
    XMapWindow (x, parentWindow);
    // Waits until the server has handled the window's creation. A plug-in with its own X
    // connection could otherwise name a parent the server does not know yet.
    XSync (x, False);

    clapabi::clap_window window {};
    window.api = clapabi::CLAP_WINDOW_API_X11;
    window.x11 = parentWindow;
    return gui->set_parent (plugin, &window) && gui->show (plugin);
}

// Takes the parent window away while the plug-in's editor still exists. Setting parentWindow to 0
// keeps closeEditor from destroying it a second time and stops followResizeRequests; the display
// stays open for closeEditor.
void ClapInstance::destroyEditorHostWindow()
{
    if (auto* x = static_cast<Display*> (display); x != nullptr && parentWindow != 0)
    {
        XDestroyWindow (x, parentWindow);
        XSync (x, False);
        parentWindow = 0;
    }
}

// The plug-in's editor goes before the parent window, since destroying an X11 window also destroys
// its children. With the fields reset at the end, a second call finds nothing to close, so the
// destructor can call it in any state.
void ClapInstance::closeEditor()
{
    if (const auto* gui = extension<clapabi::clap_plugin_gui> (clapabi::CLAP_EXT_GUI); gui != nullptr && editorCreated)
    {
        gui->hide (plugin);
        gui->destroy (plugin);
    }
    editorCreated = false;

    if (auto* x = static_cast<Display*> (display))
    {
        if (parentWindow != 0)
            XDestroyWindow (x, parentWindow);
        XCloseDisplay (x);
    }
    display = nullptr;
    parentWindow = 0;
}

std::pair<int, int> ClapInstance::editorSize()
{
    const auto* gui = extension<clapabi::clap_plugin_gui> (clapabi::CLAP_EXT_GUI);
    std::uint32_t width = 0, height = 0;
    if (gui == nullptr || ! editorCreated || ! gui->get_size (plugin, &width, &height))
        return { 0, 0 };
    return { static_cast<int> (width), static_cast<int> (height) };
}

std::vector<std::pair<int, int>> ClapInstance::editorResizeRequests()
{
    std::vector<std::pair<int, int>> result;
    for (const auto& [width, height] : notices().resizeRequests)
        result.emplace_back (static_cast<int> (width), static_cast<int> (height));
    return result;
}

void ClapInstance::followResizeRequests()
{
    // The host's window takes the size the editor asked for, as a host that accepts the request does.
    const auto requests = notices().resizeRequests;
    // If one request was followed and three are now recorded, only the third is applied and the
    // count becomes 3. Without a window the count stays as it is, so earlier requests wait until
    // there is one.
    auto* x = static_cast<Display*> (display);
    if (requests.size() == followedResizeRequests || x == nullptr || parentWindow == 0)
        return;

    followedResizeRequests = requests.size();
    XResizeWindow (x, parentWindow, requests.back().first, requests.back().second);
    XFlush (x);
}

bool ClapInstance::openAndCloseEditor (int idleMilliseconds)
{
    const bool opened = openEditor();
    if (opened)
        idle (idleMilliseconds);
    // Also runs after a failed open, which may have left the display or the editor behind.
    closeEditor();
    return opened;
}

} // namespace hosttest
