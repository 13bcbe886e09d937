#pragma once

#include "ClapAbiExtensions.h"

namespace clapadapter
{
/** The host as one plug-in instance sees it: the clap_host record and the host extensions it
    offers. Extensions are queried once, in the plug-in's init on the main thread (a host's
    extensions must not be asked for earlier); an extension whose functions are missing counts as
    absent. Every call is safe when the extension is absent. */
class ClapHostServices
{
public:
    explicit ClapHostServices (const clapabi::clap_host* hostToUse) noexcept;

    /** Queries the host's extensions. Main thread, from clap_plugin.init. */
    void queryExtensions() noexcept;

    bool hasTimerSupport() const noexcept { return timers != nullptr; }
    bool hasPosixFdSupport() const noexcept { return fds != nullptr; }
    bool hasGui() const noexcept { return gui != nullptr; }

    /** Any thread; the host's log is thread-safe. Not for the audio thread. */
    void log (clapabi::clap_log_severity severity, const char* message) const noexcept;

    /** Any thread. */
    void requestRestart() const noexcept;
    /** Any thread: the host will call clap_plugin.on_main_thread. */
    void requestCallback() const noexcept;
    /** Any thread but the audio thread: the host will call process or params.flush. */
    void requestParameterFlush() const noexcept;
    /** Any thread: asks the host to resize the embedded editor (physical pixels). */
    bool requestResize (std::uint32_t width, std::uint32_t height) const noexcept;

    /** Main thread. */
    void rescanParameters (clapabi::clap_param_rescan_flags flags) const noexcept;
    void markDirty() const noexcept;
    void latencyChanged() const noexcept;
    bool registerTimer (std::uint32_t periodMs, clapabi::clap_id& timerId) const noexcept;
    void unregisterTimer (clapabi::clap_id timerId) const noexcept;
    bool registerFd (int fd, clapabi::clap_posix_fd_flags_t flags) const noexcept;
    void unregisterFd (int fd) const noexcept;

private:
    template <typename Extension>
    const Extension* query (const char* id) const noexcept;

    const clapabi::clap_host* host;
    const clapabi::clap_host_log* hostLog = nullptr;
    const clapabi::clap_host_params* params = nullptr;
    const clapabi::clap_host_state* state = nullptr;
    const clapabi::clap_host_latency* latency = nullptr;
    const clapabi::clap_host_gui* gui = nullptr;
    const clapabi::clap_host_timer_support* timers = nullptr;
    const clapabi::clap_host_posix_fd_support* fds = nullptr;
};
} // namespace clapadapter
