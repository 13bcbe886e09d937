// The drawn switch and circular button keep the image button's context menu and lock badge: a
// right click on the (virtual) display opens the menu, and picking "Lock" locks the button, shows
// the badge and tells the window. Run under xvfb-run.
#include "controls/TorvelCircularButton.h"
#include "controls/TorvelSwitch.h"

#include "ButtonTestSupport.h"
#include "KeyboardTestSupport.h"
#include "MessagePump.h"
#include "OnScreenMenu.h"
#include "TestWindow.h"
#include "VirtualDisplay.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
void bind (torvel::TorvelSwitch& button, juce::RangedAudioParameter* parameter)
{
    button.setup (parameter, 100, 100, 38, 21);
}

void bind (torvel::TorvelCircularButton& button, juce::RangedAudioParameter* parameter)
{
    button.setup (parameter, 100, 100, torvel::TorvelCircularButton::noteIcon, 24);
}

template <typename DrawnButton>
struct DrawnButtonOnScreen : testing::Test
{
    controlstest::VirtualDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    controlstest::OneSwitchProcessor processor;
    controlstest::MessageRecorder recorder;
    controlstest::ClickCounter counter;
    controlstest::TestWindow window;
    DrawnButton button;

    DrawnButtonOnScreen()
    {
        window.addAndMakeVisible (button);
        bind (button, processor.parameter);
        button.addListeners (&counter, &recorder);
    }

    ~DrawnButtonOnScreen() override { onscreenmenu::dismissAll(); }
};

using DrawnButtons = testing::Types<torvel::TorvelSwitch, torvel::TorvelCircularButton>;
TYPED_TEST_SUITE (DrawnButtonOnScreen, DrawnButtons, );

TYPED_TEST (DrawnButtonOnScreen, PickingLockFromTheRightClickMenuLocksItUnderTheBadge)
{
    auto& drawn = this->button;
    EXPECT_EQ (drawn.lockBadge.getParentComponent(), &this->window);
    EXPECT_EQ (drawn.lockBadge.getBounds(), juce::Rectangle<int> (102, 102, 13, 13));
    EXPECT_FALSE (drawn.lockBadge.isVisible());

    drawn.mouseDown (controlstest::clickAt (drawn, { 4.0f, 4.0f }, juce::ModifierKeys::rightButtonModifier));
    ASSERT_TRUE (onscreenmenu::waitUntilOpen());

    // The first item is "Lock".
    ASSERT_TRUE (onscreenmenu::pickWithKeys (1));

    EXPECT_EQ (this->recorder.messages, juce::StringArray ("LockParameterUpdate"));
    EXPECT_TRUE (drawn.commands.locked);
    EXPECT_TRUE (drawn.lockBadge.isVisible());
    EXPECT_FALSE (drawn.getToggleState()) << "a popup click does not toggle";
    EXPECT_EQ (this->counter.clicks, 0);
}
} // namespace
