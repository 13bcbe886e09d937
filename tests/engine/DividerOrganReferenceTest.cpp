// The divider-organ core against a slow model of the same circuit: each top-octave generator is
// followed by a literal ripple counter of divide-by-two stages, every edge's step is the sum of the
// level changes of all its stage outputs, and the steps are placed through the kernel table on a
// plain 64-bit timeline without ring, wrap or grouping. Pitch, the phase relations of the octaves
// and the edge shapes must agree sample by sample.
#include "engine/DividerOrgan.h"
#include "engine/DividerOrganKernel.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace
{
using Organ = torvel::DividerOrgan;
using Levels = std::array<float, Organ::numOutputs>;

struct NoteEvent
{
    int chunk;
    int key;
    bool on;
};

struct Scenario
{
    const char* name;
    float sampleRate;
    float referenceHz;
    std::array<float, Organ::numGenerators> detuneCents;
    std::array<float, Organ::numContacts> mix;
    std::vector<NoteEvent> notes;
    int numChunks;
};

void PrintTo (const Scenario& scenario, std::ostream* os)
{
    *os << scenario.name;
}

/** The circuit, slowly: the twelve generators' edges at n * period (Q24, 64-bit), ripple counters of
    eleven or ten stages, and outputs high while their counter bit is clear. Before the first edge
    the three fastest stages are low and the others high. The eight steps of each run of eight edges
    use the output levels of the chunk in which the run began. */
std::vector<double> referenceRender (const std::array<std::int32_t, Organ::numGenerators>& periods, const std::vector<Levels>& levelsPerChunk)
{
    const auto numChunks = static_cast<std::uint64_t> (levelsPerChunk.size());
    const std::uint64_t end = numChunks << 28; // 16 samples of 2^24 per chunk
    std::vector<double> impulses (static_cast<size_t> (numChunks * 16 + 32), 0.0);

    for (int i = 0; i < Organ::numGenerators; ++i)
    {
        const int numStages = i < 8 ? 11 : 10;
        bool bit[11] = { true, true, true };
        const auto period = static_cast<std::uint64_t> (periods[static_cast<size_t> (i)]);

        for (std::uint64_t n = 0; n * period < end; ++n)
        {
            const std::uint64_t edge = n * period;
            const auto& levels = levelsPerChunk[static_cast<size_t> (((n / 8) * 8 * period) >> 28)];

            double step = 0.0;
            for (int stage = 0; stage < numStages; ++stage)
            {
                bit[stage] = ! bit[stage];
                const int output = 127 - i - 12 * stage;
                step += bit[stage] ? -levels[static_cast<size_t> (output)] : levels[static_cast<size_t> (output)];
                if (bit[stage])
                    break; // the bit rose: no carry to the next stage
            }

            const auto& taps = torvel::dividerOrganKernel.taps[(edge >> 16) & 0xff];
            for (int t = 0; t < 16; ++t)
                impulses[static_cast<size_t> ((edge >> 24) + static_cast<std::uint64_t> (t))] += step * static_cast<double> (taps[t]);
        }
    }

    std::vector<double> out (static_cast<size_t> (numChunks * 16));
    double integrator = 0.0;
    for (size_t k = 0; k < out.size(); ++k)
    {
        integrator = static_cast<double> (0.999f) * integrator + impulses[k];
        out[k] = integrator;
    }
    return out;
}

class DividerOrganAgainstCircuit : public testing::TestWithParam<Scenario>
{
};

TEST_P (DividerOrganAgainstCircuit, RendersTheSameSamples)
{
    const auto& scenario = GetParam();
    auto organ = std::make_unique<Organ>();
    organ->setSampleRate (scenario.sampleRate);
    for (int i = 0; i < Organ::numGenerators; ++i)
        organ->setDetune (i, scenario.detuneCents[static_cast<size_t> (i)]);
    organ->setReferencePitch (scenario.referenceHz);
    organ->setAttackRelease (0.004f, 0.05f);
    float mix[Organ::numContacts];
    std::copy (scenario.mix.begin(), scenario.mix.end(), mix);
    organ->setMixLevels (mix);

    std::array<std::int32_t, Organ::numGenerators> periods {};
    for (int i = 0; i < Organ::numGenerators; ++i)
        periods[static_cast<size_t> (i)] = organ->getPeriod (i);

    std::vector<float> rendered (static_cast<size_t> (scenario.numChunks * 16));
    std::vector<Levels> levels (static_cast<size_t> (scenario.numChunks));
    for (int c = 0; c < scenario.numChunks; ++c)
    {
        for (const auto& note : scenario.notes)
            if (note.chunk == c)
                organ->handleNote (note.key, note.on);

        organ->renderChunk (rendered.data() + c * 16);
        for (int o = 0; o < Organ::numOutputs; ++o)
            levels[static_cast<size_t> (c)][static_cast<size_t> (o)] = organ->getOutputLevel (o);
    }

    const auto expected = referenceRender (periods, levels);
    double peak = 0.0;
    for (const double v : expected)
        peak = std::max (peak, std::abs (v));
    ASSERT_GT (peak, 0.05) << "the scenario must sound";

    for (size_t k = 0; k < rendered.size(); ++k)
        ASSERT_NEAR (rendered[k], expected[k], 2e-5 * peak + 1e-6) << scenario.name << ": sample " << k;
}

constexpr std::array<float, Organ::numGenerators> inTune {};
constexpr std::array<float, Organ::numGenerators> spread { -100.0f, 100.0f, -50.0f, 25.0f, -12.5f, 3.0f, 0.0f, 7.0f, -100.0f, 60.0f, -80.0f, -100.0f };
constexpr std::array<float, Organ::numGenerators> allFlat { -100.0f, -100.0f, -100.0f, -100.0f, -100.0f, -100.0f, -100.0f, -100.0f, -100.0f, -100.0f, -100.0f, -100.0f };
constexpr std::array<float, Organ::numContacts> everyContact { 0.05f, 0.25f, 0.2f, 0.15f, 0.12f, 0.1f, 0.08f, 0.06f };
constexpr std::array<float, Organ::numContacts> unisonOnly { 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };

// Chords across the range, a bass key whose sub-octave reaches the slowest stages, a top key whose
// contacts run out of outputs, and releases while other keys sound.
const std::vector<NoteEvent> chordsAndReleases {
    { 0, 36, true },
    { 0, 48, true },
    { 0, 60, true },
    { 3, 64, true },
    { 3, 67, true },
    { 10, 123, true },
    { 10, 5, true },
    { 200, 60, false },
    { 250, 99, true },
    { 400, 36, false },
    { 400, 123, false },
};
const std::vector<NoteEvent> everyKeyOfTheLowestGenerator {
    { 0, 8, true },
    { 0, 20, true },
    { 0, 32, true },
    { 0, 44, true },
    { 0, 56, true },
    { 0, 68, true },
    { 0, 80, true },
    { 0, 92, true },
    { 0, 104, true },
    { 0, 116, true },
};

INSTANTIATE_TEST_SUITE_P (
    RatesAndTunings,
    DividerOrganAgainstCircuit,
    testing::Values (
        Scenario { "44.1 kHz in tune", 44100.0f, 440.0f, inTune, everyContact, chordsAndReleases, 1500 },
        Scenario { "22.05 kHz low and spread", 22050.0f, 420.0f, spread, everyContact, chordsAndReleases, 800 },
        Scenario { "48 kHz high master", 48000.0f, 480.0f, spread, everyContact, chordsAndReleases, 1500 },
        Scenario { "88.2 kHz", 88200.0f, 440.0f, inTune, everyContact, chordsAndReleases, 1500 },
        Scenario { "96 kHz lowest tuning", 96000.0f, 407.9f, allFlat, everyContact, chordsAndReleases, 1500 },
        Scenario { "176.4 kHz", 176400.0f, 440.0f, spread, everyContact, chordsAndReleases, 2000 },
        Scenario { "192 kHz in tune", 192000.0f, 440.0f, inTune, unisonOnly, everyKeyOfTheLowestGenerator, 2000 },
        Scenario { "192 kHz lowest tuning", 192000.0f, 407.9f, allFlat, everyContact, chordsAndReleases, 2000 },
        Scenario { "192 kHz highest tuning", 192000.0f, 494.1f, spread, everyContact, chordsAndReleases, 2000 }),
    [] (const testing::TestParamInfo<Scenario>& param) { return "case" + std::to_string (param.index); });
} // namespace
