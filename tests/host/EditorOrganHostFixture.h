#pragma once

#include "OrganHostFixture.h"
#include "X11EditorProbe.h"
#include "XdotoolPlayer.h"

namespace hosttest
{
/** An organ whose editor opens in a real window of the X display, where xdotool drives it; the
    editor is closed before the plug-in goes. */
class EditorOrganHostTest : public OrganHostTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (probe.isValid()) << "needs an X display";
        OrganHostTest::SetUp();
    }

    void TearDown() override
    {
        if (instance != nullptr)
            instance->closeEditorWindow();
        OrganHostTest::TearDown();
    }

    bool play (const std::vector<std::string>& arguments, int settleMs = 50) { return playXdotool (*instance, arguments, settleMs); }

    X11EditorProbe probe;
};
} // namespace hosttest
