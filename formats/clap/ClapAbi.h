/*
 * Lays out in memory the records that a CLAP host and a plug-in pass across a shared-library
 * boundary, as plain structs of data and C function pointers. A host gets from clap_plugin_entry
 * to a clap_plugin_factory, which makes a clap_plugin for a given clap_host; from then on the two
 * call each other through these tables, passing the callee's table as the first argument. In
 * processing, one clap_process carries audio buffers, transport and event lists. The order and
 * width of the fields are the contract with binaries already built, so the static_asserts at the
 * end stop a build that changes them.
 */
#pragma once

// Our own declarations of the CLAP 1.2.7 plug-in ABI (x86-64 Linux): the core records of the entry,
// the factory, the plug-in, the host, processing and events. The extension records are in
// ClapAbiExtensions.h. Names follow the C ABI's own names so that each record can be checked field by
// field against the measured layouts; every size and offset is asserted below.

#include <cstddef>
#include <cstdint>

namespace clapabi
{
using clap_id = std::uint32_t;
using clap_beattime = std::int64_t;
using clap_sectime = std::int64_t;
using clap_process_status = std::int32_t;

// All 32 bits set, 4294967295, marks the lack of an id. Zero is therefore an ordinary id and must
// not be used to mean none.
inline constexpr clap_id CLAP_INVALID_ID = UINT32_MAX;
// Event type numbers have meaning only inside a space: a reader must test space_id against this
// before it acts on type, since another space may give the same number to another record.
inline constexpr std::uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;
// Musical positions are fixed point with 31 fractional bits: 2.5 beats is stored as 2.5 *
// 2147483648 = 5368709120. The shifted one is 64 bits wide because 2147483648 does not fit a
// 32-bit int.
inline constexpr std::int64_t CLAP_BEATTIME_FACTOR = std::int64_t{ 1 } << 31;
inline constexpr std::int64_t CLAP_SECTIME_FACTOR = std::int64_t{ 1 } << 31;
// Lengths of arrays inside records, the terminating zero included, so a name holds at most 255
// bytes of text. A change here moves the fields behind those arrays.
inline constexpr std::size_t CLAP_NAME_SIZE = 256;
inline constexpr std::size_t CLAP_PATH_SIZE = 1024;

// Matched by its text: host and plug-in are separate binaries with their own copies of the string,
// so a comparison of pointers can fail.
inline constexpr const char* CLAP_PLUGIN_FACTORY_ID = "clap.plugin-factory";

struct clap_version
{
    std::uint32_t major;
    std::uint32_t minor;
    std::uint32_t revision;
};

inline constexpr clap_version CLAP_VERSION{ 1, 2, 7 };

/** A host or plug-in of any 1.x version speaks this ABI. */
constexpr bool clapVersionIsCompatible (const clap_version& version) noexcept
{
    // Minor and revision play no part: 1.0.0 passes although it is older than CLAP_VERSION, and
    // 0.26.0 is refused.
    return version.major >= 1;
}

// The first record a host sees, exported by the library under the symbol clap_entry. init comes
// before get_factory, and deinit after the last use of what that returned.
struct clap_plugin_entry
{
    struct clap_version clap_version;
    bool (*init) (const char* plugin_path);
    void (*deinit)();
    // Returns an untyped pointer whose real type follows from factory_id: for
    // CLAP_PLUGIN_FACTORY_ID it is a clap_plugin_factory. An unknown id gets null.
    const void* (*get_factory) (const char* factory_id);
};

struct clap_plugin_descriptor
{
    struct clap_version clap_version;
    // The lasting identity of the plug-in: create_plugin takes this text and hosts store it in
    // projects, so a changed id leaves saved projects without their plug-in.
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    // An array of strings with no count. A null pointer ends it; without one a reader runs past
    // the end.
    const char* const* features;
};

struct clap_host;
struct clap_process;

// One instance. A host takes it through init, activate, start_processing and process, then back
// through stop_processing, deactivate and destroy. The functions are called across a C boundary,
// so no exception may leave them.
struct clap_plugin
{
    const clap_plugin_descriptor* desc;
    // The plug-in's own object. The functions have no this, so they reach it by casting this
    // pointer back from their plugin argument.
    void* plugin_data;
    bool (*init) (const clap_plugin* plugin);
    void (*destroy) (const clap_plugin* plugin);
    bool (*activate) (const clap_plugin* plugin, double sample_rate, std::uint32_t min_frames_count, std::uint32_t max_frames_count);
    void (*deactivate) (const clap_plugin* plugin);
    bool (*start_processing) (const clap_plugin* plugin);
    void (*stop_processing) (const clap_plugin* plugin);
    void (*reset) (const clap_plugin* plugin);
    clap_process_status (*process) (const clap_plugin* plugin, const clap_process* process);
    const void* (*get_extension) (const clap_plugin* plugin, const char* id);
    void (*on_main_thread) (const clap_plugin* plugin);
};

struct clap_plugin_factory
{
    std::uint32_t (*get_plugin_count) (const clap_plugin_factory* factory);
    const clap_plugin_descriptor* (*get_plugin_descriptor) (const clap_plugin_factory* factory, std::uint32_t index);
    const clap_plugin* (*create_plugin) (const clap_plugin_factory* factory, const clap_host* host, const char* plugin_id);
};

// The three requests do not wait for their effect: request_callback, for instance, leads to a
// later call of clap_plugin::on_main_thread. The audio thread can so hand work over without
// blocking.
struct clap_host
{
    struct clap_version clap_version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    const void* (*get_extension) (const clap_host* host, const char* extension_id);
    void (*request_restart) (const clap_host* host);
    void (*request_process) (const clap_host* host);
    void (*request_callback) (const clap_host* host);
};

// Events ------------------------------------------------------------------------------------------

struct clap_event_header
{
    // Bytes of the whole event, this header included: 40 for a clap_event_note. A reader that does
    // not know the type can still copy or skip the event by it.
    std::uint32_t size;
    // Offset in samples from the start of the block, so it lies below clap_process::frames_count.
    std::uint32_t time;
    std::uint16_t space_id;
    std::uint16_t type;
    std::uint32_t flags;
};

inline constexpr std::uint32_t CLAP_EVENT_IS_LIVE = 1u << 0;
inline constexpr std::uint32_t CLAP_EVENT_DONT_RECORD = 1u << 1;

// The type chooses the record that a header is cast to. Types 0 to 3 share clap_event_note and the
// two gesture types share clap_event_param_gesture; the others have a record each.
inline constexpr std::uint16_t CLAP_EVENT_NOTE_ON = 0;
inline constexpr std::uint16_t CLAP_EVENT_NOTE_OFF = 1;
inline constexpr std::uint16_t CLAP_EVENT_NOTE_CHOKE = 2;
inline constexpr std::uint16_t CLAP_EVENT_NOTE_END = 3;
inline constexpr std::uint16_t CLAP_EVENT_NOTE_EXPRESSION = 4;
inline constexpr std::uint16_t CLAP_EVENT_PARAM_VALUE = 5;
inline constexpr std::uint16_t CLAP_EVENT_PARAM_MOD = 6;
inline constexpr std::uint16_t CLAP_EVENT_PARAM_GESTURE_BEGIN = 7;
inline constexpr std::uint16_t CLAP_EVENT_PARAM_GESTURE_END = 8;
inline constexpr std::uint16_t CLAP_EVENT_TRANSPORT = 9;
inline constexpr std::uint16_t CLAP_EVENT_MIDI = 10;
inline constexpr std::uint16_t CLAP_EVENT_MIDI_SYSEX = 11;
inline constexpr std::uint16_t CLAP_EVENT_MIDI2 = 12;

// The header is the first member here and in the other event records. That is what lets a pointer
// to a clap_event_header be cast to the full record, so nothing may be put before it.
struct clap_event_note
{
    clap_event_header header;
    // In note_id, port_index, channel and key, -1 stands for any, which is why they are signed.
    std::int32_t note_id;
    std::int16_t port_index;
    std::int16_t channel;
    std::int16_t key;
    double velocity;
};

using clap_note_expression = std::int32_t;

struct clap_event_note_expression
{
    clap_event_header header;
    clap_note_expression expression_id;
    std::int32_t note_id;
    std::int16_t port_index;
    std::int16_t channel;
    std::int16_t key;
    double value;
};

struct clap_event_param_value
{
    clap_event_header header;
    clap_id param_id;
    // The pointer that the plug-in gave out in clap_param_info, handed back to spare it a lookup.
    // It may be null, and then param_id has to do.
    void* cookie;
    std::int32_t note_id;
    std::int16_t port_index;
    std::int16_t channel;
    std::int16_t key;
    double value;
};

// Laid out like clap_event_param_value, but amount is an offset on the value and does not replace
// it: a parameter at 0.5 with an amount of 0.25 acts as 0.75, and its own value stays 0.5.
struct clap_event_param_mod
{
    clap_event_header header;
    clap_id param_id;
    void* cookie;
    std::int32_t note_id;
    std::int16_t port_index;
    std::int16_t channel;
    std::int16_t key;
    double amount;
};

struct clap_event_param_gesture
{
    clap_event_header header;
    clap_id param_id;
};

inline constexpr std::uint32_t CLAP_TRANSPORT_HAS_TEMPO = 1u << 0;
inline constexpr std::uint32_t CLAP_TRANSPORT_HAS_BEATS_TIMELINE = 1u << 1;
inline constexpr std::uint32_t CLAP_TRANSPORT_HAS_SECONDS_TIMELINE = 1u << 2;
inline constexpr std::uint32_t CLAP_TRANSPORT_HAS_TIME_SIGNATURE = 1u << 3;
inline constexpr std::uint32_t CLAP_TRANSPORT_IS_PLAYING = 1u << 4;
inline constexpr std::uint32_t CLAP_TRANSPORT_IS_RECORDING = 1u << 5;
inline constexpr std::uint32_t CLAP_TRANSPORT_IS_LOOP_ACTIVE = 1u << 6;
inline constexpr std::uint32_t CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL = 1u << 7;

struct clap_event_transport
{
    clap_event_header header;
    // Not the same as header.flags: the CLAP_TRANSPORT_ bits go here and the CLAP_EVENT_ bits
    // there. Both sets begin at bit 0, so a mix-up compiles and misreads. The HAS bits tell which
    // of the fields below hold data.
    std::uint32_t flags;
    clap_beattime song_pos_beats;
    clap_sectime song_pos_seconds;
    double tempo;
    double tempo_inc;
    clap_beattime loop_start_beats;
    clap_beattime loop_end_beats;
    clap_sectime loop_start_seconds;
    clap_sectime loop_end_seconds;
    clap_beattime bar_start;
    std::int32_t bar_number;
    std::uint16_t tsig_num;
    std::uint16_t tsig_denom;
};

struct clap_event_midi
{
    clap_event_header header;
    std::uint16_t port_index;
    std::uint8_t data[3];
};

// Holds a pointer to the message, so header.size does not count the message's bytes. Copying the
// event copies just the pointer; whoever keeps it past the call must also copy size bytes from
// buffer.
struct clap_event_midi_sysex
{
    clap_event_header header;
    std::uint16_t port_index;
    const std::uint8_t* buffer;
    std::uint32_t size;
};

struct clap_event_midi2
{
    clap_event_header header;
    std::uint16_t port_index;
    std::uint32_t data[4];
};

// Events differ in size, so they cannot be indexed as a plain array; the owner stores them as it
// likes and hands out pointers. Indices run from 0 to size - 1, in order of time.
struct clap_input_events
{
    void* ctx;
    std::uint32_t (*size) (const clap_input_events* list);
    const clap_event_header* (*get) (const clap_input_events* list, std::uint32_t index);
};

struct clap_output_events
{
    void* ctx;
    // Takes a copy, so the event may live on the caller's stack. False means that it was not
    // taken.
    bool (*try_push) (const clap_output_events* list, const clap_event_header* event);
};

// Processing --------------------------------------------------------------------------------------

inline constexpr clap_process_status CLAP_PROCESS_ERROR = 0;
inline constexpr clap_process_status CLAP_PROCESS_CONTINUE = 1;
inline constexpr clap_process_status CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2;
inline constexpr clap_process_status CLAP_PROCESS_TAIL = 3;
inline constexpr clap_process_status CLAP_PROCESS_SLEEP = 4;

// Channels are separate arrays, not interleaved: data32[1][5] is the sixth sample of the second
// channel.
struct clap_audio_buffer
{
    float** data32;
    double** data64;
    std::uint32_t channel_count;
    std::uint32_t latency;
    // Bit n says that channel n holds one value for the whole block, so 3 marks both channels of a
    // stereo buffer. A bit left over from an earlier block can make the reader pass over real
    // audio.
    std::uint64_t constant_mask;
};

struct clap_process
{
    std::int64_t steady_time;
    std::uint32_t frames_count;
    // Null when the host has no transport to report, so it needs a test before use.
    const clap_event_transport* transport;
    // const covers the buffer records but not the samples behind data32 and data64, so the
    // compiler does not stop a write into the input audio.
    const clap_audio_buffer* audio_inputs;
    clap_audio_buffer* audio_outputs;
    std::uint32_t audio_inputs_count;
    std::uint32_t audio_outputs_count;
    const clap_input_events* in_events;
    const clap_output_events* out_events;
};

// Streams -----------------------------------------------------------------------------------------

struct clap_istream
{
    void* ctx;
    // May deliver fewer bytes than asked for, so a reader loops: a positive result is a count, 0
    // is the end of the stream and a negative result an error.
    std::int64_t (*read) (const clap_istream* stream, void* buffer, std::uint64_t size);
};

struct clap_ostream
{
    void* ctx;
    std::int64_t (*write) (const clap_ostream* stream, const void* buffer, std::uint64_t size);
};

// Layout proof: sizes and field offsets as measured for CLAP 1.2.7 on x86-64 Linux.
#define CLAPABI_CHECK_SIZE(type, bytes, alignment) \
    static_assert (sizeof (type) == (bytes) && alignof (type) == (alignment), #type " size or alignment")
// Works at compile time and puts the record's and the field's names into the error. Neither macro
// is undefined at the end, because ClapAbiExtensions.h uses both.
#define CLAPABI_CHECK_FIELD(type, field, offset) \
    static_assert (offsetof (type, field) == (offset), #type "." #field " offset")

CLAPABI_CHECK_SIZE (clap_version, 12, 4);
CLAPABI_CHECK_FIELD (clap_version, major, 0);
CLAPABI_CHECK_FIELD (clap_version, minor, 4);
CLAPABI_CHECK_FIELD (clap_version, revision, 8);

CLAPABI_CHECK_SIZE (clap_event_header, 16, 4);
CLAPABI_CHECK_FIELD (clap_event_header, size, 0);
CLAPABI_CHECK_FIELD (clap_event_header, time, 4);
CLAPABI_CHECK_FIELD (clap_event_header, space_id, 8);
CLAPABI_CHECK_FIELD (clap_event_header, type, 10);
CLAPABI_CHECK_FIELD (clap_event_header, flags, 12);

// The version takes 12 bytes and pointers need a multiple of 8, so 4 bytes of padding put init at
// 16. The descriptor and the host have the same gap.
CLAPABI_CHECK_SIZE (clap_plugin_entry, 40, 8);
CLAPABI_CHECK_FIELD (clap_plugin_entry, clap_version, 0);
CLAPABI_CHECK_FIELD (clap_plugin_entry, init, 16);
CLAPABI_CHECK_FIELD (clap_plugin_entry, deinit, 24);
CLAPABI_CHECK_FIELD (clap_plugin_entry, get_factory, 32);

CLAPABI_CHECK_SIZE (clap_plugin_factory, 24, 8);
CLAPABI_CHECK_FIELD (clap_plugin_factory, get_plugin_count, 0);
CLAPABI_CHECK_FIELD (clap_plugin_factory, get_plugin_descriptor, 8);
CLAPABI_CHECK_FIELD (clap_plugin_factory, create_plugin, 16);

CLAPABI_CHECK_SIZE (clap_plugin_descriptor, 88, 8);
CLAPABI_CHECK_FIELD (clap_plugin_descriptor, clap_version, 0);
CLAPABI_CHECK_FIELD (clap_plugin_descriptor, id, 16);
CLAPABI_CHECK_FIELD (clap_plugin_descriptor, name, 24);
CLAPABI_CHECK_FIELD (clap_plugin_descriptor, vendor, 32);
CLAPABI_CHECK_FIELD (clap_plugin_descriptor, url, 40);
CLAPABI_CHECK_FIELD (clap_plugin_descriptor, manual_url, 48);
CLAPABI_CHECK_FIELD (clap_plugin_descriptor, support_url, 56);
CLAPABI_CHECK_FIELD (clap_plugin_descriptor, version, 64);
CLAPABI_CHECK_FIELD (clap_plugin_descriptor, description, 72);
CLAPABI_CHECK_FIELD (clap_plugin_descriptor, features, 80);

CLAPABI_CHECK_SIZE (clap_plugin, 96, 8);
CLAPABI_CHECK_FIELD (clap_plugin, desc, 0);
CLAPABI_CHECK_FIELD (clap_plugin, plugin_data, 8);
CLAPABI_CHECK_FIELD (clap_plugin, init, 16);
CLAPABI_CHECK_FIELD (clap_plugin, destroy, 24);
CLAPABI_CHECK_FIELD (clap_plugin, activate, 32);
CLAPABI_CHECK_FIELD (clap_plugin, deactivate, 40);
CLAPABI_CHECK_FIELD (clap_plugin, start_processing, 48);
CLAPABI_CHECK_FIELD (clap_plugin, stop_processing, 56);
CLAPABI_CHECK_FIELD (clap_plugin, reset, 64);
CLAPABI_CHECK_FIELD (clap_plugin, process, 72);
CLAPABI_CHECK_FIELD (clap_plugin, get_extension, 80);
CLAPABI_CHECK_FIELD (clap_plugin, on_main_thread, 88);

CLAPABI_CHECK_SIZE (clap_host, 88, 8);
CLAPABI_CHECK_FIELD (clap_host, clap_version, 0);
CLAPABI_CHECK_FIELD (clap_host, host_data, 16);
CLAPABI_CHECK_FIELD (clap_host, name, 24);
CLAPABI_CHECK_FIELD (clap_host, vendor, 32);
CLAPABI_CHECK_FIELD (clap_host, url, 40);
CLAPABI_CHECK_FIELD (clap_host, version, 48);
CLAPABI_CHECK_FIELD (clap_host, get_extension, 56);
CLAPABI_CHECK_FIELD (clap_host, request_restart, 64);
CLAPABI_CHECK_FIELD (clap_host, request_process, 72);
CLAPABI_CHECK_FIELD (clap_host, request_callback, 80);

CLAPABI_CHECK_SIZE (clap_process, 64, 8);
CLAPABI_CHECK_FIELD (clap_process, steady_time, 0);
CLAPABI_CHECK_FIELD (clap_process, frames_count, 8);
CLAPABI_CHECK_FIELD (clap_process, transport, 16);
CLAPABI_CHECK_FIELD (clap_process, audio_inputs, 24);
CLAPABI_CHECK_FIELD (clap_process, audio_outputs, 32);
CLAPABI_CHECK_FIELD (clap_process, audio_inputs_count, 40);
CLAPABI_CHECK_FIELD (clap_process, audio_outputs_count, 44);
CLAPABI_CHECK_FIELD (clap_process, in_events, 48);
CLAPABI_CHECK_FIELD (clap_process, out_events, 56);

CLAPABI_CHECK_SIZE (clap_audio_buffer, 32, 8);
CLAPABI_CHECK_FIELD (clap_audio_buffer, data32, 0);
CLAPABI_CHECK_FIELD (clap_audio_buffer, data64, 8);
CLAPABI_CHECK_FIELD (clap_audio_buffer, channel_count, 16);
CLAPABI_CHECK_FIELD (clap_audio_buffer, latency, 20);
CLAPABI_CHECK_FIELD (clap_audio_buffer, constant_mask, 24);

// key ends at 26, and velocity, a double, moves up to the next multiple of 8, which is 32.
CLAPABI_CHECK_SIZE (clap_event_note, 40, 8);
CLAPABI_CHECK_FIELD (clap_event_note, header, 0);
CLAPABI_CHECK_FIELD (clap_event_note, note_id, 16);
CLAPABI_CHECK_FIELD (clap_event_note, port_index, 20);
CLAPABI_CHECK_FIELD (clap_event_note, channel, 22);
CLAPABI_CHECK_FIELD (clap_event_note, key, 24);
CLAPABI_CHECK_FIELD (clap_event_note, velocity, 32);

CLAPABI_CHECK_SIZE (clap_event_note_expression, 40, 8);
CLAPABI_CHECK_FIELD (clap_event_note_expression, header, 0);
CLAPABI_CHECK_FIELD (clap_event_note_expression, expression_id, 16);
CLAPABI_CHECK_FIELD (clap_event_note_expression, note_id, 20);
CLAPABI_CHECK_FIELD (clap_event_note_expression, port_index, 24);
CLAPABI_CHECK_FIELD (clap_event_note_expression, channel, 26);
CLAPABI_CHECK_FIELD (clap_event_note_expression, key, 28);
CLAPABI_CHECK_FIELD (clap_event_note_expression, value, 32);

CLAPABI_CHECK_SIZE (clap_event_param_value, 56, 8);
CLAPABI_CHECK_FIELD (clap_event_param_value, header, 0);
CLAPABI_CHECK_FIELD (clap_event_param_value, param_id, 16);
CLAPABI_CHECK_FIELD (clap_event_param_value, cookie, 24);
CLAPABI_CHECK_FIELD (clap_event_param_value, note_id, 32);
CLAPABI_CHECK_FIELD (clap_event_param_value, port_index, 36);
CLAPABI_CHECK_FIELD (clap_event_param_value, channel, 38);
CLAPABI_CHECK_FIELD (clap_event_param_value, key, 40);
CLAPABI_CHECK_FIELD (clap_event_param_value, value, 48);

CLAPABI_CHECK_SIZE (clap_event_param_mod, 56, 8);
CLAPABI_CHECK_FIELD (clap_event_param_mod, header, 0);
CLAPABI_CHECK_FIELD (clap_event_param_mod, param_id, 16);
CLAPABI_CHECK_FIELD (clap_event_param_mod, cookie, 24);
CLAPABI_CHECK_FIELD (clap_event_param_mod, note_id, 32);
CLAPABI_CHECK_FIELD (clap_event_param_mod, port_index, 36);
CLAPABI_CHECK_FIELD (clap_event_param_mod, channel, 38);
CLAPABI_CHECK_FIELD (clap_event_param_mod, key, 40);
CLAPABI_CHECK_FIELD (clap_event_param_mod, amount, 48);

// With no pointer or double the alignment stays 4 and the size 20; adding either would raise both.
CLAPABI_CHECK_SIZE (clap_event_param_gesture, 20, 4);
CLAPABI_CHECK_FIELD (clap_event_param_gesture, header, 0);
CLAPABI_CHECK_FIELD (clap_event_param_gesture, param_id, 16);

CLAPABI_CHECK_SIZE (clap_event_transport, 104, 8);
CLAPABI_CHECK_FIELD (clap_event_transport, header, 0);
CLAPABI_CHECK_FIELD (clap_event_transport, flags, 16);
CLAPABI_CHECK_FIELD (clap_event_transport, song_pos_beats, 24);
CLAPABI_CHECK_FIELD (clap_event_transport, song_pos_seconds, 32);
CLAPABI_CHECK_FIELD (clap_event_transport, tempo, 40);
CLAPABI_CHECK_FIELD (clap_event_transport, tempo_inc, 48);
CLAPABI_CHECK_FIELD (clap_event_transport, loop_start_beats, 56);
CLAPABI_CHECK_FIELD (clap_event_transport, loop_end_beats, 64);
CLAPABI_CHECK_FIELD (clap_event_transport, loop_start_seconds, 72);
CLAPABI_CHECK_FIELD (clap_event_transport, loop_end_seconds, 80);
CLAPABI_CHECK_FIELD (clap_event_transport, bar_start, 88);
CLAPABI_CHECK_FIELD (clap_event_transport, bar_number, 96);
CLAPABI_CHECK_FIELD (clap_event_transport, tsig_num, 100);
CLAPABI_CHECK_FIELD (clap_event_transport, tsig_denom, 102);

// The fields end at 21, and the size is rounded up to 24 to keep the alignment of 4.
CLAPABI_CHECK_SIZE (clap_event_midi, 24, 4);
CLAPABI_CHECK_FIELD (clap_event_midi, header, 0);
CLAPABI_CHECK_FIELD (clap_event_midi, port_index, 16);
CLAPABI_CHECK_FIELD (clap_event_midi, data, 18);

CLAPABI_CHECK_SIZE (clap_event_midi_sysex, 40, 8);
CLAPABI_CHECK_FIELD (clap_event_midi_sysex, header, 0);
CLAPABI_CHECK_FIELD (clap_event_midi_sysex, port_index, 16);
CLAPABI_CHECK_FIELD (clap_event_midi_sysex, buffer, 24);
CLAPABI_CHECK_FIELD (clap_event_midi_sysex, size, 32);

CLAPABI_CHECK_SIZE (clap_event_midi2, 36, 4);
CLAPABI_CHECK_FIELD (clap_event_midi2, header, 0);
CLAPABI_CHECK_FIELD (clap_event_midi2, port_index, 16);
CLAPABI_CHECK_FIELD (clap_event_midi2, data, 20);

CLAPABI_CHECK_SIZE (clap_input_events, 24, 8);
CLAPABI_CHECK_FIELD (clap_input_events, ctx, 0);
CLAPABI_CHECK_FIELD (clap_input_events, size, 8);
CLAPABI_CHECK_FIELD (clap_input_events, get, 16);

CLAPABI_CHECK_SIZE (clap_output_events, 16, 8);
CLAPABI_CHECK_FIELD (clap_output_events, ctx, 0);
CLAPABI_CHECK_FIELD (clap_output_events, try_push, 8);

CLAPABI_CHECK_SIZE (clap_istream, 16, 8);
CLAPABI_CHECK_FIELD (clap_istream, ctx, 0);
CLAPABI_CHECK_FIELD (clap_istream, read, 8);

CLAPABI_CHECK_SIZE (clap_ostream, 16, 8);
CLAPABI_CHECK_FIELD (clap_ostream, ctx, 0);
CLAPABI_CHECK_FIELD (clap_ostream, write, 8);
} // namespace clapabi
