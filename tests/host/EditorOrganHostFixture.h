#pragma once

#include "EditorOnScreen.h"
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
        {
            instance->closeEditorWindow();
            EXPECT_EQ (instance->hostContractBreaches(), "");
        }
        OrganHostTest::TearDown();
    }

    /** Opens the editor and waits until it is on the screen; editorWindow is its window. */
    void openEditor()
    {
        editorWindow = openEditorOnScreen (*instance, probe);
        ASSERT_NE (editorWindow, 0u) << "the editor did not come on the screen";
    }

    template <typename Condition>
    bool idleUntil (Condition ready)
    {
        return hosttest::idleUntil (*instance, ready);
    }

    bool play (const std::vector<std::string>& arguments, int settleMs = 50) { return playXdotool (*instance, arguments, settleMs); }

    X11EditorProbe probe;
    unsigned long editorWindow = 0;
};
} // namespace hosttest
