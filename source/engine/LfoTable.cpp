/*
 * Moves a position through stored waveforms and turns each reading into a smoothed, depth-scaled
 * control value. readStep applies a due reset, wraps the position, records index and fraction, and
 * advances; the public reads differ in how they add smoothing and depth. They share one position,
 * one smoothing state and one previous output, so changing the type or the read function carries
 * on from where the last call stopped. Two further steppers move the same position on other cycle
 * lengths without reading a table.
 */
#include "LfoTable.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace torvel
{
namespace
{
// These are rows of tables and fill codes, not read types: read type 5 uses row 3, for instance.
// Only 0, 1 and 4 match their read types by number, and readStep relies on that when it compares
// type with randomTable.
enum TableIndex
{
    sineTable = 0,
    triangleTable = 1,
    rampTable = 2,
    squareTable = 3,
    randomTable = 4,
    constantTable = 5
};

constexpr int constantFillCode = 99;
constexpr float quarter = LfoTable::tableSize / 4.0f;
constexpr double smoothingHz = 100.0;
constexpr double depthRampSeconds = 0.01;

/** Clock-based seed, decorrelated between instances built within the same millisecond. */
juce::int64 makeSeed() noexcept
{
    static std::atomic<std::uint64_t> instanceCount { 0 };
    constexpr std::uint64_t spread = 0x5851f42d4c957f2dULL;
    // The atomic counter gives instances built on different threads different numbers. Multiplying
    // by an odd constant keeps the products distinct, and unsigned overflow simply wraps.
    const auto mixed = static_cast<std::uint64_t> (juce::Time::currentTimeMillis()) ^ (++instanceCount * spread);
    return static_cast<juce::int64> (mixed);
}
} // namespace

LfoTable::LfoTable()
    : random (makeSeed())
{
    // Row 5 is left at zero until fillTable is called with 99.
    for (int code = sineTable; code <= randomTable; ++code)
        fillTable (code);
    depth.setTarget (1.0f);
}

void LfoTable::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    updateIncrements();
    depth.reset (sampleRate, depthRampSeconds);
    smoothCutoff = smoothingHz / sampleRate;
    // At 44100 Hz the pole is about 0.9859 and the gain 0.0141. They add up to 1, so a constant
    // input settles at its own value.
    smoothPole = std::exp (-juce::MathConstants<double>::twoPi * smoothingHz / sampleRate);
    smoothGain = 1.0 - smoothPole;
}

// Must run after each change of rate or sampleRate. The three increments serve cycles of 1024, 600
// and period points; at 1 Hz and 44100 Hz the first is about 0.0232 points per read.
void LfoTable::updateIncrements() noexcept
{
    increment = static_cast<float> (tableSize * static_cast<double> (rate) / sampleRate);
    increment600 = static_cast<float> (600.0 * static_cast<double> (rate) / sampleRate);
    incrementPeriod = static_cast<float> (static_cast<double> (period) * static_cast<double> (rate) / sampleRate);
}

void LfoTable::setRate (float hz) noexcept
{
    // rateSet holds the limited value, so a repeated request below 0.01 passes this test and
    // recomputes the same increments.
    if (hz == rateSet)
        return;

    rate = rateSet = std::max (hz, 0.01f);
    updateIncrements();
}

void LfoTable::setRateUnlimited (float hz) noexcept
{
    rate = rateSet = hz;
    updateIncrements();
}

void LfoTable::setSync (bool force, float tempo, float multiplier) noexcept
{
    // A rate set directly does not clear the remembered tempo and multiplier, so returning to the
    // synced rate with the same pair needs force.
    if (! force && tempo == syncTempo && multiplier == syncMultiplier)
        return;

    syncTempo = tempo;
    syncMultiplier = multiplier;
    // One cycle per 4/4 bar (four beats) at multiplier 1.
    setRate (multiplier * tempo / 240.0f);
}

void LfoTable::scheduleReset (int samples) noexcept
{
    resetCountdown = samples;
    // The position is set back by the part of a cycle the reads will cover. At 1 Hz and 44100 Hz,
    // 11025 samples are 0.25 cycle, so with reset position 0 the start is 1024 - 256 = 768.
    const float cycles = static_cast<float> (samples) * increment / static_cast<float> (tableSize);
    const float fraction = cycles - std::floor (cycles);
    const int start = static_cast<int> (static_cast<float> (tableSize) - fraction * static_cast<float> (tableSize) + static_cast<float> (resetPosition));
    // The sum can reach 2047, so it is folded back into the table.
    position = static_cast<float> (((start % tableSize) + tableSize) % tableSize);
}

void LfoTable::setResetPosition (int point) noexcept
{
    // The guard point is excluded because the reset position is used both as a phase and as a
    // direct table index.
    resetPosition = std::clamp (point, 0, tableSize - 1);
}

void LfoTable::fillTable (int code) noexcept
{
    if (code == constantFillCode)
    {
        tables[constantTable].fill (-1.0f);
        return;
    }

    if (code == randomTable)
    {
        // Two values per cycle, each held for half of it; the guard repeats the second.
        auto& values = tables[randomTable];
        const float first = 2.0f * random.nextFloat() - 1.0f;
        const float second = 2.0f * random.nextFloat() - 1.0f;
        std::fill (values.begin(), values.begin() + tableSize / 2, first);
        // This half includes the guard, since values.end() lies behind point 1024.
        std::fill (values.begin() + tableSize / 2, values.end(), second);
        return;
    }

    // The extra point lets interpolated read index + 1 at index 1023. The literals 256, 512, 768,
    // 1023 and 1024 below assume a tableSize of 1024 and must change with it.
    for (int k = 0; k <= tableSize; ++k)
    {
        const auto point = static_cast<float> (k);
        const bool isGuard = k == tableSize;
        float value = 0.0f;
        switch (code)
        {
            case sineTable:
                value = std::sin (point * (1.0f / static_cast<float> (tableSize)) * 6.2831855f);
                break;
            case triangleTable:
                // Points 128, 256, 512, 768 and 896 give 0.5, 1, 0, -1 and -0.5.
                if (isGuard)
                    value = 0.0f;
                else if (k < 256)
                    value = point / quarter;
                else if (k < 768)
                    value = (512.0f - point) / quarter;
                else
                    value = -(1024.0f - point) / quarter;
                break;
            case rampTable:
                // From -1 up to exactly +1 at the last point; the guard closes the cycle at 0.
                value = isGuard ? 0.0f : 2.0f * point / 1023.0f - 1.0f;
                break;
            case squareTable:
                value = isGuard ? 0.0f : (k < 512 ? 1.0f : -1.0f);
                break;
            default:
                // Leaves the tables untouched for an unknown code, which would otherwise index
                // outside them.
                return;
        }
        tables[static_cast<size_t> (code)][static_cast<size_t> (k)] = value;
    }
}

float LfoTable::getTableValue (int table, int point) const noexcept
{
    return tables[static_cast<size_t> (std::clamp (table, 0, numTables - 1))][static_cast<size_t> (std::clamp (point, 0, tableSize))];
}

// Uses the index and fraction that readStep has just stored, so it is valid only after them. A
// fraction of 0.25 takes 0.75 of the point and 0.25 of the next.
float LfoTable::interpolated (int table) const noexcept
{
    const auto& values = tables[static_cast<size_t> (table)];
    const auto index = static_cast<size_t> (lastIndex);
    return (1.0f - lastFraction) * values[index] + lastFraction * values[index + 1];
}

float LfoTable::readStep (int type, Read kind) noexcept
{
    if (kind == Read::withReset)
    {
        // The jump comes on the read after the countdown has run: with 3 scheduled, three reads
        // count down and the fourth starts at the reset position. It bypasses the wrap below, so
        // it draws no new random values.
        if (resetCountdown == 0)
        {
            resetCountdown = -1;
            position = static_cast<float> (resetPosition);
        }
        else if (resetCountdown > 0)
        {
            --resetCountdown;
        }
    }

    float p = position;
    if (p >= static_cast<float> (tableSize))
    {
        p -= static_cast<float> (tableSize);
        if (type == randomTable)
            fillTable (randomTable); // two new values per cycle
    }
    // A rate above the sample rate, a negative rate or a position of exactly 1024 would read outside
    // the table: restart the cycle instead.
    if (! (p >= 0.0f && p < static_cast<float> (tableSize)))
        p = 0.0f;

    lastIndex = static_cast<int> (p);
    lastFraction = p - static_cast<float> (lastIndex);
    // Stored unwrapped, so getPosition can return 1024 or more until the next read.
    position = p + increment;

    switch (type)
    {
        case 0:
            return interpolated (sineTable);
        case 1:
            return interpolated (triangleTable);
        case 2:
        case 6:
            return interpolated (rampTable);
        case 3:
        case 5:
            return interpolated (squareTable);
        case 4:
            // Interpolating would slope the last point of each half towards the next value instead
            // of stepping.
            return tables[randomTable][static_cast<size_t> (lastIndex)];
        case 7:
            if (kind == Read::advance)
                return -tables[rampTable][static_cast<size_t> (lastIndex)];
            return -interpolated (rampTable);
        case 9:
            return -interpolated (rampTable);
        case 8:
            return -interpolated (triangleTable);
        default:
            // The position has still advanced, so a later valid type continues in phase.
            return lastOutput;
    }
}

// After a jump from 0 to 1 at 44100 Hz the state reaches about 0.63 in 70 reads.
double LfoTable::smooth (float value) noexcept
{
    smoothState = static_cast<double> (value) * smoothGain + smoothState * smoothPole;
    return smoothState;
}

float LfoTable::getNextValue (int type) noexcept
{
    const auto smoothed = static_cast<float> (smooth (readStep (type, Read::withReset)));
    // Kept before the depth is applied, whereas getNextValueScaled keeps its result after the
    // depth.
    lastOutput = smoothed;
    return smoothed * depth.getNextValue();
}

float LfoTable::getNextValueScaled (int type) noexcept
{
    const auto smoothed = static_cast<float> (smooth (readStep (type, Read::withReset)));
    lastOutput = (smoothed + 1.0f) * 0.5f * depth.getNextValue();
    return lastOutput;
}

float LfoTable::centreValue (int type) const noexcept
{
    const auto point = static_cast<size_t> (resetPosition);
    switch (type)
    {
        case 0:
            return (tables[sineTable][point] + 1.0f) * 0.5f;
        case 1:
            return (tables[triangleTable][point] + 1.0f) * 0.5f;
        case 2:
        case 6:
            return (tables[rampTable][point] + 1.0f) * 0.5f;
        case 3:
        case 5:
            return (tables[squareTable][point] + 1.0f) * 0.5f;
        case 7:
            return (1.0f - tables[rampTable][point]) * 0.5f;
        case 8:
            return (1.0f - tables[triangleTable][point]) * 0.5f;
        default:
            return 0.5f;
    }
}

float LfoTable::getNextValueCentred (int type) noexcept
{
    float value = readStep (type, Read::withoutReset);
    float centre = 0.0f;
    if (type == randomTable)
    {
        // This is a depth step of its own, so a running glide moves two steps per call for the
        // random type. A depth of 0.5 with offset 0.4 gives a centre of 0.6; at depth 1 the offset
        // has no effect.
        const float firstDepth = depth.getNextValue();
        value *= firstDepth;
        centre = ((1.0f - firstDepth) * centreOffset + 1.0f) * 0.5f;
    }
    else
    {
        centre = centreValue (type);
    }

    const float unipolar = (static_cast<float> (smooth (value)) + 1.0f) * 0.5f;
    const float mixDepth = depth.getNextValue();
    // With depth 0.25, centre 0.5 and unipolar 0.9 the result is 0.375 + 0.225 = 0.6.
    lastOutput = (1.0f - mixDepth) * centre + mixDepth * unipolar;
    return lastOutput;
}

void LfoTable::advanceBlock (int type, int numSamples) noexcept
{
    // Each read is run in turn because the smoothing state and the random draws depend on every
    // one. A count of 0 or less changes nothing.
    for (int i = 0; i < numSamples; ++i)
        lastOutput = (static_cast<float> (smooth (readStep (type, Read::advance))) + 1.0f) * 0.5f;
}

float LfoTable::stepCycle600() noexcept
{
    constexpr float cycle = 600.0f;
    constexpr float restartAbove = 700.0f;
    float p = position;
    if (p >= cycle)
        p -= cycle;
    // A position carried over from a longer cycle may still be too high: 1400 becomes 800 and
    // restarts at 0.
    if (p > restartAbove || p < 0.0f)
        p = 0.0f;

    lastIndex = static_cast<int> (p);
    lastFraction = p - static_cast<float> (lastIndex);
    position = p + increment600;
    return 0.0f;
}

float LfoTable::stepWithPeriod (float newPeriod) noexcept
{
    if (newPeriod != period)
    {
        period = newPeriod;
        incrementPeriod = static_cast<float> (static_cast<double> (rate) * static_cast<double> (period) / sampleRate);
    }

    float p = position;
    if (p >= period)
        p -= period;
    // Shortening the period from 1000 to 300 at position 900 leaves 600 after one subtraction, so
    // the cycle restarts.
    if (p >= period || p < 0.0f)
        p = 0.0f;

    lastIndex = static_cast<int> (p);
    lastFraction = p - static_cast<float> (lastIndex);
    position = p + incrementPeriod;
    return lastOutput;
}
} // namespace torvel
