#include "ClapDescriptor.h"

#include "ClapAbiExtensions.h"

namespace clapadapter
{
namespace
{
const char* const features[] = {
    clapabi::CLAP_PLUGIN_FEATURE_INSTRUMENT,
    clapabi::CLAP_PLUGIN_FEATURE_SYNTHESIZER,
    clapabi::CLAP_PLUGIN_FEATURE_STEREO,
    nullptr,
};

// The id is the maker's and the product's names in reverse-domain form.
const clapabi::clap_plugin_descriptor descriptor{
    clapabi::CLAP_VERSION,
    "com.quillmoore.cantiflora",
    "Cantiflora",
    "Quillmoore",
    "",
    "",
    "",
    "1.2.1",
    "Divider organ instrument",
    features,
};
} // namespace

const clapabi::clap_plugin_descriptor& cantifloraDescriptor() noexcept
{
    return descriptor;
}
} // namespace clapadapter
