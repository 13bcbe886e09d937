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
