// A float parameter's value read while another thread sets it: every read is one of the values
// set, never the new plain value with the old normalised one or the other way round.
#include "core/FloatParameterValue.h"
#include "core/ParameterRange.h"
#include "core/TorvelParameterFloat.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <thread>
#include <vector>

namespace
{
using torvel::TorvelParameterFloat;

TEST (FloatParameterValue, APlainValueStoredOnItsOwnCarriesNoNormalisedValue)
{
    torvel::FloatParameterValue value;
    value.storePair ({ 3.5f, 0.25f });
    EXPECT_EQ (value.load(), 3.5f);
    EXPECT_EQ (value.loadPair().normalised, 0.25f);

    value.store (-2.0f);
    EXPECT_EQ (value.load(), -2.0f);
    EXPECT_TRUE (std::isnan (value.loadPair().normalised));
}

TEST (FloatParameterValue, AReaderRacingASetterReadsOnlyValuesThatWereSet)
{
    // A logarithmic range, where a normalised value and its plain value's own normalised value
    // differ by a float's step: a read that paired the plain value of one set with the normalised
    // value of another would come out as neither.
    TorvelParameterFloat parameter (juce::ParameterID { "Vibrato Rate", 1 }, 0.5f, torvel::makeParameterRange (4, 1.0f, 12.0f), nullptr, nullptr, nullptr, false);
    std::vector<float> set;
    for (float candidate = 0.1f; candidate < 0.9f && set.size() < 2; candidate = std::nextafter (candidate + 0.0137f, 1.0f))
        if (parameter.toNormalised (parameter.toPlain (candidate)) != candidate)
            set.push_back (candidate);
    ASSERT_EQ (set.size(), 2u);
    parameter.setValue (set[0]);

    constexpr int numSets = 200000;
    std::atomic<bool> started { false }, done { false };
    std::thread setter ([&] {
        while (! started.load())
            std::this_thread::yield();
        for (int i = 0; i < numSets; ++i)
            parameter.setValue (set[static_cast<size_t> (i % 2)]);
        done.store (true);
    });

    long long reads = 0, neither = 0;
    std::ostringstream examples;
    examples << std::setprecision (9);
    started.store (true);
    while (! done.load())
    {
        const float read = parameter.getValue();
        ++reads;
        if (read != set[0] && read != set[1] && ++neither <= 3)
            examples << " " << read;
    }
    setter.join();

    EXPECT_EQ (neither, 0) << "of " << reads << " reads while " << set[0] << " and " << set[1] << " were set in turn, e.g." << examples.str();
    EXPECT_GT (reads, 0);
}
} // namespace
