// A host restoring a saved project, through both deliverables' entry points: the organ takes every
// value of the state and reports none of them back as the musician's edits (no gesture, no
// automation, no parameter output event), so that a host in automation write or touch mode records
// nothing and the project reopens unchanged. The CLAP host is asked to rescan the values instead;
// the VST2 host hears nothing at all, not even a display update.
#include "OrganHostFixture.h"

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

INSTANTIATE_TEST_SUITE_P (Formats, StateRestoreHostTest, testing::ValuesIn (allFormats()), formatLabel);
} // namespace
} // namespace hosttest
