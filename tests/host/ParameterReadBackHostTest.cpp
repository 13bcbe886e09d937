// What a host reads back of the values it sets, through both deliverables' entry points: a value
// read and set again stays where it is (CLAP get_value, then the same value through params.flush;
// VST2 getParameter, then setParameter), and a continuous parameter reads back the value the host
// set, to the single precision in which the organ holds it.
#include "OrganHostFixture.h"
#include "ScopedDataHome.h"

#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace hosttest
{
namespace
{
/** Values a host may send: both ends and their neighbours, tiny values, a grid, and seeded random
    doubles over the whole travel. */
std::vector<double> hostValueSpread()
{
    std::vector<double> values { 0.0, 1.0, std::nextafter (1.0, 0.0), static_cast<double> (std::nextafter (1.0f, 0.0f)), 1.0e-7, 1.0e-30, 0.46923848986 };
    for (int step = 1; step < 200; ++step)
        values.push_back (step / 200.0);

    std::mt19937 random (4106);
    std::uniform_real_distribution<double> uniform (0.0, 1.0);
    for (int i = 0; i < 300; ++i)
        values.push_back (uniform (random));
    return values;
}

class ParameterReadBackHostTest : public OrganHostTest
{
protected:
    ScopedDataHome dataHome { "parameter-read-back" };
};

TEST_P (ParameterReadBackHostTest, EveryParameterKeepsTheValueTheHostReadsBack)
{
    const auto spread = hostValueSpread();
    int moved = 0;
    int notKept = 0;
    std::ostringstream examples;
    examples << std::setprecision (17);

    for (int index = 0; index < instance->numParameters(); ++index)
    {
        const auto info = instance->parameterInfo (index);
        // Continuous parameters hold any value; switches and the choice take their nearest step
        // (the VST2 interface does not tell them apart, and its switches hold any value too).
        const bool isContinuous = info.numSteps == 0 && info.name != "Oversampling";
        for (const double sent : spread)
        {
            instance->setParameterNormalised (index, sent);
            const double read = instance->parameterNormalised (index);

            instance->setParameterNormalised (index, read);
            const double readAgain = instance->parameterNormalised (index);

            if (readAgain != read && ++moved <= 10)
                examples << info.name << ": read " << read << ", set again, read " << readAgain << "\n";
            if (isContinuous && read != static_cast<double> (static_cast<float> (sent)) && ++notKept <= 10)
                examples << info.name << ": set " << sent << ", read " << read << "\n";
        }
    }

    EXPECT_EQ (moved, 0) << examples.str();
    EXPECT_EQ (notKept, 0) << examples.str();
}

INSTANTIATE_TEST_SUITE_P (Formats, ParameterReadBackHostTest, testing::ValuesIn (allFormats()), formatLabel);
} // namespace
} // namespace hosttest
