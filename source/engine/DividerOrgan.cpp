#include "DividerOrgan.h"

#include "DividerOrganKernel.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <emmintrin.h>
#include <xmmintrin.h>

namespace torvel
{
namespace
{
constexpr std::uint32_t oneSample = 1u << 24; // Q24
constexpr float oneSampleF = 16777216.0f;
constexpr float largestPeriod = 2147483648.0f; // 2^31, 128 samples
constexpr float fallbackPitchHz = 440.0f;
constexpr float integratorLeak = 0.999f;
// Generator i gives the edges of note 127 - i: 32 A 2^((-2 - i) / 12) Hz for A4 = A.
constexpr double topOctaveRatio = 32.0;
// The highest output whose note, an octave below its index, lies below 0.45 of the rate.
constexpr double highestNoteFraction = 0.45;
constexpr int firstShortChain = 8; // generators 8 .. 11 have ten stages, the others eleven
constexpr std::uint32_t longChainMask = 0xff;
constexpr std::uint32_t shortChainMask = 0x7f;
constexpr float initialSubLevel = 0.1f;
constexpr int implicitStages = 3;

/** 32 x 2^((-2 - i) / 12): generator i's edge rate per hertz of A4, the note 127 - i. */
const std::array<double, DividerOrgan::numGenerators> edgeRatePerHz = [] {
    std::array<double, DividerOrgan::numGenerators> ratios {};
    for (int i = 0; i < DividerOrgan::numGenerators; ++i)
        ratios[static_cast<size_t> (i)] = topOctaveRatio * std::exp2 ((-2.0 - i) / 12.0);
    return ratios;
}();
constexpr int octave = 12;

/** Flush-to-zero and denormals-are-zero for a scope, like juce::ScopedNoDenormals, but without
    writing the control register when the caller (the tone generator's block) has set them already:
    the write stalls the pipeline, and the chunk runs over a thousand times a second. */
class FlushDenormals
{
public:
    FlushDenormals() noexcept
        : saved (_mm_getcsr())
        , changes ((saved & flushBits) != flushBits)
    {
        if (changes)
            _mm_setcsr (saved | flushBits);
    }
    ~FlushDenormals()
    {
        if (changes)
            _mm_setcsr (saved);
    }
    FlushDenormals (const FlushDenormals&) = delete;
    FlushDenormals& operator= (const FlushDenormals&) = delete;

private:
    static constexpr unsigned flushBits = 0x8040; // FTZ (bit 15) and DAZ (bit 6)
    const unsigned saved;
    const bool changes;
};

constexpr std::uint8_t subContact = 0x01;
constexpr std::uint8_t unisonContact = 0x02;

struct ParameterDescriptor
{
    const char* name;
    const char* label;
    float minimum;
    float maximum;
    float defaultValue;
    int x, y, width, height; // panel rectangle in pixels
    float centre;
    int flag;
};

constexpr ParameterDescriptor descriptors[DividerOrgan::numParameters] = {
    { "MIX1", "sub", 0.0f, 1.0f, 0.0f, 20, 200, 40, 200, 0.0f, 0 },
    { "MIX2", "1", 0.0f, 1.0f, 1.0f, 70, 200, 40, 200, 0.0f, 0 },
    { "MIX3", "2", 0.0f, 1.0f, 0.0f, 120, 200, 40, 200, 0.0f, 0 },
    { "MIX4", "4", 0.0f, 1.0f, 0.0f, 170, 200, 40, 200, 0.0f, 0 },
    { "MIX5", "8", 0.0f, 1.0f, 0.0f, 220, 200, 40, 200, 0.0f, 0 },
    { "MIX6", "16", 0.0f, 1.0f, 0.0f, 270, 200, 40, 200, 0.0f, 0 },
    { "MIX7", "32", 0.0f, 1.0f, 0.0f, 320, 200, 40, 200, 0.0f, 0 },
    { "MIX8", "64", 0.0f, 1.0f, 0.0f, 370, 200, 40, 200, 0.0f, 0 },
    { "SQR", "square", 0.0f, 1.0f, 0.0f, 440, 200, 20, 20, 0.0f, 1 },
    { "SAW1", "saw", 0.0f, 1.0f, 0.0f, 440, 240, 20, 20, 0.0f, 1 },
    { "SAW2", "saw-12", 0.0f, 1.0f, 0.0f, 440, 280, 20, 20, 0.0f, 1 },
    { "ATTACK", "attack", 1.0f, 5000.0f, 10.0f, 20, 50, 60, 100, 30.0f, 0 },
    { "RELEASE", "release", 1.0f, 5000.0f, 10.0f, 120, 50, 60, 100, 30.0f, 0 },
    { "MASTER", "tune", 420.0f, 480.0f, 440.0f, 425, 50, 50, 90, 0.0f, 1 },
};
} // namespace

void DividerOrgan::reset() noexcept
{
    std::fill (std::begin (ring), std::end (ring), 0.0f);
    std::fill (std::begin (outputLevels), std::end (outputLevels), 0.0f);
    std::fill (std::begin (targetLevels), std::end (targetLevels), 0.0f);
    envelopesSettled = false;
    std::fill (std::begin (contacts), std::end (contacts), std::uint8_t { 0 });
    std::fill (std::begin (heldMarks), std::end (heldMarks), std::uint8_t { 0 });
    std::fill (std::begin (detune), std::end (detune), 0.0f);
    std::fill (std::begin (baseDetune), std::end (baseDetune), 0.0f);
    keysDown = 0;
    sustainPedal = false;
    time = 0;
    integrator = 0.0f;
    rebuildRequested = false;

    for (int i = 0; i < numGenerators; ++i)
    {
        generators[i] = Generator {};
        generators[i].stageMask = i < firstShortChain ? longChainMask : shortChainMask;
    }

    std::fill (std::begin (mixLevels), std::end (mixLevels), 0.0f);
    mixLevels[0] = initialSubLevel;
    referencePitch = fallbackPitchHz;
    sampleRate = 44100.0f;
    attackSeconds = 0.01f;
    releaseSeconds = 0.2f;
    highestOutput = numOutputs;
    highestOutputRate = -1.0f;
    std::fill (std::begin (ratioCents), std::end (ratioCents), 0.0);
    std::fill (std::begin (detuneRatios), std::end (detuneRatios), 1.0);

    setReferencePitch (fallbackPitchHz);
    updateEnvelopeCoefficients();
}

void DividerOrgan::setSampleRate (float hz) noexcept
{
    sampleRate = hz;
    setReferencePitch (referencePitch);
    updateEnvelopeCoefficients();
}

void DividerOrgan::setReferencePitch (float hz) noexcept
{
    referencePitch = (std::isfinite (hz) && hz > 0.0f) ? hz : fallbackPitchHz;
    updatePeriods();
    updateHighestOutput();
}

void DividerOrgan::updatePeriods() noexcept
{
    for (int i = 0; i < numGenerators; ++i)
    {
        const double cents = std::isfinite (detune[i]) ? static_cast<double> (detune[i]) : 0.0;
        // The vibrato retunes every chunk with the detune unchanged: its ratio is kept.
        if (cents != ratioCents[i])
        {
            ratioCents[i] = cents;
            detuneRatios[i] = cents == 0.0 ? 1.0 : std::exp2 (cents / 1200.0);
        }
        const double hz = edgeRatePerHz[static_cast<size_t> (i)] * static_cast<double> (referencePitch) * detuneRatios[i];
        const float period = oneSampleF * sampleRate / static_cast<float> (hz);
        // Below 2^31 so that the period fits its signed field and the next edge stays within the
        // half of the Q24 time circle that the signed comparison can see.
        generators[i].period = (std::isfinite (period) && period >= 1.0f && period < largestPeriod) ? static_cast<std::int32_t> (period)
                                                                                                    : static_cast<std::int32_t> (oneSample);
    }
}

void DividerOrgan::updateHighestOutput() noexcept
{
    // Depends on the rate only; retuning at the same rate finds the same output.
    if (sampleRate == highestOutputRate)
        return;
    highestOutputRate = sampleRate;

    const double note = std::log2 (highestNoteFraction * static_cast<double> (sampleRate) / 440.0) * 12.0 + 69.0;
    const int highest = std::isfinite (note) ? static_cast<int> (std::clamp (note, 0.0, static_cast<double> (numOutputs))) : 0;

    if (highest != highestOutput && highest < numOutputs)
    {
        for (int o = highest; o < numOutputs; ++o)
            outputLevels[o] = targetLevels[o] = 0.0f;
        envelopesSettled = false;
    }

    highestOutput = highest;
}

void DividerOrgan::setAttackRelease (float newAttackSeconds, float newReleaseSeconds) noexcept
{
    attackSeconds = newAttackSeconds;
    releaseSeconds = newReleaseSeconds;
    updateEnvelopeCoefficients();
}

void DividerOrgan::updateEnvelopeCoefficients() noexcept
{
    // Stepped once per chunk: after `seconds` the level has covered 90 % of the way to its target.
    const float chunkRate = sampleRate / static_cast<float> (chunkSize);
    attackCoefficient = 1.0f - std::pow (0.1f, 1.0f / (chunkRate * attackSeconds + 1.0f));
    releaseCoefficient = 1.0f - std::pow (0.1f, 1.0f / (chunkRate * releaseSeconds + 1.0f));
    envelopesSettled = false;
}

void DividerOrgan::setMixLevels (const float (&levels)[numContacts]) noexcept
{
    std::copy (std::begin (levels), std::end (levels), std::begin (mixLevels));
    rebuildRequested = true;
}

void DividerOrgan::useBaseDetune() noexcept
{
    std::copy (std::begin (baseDetune), std::end (baseDetune), std::begin (detune));
}

void DividerOrgan::handleNote (int note, bool on) noexcept
{
    const int key = note & 0x7f;
    if (((contacts[key] & unisonContact) != 0) == on)
        return;

    if (! on && sustainPedal)
    {
        heldMarks[key] = 1;
        return;
    }

    const float sign = on ? 1.0f : -1.0f;
    auto close = [&] (int output, int contact) {
        const auto bit = static_cast<std::uint8_t> (1u << contact);
        contacts[output] = on ? static_cast<std::uint8_t> (contacts[output] | bit) : static_cast<std::uint8_t> (contacts[output] & ~bit);
        targetLevels[output] += sign * mixLevels[contact];
        envelopesSettled = false;
    };

    if (on)
    {
        heldMarks[key] = 0;
        ++keysDown;
    }
    else
    {
        keysDown = std::max (0, keysDown - 1);
    }

    if (key >= octave)
        close (key - octave, 0);
    close (key, 1);
    for (int contact = 2; contact < numContacts; ++contact)
    {
        const int output = key + octave * (contact - 1);
        if (output >= highestOutput)
            break;
        close (output, contact);
    }
}

void DividerOrgan::clearVoices (bool alsoLevels) noexcept
{
    std::fill (std::begin (targetLevels), std::end (targetLevels), 0.0f);
    std::fill (std::begin (contacts), std::end (contacts), std::uint8_t { 0 });
    std::fill (std::begin (heldMarks), std::end (heldMarks), std::uint8_t { 0 });
    keysDown = 0;
    envelopesSettled = false;
    if (alsoLevels)
        std::fill (std::begin (outputLevels), std::end (outputLevels), 0.0f);
}

void DividerOrgan::silence() noexcept
{
    clearVoices (true);
    std::fill (std::begin (ring), std::end (ring), 0.0f);
    integrator = 0.0f;
    // Steps of groups under way are waiting to be inserted too.
    for (auto& generator : generators)
        std::fill (std::begin (generator.amplitudes), std::end (generator.amplitudes), 0.0f);
}

void DividerOrgan::rebuildTargets() noexcept
{
    if (keysDown == 0)
    {
        clearVoices (false);
        return;
    }

    // Sums of the levels of every combination of four contacts: one lookup per nibble.
    float low[16];
    float high[16];
    for (int n = 0; n < 16; ++n)
    {
        low[n] = high[n] = 0.0f;
        for (int bit = 0; bit < 4; ++bit)
            if ((n & (1 << bit)) != 0)
            {
                low[n] += mixLevels[bit];
                high[n] += mixLevels[4 + bit];
            }
    }

    for (int o = 0; o < highestOutput; ++o)
        targetLevels[o] = low[contacts[o] & 0x0f] + high[contacts[o] >> 4];
    for (int o = highestOutput; o < numOutputs; ++o)
        targetLevels[o] = outputLevels[o] = 0.0f;
    envelopesSettled = false;
}

void DividerOrgan::stepEnvelopes() noexcept
{
    // A step that moved no level moves none the next time either, until a target, a level or a
    // coefficient changes: held keys spend most of their time there, and silence all of it.
    if (envelopesSettled)
        return;

    bool moved = false;
    for (int o = 0; o < numOutputs; ++o)
    {
        const float difference = targetLevels[o] - outputLevels[o];
        const float level = outputLevels[o] + (std::max (difference, 0.0f) * attackCoefficient + std::min (difference, 0.0f) * releaseCoefficient);
        moved |= level != outputLevels[o];
        outputLevels[o] = level;
    }
    envelopesSettled = ! moved;
}

void DividerOrgan::insertStep (std::uint32_t edgeTime, float amplitude) noexcept
{
    // The top eight fraction bits choose the kernel row; the slot is the edge's sample modulo 256.
    // Four taps at a time: each slot gets slot + amplitude * tap, as one tap at a time would.
    static_assert (DividerOrganKernel::numTaps % 4 == 0, "whole SSE vectors of taps");
    const float* taps = dividerOrganKernel.taps[(edgeTime >> 16) & 0xff];
    float* slot = ring + (edgeTime >> 24);
    const __m128 scale = _mm_set1_ps (amplitude);
    for (int n = 0; n < DividerOrganKernel::numTaps; n += 4)
        _mm_storeu_ps (slot + n, _mm_add_ps (_mm_loadu_ps (slot + n), _mm_mul_ps (scale, _mm_load_ps (taps + n))));
}

[[gnu::always_inline]] inline void DividerOrgan::startEdgeGroup (int index) noexcept
{
    auto& generator = generators[index];
    const int top = numOutputs - 1 - index;
    auto level = [&] (int stage) { return outputLevels[top - octave * stage]; };
    const float a = level (0);
    const float b = level (1);
    const float c = level (2);

    // The three fastest stages run through their eight states inside the group; the counter holds
    // the slower ones. Bits that fall at this carry are outputs that rise; the bit that rises is an
    // output that falls, unless the carry leaves the chain.
    const std::uint32_t falling = generator.stageMask & ((generator.counter ^ (generator.counter + 1)) >> 1);
    generator.counter += 1;

    float first = a + b + c;
    int stage = implicitStages;
    for (std::uint32_t bits = falling; bits != 0; bits >>= 1, ++stage)
        first += level (stage);
    if (falling != generator.stageMask)
        first -= level (stage);

    const float pattern[8] = { first, -a, a - b, -a, a + b - c, -a, a - b, -a };
    std::copy (std::begin (pattern), std::end (pattern), std::begin (generator.amplitudes));
}

// Inlined into the chunk loop: twelve calls a chunk, each with a handful of edges.
[[gnu::always_inline]] inline void DividerOrgan::clockDividers (int index, std::uint32_t chunkEnd) noexcept
{
    auto& generator = generators[index];
    const auto period = static_cast<std::uint32_t> (generator.period);
    // Local copies: the ring's floats could alias the generator's fields for the compiler.
    std::uint32_t nextEdge = generator.nextEdge;
    int edgeInGroup = generator.edgeInGroup;

    // Edges are inserted only once they fall inside the chunk being rendered, so no kernel reaches
    // more than 31 samples beyond the chunk start and the signed distance to the next edge never
    // exceeds one period, whatever the rate and tuning.
    while (static_cast<std::int32_t> (nextEdge - chunkEnd) < 0)
    {
        if (edgeInGroup == 0)
            startEdgeGroup (index);

        const float amplitude = generator.amplitudes[edgeInGroup];
        if (amplitude != 0.0f)
            insertStep (nextEdge, amplitude);

        nextEdge += period;
        edgeInGroup = (edgeInGroup + 1) & 7;
    }

    generator.nextEdge = nextEdge;
    generator.edgeInGroup = edgeInGroup;
}

void DividerOrgan::renderChunk (float* out) noexcept
{
    const FlushDenormals noDenormals;

    if (rebuildRequested)
    {
        rebuildRequested = false;
        rebuildTargets();
    }
    stepEnvelopes();

    const auto start = static_cast<int> (time >> 24);
    time += static_cast<std::uint32_t> (chunkSize) * oneSample;

    for (int i = 0; i < numGenerators; ++i)
    {
        if (generators[i].period <= 0)
        {
            generators[i].period = static_cast<std::int32_t> (oneSample);
            generators[i].nextEdge = time;
            continue;
        }
        clockDividers (i, time);
    }

    if (start == 0)
    {
        for (int n = 0; n < chunkSize; ++n)
        {
            ring[n] += ring[ringSize + n];
            ring[ringSize + n] = 0.0f;
        }
    }

    // The integrator stays in a register: out could alias the member for the compiler, which
    // would then store and reload it on every sample of the recursion.
    float sum = integrator;
    float* slots = ring + start;
    for (int i = 0; i < chunkSize; ++i)
    {
        sum = integratorLeak * sum + slots[i];
        slots[i] = 0.0f;
        out[i] = sum;
    }
    integrator = sum;
}

float DividerOrgan::clampParameter (int index, float value) noexcept
{
    if (index < 0 || index >= numParameters)
        return 0.0f;

    const auto& row = descriptors[index];
    return value < row.minimum ? row.minimum : std::min (value, row.maximum);
}
} // namespace torvel
