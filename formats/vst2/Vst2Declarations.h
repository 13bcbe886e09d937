#pragma once

// The VST2 interface exactly as JUCE's client reads it: the shim's fst declarations inside the
// namespace Vst2, so that both see one AEffect.
namespace Vst2
{
#include <pluginterfaces/vst2.x/aeffectx.h>
} // namespace Vst2
