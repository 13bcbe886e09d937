// Whatever value a host sends for a parameter (not a number, infinite, huge, outside 0..1), through
// automation or in a saved state, every parameter holds a finite value inside its range and the
// organ's output stays finite and bounded. A value that is not finite leaves the parameter as it was
// when the host sends it, and gives the parameter its default when a saved state holds it.
#include "OrganHostFixture.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

namespace hosttest
{
namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
const double hostValues[] = { notANumber, infinity, -infinity, 1.0e30, -1.0e30, -0.5, 1.5 };
const char* const stateTexts[] = { "nan", "inf", "-inf", "1e30", "-1e30", "-0.5", "1.5" };

// Far above anything the organ plays (its mono stage is held within +-3 before the effects), far
// below what an unchecked value produced.
constexpr float outputBound = 16.0f;

bool isFiniteAndBounded (const std::vector<std::vector<float>>& channels)
{
    for (const auto& channel : channels)
        for (const float sample : channel)
            if (! std::isfinite (sample) || std::abs (sample) > outputBound)
                return false;
    return true;
}

bool isUnit (double value)
{
    return std::isfinite (value) && value >= 0.0 && value <= 1.0;
}

/** The host chunk with every parameter attribute's value replaced by text. The chunk is the state
    XML behind an eight-byte header ("VC2!" and the text's length) and ends in a zero byte. */
std::vector<std::uint8_t> withEveryParameterValue (const std::vector<std::uint8_t>& chunk, const std::string& text)
{
    constexpr size_t headerBytes = 8;
    EXPECT_GT (chunk.size(), headerBytes);
    EXPECT_EQ (std::memcmp (chunk.data(), "VC2!", 4), 0);
    std::string xml (chunk.begin() + headerBytes, chunk.end() - 1);

    static const std::set<std::string> otherAttributes { "Version", "Module0", "Module1", "Module2", "Preset", "ParameterLock", "Page" };
    // Each attribute is name="value"; the state's values never hold a quote.
    const auto isNameCharacter = [] (char c) { return std::isalnum (static_cast<unsigned char> (c)) != 0 || c == '_'; };
    std::string replaced;
    size_t from = 0;
    for (auto equals = xml.find ("=\"", from); equals != std::string::npos; equals = xml.find ("=\"", from))
    {
        auto nameStart = equals;
        while (nameStart > 0 && isNameCharacter (xml[nameStart - 1]))
            --nameStart;
        const auto valueEnd = xml.find ('"', equals + 2);
        if (valueEnd == std::string::npos)
            break;
        const auto name = xml.substr (nameStart, equals - nameStart);
        replaced.append (xml, from, nameStart - from);
        replaced += otherAttributes.count (name) > 0 ? xml.substr (nameStart, valueEnd + 1 - nameStart) : name + "=\"" + text + "\"";
        from = valueEnd + 1;
    }
    replaced.append (xml, from, std::string::npos);

    std::vector<std::uint8_t> result (chunk.begin(), chunk.begin() + 4);
    const auto length = static_cast<std::uint32_t> (replaced.size());
    for (int shift = 0; shift < 32; shift += 8)
        result.push_back (static_cast<std::uint8_t> (length >> shift));
    result.insert (result.end(), replaced.begin(), replaced.end());
    result.push_back (0);
    return result;
}

class ParameterValueGuardHostTest : public OrganHostTest
{
protected:
    /** Sends every odd value to every parameter; after each the value read back must be finite and
        in range, the previous one when the value sent was not finite. renderAfterEach: blocks of
        512 rendered after each value, with the output checked. */
    void sendEveryValueToEveryParameter (int renderAfterEach)
    {
        ASSERT_EQ (instance->numParameters(), 52);
        for (int index = 0; index < instance->numParameters(); ++index)
        {
            const auto name = instance->parameterInfo (index).name;
            for (const double value : hostValues)
            {
                const double before = instance->parameterNormalised (index);
                instance->setParameterNormalised (index, value);
                if (renderAfterEach > 0)
                {
                    EXPECT_TRUE (isFiniteAndBounded (render (renderAfterEach, 512))) << name << " = " << value;
                }

                const double after = instance->parameterNormalised (index);
                EXPECT_TRUE (isUnit (after)) << name << " = " << value << " reads back " << after;
                if (! std::isfinite (value))
                {
                    EXPECT_EQ (after, before) << name << " = " << value;
                }

                instance->setParameterNormalised (index, before);
            }

            // Texts of values that are not finite: a CLAP host gets no text for such a value, and
            // a text that reads as one gives a value in range.
            for (const double value : { notANumber, infinity })
            {
                if (GetParam() == Format::clap)
                {
                    EXPECT_EQ (instance->parameterText (index, value), "") << name;
                }
            }
            for (const char* text : stateTexts)
            {
                if (const auto read = instance->parameterFromText (index, text))
                {
                    EXPECT_TRUE (isUnit (*read)) << name << " from " << text;
                }
            }
        }
    }
};

TEST_P (ParameterValueGuardHostTest, EveryParameterHoldsAFiniteValueInItsRangeWhateverTheHostSends)
{
    // Inactive first: a CLAP host then hands values over in a flush.
    sendEveryValueToEveryParameter (0);

    ASSERT_TRUE (instance->prepare (44100.0, 512));
    plainOrgan();
    ASSERT_TRUE (isFiniteAndBounded (render (4, 512, { noteOn (60), noteOn (67) })));
    sendEveryValueToEveryParameter (2);

    // Every parameter is back at a valid value: the organ plays, finite and bounded.
    freshInstance();
    ASSERT_TRUE (instance->prepare (44100.0, 512));
    plainOrgan();
    const auto out = render (20, 512, { noteOn (72) });
    EXPECT_TRUE (isFiniteAndBounded (out));
    EXPECT_GT (peak (out[0]), 1.0e-3f);
}

TEST_P (ParameterValueGuardHostTest, OnOffValuesOutsideTheRangeNeverLeaveTheSoundBroken)
{
    // A switch that once held a value that is not finite, or a huge one, then a valid one: the
    // organ sounds as a fresh one does, also after a suspend and resume.
    ASSERT_TRUE (instance->prepare (44100.0, 512));
    plainOrgan();
    for (const char* name : { "VOX I", "Reverb", "Speakers", "Echo Enable", "Phaser Enable", "Flanger Enable" })
        for (const double value : hostValues)
        {
            set (name, value);
            EXPECT_TRUE (isFiniteAndBounded (render (2, 512, { noteOn (64) }))) << name << " = " << value;
        }
    plainOrgan();
    instance->release();
    ASSERT_TRUE (instance->prepare (44100.0, 512));
    const auto out = render (20, 512, { noteOn (69) });
    EXPECT_TRUE (isFiniteAndBounded (out));
    EXPECT_GT (peak (out[0]), 1.0e-3f);
    EXPECT_LT (peak (out[0]), 3.0f);
}

TEST_P (ParameterValueGuardHostTest, StateValuesAreLimitedAndThoseThatAreNotFiniteGiveTheDefaults)
{
    // A fresh instance holds every default.
    const auto defaults = allValues();
    ASSERT_TRUE (instance->prepare (44100.0, 512));
    plainOrgan();
    render (1, 512);
    const auto saved = instance->saveState();
    ASSERT_FALSE (saved.empty());

    for (const char* text : stateTexts)
    {
        instance->loadState (withEveryParameterValue (saved, text));
        render (1, 512);
        const auto after = allValues();
        const bool isFiniteText = std::isfinite (std::strtod (text, nullptr));
        for (size_t index = 0; index < after.size(); ++index)
        {
            const auto name = instance->parameterInfo (static_cast<int> (index)).name;
            EXPECT_TRUE (isUnit (after[index])) << name << " from " << text;
            // The choice reads its text: one that is no choice gives the first choice. Every other
            // finite value is limited to the range's nearer end; one that is not finite gives the
            // parameter's default.
            if (name == "Oversampling")
                continue;
            if (isFiniteText)
                EXPECT_NEAR (after[index], std::strtod (text, nullptr) > 0.0 ? 1.0 : 0.0, 1.0e-6) << name << " from " << text;
            else
                EXPECT_NEAR (after[index], defaults[index], 1.0e-6) << name << " from " << text;
        }
        EXPECT_TRUE (isFiniteAndBounded (render (4, 512, { noteOn (60) }))) << text;
        instance->loadState (saved);
    }
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Formats, ParameterValueGuardHostTest, testing::ValuesIn (allFormats()), formatLabel);
} // namespace hosttest
