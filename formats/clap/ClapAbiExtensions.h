/*
 * Describes the optional abilities of a plug-in and a host as small tables of function pointers,
 * on top of the core records. The host asks clap_plugin::get_extension for a clap_plugin_ table
 * and the plug-in asks clap_host::get_extension for a clap_host_ table, with one of the string
 * ids; null means that the other side lacks it. The answer is an untyped pointer, so pairing the
 * id with the right record is up to the caller. Many abilities work in pairs, with a request
 * through the host's table answered by a later call through the plug-in's.
 */
#pragma once

// Our own declarations of the CLAP 1.2.7 extension records that the plug-in and the test host use,
// with their identifiers and flags. Sizes and offsets are asserted against the measured layouts.

#include "ClapAbi.h"

namespace clapabi
{
// One id can serve both directions: "clap.latency" asked of the plug-in gives a
// clap_plugin_latency, asked of the host a clap_host_latency. The layout checks do not cover these
// texts; a misspelt one still compiles, and the extension is just not found.
inline constexpr const char* CLAP_EXT_AUDIO_PORTS = "clap.audio-ports";
inline constexpr const char* CLAP_EXT_GUI = "clap.gui";
inline constexpr const char* CLAP_EXT_LATENCY = "clap.latency";
inline constexpr const char* CLAP_EXT_LOG = "clap.log";
inline constexpr const char* CLAP_EXT_NOTE_PORTS = "clap.note-ports";
inline constexpr const char* CLAP_EXT_PARAMS = "clap.params";
inline constexpr const char* CLAP_EXT_POSIX_FD_SUPPORT = "clap.posix-fd-support";
inline constexpr const char* CLAP_EXT_RENDER = "clap.render";
inline constexpr const char* CLAP_EXT_STATE = "clap.state";
inline constexpr const char* CLAP_EXT_TAIL = "clap.tail";
inline constexpr const char* CLAP_EXT_THREAD_CHECK = "clap.thread-check";
inline constexpr const char* CLAP_EXT_TIMER_SUPPORT = "clap.timer-support";

inline constexpr const char* CLAP_PORT_MONO = "mono";
inline constexpr const char* CLAP_PORT_STEREO = "stereo";
// Values for clap_window::api and the api arguments of clap_plugin_gui, to be compared as text and
// not as pointers.
inline constexpr const char* CLAP_WINDOW_API_X11 = "x11";
inline constexpr const char* CLAP_WINDOW_API_WAYLAND = "wayland";

inline constexpr const char* CLAP_PLUGIN_FEATURE_INSTRUMENT = "instrument";
inline constexpr const char* CLAP_PLUGIN_FEATURE_SYNTHESIZER = "synthesizer";
// The same text as CLAP_PORT_STEREO but for another place: this one goes into
// clap_plugin_descriptor::features, the other into clap_audio_port_info::port_type.
inline constexpr const char* CLAP_PLUGIN_FEATURE_STEREO = "stereo";

// Parameters --------------------------------------------------------------------------------------

using clap_param_info_flags = std::uint32_t;
using clap_param_rescan_flags = std::uint32_t;
using clap_param_clear_flags = std::uint32_t;

inline constexpr clap_param_info_flags CLAP_PARAM_IS_STEPPED = 1u << 0;
inline constexpr clap_param_info_flags CLAP_PARAM_IS_PERIODIC = 1u << 1;
inline constexpr clap_param_info_flags CLAP_PARAM_IS_HIDDEN = 1u << 2;
inline constexpr clap_param_info_flags CLAP_PARAM_IS_READONLY = 1u << 3;
inline constexpr clap_param_info_flags CLAP_PARAM_IS_BYPASS = 1u << 4;
inline constexpr clap_param_info_flags CLAP_PARAM_IS_AUTOMATABLE = 1u << 5;
// Bits 6 to 9 have no constant here, so the jump from 5 to 10 is no slip; closing the gap would
// give the flag another meaning to the other side.
inline constexpr clap_param_info_flags CLAP_PARAM_IS_MODULATABLE = 1u << 10;
inline constexpr clap_param_info_flags CLAP_PARAM_REQUIRES_PROCESS = 1u << 15;
// Goes together with CLAP_PARAM_IS_STEPPED. An automatable list of choices thus has 65536 + 32 + 1
// = 65569 as its flags.
inline constexpr clap_param_info_flags CLAP_PARAM_IS_ENUM = 1u << 16;

inline constexpr clap_param_rescan_flags CLAP_PARAM_RESCAN_VALUES = 1u << 0;
inline constexpr clap_param_rescan_flags CLAP_PARAM_RESCAN_TEXT = 1u << 1;
inline constexpr clap_param_rescan_flags CLAP_PARAM_RESCAN_INFO = 1u << 2;
// A bit of its own with the value 8, not the union of the three above, which would be 7. It stands
// for changes as deep as added or removed parameters, and an active plug-in has to be deactivated
// first.
inline constexpr clap_param_rescan_flags CLAP_PARAM_RESCAN_ALL = 1u << 3;

// Also a bit of its own: it is 1, while the two narrower flags together make 6.
inline constexpr clap_param_clear_flags CLAP_PARAM_CLEAR_ALL = 1u << 0;
inline constexpr clap_param_clear_flags CLAP_PARAM_CLEAR_AUTOMATIONS = 1u << 1;
inline constexpr clap_param_clear_flags CLAP_PARAM_CLEAR_MODULATIONS = 1u << 2;

// Filled in by the plug-in in memory that the caller of get_info owns; the texts are therefore
// arrays in the record and not pointers. id is what saved automation refers to, so it must stay
// the same between versions of the plug-in, while the index may change.
struct clap_param_info
{
    clap_id id;
    clap_param_info_flags flags;
    void* cookie;
    char name[CLAP_NAME_SIZE];
    char module[CLAP_PATH_SIZE];
    // The range is in the parameter's own units, not necessarily 0 to 1, and the values in events
    // and in get_value are on the same scale.
    double min_value;
    double max_value;
    double default_value;
};

// get_info takes an index from 0 to count - 1, while the value functions take the clap_id found in
// its result. Both are 32-bit integers, so the compiler does not catch one passed for the other.
struct clap_plugin_params
{
    std::uint32_t (*count) (const clap_plugin* plugin);
    bool (*get_info) (const clap_plugin* plugin, std::uint32_t param_index, clap_param_info* param_info);
    bool (*get_value) (const clap_plugin* plugin, clap_id param_id, double* out_value);
    // The capacity counts the terminating zero, so a buffer of 32 has room for 31 bytes of text.
    bool (*value_to_text) (const clap_plugin* plugin, clap_id param_id, double value, char* out_buffer, std::uint32_t out_buffer_capacity);
    bool (*text_to_value) (const clap_plugin* plugin, clap_id param_id, const char* param_value_text, double* out_value);
    // Carries parameter events both ways when process is not running to do it, so it must handle
    // them as process does. The two calls must not overlap.
    void (*flush) (const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out);
};

struct clap_host_params
{
    void (*rescan) (const clap_host* host, clap_param_rescan_flags flags);
    void (*clear) (const clap_host* host, clap_id param_id, clap_param_clear_flags flags);
    // Asks for a later clap_plugin_params::flush or process, so that a change made in the editor
    // reaches the host even while no audio runs.
    void (*request_flush) (const clap_host* host);
};

// State -------------------------------------------------------------------------------------------

struct clap_plugin_state
{
    // Either stream may move fewer bytes than asked in one call, so both functions need a loop
    // until the whole state is through. False tells the host that the state was not saved or
    // loaded.
    bool (*save) (const clap_plugin* plugin, const clap_ostream* stream);
    bool (*load) (const clap_plugin* plugin, const clap_istream* stream);
};

struct clap_host_state
{
    void (*mark_dirty) (const clap_host* host);
};

// Ports -------------------------------------------------------------------------------------------

inline constexpr std::uint32_t CLAP_NOTE_DIALECT_CLAP = 1u << 0;
// The dialects are bits because supported_dialects is a mask: CLAP and MIDI together give 3.
// preferred_dialect holds a single one of them.
inline constexpr std::uint32_t CLAP_NOTE_DIALECT_MIDI = 1u << 1;
inline constexpr std::uint32_t CLAP_NOTE_DIALECT_MIDI_MPE = 1u << 2;
inline constexpr std::uint32_t CLAP_NOTE_DIALECT_MIDI2 = 1u << 3;

struct clap_note_port_info
{
    clap_id id;
    std::uint32_t supported_dialects;
    std::uint32_t preferred_dialect;
    char name[CLAP_NAME_SIZE];
};

// Inputs and outputs are counted apart, so index starts again at 0 for each value of is_input.
struct clap_plugin_note_ports
{
    std::uint32_t (*count) (const clap_plugin* plugin, bool is_input);
    bool (*get) (const clap_plugin* plugin, std::uint32_t index, bool is_input, clap_note_port_info* info);
};

inline constexpr std::uint32_t CLAP_AUDIO_PORT_IS_MAIN = 1u << 0;
inline constexpr std::uint32_t CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1u << 1;
inline constexpr std::uint32_t CLAP_AUDIO_PORT_PREFERS_64BITS = 1u << 2;
inline constexpr std::uint32_t CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1u << 3;

struct clap_audio_port_info
{
    clap_id id;
    char name[CLAP_NAME_SIZE];
    std::uint32_t flags;
    std::uint32_t channel_count;
    const char* port_type;
    // The id of the port on the opposite side that may share its buffer with this one, or
    // CLAP_INVALID_ID for none. Zero would name a real port.
    clap_id in_place_pair;
};

struct clap_plugin_audio_ports
{
    std::uint32_t (*count) (const clap_plugin* plugin, bool is_input);
    bool (*get) (const clap_plugin* plugin, std::uint32_t index, bool is_input, clap_audio_port_info* info);
};

// Latency, tail, render ---------------------------------------------------------------------------

struct clap_plugin_latency
{
    std::uint32_t (*get) (const clap_plugin* plugin);
};

struct clap_host_latency
{
    // Tells the host to ask clap_plugin_latency::get again; the new figure is not passed along.
    void (*changed) (const clap_host* host);
};

struct clap_plugin_tail
{
    // A length in samples, which goes with CLAP_PROCESS_TAIL: the host keeps calling process for
    // that long after the input ends.
    std::uint32_t (*get) (const clap_plugin* plugin);
};

using clap_plugin_render_mode = std::int32_t;
inline constexpr clap_plugin_render_mode CLAP_RENDER_REALTIME = 0;
inline constexpr clap_plugin_render_mode CLAP_RENDER_OFFLINE = 1;

struct clap_plugin_render
{
    bool (*has_hard_realtime_requirement) (const clap_plugin* plugin);
    bool (*set) (const clap_plugin* plugin, clap_plugin_render_mode mode);
};

// GUI ---------------------------------------------------------------------------------------------

using clap_xwnd = unsigned long;
using clap_hwnd = void*;
using clap_nsview = void*;

struct clap_window
{
    const char* api;
    // The members share the same bytes, and api tells which one is meant: with "x11" read x11,
    // which is a window number and not an address. Reading another member compiles but gives a
    // meaningless handle. The union has no name, so its members are reached as window.x11.
    union
    {
        clap_nsview cocoa;
        clap_xwnd x11;
        clap_hwnd win32;
        void* ptr;
    };
};

struct clap_gui_resize_hints
{
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    std::uint32_t aspect_ratio_width;
    std::uint32_t aspect_ratio_height;
};

// create comes before the calls that size, place or show the editor, and destroy ends its life,
// after which create may come again. set_parent is for an embedded editor; set_transient and
// suggest_title are for a floating one. This destroy frees the editor, not the plug-in, unlike
// clap_plugin::destroy.
struct clap_plugin_gui
{
    bool (*is_api_supported) (const clap_plugin* plugin, const char* api, bool is_floating);
    bool (*get_preferred_api) (const clap_plugin* plugin, const char** api, bool* is_floating);
    bool (*create) (const clap_plugin* plugin, const char* api, bool is_floating);
    void (*destroy) (const clap_plugin* plugin);
    bool (*set_scale) (const clap_plugin* plugin, double scale);
    bool (*get_size) (const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    bool (*can_resize) (const clap_plugin* plugin);
    bool (*get_resize_hints) (const clap_plugin* plugin, clap_gui_resize_hints* hints);
    // width and height are both input and output: the proposed size is replaced by the nearest one
    // that the editor can take. set_size then gets the result by value.
    bool (*adjust_size) (const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    bool (*set_size) (const clap_plugin* plugin, std::uint32_t width, std::uint32_t height);
    bool (*set_parent) (const clap_plugin* plugin, const clap_window* window);
    bool (*set_transient) (const clap_plugin* plugin, const clap_window* window);
    void (*suggest_title) (const clap_plugin* plugin, const char* title);
    bool (*show) (const clap_plugin* plugin);
    bool (*hide) (const clap_plugin* plugin);
};

struct clap_host_gui
{
    void (*resize_hints_changed) (const clap_host* host);
    // True means that the host took the request, not that the window already has the new size.
    bool (*request_resize) (const clap_host* host, std::uint32_t width, std::uint32_t height);
    bool (*request_show) (const clap_host* host);
    bool (*request_hide) (const clap_host* host);
    // With was_destroyed true the window is already gone, and the host still has to call
    // clap_plugin_gui::destroy so that the plug-in can let go of its side.
    void (*closed) (const clap_host* host, bool was_destroyed);
};

// Main-thread services: timers, file descriptors, thread identity, log ----------------------------

struct clap_plugin_timer_support
{
    void (*on_timer) (const clap_plugin* plugin, clap_id timer_id);
};

struct clap_host_timer_support
{
    // Writes the new id through timer_id when it returns true. The same id comes back in
    // clap_plugin_timer_support::on_timer, which tells several timers apart, and is needed to
    // unregister.
    bool (*register_timer) (const clap_host* host, std::uint32_t period_ms, clap_id* timer_id);
    bool (*unregister_timer) (const clap_host* host, clap_id timer_id);
};

using clap_posix_fd_flags_t = std::uint32_t;
// Used in both directions: as a mask of what to watch for in register_fd, and as what has happened
// in on_fd, where several bits may be set at once.
inline constexpr clap_posix_fd_flags_t CLAP_POSIX_FD_READ = 1u << 0;
inline constexpr clap_posix_fd_flags_t CLAP_POSIX_FD_WRITE = 1u << 1;
inline constexpr clap_posix_fd_flags_t CLAP_POSIX_FD_ERROR = 1u << 2;

struct clap_plugin_posix_fd_support
{
    void (*on_fd) (const clap_plugin* plugin, int fd, clap_posix_fd_flags_t flags);
};

struct clap_host_posix_fd_support
{
    bool (*register_fd) (const clap_host* host, int fd, clap_posix_fd_flags_t flags);
    // Replaces the set of watched events for an fd already registered, for instance to watch for
    // writing only while output is waiting.
    bool (*modify_fd) (const clap_host* host, int fd, clap_posix_fd_flags_t flags);
    bool (*unregister_fd) (const clap_host* host, int fd);
};

// Lets the plug-in check that it was called on the right thread before it touches state that
// belongs to one of them.
struct clap_host_thread_check
{
    bool (*is_main_thread) (const clap_host* host);
    bool (*is_audio_thread) (const clap_host* host);
};

using clap_log_severity = std::int32_t;
inline constexpr clap_log_severity CLAP_LOG_DEBUG = 0;
inline constexpr clap_log_severity CLAP_LOG_INFO = 1;
inline constexpr clap_log_severity CLAP_LOG_WARNING = 2;
inline constexpr clap_log_severity CLAP_LOG_ERROR = 3;
inline constexpr clap_log_severity CLAP_LOG_FATAL = 4;
inline constexpr clap_log_severity CLAP_LOG_HOST_MISBEHAVING = 5;
inline constexpr clap_log_severity CLAP_LOG_PLUGIN_MISBEHAVING = 6;

struct clap_host_log
{
    // Takes finished text, not a format string with arguments, so numbers have to be formatted
    // before the call.
    void (*log) (const clap_host* host, clap_log_severity severity, const char* message);
};

// Layout proof ------------------------------------------------------------------------------------

CLAPABI_CHECK_SIZE (clap_param_info, 1320, 8);
CLAPABI_CHECK_FIELD (clap_param_info, id, 0);
CLAPABI_CHECK_FIELD (clap_param_info, flags, 4);
CLAPABI_CHECK_FIELD (clap_param_info, cookie, 8);
CLAPABI_CHECK_FIELD (clap_param_info, name, 16);
// The offsets follow from the array sizes: 16 + CLAP_NAME_SIZE = 272, and 272 + CLAP_PATH_SIZE =
// 1296 for min_value.
CLAPABI_CHECK_FIELD (clap_param_info, module, 272);
CLAPABI_CHECK_FIELD (clap_param_info, min_value, 1296);
CLAPABI_CHECK_FIELD (clap_param_info, max_value, 1304);
CLAPABI_CHECK_FIELD (clap_param_info, default_value, 1312);

CLAPABI_CHECK_SIZE (clap_plugin_params, 48, 8);
CLAPABI_CHECK_FIELD (clap_plugin_params, count, 0);
CLAPABI_CHECK_FIELD (clap_plugin_params, get_info, 8);
CLAPABI_CHECK_FIELD (clap_plugin_params, get_value, 16);
CLAPABI_CHECK_FIELD (clap_plugin_params, value_to_text, 24);
CLAPABI_CHECK_FIELD (clap_plugin_params, text_to_value, 32);
CLAPABI_CHECK_FIELD (clap_plugin_params, flush, 40);

CLAPABI_CHECK_SIZE (clap_host_params, 24, 8);
CLAPABI_CHECK_FIELD (clap_host_params, rescan, 0);
CLAPABI_CHECK_FIELD (clap_host_params, clear, 8);
CLAPABI_CHECK_FIELD (clap_host_params, request_flush, 16);

CLAPABI_CHECK_SIZE (clap_plugin_state, 16, 8);
CLAPABI_CHECK_FIELD (clap_plugin_state, save, 0);
CLAPABI_CHECK_FIELD (clap_plugin_state, load, 8);

CLAPABI_CHECK_SIZE (clap_host_state, 8, 8);
CLAPABI_CHECK_FIELD (clap_host_state, mark_dirty, 0);

// Holds no pointer, so it keeps an alignment of 4 and its size is exactly 12 + 256 = 268.
CLAPABI_CHECK_SIZE (clap_note_port_info, 268, 4);
CLAPABI_CHECK_FIELD (clap_note_port_info, id, 0);
CLAPABI_CHECK_FIELD (clap_note_port_info, supported_dialects, 4);
CLAPABI_CHECK_FIELD (clap_note_port_info, preferred_dialect, 8);
CLAPABI_CHECK_FIELD (clap_note_port_info, name, 12);

CLAPABI_CHECK_SIZE (clap_plugin_note_ports, 16, 8);
CLAPABI_CHECK_FIELD (clap_plugin_note_ports, count, 0);
CLAPABI_CHECK_FIELD (clap_plugin_note_ports, get, 8);

CLAPABI_CHECK_SIZE (clap_audio_port_info, 288, 8);
CLAPABI_CHECK_FIELD (clap_audio_port_info, id, 0);
CLAPABI_CHECK_FIELD (clap_audio_port_info, name, 4);
CLAPABI_CHECK_FIELD (clap_audio_port_info, flags, 260);
CLAPABI_CHECK_FIELD (clap_audio_port_info, channel_count, 264);
// channel_count ends at 268, and the pointer goes to the next multiple of 8, 272. in_place_pair
// then ends at 284, which the size rounds up to 288.
CLAPABI_CHECK_FIELD (clap_audio_port_info, port_type, 272);
CLAPABI_CHECK_FIELD (clap_audio_port_info, in_place_pair, 280);

CLAPABI_CHECK_SIZE (clap_plugin_audio_ports, 16, 8);
CLAPABI_CHECK_FIELD (clap_plugin_audio_ports, count, 0);
CLAPABI_CHECK_FIELD (clap_plugin_audio_ports, get, 8);

CLAPABI_CHECK_SIZE (clap_plugin_latency, 8, 8);
CLAPABI_CHECK_FIELD (clap_plugin_latency, get, 0);
CLAPABI_CHECK_SIZE (clap_host_latency, 8, 8);
CLAPABI_CHECK_FIELD (clap_host_latency, changed, 0);
CLAPABI_CHECK_SIZE (clap_plugin_tail, 8, 8);
CLAPABI_CHECK_FIELD (clap_plugin_tail, get, 0);

CLAPABI_CHECK_SIZE (clap_plugin_render, 16, 8);
CLAPABI_CHECK_FIELD (clap_plugin_render, has_hard_realtime_requirement, 0);
CLAPABI_CHECK_FIELD (clap_plugin_render, set, 8);

CLAPABI_CHECK_SIZE (clap_window, 16, 8);
CLAPABI_CHECK_FIELD (clap_window, api, 0);
// The four handles must all be at 8, which proves that they overlap and that api takes the first 8
// bytes alone.
CLAPABI_CHECK_FIELD (clap_window, cocoa, 8);
CLAPABI_CHECK_FIELD (clap_window, x11, 8);
CLAPABI_CHECK_FIELD (clap_window, win32, 8);
CLAPABI_CHECK_FIELD (clap_window, ptr, 8);

CLAPABI_CHECK_SIZE (clap_gui_resize_hints, 12, 4);
CLAPABI_CHECK_FIELD (clap_gui_resize_hints, can_resize_horizontally, 0);
CLAPABI_CHECK_FIELD (clap_gui_resize_hints, can_resize_vertically, 1);
CLAPABI_CHECK_FIELD (clap_gui_resize_hints, preserve_aspect_ratio, 2);
// The three bools take bytes 0 to 2, and one byte of padding brings the first 32-bit field to 4.
CLAPABI_CHECK_FIELD (clap_gui_resize_hints, aspect_ratio_width, 4);
CLAPABI_CHECK_FIELD (clap_gui_resize_hints, aspect_ratio_height, 8);

// 15 function pointers of 8 bytes make 120. The checks that follow fix their order too, which the
// size alone would not: two swapped functions would leave it at 120.
CLAPABI_CHECK_SIZE (clap_plugin_gui, 120, 8);
CLAPABI_CHECK_FIELD (clap_plugin_gui, is_api_supported, 0);
CLAPABI_CHECK_FIELD (clap_plugin_gui, get_preferred_api, 8);
CLAPABI_CHECK_FIELD (clap_plugin_gui, create, 16);
CLAPABI_CHECK_FIELD (clap_plugin_gui, destroy, 24);
CLAPABI_CHECK_FIELD (clap_plugin_gui, set_scale, 32);
CLAPABI_CHECK_FIELD (clap_plugin_gui, get_size, 40);
CLAPABI_CHECK_FIELD (clap_plugin_gui, can_resize, 48);
CLAPABI_CHECK_FIELD (clap_plugin_gui, get_resize_hints, 56);
CLAPABI_CHECK_FIELD (clap_plugin_gui, adjust_size, 64);
CLAPABI_CHECK_FIELD (clap_plugin_gui, set_size, 72);
CLAPABI_CHECK_FIELD (clap_plugin_gui, set_parent, 80);
CLAPABI_CHECK_FIELD (clap_plugin_gui, set_transient, 88);
CLAPABI_CHECK_FIELD (clap_plugin_gui, suggest_title, 96);
CLAPABI_CHECK_FIELD (clap_plugin_gui, show, 104);
CLAPABI_CHECK_FIELD (clap_plugin_gui, hide, 112);

CLAPABI_CHECK_SIZE (clap_host_gui, 40, 8);
CLAPABI_CHECK_FIELD (clap_host_gui, resize_hints_changed, 0);
CLAPABI_CHECK_FIELD (clap_host_gui, request_resize, 8);
CLAPABI_CHECK_FIELD (clap_host_gui, request_show, 16);
CLAPABI_CHECK_FIELD (clap_host_gui, request_hide, 24);
CLAPABI_CHECK_FIELD (clap_host_gui, closed, 32);

CLAPABI_CHECK_SIZE (clap_plugin_timer_support, 8, 8);
CLAPABI_CHECK_FIELD (clap_plugin_timer_support, on_timer, 0);
CLAPABI_CHECK_SIZE (clap_host_timer_support, 16, 8);
CLAPABI_CHECK_FIELD (clap_host_timer_support, register_timer, 0);
CLAPABI_CHECK_FIELD (clap_host_timer_support, unregister_timer, 8);

CLAPABI_CHECK_SIZE (clap_plugin_posix_fd_support, 8, 8);
CLAPABI_CHECK_FIELD (clap_plugin_posix_fd_support, on_fd, 0);
CLAPABI_CHECK_SIZE (clap_host_posix_fd_support, 24, 8);
CLAPABI_CHECK_FIELD (clap_host_posix_fd_support, register_fd, 0);
CLAPABI_CHECK_FIELD (clap_host_posix_fd_support, modify_fd, 8);
CLAPABI_CHECK_FIELD (clap_host_posix_fd_support, unregister_fd, 16);

CLAPABI_CHECK_SIZE (clap_host_thread_check, 16, 8);
CLAPABI_CHECK_FIELD (clap_host_thread_check, is_main_thread, 0);
CLAPABI_CHECK_FIELD (clap_host_thread_check, is_audio_thread, 8);

CLAPABI_CHECK_SIZE (clap_host_log, 8, 8);
CLAPABI_CHECK_FIELD (clap_host_log, log, 0);
} // namespace clapabi
