// Filters stepped side by side in SIMD lanes against the same filters run one at a time.
#include "engine/SvfFilterLanes.h"
#include "support/RandomSignal.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

namespace
{
struct Setting
{
    float cutoffHz;
    float resonance;
};

constexpr int numSamples = 4096;

/** A filter at rest on its setting: the glide is over before the first sample. */
void setUp (torvel::SvfFilter& filter, const Setting& setting)
{
    filter.prepare (48000.0);
    filter.setCutoffNow (setting.cutoffHz, false);
    filter.setResonanceNow (setting.resonance, true);
}

std::vector<float> noise (unsigned seed)
{
    return testsignal::randomSignal (numSamples, seed);
}

/** Runs `count` filters in lanes over their own noise, in blocks of blockSize (states stored and
    loaded in between), and each filter alone through processSample; both must agree bit for bit. */
void expectLanesMatchSingleFilters (const std::vector<Setting>& settings, int type, int blockSize)
{
    const int count = static_cast<int> (settings.size());
    std::array<torvel::SvfFilter, 4> inLanes;
    std::array<torvel::SvfFilter, 4> alone;
    std::array<std::vector<float>, 4> inputs;
    for (int f = 0; f < count; ++f)
    {
        const auto i = static_cast<size_t> (f);
        for (auto* filter : { &inLanes[i], &alone[i] })
        {
            filter->setType (type);
            setUp (*filter, settings[i]);
        }
        inputs[i] = noise (17u + static_cast<unsigned> (f));
    }

    torvel::SvfFilter* const lanePointers[] = { &inLanes[0], &inLanes[1], &inLanes[2], &inLanes[3] };
    for (int start = 0; start < numSamples; start += blockSize)
    {
        torvel::SvfFilterLanes lanes;
        lanes.load (lanePointers, count);
        for (int n = start; n < std::min (numSamples, start + blockSize); ++n)
        {
            alignas (16) float x[4] {};
            for (size_t f = 0; f < static_cast<size_t> (count); ++f)
                x[f] = inputs[f][static_cast<size_t> (n)];

            __m128 highPass;
            alignas (16) float lp[4];
            alignas (16) float hp[4];
            _mm_store_ps (lp, lanes.process (_mm_load_ps (x), highPass));
            _mm_store_ps (hp, highPass);

            for (size_t f = 0; f < static_cast<size_t> (count); ++f)
            {
                const float expected = alone[f].processSample (x[f], 0);
                ASSERT_EQ (type == 0 ? lp[f] : hp[f], expected) << "filter " << f << ", sample " << n;
            }
        }
        lanes.store();
    }
}
} // namespace

TEST (SvfFilterLanes, LowPassLanesMatchEachFilterAloneBitForBit)
{
    // The voice path's bus filters (q from the resonance construction value where none is set).
    expectLanesMatchSingleFilters ({ { 1200.0f, 0.01f }, { 1500.0f, 0.01f }, { 4800.0f, 0.01f }, { 1650.0f, 0.88f } }, 0, 128);
}

TEST (SvfFilterLanes, HighPassOutputMatchesAndFewerFiltersThanLanesWork)
{
    expectLanesMatchSingleFilters ({ { 45.0f, 0.01f }, { 2550.0f, 0.66f } }, 2, 37);
}

TEST (SvfFilterLanes, StatesCarryOverAcrossSingleSampleBlocks)
{
    expectLanesMatchSingleFilters ({ { 1300.0f, 0.99f }, { 20.0f, 0.5f }, { 15000.0f, 0.0f } }, 0, 1);
}
