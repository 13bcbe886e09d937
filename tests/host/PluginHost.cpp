#include "PluginHost.h"

#include "ClapHost.h"
#include "Vst2Host.h"

namespace hosttest
{
const char* formatName (Format format)
{
    return format == Format::vst2 ? "VST2" : "CLAP";
}

std::string deliverablePath (Format format)
{
    return format == Format::vst2 ? CANTIFLORA_VST2_PATH : CANTIFLORA_CLAP_PATH;
}

std::unique_ptr<PluginLibrary> loadLibrary (Format format, const std::string& path, std::string& error)
{
    if (format == Format::vst2)
        return loadVst2Library (path, error);

    return loadClapLibrary (path, error);
}
} // namespace hosttest
