/*
 * Chooses the loader for a plug-in format and takes a library and its instance through loading and
 * unloading as a pair. loadWithInstance finds the path, loads the library and makes one instance;
 * unloadWithInstance undoes this in reverse. Failure shows as a null pointer or false, with a text
 * in error.
 */
#include "PluginHost.h"

#include "ClapHost.h"
#include "Vst2Host.h"

namespace hosttest
{
const char* formatName (Format format)
{
    switch (format)
    {
        case Format::vst2:
            return "VST2";
        case Format::vst2StrictHost:
            return "VST2StrictHost";
        case Format::clap:
            break;
    }
    return "CLAP";
}

std::string deliverablePath (Format format)
{
    return isVst2 (format) ? CANTIFLORA_VST2_PATH : CANTIFLORA_CLAP_PATH;
}

bool loadWithInstance (Format format, std::unique_ptr<PluginLibrary>& library, std::unique_ptr<PluginInstance>& instance, std::string& error)
{
    library = loadLibrary (format, deliverablePath (format), error);
    if (library == nullptr)
        return false;
    instance = library->createInstance();
    // The library stays loaded in the caller's pointer in this case.
    if (instance == nullptr)
        error = "no instance was made";
    return instance != nullptr;
}

std::string unloadWithInstance (std::unique_ptr<PluginLibrary>& library, std::unique_ptr<PluginInstance>& instance)
{
    std::string breaches;
    if (instance != nullptr)
    {
        instance->closeEditorWindow();
        // Read after the editor has closed, so breaches during closing count, and before the
        // instance that recorded them goes.
        breaches = instance->hostContractBreaches();
    }
    // The instance runs code from the library, so it must go first.
    instance.reset();
    library.reset();
    return breaches;
}

std::unique_ptr<PluginLibrary> loadLibrary (Format format, const std::string& path, std::string& error)
{
    switch (format)
    {
        case Format::vst2:
            return loadVst2Library (path, error);
        case Format::vst2StrictHost:
            return loadVst2Library (path, error, Vst2HostMode::strict);
        case Format::clap:
            break;
    }
    return loadClapLibrary (path, error);
}
} // namespace hosttest
