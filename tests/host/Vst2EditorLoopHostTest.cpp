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

    ScopedDataHome dataHome { "vst2-editor-loop" };
};

TEST_P (Vst2EditorLoopHostTest, ARealClickOnARockerReachesItsParameterWithoutAnyIdleCall)
{
    const int voxII = parameterIndex ("VOX II");
    ASSERT_GE (voxII, 0);
    const double before = instance->parameterNormalised (voxII);

    openEditor();

    // From here on the host only reads the parameter: no idle call, no other call to the editor.
    // The VOX II rocker's label lies at 411, 160 in the window at its opening size.
    ASSERT_TRUE (playXdotoolWithoutIdle ({ "mousemove", "--window", std::to_string (editorWindow), "411", "165", "click", "1" }));
    double after = instance->parameterNormalised (voxII);
    for (int look = 0; look < 1000 && after == before; ++look)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
        after = instance->parameterNormalised (voxII);
    }
    EXPECT_NE (after, before);
}

TEST_P (Vst2EditorLoopHostTest, TheClickReachesTheHostInItsNextIdleCallAsOneGesture)
{
    const int voxII = parameterIndex ("VOX II");
    ASSERT_GE (voxII, 0);
    const double before = instance->parameterNormalised (voxII);

    openEditor();
    instance->takeHostEdits();

    // The window takes the click while the host makes no idle call...
    ASSERT_TRUE (playXdotoolWithoutIdle ({ "mousemove", "--window", std::to_string (editorWindow), "411", "165", "click", "1" }));
    for (int look = 0; look < 1000 && instance->parameterNormalised (voxII) == before; ++look)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    ASSERT_NE (instance->parameterNormalised (voxII), before);
    const auto beforeIdle = instance->takeHostEdits();
    EXPECT_EQ (beforeIdle.edits(), 0) << "the window called the host from a thread of its own";

    // ... and the host hears of it in its own idle call, on its own thread.
    HostEdits edits;
    EXPECT_TRUE (idleUntil ([&] {
        edits += instance->takeHostEdits();
        return edits.gesturesEnded > 0;
    }));
    EXPECT_EQ (edits.gesturesBegun, 1);
    EXPECT_EQ (edits.gesturesEnded, 1);
    EXPECT_GE (edits.valuesReported, 1);
    EXPECT_EQ (instance->hostContractBreaches(), "");
}

TEST_P (Vst2EditorLoopHostTest, AHostChangeBeforeTheHandOverLeavesTheHostWhereThePluginIs)
{
    const int voxII = parameterIndex ("VOX II");
    ASSERT_GE (voxII, 0);
    const double before = instance->parameterNormalised (voxII);
    auto* vst2 = dynamic_cast<Vst2PluginInstance*> (instance.get());
    ASSERT_NE (vst2, nullptr);

    openEditor();
    instance->takeHostEdits();

    // The user clicks the rocker; before the host's next idle call its own automation puts the
    // parameter back.
    ASSERT_TRUE (playXdotoolWithoutIdle ({ "mousemove", "--window", std::to_string (editorWindow), "411", "165", "click", "1" }));
    for (int look = 0; look < 1000 && instance->parameterNormalised (voxII) == before; ++look)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    ASSERT_NE (instance->parameterNormalised (voxII), before);
    instance->setParameterNormalised (voxII, before);

    // The host hears of the click's gesture, and the value it is told is where the organ is.
    HostEdits edits;
    EXPECT_TRUE (idleUntil ([&] {
        edits += instance->takeHostEdits();
        return edits.gesturesEnded > 0;
    }));
    const auto told = vst2->lastAutomatedValue (voxII);
    ASSERT_TRUE (told.has_value());
    EXPECT_EQ (*told, static_cast<float> (instance->parameterNormalised (voxII)));
    EXPECT_EQ (instance->parameterNormalised (voxII), before);
}

INSTANTIATE_TEST_SUITE_P (Formats, Vst2EditorLoopHostTest, testing::Values (Format::vst2, Format::vst2StrictHost), formatLabel);
} // namespace
} // namespace hosttest
