/*
 * Loads a CLAP plug-in and drives its parameters, state and teardown through the C ABI.
 * loadClapLibrary and openClapEntry both go through open, which initialises the entry and fetches
 * the factory; the resulting ClapLibrary creates instances of the factory's first plug-in. Callers
 * work with values from 0 to 1, which are converted to and from the plug-in's plain range here.
 * State passes through an in-memory ByteStream. An instance must be destroyed before its library,
 * since its destructor still calls plug-in code.
 */
#include "ClapHost.h"

#include "ClapHostInternals.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <dlfcn.h>

namespace hosttest
{
using namespace clapdetail;

namespace
{
// Backs both stream directions: ctx of the ABI struct points at this object, so it must stay alive
// for the whole save or load call. write appends to bytes, while read moves position forward
// through them.
struct ByteStream
{
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
    std::size_t chunk = 0;

    // With chunk 7, a request for 20 bytes moves only 7, so the plug-in needs three calls (7, 7,
    // 6); chunk 0 leaves the request whole.
    std::uint64_t limit (std::uint64_t size) const { return chunk > 0 ? std::min<std::uint64_t> (size, chunk) : size; }

    static std::int64_t write (const clapabi::clap_ostream* stream, const void* data, std::uint64_t size)
    {
        auto& self = *static_cast<ByteStream*> (stream->ctx);
        const auto n = self.limit (size);
        const auto* begin = static_cast<const std::uint8_t*> (data);
        self.bytes.insert (self.bytes.end(), begin, begin + n);
        return static_cast<std::int64_t> (n);
    }

    static std::int64_t read (const clapabi::clap_istream* stream, void* data, std::uint64_t size)
    {
        auto& self = *static_cast<ByteStream*> (stream->ctx);
        // position never passes bytes.size(), so the subtraction cannot wrap. At the end n is 0,
        // which tells the plug-in that the stream is finished.
        const auto n = std::min<std::uint64_t> (self.limit (size), self.bytes.size() - self.position);
        // An empty vector may have a null data pointer, which memcpy must not get even for 0
        // bytes.
        if (n > 0)
            std::memcpy (data, self.bytes.data() + self.position, n);
        self.position += n;
        return static_cast<std::int64_t> (n);
    }
};
} // namespace

ClapInstance::ClapInstance (const clapabi::clap_plugin_factory& factory, const clapabi::clap_plugin_descriptor& pluginDescriptor, const ClapHostOptions& optionsToUse)
    : options (optionsToUse)
    , descriptor (&pluginDescriptor)
    , audioThread (std::make_unique<AudioThread>())
{
    // The host struct has to be filled before create_plugin gets its address, because the plug-in
    // may call back during creation or init.
    connectHost();

    plugin = factory.create_plugin (&factory, &host, descriptor->id);
    // A plug-in whose init fails is still destroyed here; the null pointer then makes isValid
    // false and lets the destructor skip its teardown.
    if (plugin != nullptr && ! plugin->init (plugin))
    {
        plugin->destroy (plugin);
        plugin = nullptr;
    }
}

ClapInstance::~ClapInstance()
{
    if (plugin != nullptr)
    {
        // Both calls need the plug-in alive, so the editor and processing are shut down before
        // destroy.
        closeEditor();
        release();
        plugin->destroy (plugin);
    }
}

PluginIdentity ClapInstance::identity()
{
    PluginIdentity result;
    result.name = descriptor->name;
    result.vendor = descriptor->vendor;
    result.version = descriptor->version;
    result.uniqueId = descriptor->id;
    for (auto* feature = descriptor->features; feature != nullptr && *feature != nullptr; ++feature)
        result.isSynth = result.isSynth || std::strcmp (*feature, clapabi::CLAP_PLUGIN_FEATURE_INSTRUMENT) == 0;
    return result;
}

// Parameters ----------------------------------------------------------------------------------------

namespace
{
clapabi::clap_param_info infoOf (const clapabi::clap_plugin& plugin, const clapabi::clap_plugin_params& params, int index)
{
    clapabi::clap_param_info info{};
    params.get_info (&plugin, static_cast<std::uint32_t> (index), &info);
    return info;
}
} // namespace

int ClapInstance::numParameters()
{
    const auto* params = extension<clapabi::clap_plugin_params> (clapabi::CLAP_EXT_PARAMS);
    return params != nullptr ? static_cast<int> (params->count (plugin)) : 0;
}

// Maps linearly without clamping: in a range of -12 to 12, plain 6 gives 18 / 24 = 0.75. A range
// of zero width gives 0 instead of a division by zero.
double ClapInstance::normalisedFromPlain (int index, double plain)
{
    const auto info = infoOf (*plugin, *extension<clapabi::clap_plugin_params> (clapabi::CLAP_EXT_PARAMS), index);
    const double range = info.max_value - info.min_value;
    return range > 0.0 ? (plain - info.min_value) / range : 0.0;
}

// The inverse of normalisedFromPlain, except that stepped parameters snap to a whole value: over 0
// to 4, 0.6 gives 2.4 and so 2.
double ClapInstance::plainFromNormalised (int index, double normalised)
{
    const auto info = infoOf (*plugin, *extension<clapabi::clap_plugin_params> (clapabi::CLAP_EXT_PARAMS), index);
    const double plain = info.min_value + normalised * (info.max_value - info.min_value);
    return (info.flags & clapabi::CLAP_PARAM_IS_STEPPED) != 0 ? std::round (plain) : plain;
}

ParameterInfo ClapInstance::parameterInfo (int index)
{
    const auto* params = extension<clapabi::clap_plugin_params> (clapabi::CLAP_EXT_PARAMS);
    const auto info = infoOf (*plugin, *params, index);

    ParameterInfo result;
    result.id = info.name;
    result.name = info.name;
    result.defaultNormalised = normalisedFromPlain (index, info.default_value);
    result.defaultText = parameterText (index, result.defaultNormalised);
    // Both ends count: a stepped range of 0 to 4 has 5 steps.
    if ((info.flags & clapabi::CLAP_PARAM_IS_STEPPED) != 0)
        result.numSteps = static_cast<int> (std::lround (info.max_value - info.min_value)) + 1;
    return result;
}

double ClapInstance::parameterNormalised (int index)
{
    const auto* params = extension<clapabi::clap_plugin_params> (clapabi::CLAP_EXT_PARAMS);
    double value = 0.0;
    params->get_value (plugin, infoOf (*plugin, *params, index).id, &value);
    return normalisedFromPlain (index, value);
}

// Queues the change as an event at sample 0, since the CLAP params extension has no setter and
// takes new values only as events.
void ClapInstance::setParameterNormalised (int index, double value)
{
    const auto* params = extension<clapabi::clap_plugin_params> (clapabi::CLAP_EXT_PARAMS);
    clapabi::clap_event_param_value event{};
    event.header = headerOf (sizeof (event), 0, clapabi::CLAP_EVENT_PARAM_VALUE);
    event.param_id = infoOf (*plugin, *params, index).id;
    // -1 is the CLAP wildcard: the value is not tied to one note, port, channel or key.
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = plainFromNormalised (index, value);
    pendingParameterEvents.push_back (event);

    // Inactive, a host hands values over with a flush at once; active, with the next process.
    if (! isActive)
        flushParameters();
}

std::string ClapInstance::parameterText (int index, double normalised)
{
    const auto* params = extension<clapabi::clap_plugin_params> (clapabi::CLAP_EXT_PARAMS);
    char text[256] = {};
    if (! params->value_to_text (plugin, infoOf (*plugin, *params, index).id, plainFromNormalised (index, normalised), text, sizeof (text)))
        return {};
    return text;
}

std::optional<double> ClapInstance::parameterFromText (int index, const std::string& text)
{
    const auto* params = extension<clapabi::clap_plugin_params> (clapabi::CLAP_EXT_PARAMS);
    double plain = 0.0;
    if (! params->text_to_value (plugin, infoOf (*plugin, *params, index).id, text.c_str(), &plain))
        return std::nullopt;
    return normalisedFromPlain (index, plain);
}

// State ---------------------------------------------------------------------------------------------

std::vector<std::uint8_t> ClapInstance::saveState()
{
    const auto* state = extension<clapabi::clap_plugin_state> (clapabi::CLAP_EXT_STATE);
    ByteStream stream;
    stream.chunk = streamChunkBytes;
    const clapabi::clap_ostream out{ &stream, ByteStream::write };
    // A failed save drops whatever was already written, so the caller does not get a partial
    // state.
    if (state == nullptr || ! state->save (plugin, &out))
        return {};
    return stream.bytes;
}

// Reads from a copy of the bytes, in pieces of at most streamChunkBytes when that is not 0.
// Without the state extension it returns false.
bool ClapInstance::loadState (const std::vector<std::uint8_t>& bytes)
{
    const auto* state = extension<clapabi::clap_plugin_state> (clapabi::CLAP_EXT_STATE);
    ByteStream stream;
    stream.bytes = bytes;
    stream.chunk = streamChunkBytes;
    const clapabi::clap_istream in{ &stream, ByteStream::read };
    return state != nullptr && state->load (plugin, &in);
}

// Libraries -----------------------------------------------------------------------------------------

ClapLibrary::ClapLibrary (void* libraryHandle, const clapabi::clap_plugin_entry& entry, const clapabi::clap_plugin_factory& factory, const ClapHostOptions& optionsToUse)
    : handle (libraryHandle)
    , pluginEntry (entry)
    , pluginFactory (factory)
    , options (optionsToUse)
{
}

ClapLibrary::~ClapLibrary()
{
    // deinit may be code inside the loaded library, so it must run before dlclose can unmap it. An
    // entry linked into the test has no handle to close.
    pluginEntry.deinit();
    if (handle != nullptr)
        dlclose (handle);
}

std::unique_ptr<ClapInstance> ClapLibrary::createClapInstance()
{
    const auto* descriptor = pluginFactory.get_plugin_count (&pluginFactory) > 0 ? pluginFactory.get_plugin_descriptor (&pluginFactory, 0) : nullptr;
    if (descriptor == nullptr)
        return nullptr;

    auto instance = std::make_unique<ClapInstance> (pluginFactory, *descriptor, options);
    return instance->isValid() ? std::move (instance) : nullptr;
}

std::unique_ptr<PluginInstance> ClapLibrary::createInstance()
{
    return createClapInstance();
}

namespace
{
// Takes over the handle: a failure closes it, and success passes it to the ClapLibrary. A null
// handle means a linked entry, with nothing to close.
std::unique_ptr<ClapLibrary> open (void* handle, const clapabi::clap_plugin_entry* entry, const std::string& path, std::string& error, const ClapHostOptions& options)
{
    auto fail = [&] (const std::string& why) -> std::unique_ptr<ClapLibrary> {
        error = why;
        if (handle != nullptr)
            dlclose (handle);
        return nullptr;
    };

    if (entry == nullptr)
        return fail ("no clap_entry in " + path);
    if (! clapabi::clapVersionIsCompatible (entry->clap_version) || entry->init == nullptr || entry->deinit == nullptr || entry->get_factory == nullptr)
        return fail ("clap_entry of " + path + " is not usable");
    if (! entry->init (path.c_str()))
        return fail ("clap_entry.init failed for " + path);

    const auto* factory = static_cast<const clapabi::clap_plugin_factory*> (entry->get_factory (clapabi::CLAP_PLUGIN_FACTORY_ID));
    if (factory == nullptr)
    {
        // init has succeeded by now, so deinit must balance it, and must do so before fail closes
        // the library.
        entry->deinit();
        return fail ("no plug-in factory in " + path);
    }
    return std::make_unique<ClapLibrary> (handle, *entry, *factory, options);
}
} // namespace

std::unique_ptr<ClapLibrary> loadClapLibrary (const std::string& path, std::string& error, const ClapHostOptions& options)
{
    void* handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const char* why = dlerror();
        error = why != nullptr ? why : "dlopen failed";
        return nullptr;
    }
    // A missing symbol gives a null entry, which open reports after closing the handle.
    return open (handle, static_cast<const clapabi::clap_plugin_entry*> (dlsym (handle, "clap_entry")), path, error, options);
}

std::unique_ptr<PluginLibrary> loadClapLibrary (const std::string& path, std::string& error)
{
    return loadClapLibrary (path, error, ClapHostOptions{});
}

std::unique_ptr<ClapLibrary> openClapEntry (const clapabi::clap_plugin_entry& entry, std::string& error, const ClapHostOptions& options)
{
    return open (nullptr, &entry, "(linked)", error, options);
}
} // namespace hosttest
