/*
 * Traces each fade with one point per pixel column, giving Gains the pixel count as its length and
 * mapping a gain g to y = (height + 2) * (1 - g).
 */
#include "FadeEnvelopePath.h"

#include "FadeEnvelope.h"

#include <algorithm>
#include <cmath>

namespace torvel
{
juce::Path FadeEnvelopePath::createFadeInPath (int width, int height, float amount, float curve, float range)
{
    juce::Path path;
    if (! (amount > 0.0f))
        return path;

    path.startNewSubPath (0.0f, static_cast<float> (height + 1));
    const int n = FadeEnvelope::fadeLengthSamples (std::min (amount, 1.0f), static_cast<float> (width));
    FadeEnvelope::Gains gains (curve, range, n);
    const double silentY = height + 2;

    // Column i takes gain i + 1, so the last one reaches y = 0: width 200 and amount 0.25 give 50
    // points, x 0 to 49.
    for (int i = 0; i < n; ++i)
        path.lineTo (static_cast<float> (i), static_cast<float> (silentY * (1.0 - gains.next())));

    return path;
}

juce::Path FadeEnvelopePath::createFadeOutPath (int width, int height, float amount, float curve, float range)
{
    juce::Path path;
    if (! (amount < 1.0f))
        return path;

    path.startNewSubPath (static_cast<float> (width), static_cast<float> (height + 1));
    const double fraction = 1.0 - static_cast<double> (std::max (amount, 0.0f));
    const int n = static_cast<int> (std::nearbyint (static_cast<double> (width) * fraction));
    FadeEnvelope::Gains gains (curve, range, n);
    const double silentY = height + 2;

    // The gains rise away from the right edge: width 200 and amount 0.75 give x 200 down to 151.
    for (int i = 0; i < n; ++i)
        path.lineTo (static_cast<float> (width - i), static_cast<float> (silentY * (1.0 - gains.next())));

    return path;
}
} // namespace torvel
