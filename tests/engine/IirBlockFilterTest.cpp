// The inline loops of IirBlockFilter against the library's processSingleSampleRaw, bit for bit.
#include "engine/IirBlockFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct FilterCase
{
    const char* name;
    juce::IIRCoefficients coefficients;
    float inputGain;
    bool decaysToSilence; // the input stops half-way, so the output runs into the snap-to-zero range
};

std::vector<FilterCase> filterCases()
{
    constexpr double q = 0.70710678118654746;
    return {
        { "PreEmphasisShelfAt768k", juce::IIRCoefficients::makeHighShelf (768000.0, 700.0, q, 1.690908f), 2.818383f, false },
        { "DeEmphasisShelfAt96k", juce::IIRCoefficients::makeHighShelf (96000.0, 700.0, q, 0.59139824f), 1.0f, true },
        { "ResonantLowPassAt44k", juce::IIRCoefficients::makeLowPass (44100.0, 3000.0, 4.0), 0.5f, true },
    };
}

class IirBlockFilterTest : public testing::TestWithParam<FilterCase>
{
};

TEST_P (IirBlockFilterTest, LoopsEqualProcessSingleSampleRaw)
{
    const auto& c = GetParam();
    juce::IIRFilter library;
    torvel::IirBlockFilter block, inPlace;
    for (auto* filter : { static_cast<juce::IIRFilter*> (&library), static_cast<juce::IIRFilter*> (&block), static_cast<juce::IIRFilter*> (&inPlace) })
        filter->setCoefficients (c.coefficients);

    juce::Random random (5);
    std::vector<float> input (20000);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = c.decaysToSilence && i >= input.size() / 2 ? 0.0f : random.nextFloat() * 2.0f - 1.0f;

    std::vector<float> expected (input.size());
    for (size_t i = 0; i < input.size(); ++i)
        expected[i] = library.processSingleSampleRaw (input[i] * c.inputGain);

    // In pieces of several lengths, so that the state carries over between calls.
    std::vector<float> output (input.size());
    auto inPlaceData = input;
    for (size_t start = 0, piece = 1; start < input.size(); start += piece, piece = piece * 3 % 701 + 1)
    {
        const auto length = static_cast<int> (std::min (piece, input.size() - start));
        block.processRaw (input.data() + start, output.data() + start, length, c.inputGain);
        inPlace.processRaw (inPlaceData.data() + start, inPlaceData.data() + start, length, c.inputGain);
    }
    EXPECT_EQ (output, expected);
    EXPECT_EQ (inPlaceData, expected);
    if (c.decaysToSilence)
    {
        EXPECT_EQ (expected.back(), 0.0f);
    }

    // The library's own call goes on from the state the loops left.
    EXPECT_EQ (block.processSingleSampleRaw (0.25f), library.processSingleSampleRaw (0.25f));
}

INSTANTIATE_TEST_SUITE_P (Filters, IirBlockFilterTest, testing::ValuesIn (filterCases()), [] (const testing::TestParamInfo<FilterCase>& param) { return std::string (param.param.name); });
} // namespace
