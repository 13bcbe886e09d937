/*
 * Reduces segment lengths and target ratios to a coefficient and a base per segment, so that
 * getNextSample needs only output = coef * output + base. A base depends on the coefficient, the
 * ratio and, for the decay, the sustain level, so a setter that changes one of these also renews
 * the bases built from it.
 */
#include "Adsr.h"

#include <algorithm>
#include <cmath>

namespace torvel
{
namespace
{
constexpr float smallestRatio = 1.0e-9f;
}

float Adsr::coefficient (float rate, float ratio) noexcept
{
    // For one sample and a ratio of 0.01 this is 0.01 / 1.01, about 0.0099.
    return std::exp (-std::log ((1.0f + ratio) / ratio) / rate);
}

void Adsr::setAttack (float samples) noexcept
{
    attackRate = samples;
    attackCoef = coefficient (samples, attackRatio);
    attackBase = (1.0f + attackRatio) * (1.0f - attackCoef);
}

void Adsr::setDecay (float samples) noexcept
{
    decayRate = samples;
    decayCoef = coefficient (samples, decayReleaseRatio);
    decayBase = (sustain - decayReleaseRatio) * (1.0f - decayCoef);
}

void Adsr::setRelease (float samples) noexcept
{
    releaseRate = samples;
    releaseCoef = coefficient (samples, decayReleaseRatio);
    releaseBase = -decayReleaseRatio * (1.0f - releaseCoef);
}

void Adsr::setSustain (float level) noexcept
{
    sustain = level;
    decayBase = (level - decayReleaseRatio) * (1.0f - decayCoef);
}

void Adsr::setDelay (float samples) noexcept
{
    delay = samples;
    delayLeft = samples;
}

void Adsr::setAttackRatio (float ratio) noexcept
{
    // A ratio of 0 would make coefficient() divide by zero.
    ratio = std::max (ratio, smallestRatio);
    attackRatio = ratio;
    attackBase = (1.0f - attackCoef) * (1.0f + ratio);
}

void Adsr::setDecayReleaseRatio (float ratio) noexcept
{
    ratio = std::max (ratio, smallestRatio);
    decayReleaseRatio = ratio;
    releaseBase = (1.0f - releaseCoef) * -ratio;
    decayBase = (sustain - ratio) * (1.0f - decayCoef);
}

void Adsr::noteOn() noexcept
{
    output = 0.0f;
    if (delay > 0.0f)
    {
        delayLeft = delay;
        state = delaying;
    }
    else
    {
        state = attacking;
    }
}

void Adsr::noteOff() noexcept
{
    if (state != idle)
        state = releasing;
}
} // namespace torvel
