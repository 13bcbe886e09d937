/*
 * Checks a one-pole filter in two ways. Its impulse response, taken on channel 1, is turned into a
 * frequency response and compared with the analogue formula for types 0 to 2. A second test feeds
 * one channel and reads the other. The filter is prepared before its type and cut-off are set.
 */
#include "engine/OnePoleTptFilter.h"

#include "engine/FrequencyResponse.h"

#include <gtest/gtest.h>

namespace
{
using namespace testing_support;
using torvel::OnePoleTptFilter;

// Prototypes 1 / (1 + u), u / (1 + u) and (1 - u) / (1 + u), prewarped at the cut-off.
TEST (OnePoleTptFilter, EveryTypeMatchesItsAnaloguePrototype)
{
    constexpr double sampleRate = 48000.0;
    for (double cutoffHz : { 30.0, 2192.2168, 12000.0 })
    {
        for (int type = 0; type <= 2; ++type)
        {
            OnePoleTptFilter<double> filter;
            filter.prepare (64, 2, sampleRate);
            filter.setType (type);
            filter.setCutoff (cutoffHz);
            const auto h = measureImpulseResponse ([&] (double x) { return filter.processSample (1, x); }, 48000);

            // The cut-off itself is among the probes: there u is j, so type 0 gives 1 / (1 + j),
            // magnitude 0.707, and type 2 gives -j.
            for (double hz : { 10.0, 100.0, 1000.0, cutoffHz, 5000.0, 15000.0, 23000.0 })
            {
                const Complex u = warpedNormalised (hz, cutoffHz, sampleRate);
                const Complex expected = type == 0 ? 1.0 / (1.0 + u) : type == 1 ? u / (1.0 + u)
                                                                                 : (1.0 - u) / (1.0 + u);
                EXPECT_NEAR (std::abs (responseAt (h, hz, sampleRate) - expected), 0.0, 1e-6)
                    << "type " << type << " cutoff " << cutoffHz << " at " << hz;
            }
        }
    }
}

TEST (OnePoleTptFilter, ChannelsKeepTheirOwnState)
{
    OnePoleTptFilter<float> filter;
    filter.prepare (64, 2, 44100.0);
    filter.processSample (0, 1.0f);
    // Channel 1 has had no input, so its output is exactly zero.
    EXPECT_EQ (filter.processSample (1, 0.0f), 0.0f);
    EXPECT_NE (filter.processSample (0, 0.0f), 0.0f);
}
} // namespace
