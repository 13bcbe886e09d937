// The typed-number grammar where no parameter's texts reach it: the sign it tells apart, the
// grouping it reports, the float range's edges, exponents far beyond them, tiny numbers, unit
// factors, and whole numbers. The organ's own texts and slips are the shared value-text table's.
#include "core/TypedNumber.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace
{
using torvel::TypedNumber;

constexpr TypedNumber::Unit testUnits[] { { "Hz", 1.0 }, { "kHz", 1000.0 }, { "L", -1.0 } };

struct NumberCase
{
    std::string text;
    std::optional<double> value;
    char sign = 0;
    bool isGrouped = false;
};

void PrintTo (const NumberCase& c, std::ostream* os)
{
    *os << "\"" << (c.text.size() > 40 ? c.text.substr (0, 40) + "..." : c.text) << "\"";
}

class TypedNumberRead : public testing::TestWithParam<NumberCase>
{
};

TEST_P (TypedNumberRead, ReadsTheNumberOrRefusesTheText)
{
    const auto& c = GetParam();
    const auto reading = TypedNumber::read (juce::String::fromUTF8 (c.text.c_str()), TypedNumber::unitsOf (testUnits));
    ASSERT_EQ (reading.has_value(), c.value.has_value());
    if (! reading)
        return;

    EXPECT_EQ (reading->value, *c.value);
    EXPECT_EQ (reading->sign, c.sign);
    EXPECT_EQ (reading->isGrouped, c.isGrouped);
}

const double floatMax = static_cast<double> (std::numeric_limits<float>::max());

INSTANTIATE_TEST_SUITE_P (
    Texts,
    TypedNumberRead,
    testing::Values (
        // Signs: "-0" and "+0" are told from "0".
        NumberCase { "0", 0.0 },
        NumberCase { "+0", 0.0, '+' },
        NumberCase { "-0", -0.0, '-' },
        NumberCase { " -.5 ", -0.5, '-' },
        NumberCase { "+,5", 0.5, '+' },
        // Marks, and what the reading says of them.
        NumberCase { "1,000.5", 1000.5, 0, true },
        NumberCase { "1.000,5 kHz", 1000500.0, 0, true },
        NumberCase { "-1,234,567.25", -1234567.25, '-', true },
        NumberCase { "1.000.000", 1.0e6, 0, true },
        NumberCase { "1,000", 1.0 },
        NumberCase { "0,001.5", 1.5, 0, true },
        NumberCase { "1234,567.5", std::nullopt },
        NumberCase { "12,34,567.5", std::nullopt },
        NumberCase { "1.000,000.5", std::nullopt },
        NumberCase { "1.5,3", std::nullopt },
        NumberCase { "1..5", std::nullopt },
        // Exponents and the float range: the largest float reads, the next decimal above it not.
        NumberCase { "1,000.5e3", 1000500.0, 0, true },
        NumberCase { "2.5E-3Hz", 0.0025 },
        NumberCase { "3.4028234663852886e38", floatMax },
        NumberCase { "3.4028236e38", std::nullopt },
        NumberCase { "-3.5e38", std::nullopt },
        NumberCase { "3.5e35 kHz", std::nullopt },
        NumberCase { "0.034e40", 3.4e38 },
        NumberCase { "340" + std::string (36, '0'), 3.4e38 },
        NumberCase { "0." + std::string (99999, '0') + "1e100000", 1.0 },
        NumberCase { "0." + std::string (99999, '0') + "1e100039", std::nullopt },
        // An exponent beyond a million still counts whole against the digits before it.
        NumberCase { "0." + std::string (999990, '0') + "1e10000002", std::nullopt },
        NumberCase { "0." + std::string (10000000, '0') + "1e10000002", 10.0 },
        NumberCase { "1e-" + std::string (20, '9') + "0", 0.0 },
        NumberCase { "1e-4294967297", 0.0 },
        NumberCase { "1e-60", 0.0 },
        NumberCase { "0e4294967297", 0.0 },
        NumberCase { "1e99999999999999999999999", std::nullopt },
        NumberCase { "1e", std::nullopt },
        NumberCase { "1e+", std::nullopt },
        NumberCase { "1 e3", std::nullopt },
        // Leading zeros do not count towards the size; significant digits far past a double's do not change it.
        NumberCase { std::string (100000, '0') + "53", 53.0 },
        NumberCase { "0.1" + std::string (5000, '0') + "1", 0.1 },
        // Units: their factors, in any case, with or without a space; a sign of the unit's own.
        NumberCase { "1.5KHZ", 1500.0 },
        NumberCase { "30 l", -30.0 },
        NumberCase { "-30L", 30.0, '-' },
        NumberCase { "30 LL", std::nullopt },
        NumberCase { "30 Hz Hz", std::nullopt },
        NumberCase { "30Hz.", std::nullopt },
        // Anything else.
        NumberCase { "", std::nullopt },
        NumberCase { "+", std::nullopt },
        NumberCase { ".", std::nullopt },
        NumberCase { "inf", std::nullopt },
        NumberCase { "nan", std::nullopt },
        NumberCase { "\xd9\xa5", std::nullopt },  // an Arabic-Indic digit five
        NumberCase { u8"\u00a05", std::nullopt }, // a no-break space before it
        NumberCase { "5\xc2\xa0", std::nullopt }));

TEST (TypedNumber, AWholeNumberIsDigitsAloneWithinThirtyTwoBits)
{
    EXPECT_EQ (TypedNumber::readWhole ("0"), 0);
    EXPECT_EQ (TypedNumber::readWhole (" 16\t"), 16);
    EXPECT_EQ (TypedNumber::readWhole (juce::String (std::string (5000, '0').c_str()) + "2147483647"), 2147483647);
    for (const char* refused : { "", " ", "2147483648", "99999999999999999999", "-1", "+1", "1.0", "1,0", "1e0", "1 0", "16X", "0x10" })
        EXPECT_FALSE (TypedNumber::readWhole (refused).has_value()) << refused;
}

TEST (TypedNumber, AWordIsItselfInAnyCaseWithWhiteSpaceAround)
{
    EXPECT_TRUE (TypedNumber::isWord (" \tOff\n", "off"));
    EXPECT_TRUE (TypedNumber::isWord ("1/16t", "1/16T"));
    EXPECT_FALSE (TypedNumber::isWord ("of f", "off"));
    EXPECT_FALSE (TypedNumber::isWord (juce::String::fromUTF8 ("\xc2\xa0off"), "off"));
    EXPECT_EQ (TypedNumber::trimmed ("  2 BAR \r\n"), "2 BAR");
}
} // namespace
