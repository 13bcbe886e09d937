/*
 * Answers the host's questions and calls for each CLAP extension the plug-in offers, through
 * constant tables of plain functions that find looks up by id. Callbacks that need the instance
 * get it from ready, which gives null until the plug-in is initialised; they then return false or
 * 0, or do nothing. Editor calls take a further step through withGui, which enters the message
 * loop's main-thread scope before handing over the ClapGui. The tables hold no per-instance state,
 * so all instances share them and their addresses stay good while the library is loaded.
 */
#include "ClapExtensions.h"

#include "ClapAbiExtensions.h"
#include "ClapCallGuard.h"
#include "ClapPlugin.h"

#include <cstring>

namespace clapadapter::ClapExtensions
{
namespace
{
/** The instance behind a plug-in pointer, or null before init. */
ClapPlugin* ready (const clapabi::clap_plugin* plugin) noexcept
{
    if (plugin == nullptr || plugin->plugin_data == nullptr)
        return nullptr;

    // Reached only with a non-null plugin_data, which is what leads back to the instance.
    auto& instance = ClapPlugin::from (plugin);
    return instance.isInitialised() ? &instance : nullptr;
}

void copyName (char (&destination)[clapabi::CLAP_NAME_SIZE], const char* name) noexcept
{
    // strncpy writes no terminator when the name fills the space, so the last byte is set by hand;
    // a longer name is cut short.
    std::strncpy (destination, name, sizeof (destination) - 1);
    destination[sizeof (destination) - 1] = '\0';
}

// Audio ports: one stereo main output, no input. --------------------------------------------------

std::uint32_t audioPortCount (const clapabi::clap_plugin*, bool isInput)
{
    return isInput ? 0u : 1u;
}

bool audioPortGet (const clapabi::clap_plugin*, std::uint32_t index, bool isInput, clapabi::clap_audio_port_info* info)
{
    // Accepts just the port that audioPortCount announces: output, index 0. The two functions have
    // to change together.
    if (isInput || index != 0 || info == nullptr)
        return false;

    // Clearing the whole struct first leaves no stray bytes in the fields or in the name after its
    // end.
    std::memset (info, 0, sizeof (*info));
    info->id = 0;
    copyName (info->name, "Output");
    info->flags = clapabi::CLAP_AUDIO_PORT_IS_MAIN;
    info->channel_count = 2;
    info->port_type = clapabi::CLAP_PORT_STEREO;
    // There is no input port to share a buffer with, so no in-place pair is named.
    info->in_place_pair = clapabi::CLAP_INVALID_ID;
    return true;
}

const clapabi::clap_plugin_audio_ports audioPorts{ audioPortCount, audioPortGet };

// Note ports: one input, CLAP and MIDI dialects, CLAP preferred. ----------------------------------

std::uint32_t notePortCount (const clapabi::clap_plugin*, bool isInput)
{
    return isInput ? 1u : 0u;
}

bool notePortGet (const clapabi::clap_plugin*, std::uint32_t index, bool isInput, clapabi::clap_note_port_info* info)
{
    // The mirror image of the audio ports: here the single port is an input.
    if (! isInput || index != 0 || info == nullptr)
        return false;

    std::memset (info, 0, sizeof (*info));
    info->id = 0;
    // Supported dialects form a bit mask, while the preferred one is a single bit that must also
    // be in the mask.
    info->supported_dialects = clapabi::CLAP_NOTE_DIALECT_CLAP | clapabi::CLAP_NOTE_DIALECT_MIDI;
    info->preferred_dialect = clapabi::CLAP_NOTE_DIALECT_CLAP;
    copyName (info->name, "Notes");
    return true;
}

const clapabi::clap_plugin_note_ports notePorts{ notePortCount, notePortGet };

// Parameters ----------------------------------------------------------------------------------------

std::uint32_t paramsCount (const clapabi::clap_plugin* plugin)
{
    auto* instance = ready (plugin);
    return instance != nullptr ? instance->getParameters().count() : 0u;
}

bool paramsGetInfo (const clapabi::clap_plugin* plugin, std::uint32_t index, clapabi::clap_param_info* info)
{
    auto* instance = ready (plugin);
    // The null tests come first in the chain, so info is dereferenced only when it is there. An
    // exception while the info is filled in reaches the host as false.
    return instance != nullptr && info != nullptr && guardedCall (false, [&] { return instance->getParameters().getInfo (index, *info); });
}

bool paramsGetValue (const clapabi::clap_plugin* plugin, clapabi::clap_id id, double* value)
{
    auto* instance = ready (plugin);
    return instance != nullptr && value != nullptr && instance->getParameters().getValue (id, *value);
}

bool paramsValueToText (const clapabi::clap_plugin* plugin, clapabi::clap_id id, double value, char* buffer, std::uint32_t capacity)
{
    auto* instance = ready (plugin);
    return instance != nullptr && guardedCall (false, [&] { return instance->getParameters().valueToText (id, value, buffer, capacity); });
}

bool paramsTextToValue (const clapabi::clap_plugin* plugin, clapabi::clap_id id, const char* text, double* value)
{
    auto* instance = ready (plugin);
    // value is tested here because it is passed on as a reference.
    return instance != nullptr && value != nullptr && guardedCall (false, [&] { return instance->getParameters().textToValue (id, text, *value); });
}

void paramsFlush (const clapabi::clap_plugin* plugin, const clapabi::clap_input_events* in, const clapabi::clap_output_events* out)
{
    // CLAP lets the host flush on the audio thread while the plug-in is active and on the main
    // thread otherwise, so whatever is added here has to suit both.
    if (auto* instance = ready (plugin))
        instance->flushParameters (in, out);
}

const clapabi::clap_plugin_params params{ paramsCount, paramsGetInfo, paramsGetValue, paramsValueToText, paramsTextToValue, paramsFlush };

// State ---------------------------------------------------------------------------------------------

bool stateSave (const clapabi::clap_plugin* plugin, const clapabi::clap_ostream* stream)
{
    auto* instance = ready (plugin);
    // An exception while saving counts as a failed save: the host gets false, though part of the
    // data may already be in the stream.
    return instance != nullptr && stream != nullptr && guardedCall (false, [&] { return instance->saveState (*stream); });
}

bool stateLoad (const clapabi::clap_plugin* plugin, const clapabi::clap_istream* stream)
{
    auto* instance = ready (plugin);
    // False stands for a missing stream, an instance that is not ready, a refused state and an
    // exception alike.
    return instance != nullptr && stream != nullptr && guardedCall (false, [&] { return instance->loadState (*stream); });
}

const clapabi::clap_plugin_state state{ stateSave, stateLoad };

// Latency, tail, render -----------------------------------------------------------------------------

std::uint32_t latencyGet (const clapabi::clap_plugin* plugin)
{
    auto* instance = ready (plugin);
    return instance != nullptr ? instance->latencySamples() : 0u;
}

const clapabi::clap_plugin_latency latency{ latencyGet };

std::uint32_t tailGet (const clapabi::clap_plugin* plugin)
{
    auto* instance = ready (plugin);
    return instance != nullptr ? instance->tailSamples() : 0u;
}

const clapabi::clap_plugin_tail tail{ tailGet };

bool renderHasHardRealtimeRequirement (const clapabi::clap_plugin*)
{
    // The plug-in does not need to run in real time, which leaves the host free to render offline.
    return false;
}

bool renderSet (const clapabi::clap_plugin* plugin, clapabi::clap_plugin_render_mode mode)
{
    auto* instance = ready (plugin);
    return instance != nullptr && instance->setRenderMode (mode);
}

const clapabi::clap_plugin_render render{ renderHasHardRealtimeRequirement, renderSet };

// GUI -----------------------------------------------------------------------------------------------

/** Runs a gui call on the main thread as JUCE's message thread, shielded from exceptions. */
template <typename Function>
bool withGui (const clapabi::clap_plugin* plugin, Function&& function)
{
    // The instance is checked before the scope is built, as the scope needs that instance's
    // message loop.
    auto* instance = ready (plugin);
    if (instance == nullptr)
        return false;

    return guardedCall (false, [&] {
        // The scope lives until function has returned and its result is formed. It sits inside the
        // guarded lambda, so an exception unwinds it before being turned into false.
        const ClapMessageLoop::MainThreadScope scope (instance->getMessageLoop());
        return function (instance->getGui());
    });
}

bool guiIsApiSupported (const clapabi::clap_plugin*, const char* api, bool isFloating)
{
    return ClapGui::isApiSupported (api, isFloating);
}

bool guiGetPreferredApi (const clapabi::clap_plugin*, const char** api, bool* isFloating)
{
    // Both pointers are tested before either is written, so a false result leaves the host's
    // variables untouched.
    if (api == nullptr || isFloating == nullptr)
        return false;

    *api = clapabi::CLAP_WINDOW_API_X11;
    *isFloating = false;
    return true;
}

bool guiCreate (const clapabi::clap_plugin* plugin, const char* api, bool isFloating)
{
    return withGui (plugin, [&] (ClapGui& gui) { return gui.create (api, isFloating); });
}

void guiDestroy (const clapabi::clap_plugin* plugin)
{
    withGui (plugin, [] (ClapGui& gui) {
        gui.destroy();
        // Only there because withGui needs a bool; the host's destroy call has no result to carry
        // it.
        return true;
    });
}

bool guiSetScale (const clapabi::clap_plugin* plugin, double scale)
{
    return withGui (plugin, [&] (ClapGui& gui) { return gui.setScale (scale); });
}

bool guiGetSize (const clapabi::clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height)
{
    return width != nullptr && height != nullptr && withGui (plugin, [&] (ClapGui& gui) { return gui.getSize (*width, *height); });
}

bool guiCanResize (const clapabi::clap_plugin* plugin)
{
    return withGui (plugin, [] (ClapGui& gui) { return gui.canResize(); });
}

bool guiGetResizeHints (const clapabi::clap_plugin* plugin, clapabi::clap_gui_resize_hints* hints)
{
    return hints != nullptr && withGui (plugin, [&] (ClapGui& gui) { return gui.getResizeHints (*hints); });
}

bool guiAdjustSize (const clapabi::clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height)
{
    // Both lengths go in and out: gui.adjustSize receives the host's proposal by reference and can
    // overwrite it with the size it settles on.
    return width != nullptr && height != nullptr && withGui (plugin, [&] (ClapGui& gui) { return gui.adjustSize (*width, *height); });
}

bool guiSetSize (const clapabi::clap_plugin* plugin, std::uint32_t width, std::uint32_t height)
{
    return withGui (plugin, [&] (ClapGui& gui) { return gui.setSize (width, height); });
}

bool guiSetParent (const clapabi::clap_plugin* plugin, const clapabi::clap_window* window)
{
    return withGui (plugin, [&] (ClapGui& gui) { return gui.setParent (window); });
}

bool guiSetTransient (const clapabi::clap_plugin*, const clapabi::clap_window*)
{
    return false; // only for floating windows, which we do not offer
}

// A title belongs to a floating window, so the suggestion is ignored.
void guiSuggestTitle (const clapabi::clap_plugin*, const char*)
{
}

bool guiShow (const clapabi::clap_plugin* plugin)
{
    return withGui (plugin, [] (ClapGui& gui) { return gui.show(); });
}

bool guiHide (const clapabi::clap_plugin* plugin)
{
    return withGui (plugin, [] (ClapGui& gui) { return gui.hide(); });
}

// The order must follow the members of clap_plugin_gui. Several functions share a signature, such
// as guiGetSize and guiAdjustSize, or guiCanResize, guiShow and guiHide, so a swapped pair would
// still compile and answer the wrong call.
const clapabi::clap_plugin_gui gui{
    guiIsApiSupported,
    guiGetPreferredApi,
    guiCreate,
    guiDestroy,
    guiSetScale,
    guiGetSize,
    guiCanResize,
    guiGetResizeHints,
    guiAdjustSize,
    guiSetSize,
    guiSetParent,
    guiSetTransient,
    guiSuggestTitle,
    guiShow,
    guiHide,
};

// Timer and file-descriptor callbacks ----------------------------------------------------------------

void timerOnTimer (const clapabi::clap_plugin* plugin, clapabi::clap_id id)
{
    // The id is passed on as the host gives it; telling timers apart is left to the event loop. A
    // callback before initialisation is dropped.
    if (auto* instance = ready (plugin))
        guardedCall ([&] { instance->getEventLoop().onTimer (id); });
}

const clapabi::clap_plugin_timer_support timerSupport{ timerOnTimer };

void fdOnFd (const clapabi::clap_plugin* plugin, int fd, clapabi::clap_posix_fd_flags_t flags)
{
    // flags is a bit mask, so one call can report several conditions on the descriptor at once.
    if (auto* instance = ready (plugin))
        guardedCall ([&] { instance->getEventLoop().onFd (fd, flags); });
}

const clapabi::clap_plugin_posix_fd_support posixFdSupport{ fdOnFd };

// Pairs an id with its table. The pointer is untyped because each table has its own struct type,
// and the host casts it back by id alone.
struct Entry
{
    const char* id;
    const void* extension;
};

// The compiler cannot check that an id stands beside the right table. An extension that is not
// listed here is unknown to the host, even if its table exists above.
const Entry extensions[] = {
    { clapabi::CLAP_EXT_AUDIO_PORTS, &audioPorts },
    { clapabi::CLAP_EXT_NOTE_PORTS, &notePorts },
    { clapabi::CLAP_EXT_PARAMS, &params },
    { clapabi::CLAP_EXT_STATE, &state },
    { clapabi::CLAP_EXT_LATENCY, &latency },
    { clapabi::CLAP_EXT_TAIL, &tail },
    { clapabi::CLAP_EXT_RENDER, &render },
    { clapabi::CLAP_EXT_GUI, &gui },
    { clapabi::CLAP_EXT_TIMER_SUPPORT, &timerSupport },
    { clapabi::CLAP_EXT_POSIX_FD_SUPPORT, &posixFdSupport },
};
} // namespace

const void* find (const char* id, bool hasEditor) noexcept
{
    // Tested first because strcmp must not be given a null pointer.
    if (id == nullptr)
        return nullptr;

    // Ids are compared by content, as the host passes its own copy of the string. The condition
    // groups as (not the gui table, or hasEditor): without an editor the gui id gives null, as if
    // unsupported, and every other table is returned whatever hasEditor says.
    for (const auto& entry : extensions)
        if (std::strcmp (entry.id, id) == 0)
            return entry.extension != &gui || hasEditor ? entry.extension : nullptr;

    return nullptr;
}
} // namespace clapadapter::ClapExtensions
