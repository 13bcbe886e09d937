// The extended VST2 interface lives in the same fst header; see aeffect.h.
#pragma once

#include "aeffect.h"
