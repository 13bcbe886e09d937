#pragma once

// The VST2 interface as the host side of the tests sees it: the same fst declarations, with the
// same real constant values, that the plug-in is built with.
namespace vst2
{
#include <pluginterfaces/vst2.x/aeffectx.h>
} // namespace vst2
