// The VST2 editor answers the user between the host's idle calls: a real click on a rocker
// (xdotool on a virtual X display) reaches the plug-in's parameter while the host makes no
// effEditIdle call at all, as a host that calls it only every few hundred milliseconds leaves it
// for most of the time.
#include "EditorOrganHostFixture.h"
#include "ScopedDataHome.h"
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

INSTANTIATE_TEST_SUITE_P (Formats, Vst2EditorLoopHostTest, testing::Values (Format::vst2), formatLabel);
} // namespace
} // namespace hosttest
