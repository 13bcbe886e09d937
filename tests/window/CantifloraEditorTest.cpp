// The editor with the processor the plug-in factory makes: its size and the window's scale, the
// limits a host meets, when the options file is saved (counted as the kernel sees the file
// replaced), and which double-click returns it to full size.
#include "window/CantifloraEditor.h"

#include "controls/MessagePump.h"
#include "controls/Snapshot.h"
#include "controls/VirtualDisplay.h"
#include "core/CantifloraProcessor.h"
#include "core/TestSupport.h"
#include "support/SettingsSaveWatch.h"
#include "window/CantifloraPluginWindow.h"

#include <gtest/gtest.h>

// Declared by hand so the tests make the processor through the factory function that JUCE's
// plug-in wrappers call, not by naming its class.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
class EditorTest : public testing::Test
{
protected:
    // ASSERT_NE leaves only this helper, not the test that called it. A test that opens more than
    // once resets the editor first, because the new one is created before reset() deletes the old.
    void open()
    {
        editor.reset (dynamic_cast<CantifloraEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
    }

    /** Dispatches messages (the editor's timer among them) for a while; returns the saves seen. */
    int pumpFor (int milliseconds)
    {
        // The end time is fixed before any message runs, so time spent inside message callbacks
        // counts towards the wait.
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
        messagepump::until ([end] { return juce::Time::getMillisecondCounter() >= end; });
        // Taking the count also starts it again: the tests expect a 0 right after a call that
        // returned 1, so every result covers only the time since the previous one.
        return watch.takeSaveCount();
    }

    /** Dispatches messages until the options file has been saved once, within a generous bound. */
    int pumpUntilSaved()
    {
        int saves = 0;
        // At most 100 slices of 50 ms, about five seconds, ending after the first slice that saw a
        // save. A timeout gives 0 and two saves in one slice give 2, so a test for exactly 1
        // catches both.
        for (int i = 0; i < 100 && saves == 0; ++i)
            saves += pumpFor (50);
        return saves;
    }

    // Reads the file on disk, not the processor's value. A missing file, unreadable XML and a
    // missing attribute all give -1.0, which no test expects as a scale.
    double storedScale() const
    {
        const auto element = juce::XmlDocument::parse (data.settingsFolder().getChildFile ("Cantiflora.qms"));
        return element != nullptr ? element->getDoubleAttribute ("WindowSize", -1.0) : -1.0;
    }

    // Builds the event without dispatching it; the tests hand it to the editor's mouseDown()
    // themselves. The component and the click count are the parts that vary, and they decide
    // whether the editor reacts.
    juce::MouseEvent clickOn (juce::Component& component, int clicks) const
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> position (4.0f, 4.0f);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, position, now, clicks, false);
    }

    // The members are built from here down and destroyed from the bottom up: the display exists
    // before JUCE starts, the data folder before the processor is made, and the editor goes before
    // the processor it belongs to. Keep this order.
    controlstest::VirtualDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    std::unique_ptr<juce::AudioProcessor> processor { createPluginFilter() };
    // The cast is to a reference, so a factory that returned another type would throw here, before
    // any test body runs.
    CantifloraProcessor& organ = dynamic_cast<CantifloraProcessor&> (*processor);
    // Built after the processor, so files written while the processor is constructed are not
    // counted. It needs the settings folder's path and so must also follow data.
    testsupport::SettingsSaveWatch watch { data.settingsFolder().getFullPathName().toStdString(), "Cantiflora.qms" };
    std::unique_ptr<CantifloraEditor> editor;
};

TEST_F (EditorTest, OpensAtTheStoredScaleWithTheWindowScaledToFillIt)
{
    // The expected height is 626 times the scale with the fraction dropped: 626 * 1.25 = 782.5
    // gives 782, and 626 * 0.75 = 469.5 gives 469.
    struct Case
    {
        double scale;
        int width, height;
    } const cases[] = { { 1.0, 900, 626 }, { 1.25, 1125, 782 }, { 0.75, 675, 469 }, { 0.5, 450, 313 }, { 2.0, 1800, 1252 } };
    for (const auto& c : cases)
    {
        organ.windowScale = c.scale;
        open();
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, c.width, c.height)) << c.scale;
        auto& window = editor->getPluginWindow();
        EXPECT_EQ (window.getParentComponent(), editor.get());
        EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, 900, 626)) << c.scale;
        EXPECT_EQ (window.getTransform(), juce::AffineTransform::scale (static_cast<float> (c.scale))) << c.scale;
        // Containment, not equality: at 1.25 the scaled window is 782.5 pixels high and reaches
        // half a pixel below the 782 of the editor. The reverse would leave an uncovered strip.
        EXPECT_TRUE (window.getBoundsInParent().contains (editor->getLocalBounds())) << c.scale;
        EXPECT_TRUE (window.isOpaque() && editor->isOpaque());
        // An exact comparison, because opening must not write back a scale worked out from the
        // rounded size: 469 / 626 is about 0.7492, not 0.75.
        EXPECT_EQ (organ.windowScale, c.scale);
        editor.reset();
    }
}

TEST_F (EditorTest, IsResizableAtItsAspectRatioWithinHalfAndDoubleSize)
{
    open();
    EXPECT_TRUE (editor->isResizable());
    ASSERT_NE (editor->resizableCorner, nullptr);
    const auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getFixedAspectRatio(), 900.0 / 626.0);

    // Too large, too small, and within the limits. All three requests are already close to the
    // aspect ratio, so what changes the first two is the size limit: 2000 wide is held at 1800 and
    // 300 is raised to 450.
    struct Case
    {
        int width, height;
        int expectedWidth, expectedHeight;
        double scale;
    } const cases[] = {
        { 2000, 1391, 1800, 1252, 2.0 },
        { 300, 209, 450, 313, 0.5 },
        { 1350, 939, 1350, 939, 1.5 },
    };
    for (const auto& c : cases)
    {
        // This call goes through the constrainer; a plain setSize() would not apply the limits.
        editor->setBoundsConstrained ({ 0, 0, c.width, c.height });
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, c.expectedWidth, c.expectedHeight)) << c.width << " x " << c.height;
        EXPECT_DOUBLE_EQ (organ.windowScale, c.scale) << c.width << " x " << c.height;
        EXPECT_EQ (editor->getPluginWindow().getTransform(), juce::AffineTransform::scale (static_cast<float> (c.scale)));
    }
}

TEST_F (EditorTest, OpeningSavesOnceAndClosingAtOnceSavesNothing)
{
    open();
    // No message is dispatched between opening and closing, so the timer has had no chance to run.
    // Closing must not save either, since the user has changed nothing.
    editor.reset();
    EXPECT_EQ (pumpFor (1700), 0);

    open();
    EXPECT_EQ (pumpUntilSaved(), 1);
    EXPECT_EQ (pumpFor (500), 0);
}

TEST_F (EditorTest, ABurstOfResizesSavesOnceFromItsFirstStep)
{
    open();
    // Takes the save that opening causes, so that the counts below belong to the resizes alone.
    ASSERT_EQ (pumpUntilSaved(), 1);

    // The first step arms the save; later steps of the same burst do not put it off.
    editor->setSize (1000, 696);
    // Nothing after a whole second: the delay between the first step and its save is longer than
    // 1000 ms. The check after the burst depends on that.
    EXPECT_EQ (pumpFor (1000), 0);
    for (int step = 1; step <= 20; ++step)
        editor->setSize (1000 + step * 10, juce::roundToInt ((1000 + step * 10) / (900.0 / 626.0)));
    // A delay restarted by the last step would still be running after this second and the count
    // would be 0. One save here means that the delay ran from the first step.
    EXPECT_EQ (pumpFor (1000), 1);
    // The scale is the width over 900 at the moment of saving: the last step's 1200 gives 1.333,
    // where the first step's 1000 would have given 1.111.
    EXPECT_DOUBLE_EQ (storedScale(), 1200 / 900.0);
    EXPECT_EQ (pumpFor (1700), 0);

    // The next resize after the save arms it again.
    editor->setSize (1350, 939);
    EXPECT_EQ (pumpUntilSaved(), 1);
    EXPECT_DOUBLE_EQ (storedScale(), 1.5);
}

TEST_F (EditorTest, ClosingRightAfterAResizeSavesTheNewScale)
{
    open();
    ASSERT_EQ (pumpUntilSaved(), 1);
    editor->setSize (1350, 939);
    editor.reset();
    // Read without pumping messages, so the save must have happened inside the editor's
    // destructor.
    EXPECT_EQ (watch.takeSaveCount(), 1);
    EXPECT_DOUBLE_EQ (storedScale(), 1.5);
    // A second processor built now picks the scale up from the file, which checks the reading side
    // as well as the writing.
    EXPECT_EQ (CantifloraProcessor().windowScale, 1.5);
}

TEST_F (EditorTest, OnlyADoubleClickOnTheCornerGripReturnsToFullSize)
{
    organ.windowScale = 1.5;
    open();
    ASSERT_EQ (pumpUntilSaved(), 1);
    auto& grip = *editor->resizableCorner;

    // A single click on the grip, then double-clicks on the window and on the editor itself: each
    // lacks one of the two conditions for the reset.
    editor->mouseDown (clickOn (grip, 1));
    editor->mouseDown (clickOn (editor->getPluginWindow(), 2));
    editor->mouseDown (clickOn (*editor, 2));
    EXPECT_EQ (pumpFor (400), 0);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1350, 939));

    editor->mouseDown (clickOn (grip, 2));
    EXPECT_EQ (pumpUntilSaved(), 1);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 900, 626));
    EXPECT_EQ (editor->getPluginWindow().getTransform(), juce::AffineTransform::scale (1.0f));
    EXPECT_EQ (organ.windowScale, 1.0);
    EXPECT_EQ (storedScale(), 1.0);
}

TEST_F (EditorTest, TheScaledWindowCoversTheEditor)
{
    organ.windowScale = 1.25;
    open();
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    controlstest::saveSnapshot (*editor, "editor-1.25.png");
    // The window's panel, not the editor's own fill, shows at the corners and in the middle.
    const auto editorColour = juce::Colour (CantifloraEditor::backgroundColour);
    // The editor is 1125 by 782 here, so these are three of its corners and its middle. The right
    // and bottom edges are where a window scaled slightly too small would let the editor's fill
    // through.
    for (const auto& point : { juce::Point<int> (0, 0), juce::Point<int> (1124, 0), juce::Point<int> (0, 781), juce::Point<int> (562, 391) })
        EXPECT_NE (image.getPixelAt (point.x, point.y), editorColour) << point.toString();
}
} // namespace
