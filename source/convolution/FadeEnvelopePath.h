#pragma once

#include <juce_graphics/juce_graphics.h>

namespace torvel
{
/** The outlines of a fade envelope's two fades as the fade view draws them, on the curve of
    FadeEnvelope::Gains. Any thread. */
class FadeEnvelopePath
{
public:
    /** Outline of the fade-in for a view of width x height pixels: y = height + 2 is silence and
        y = 0 full level. Empty when the amount is 0. */
    static juce::Path createFadeInPath (int width, int height, float amount, float curve, float rangeDb);
    /** Outline of the fade-out, drawn from the right edge. Empty when the amount is 1. */
    static juce::Path createFadeOutPath (int width, int height, float amount, float curve, float rangeDb);
};
} // namespace torvel
