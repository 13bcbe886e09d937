#pragma once

#include <juce_core/juce_core.h>

namespace torvel
{
/** Builds the normalisable range of a float parameter from a range kind and two bounds:
      0, 1, 10   identity over 0..1 (bounds unused)
      2          lower..upper, gain curve (square law below 1, linear above)
      3, 4       lower..upper, logarithmic (both bounds above 0)
      5          lower..upper, fourth power
      6          lower..upper, linear
      7          lower..upper, square
      8, 9, 11   -100..100, linear (bounds unused)
      12         -200..0, linear (bounds unused)
      other      lower..upper, the range's own linear conversion
    Every range has interval 0 and skew 1. Pure; any thread. */
juce::NormalisableRange<float> makeParameterRange (int kind, float lower, float upper);
} // namespace torvel
