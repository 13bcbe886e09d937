// A host restoring a saved project, through both deliverables' entry points: the organ takes every
// value of the state and reports none of them back as the musician's edits (no gesture, no
// automation, no parameter output event), so that a host in automation write or touch mode records
// nothing and the project reopens unchanged. The CLAP host is asked to rescan the values instead;
// the VST2 host hears nothing at all, not even a display update.
#include "OrganHostFixture.h"
#include "ScopedDataHome.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace hosttest
{
namespace
{
constexpr double restoreSampleRate = 48000.0;
constexpr int restoreBlockSize = 256;

class StateRestoreHostTest : public OrganHostTest
{
protected:
    /** Every parameter but "Bypass" (which would silence the organ) away from where a fresh
        instance has it, as in a saved project. */
    void moveEveryParameter()
    {
        for (int i = 0; i < instance->numParameters(); ++i)
        {
            if (instance->parameterInfo (i).name == "Bypass")
                continue;
            const double fresh = instance->parameterNormalised (i);
            instance->setParameterNormalised (i, fresh < 0.5 ? 0.8 + 0.002 * i : 0.1 + 0.002 * i);
        }
    }

    /** What the plug-in told the host over the next milliseconds of the host's idle time (the
        VST2 client hands over what its message loop says at the host's idle calls). */
    HostEdits editsWhileIdle (int milliseconds)
    {
        HostEdits total;
        for (int waited = 0; waited < milliseconds; waited += 20)
        {
            instance->idle (20);
            total += instance->takeHostEdits();
        }
        return total;
    }
};

TEST_P (StateRestoreHostTest, ARestoredStateSetsEveryValueAndReportsNoEditToTheHost)
{
    ASSERT_TRUE (instance->prepare (restoreSampleRate, restoreBlockSize));
    moveEveryParameter();
    render (1, restoreBlockSize); // the host's changes reach the plug-in with a block
    const auto saved = instance->saveState();
    const auto savedValues = allValues();
    ASSERT_FALSE (saved.empty());

    // Restored while the host processes and while it has the plug-in switched off, as hosts do
    // when they open a project.
    for (const bool isProcessing : { true, false })
    {
        SCOPED_TRACE (isProcessing ? "processing" : "switched off");
        freshInstance();
        ASSERT_NE (instance, nullptr);
        if (isProcessing)
        {
            ASSERT_TRUE (instance->prepare (restoreSampleRate, restoreBlockSize));
        }
        editsWhileIdle (100); // what opening and preparing told the host

        instance->loadState (saved);
        if (isProcessing)
            render (4, restoreBlockSize);
        const auto edits = editsWhileIdle (500);

        EXPECT_EQ (edits.gesturesBegun, 0);
        EXPECT_EQ (edits.gesturesEnded, 0);
        EXPECT_EQ (edits.valuesReported, 0);
        EXPECT_EQ (edits.dirtyMarks, 0);
        if (GetParam() == Format::clap)
        {
            EXPECT_EQ (edits.valueRescans, 1) << "the CLAP host is asked to read the values again";
        }
        else
        {
            EXPECT_EQ (edits.displayUpdates, 0) << "a display update makes some hosts take the project for changed";
        }

        const auto restored = allValues();
        ASSERT_EQ (restored.size(), savedValues.size());
        for (size_t i = 0; i < restored.size(); ++i)
            EXPECT_NEAR (restored[i], savedValues[i], 1.0e-6) << instance->parameterInfo (static_cast<int> (i)).name;
        EXPECT_EQ (instance->saveState(), saved);
    }
}

/** A value for any parameter, as a host's automation may send it: anywhere on the travel, at or
    next to an end, tiny, or on a coarse grid. */
double randomHostValue (std::mt19937& random)
{
    switch (random() % 6)
    {
        case 0:
            return static_cast<double> (random() % 2);
        case 1:
            return std::nextafter (1.0, 0.0);
        case 2:
        {
            // Any float of 0..1 by its bits: most of them tiny.
            const auto bits = static_cast<std::uint32_t> (random() % 0x3f800001u);
            float value = 0.0f;
            std::memcpy (&value, &bits, sizeof (value));
            return value;
        }
        case 3:
            return static_cast<double> (random() % 101) / 100.0;
        default:
            return std::uniform_real_distribution<double> (0.0, 1.0) (random);
    }
}

/** The parameters whose values differ, with both values in full. */
std::string differingValues (PluginInstance& instance, const std::vector<double>& expected, const std::vector<double>& actual)
{
    std::ostringstream out;
    out << std::setprecision (17);
    for (size_t i = 0; i < expected.size() && i < actual.size(); ++i)
        if (expected[i] != actual[i])
            out << instance.parameterInfo (static_cast<int> (i)).name << ": " << expected[i] << " came back as " << actual[i] << "\n";
    return out.str();
}

/** Whether two saved states are the same bytes; when not, the text around the first difference. */
testing::AssertionResult sameBytes (const std::vector<std::uint8_t>& expected, const std::vector<std::uint8_t>& actual)
{
    if (expected == actual)
        return testing::AssertionSuccess();

    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;

    const auto around = [at] (const std::vector<std::uint8_t>& bytes) {
        const size_t from = std::min (at > 40 ? at - 40 : 0, bytes.size());
        return std::string (bytes.begin() + static_cast<std::ptrdiff_t> (from), bytes.begin() + static_cast<std::ptrdiff_t> (std::min (bytes.size(), from + 100)));
    };
    return testing::AssertionFailure() << "the states differ from byte " << at << "\n  saved:    ..." << around (expected) << "\n  reloaded: ..." << around (actual);
}

TEST_P (StateRestoreHostTest, RandomStatesReloadIntoAFreshInstanceToTheSameBytesAndValues)
{
    const ScopedDataHome dataHome ("state-round-trip");
    freshInstance();
    std::mt19937 random (20261216);

    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE ("state " + std::to_string (round));
        for (int i = 0; i < instance->numParameters(); ++i)
            instance->setParameterNormalised (i, randomHostValue (random));
        const auto saved = instance->saveState();
        const auto savedValues = allValues();
        ASSERT_FALSE (saved.empty());

        auto reloaded = library->createInstance();
        ASSERT_NE (reloaded, nullptr);
        reloaded->loadState (saved); // not asserted: JUCE's VST2 client answers every effSetChunk with 0
        std::vector<double> reloadedValues;
        for (int i = 0; i < reloaded->numParameters(); ++i)
            reloadedValues.push_back (reloaded->parameterNormalised (i));

        EXPECT_EQ (differingValues (*instance, savedValues, reloadedValues), "");
        EXPECT_TRUE (sameBytes (saved, reloaded->saveState()));

        // The reloaded instance's own state, loaded back into the first, still gives those bytes.
        instance->loadState (reloaded->saveState());
        EXPECT_TRUE (sameBytes (saved, instance->saveState()));
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, StateRestoreHostTest, testing::ValuesIn (allFormats()), formatLabel);
} // namespace
} // namespace hosttest
