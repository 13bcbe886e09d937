/*
 * Wraps the host's record and its extensions for one instance, so that callers need no null checks
 * of their own. queryExtensions fetches the extension records and drops those that lack a required
 * function. Until it has run their pointers are null, and the calls that depend on them do nothing
 * or return false. Restart and callback requests use the host record directly and work without it.
 */
#include "ClapHostServices.h"

namespace clapadapter
{
// Keeps the pointer without calling the host, so the record must outlive this object.
ClapHostServices::ClapHostServices (const clapabi::clap_host* hostToUse) noexcept
    : host (hostToUse)
{
}

template <typename Extension>
const Extension* ClapHostServices::query (const char* id) const noexcept
{
    if (host == nullptr || host->get_extension == nullptr)
        return nullptr;

    // The cast is unchecked: the id passed in must belong to the Extension type named by the
    // caller.
    return static_cast<const Extension*> (host->get_extension (host, id));
}

void ClapHostServices::queryExtensions() noexcept
{
    // A record is kept whole or not at all, which is why the calls further down test just its
    // pointer.
    hostLog = query<clapabi::clap_host_log> (clapabi::CLAP_EXT_LOG);
    if (hostLog != nullptr && hostLog->log == nullptr)
        hostLog = nullptr;

    params = query<clapabi::clap_host_params> (clapabi::CLAP_EXT_PARAMS);
    // One missing function discards the whole record: without request_flush, rescanParameters does
    // nothing either.
    if (params != nullptr && (params->rescan == nullptr || params->clear == nullptr || params->request_flush == nullptr))
        params = nullptr;

    state = query<clapabi::clap_host_state> (clapabi::CLAP_EXT_STATE);
    if (state != nullptr && state->mark_dirty == nullptr)
        state = nullptr;

    latency = query<clapabi::clap_host_latency> (clapabi::CLAP_EXT_LATENCY);
    if (latency != nullptr && latency->changed == nullptr)
        latency = nullptr;

    gui = query<clapabi::clap_host_gui> (clapabi::CLAP_EXT_GUI);
    if (gui != nullptr && gui->request_resize == nullptr)
        gui = nullptr;

    timers = query<clapabi::clap_host_timer_support> (clapabi::CLAP_EXT_TIMER_SUPPORT);
    // A timer that could not be unregistered is no use, so registerTimer then fails and
    // ClapHostEventLoop falls back to self-driven.
    if (timers != nullptr && (timers->register_timer == nullptr || timers->unregister_timer == nullptr))
        timers = nullptr;

    fds = query<clapabi::clap_host_posix_fd_support> (clapabi::CLAP_EXT_POSIX_FD_SUPPORT);
    // When this is null, ClapHostEventLoop creates no listener and leaves JUCE's queue to the
    // timer.
    if (fds != nullptr && (fds->register_fd == nullptr || fds->unregister_fd == nullptr))
        fds = nullptr;
}

void ClapHostServices::log (clapabi::clap_log_severity severity, const char* message) const noexcept
{
    if (hostLog != nullptr)
        hostLog->log (host, severity, message);
}

void ClapHostServices::requestRestart() const noexcept
{
    // queryExtensions does not vet the host record's own functions, so they are tested at the
    // call.
    if (host != nullptr && host->request_restart != nullptr)
        host->request_restart (host);
}

void ClapHostServices::requestCallback() const noexcept
{
    if (host != nullptr && host->request_callback != nullptr)
        host->request_callback (host);
}

void ClapHostServices::requestParameterFlush() const noexcept
{
    if (params != nullptr)
        params->request_flush (host);
}

bool ClapHostServices::requestResize (std::uint32_t width, std::uint32_t height) const noexcept
{
    // False means either that the extension is absent or that the host refused.
    return gui != nullptr && gui->request_resize (host, width, height);
}

void ClapHostServices::rescanParameters (clapabi::clap_param_rescan_flags flags) const noexcept
{
    if (params != nullptr)
        params->rescan (host, flags);
}

void ClapHostServices::markDirty() const noexcept
{
    if (state != nullptr)
        state->mark_dirty (host);
}

void ClapHostServices::latencyChanged() const noexcept
{
    if (latency != nullptr)
        latency->changed (host);
}

bool ClapHostServices::registerTimer (std::uint32_t periodMs, clapabi::clap_id& timerId) const noexcept
{
    // Set first, so the caller gets an invalid id when there is no timer support or the host fails
    // without writing one.
    timerId = clapabi::CLAP_INVALID_ID;
    return timers != nullptr && timers->register_timer (host, periodMs, &timerId);
}

void ClapHostServices::unregisterTimer (clapabi::clap_id timerId) const noexcept
{
    if (timers != nullptr)
        timers->unregister_timer (host, timerId);
}

bool ClapHostServices::registerFd (int fd, clapabi::clap_posix_fd_flags_t flags) const noexcept
{
    return fds != nullptr && fds->register_fd (host, fd, flags);
}

void ClapHostServices::unregisterFd (int fd) const noexcept
{
    if (fds != nullptr)
        fds->unregister_fd (host, fd);
}
} // namespace clapadapter
