#pragma once

#include "ClapAbi.h"

namespace clapadapter
{
/** The one plug-in this library offers: its descriptor as the factory lists it. */
const clapabi::clap_plugin_descriptor& cantifloraDescriptor() noexcept;
} // namespace clapadapter
