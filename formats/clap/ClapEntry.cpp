// The library's entry: clap_entry and the plug-in factory behind it.
#include "ClapCallGuard.h"
#include "ClapDescriptor.h"
#include "ClapPlugin.h"

#include <cstring>
#include <mutex>

namespace clapadapter
{
namespace
{
// init and deinit come in matched pairs, possibly more than one pair at a time when two hosts
// in one process load the library; only the count matters here, as all real work is per instance.
std::mutex entryLock;
int entryInitCount = 0;

bool entryInit (const char* pluginPath)
{
    if (pluginPath == nullptr)
        return false;

    const std::lock_guard<std::mutex> lock (entryLock);
    ++entryInitCount;
    return true;
}

void entryDeinit()
{
    const std::lock_guard<std::mutex> lock (entryLock);
    if (entryInitCount > 0)
        --entryInitCount;
}

bool isInitialised()
{
    const std::lock_guard<std::mutex> lock (entryLock);
    return entryInitCount > 0;
}

std::uint32_t factoryPluginCount (const clapabi::clap_plugin_factory*)
{
    return 1;
}

const clapabi::clap_plugin_descriptor* factoryDescriptor (const clapabi::clap_plugin_factory*, std::uint32_t index)
{
    return index == 0 ? &cantifloraDescriptor() : nullptr;
}

const clapabi::clap_plugin* factoryCreate (const clapabi::clap_plugin_factory*, const clapabi::clap_host* host, const char* pluginId)
{
    if (host == nullptr || pluginId == nullptr || ! clapabi::clapVersionIsCompatible (host->clap_version) || std::strcmp (pluginId, cantifloraDescriptor().id) != 0 || ! isInitialised())
        return nullptr;

    return guardedCall (static_cast<const clapabi::clap_plugin*> (nullptr), [host] {
        auto* instance = new ClapPlugin (host);
        return instance->clapPlugin();
    });
}

const clapabi::clap_plugin_factory factory{ factoryPluginCount, factoryDescriptor, factoryCreate };

const void* entryGetFactory (const char* factoryId)
{
    if (factoryId == nullptr || std::strcmp (factoryId, clapabi::CLAP_PLUGIN_FACTORY_ID) != 0)
        return nullptr;

    return &factory;
}
} // namespace
} // namespace clapadapter

extern "C" __attribute__ ((visibility ("default"))) const clapabi::clap_plugin_entry clap_entry{
    clapabi::CLAP_VERSION,
    clapadapter::entryInit,
    clapadapter::entryDeinit,
    clapadapter::entryGetFactory,
};
