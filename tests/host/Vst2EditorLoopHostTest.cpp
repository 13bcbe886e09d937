// The VST2 editor answers the user between the host's idle calls: a real click on a rocker
// (xdotool on a virtual X display) reaches the plug-in's parameter while the host makes no
// effEditIdle call at all, as a host that calls it only every few hundred milliseconds leaves it
// for most of the time. The host hears of the click only in its own next idle call, on its own
// thread: never from the window's thread, which a host serialising its calls under a lock (the
// strict host) would have wait for it while it waits for the window. What it hears is where the
// organ is, also when the host set the parameter itself between the click and its idle call.
#include "EditorOrganHostFixture.h"
#include "ScopedDataHome.h"
#include "Vst2Host.h"
#include "XdotoolPlayer.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace hosttest
{
namespace
{
class Vst2EditorLoopHostTest : public EditorOrganHostTest
{
protected:
    int parameterIndex (const std::string& name)
    {
        for (int i = 0; i < instance->numParameters(); ++i)
            if (instance->parameterInfo (i).name == name)
                return i;
        return -1;
    }

    /** A real click on the VOX II rocker while the host makes no call of the editor's; true once
        the click has changed the parameter. The rocker's label lies at 411, 160 in the window at
        its opening size. */
    bool clickVoxIIWithoutIdle()
    {
        const double before = instance->parameterNormalised (voxII);
        if (! playXdotoolWithoutIdle ({ "mousemove", "--window", std::to_string (editorWindow), "411", "165", "click", "1" }))
            return false;
        for (int look = 0; look < 1000 && instance->parameterNormalised (voxII) == before; ++look)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        return instance->parameterNormalised (voxII) != before;
    }

    /** What the host hears until a gesture has ended, as it idles the editor. */
    HostEdits editsUntilAGestureEnds()
    {
        HostEdits edits;
        EXPECT_TRUE (idleUntil ([&] {
            edits += instance->takeHostEdits();
            return edits.gesturesEnded > 0;
        }));
        return edits;
    }

    void SetUp() override
    {
        EditorOrganHostTest::SetUp();
        ASSERT_FALSE (HasFatalFailure());
        voxII = parameterIndex ("VOX II");
        ASSERT_GE (voxII, 0);
    }

    ScopedDataHome dataHome { "vst2-editor-loop" };
    int voxII = -1;
};

TEST_P (Vst2EditorLoopHostTest, ARealClickOnARockerReachesItsParameterWithoutAnyIdleCall)
{
    openEditor();
    // From here on the host only reads the parameter: no idle call, no other call to the editor.
    EXPECT_TRUE (clickVoxIIWithoutIdle());
}

TEST_P (Vst2EditorLoopHostTest, TheClickReachesTheHostInItsNextIdleCallAsOneGesture)
{
    openEditor();
    instance->takeHostEdits();

    // The window takes the click while the host makes no idle call...
    ASSERT_TRUE (clickVoxIIWithoutIdle());
    EXPECT_EQ (instance->takeHostEdits().edits(), 0) << "the window called the host from a thread of its own";

    // ... and the host hears of it in its own idle call, on its own thread.
    const auto edits = editsUntilAGestureEnds();
    EXPECT_EQ (edits.gesturesBegun, 1);
    EXPECT_EQ (edits.gesturesEnded, 1);
    EXPECT_GE (edits.valuesReported, 1);
    EXPECT_EQ (instance->hostContractBreaches(), "");
}

TEST_P (Vst2EditorLoopHostTest, AHostChangeBeforeTheHandOverLeavesTheHostWhereThePluginIs)
{
    auto* vst2 = dynamic_cast<Vst2PluginInstance*> (instance.get());
    ASSERT_NE (vst2, nullptr);
    const double before = instance->parameterNormalised (voxII);
    openEditor();
    instance->takeHostEdits();

    // The user clicks the rocker; before the host's next idle call its own automation puts the
    // parameter back.
    ASSERT_TRUE (clickVoxIIWithoutIdle());
    instance->setParameterNormalised (voxII, before);

    // The host hears of the click's gesture, and the value it is told is where the organ is.
    editsUntilAGestureEnds();
    const auto told = vst2->lastAutomatedValue (voxII);
    ASSERT_TRUE (told.has_value());
    EXPECT_EQ (*told, static_cast<float> (instance->parameterNormalised (voxII)));
    EXPECT_EQ (instance->parameterNormalised (voxII), before);
}

INSTANTIATE_TEST_SUITE_P (Formats, Vst2EditorLoopHostTest, testing::Values (Format::vst2, Format::vst2StrictHost), formatLabel);
} // namespace
} // namespace hosttest
