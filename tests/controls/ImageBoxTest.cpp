// The image box without a menu on screen: the image of each selection, keepImage, a box without
// values, and its slider's asynchronous report of a selection.
#include "ButtonTestSupport.h"
#include "MessagePump.h"
#include "SelectorTestSupport.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Three distinct opaque colours, so that one pixel tells which image is shown.
const juce::Colour colours[] = { juce::Colour (0xffc03020), juce::Colour (0xff2040c0), juce::Colour (0xff20a040) };

// The order of the members matters: JUCE is started before the box is made and stopped after it is
// gone, and the change counter outlives the box that reports to it.
struct ImageBoxFixture : testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    controlstest::ChangeCounter changes;
    torvel::ImageBox box;

    ImageBoxFixture()
    {
        box.setBounds (0, 0, 40, 30);
        box.addChangeListener (&changes);
        controlstest::fillItems (box.items, 3);
        // Each image has the size of the box, so the pixel in the middle belongs to it.
        for (const auto colour : colours)
            box.itemImages.add (controlstest::solidImage (40, 30, colour));
    }

    /** The colour in the middle of what the box draws; transparent for no image. */
    juce::Colour shownColour()
    {
        const auto image = box.createComponentSnapshot (box.getLocalBounds());
        return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
    }
};

TEST_F (ImageBoxFixture, TheImageComponentFillsTheBoxAndLetsClicksThrough)
{
    EXPECT_EQ (box.displayImage.getParentComponent(), &box);
    EXPECT_TRUE (box.displayImage.isVisible());
    EXPECT_EQ (box.displayImage.getBounds(), box.getLocalBounds());
    EXPECT_TRUE (box.displayImage.getName().isEmpty());
    bool clicks = true, childClicks = true;
    // Both flags start as true, so a false afterwards can only come from the call.
    box.displayImage.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);
    EXPECT_FALSE (box.keepImage);
}

TEST_F (ImageBoxFixture, EachSelectionShowsItsImageUnlessTheImageIsKept)
{
    // A result is the item's number from 1, and 7 ends at the last item. With ids other than -1,
    // the position is where the item's index stands in the list: result 3 is index 2, which { 2,
    // 0, 1 } holds at position 0.
    struct Case
    {
        bool keepImage;
        std::initializer_list<int> ids;
        int result;
        int position;
        juce::Colour shown;
    } const cases[] = {
        { false, { -1, -1, -1 }, 2, 1, colours[1] },
        { false, { -1, -1, -1 }, 7, 2, colours[2] },
        { false, { 2, 0, 1 }, 1, 1, colours[1] },
        { false, { 2, 0, 1 }, 3, 0, colours[0] },
        { true, { -1, -1, -1 }, 3, 2, colours[0] },
        { false, { -1 }, 3, -1, juce::Colours::transparentBlack }, // no position: no image
    };
    for (const auto& c : cases)
    {
        // Selecting the first item with plain ids and keepImage off puts colours[0] up before each
        // case. The kept case relies on this: its position moves to 2 while colours[0] stays.
        box.keepImage = false;
        box.items.itemIds = { -1, -1, -1 };
        torvel::ImageBox::valueMenuCallback (1, &box);
        box.keepImage = c.keepImage;
        box.items.itemIds = juce::Array<int> (c.ids);

        torvel::ImageBox::valueMenuCallback (c.result, &box);
        EXPECT_EQ (box.items.currentPosition, c.position) << c.result;
        EXPECT_EQ (shownColour(), c.shown) << c.result << (c.keepImage ? " kept" : "");
    }
}

TEST_F (ImageBoxFixture, WithoutValuesASelectionSelectsNothing)
{
    // Selects an item while there are values, so that the box has a position and an image to lose.
    torvel::ImageBox::valueMenuCallback (2, &box);
    box.items.itemValues.clear();
    for (const int result : { 1, 3 })
    {
        torvel::ImageBox::valueMenuCallback (result, &box);
        EXPECT_EQ (box.items.currentPosition, -1) << result;
        EXPECT_EQ (shownColour(), juce::Colours::transparentBlack) << result;
        // Both results put the slider at 1.0, away from the 0.5 that the selection before gave it.
        EXPECT_EQ (box.valueSlider.getValue(), 1.0) << result;
    }
    box.stopTimer();
    // With no values there is nothing for the wheel to step to either.
    controlstest::turnWheel (box, -7.0f);
    EXPECT_EQ (box.items.currentPosition, -1);
    // The menu keeps its three entries although the values are gone.
    EXPECT_EQ (controlstest::describeMenu (box.valueMenu), "1:A 2:B 3:C");
}

TEST_F (ImageBoxFixture, TheSliderReportsASelectionLater)
{
    controlstest::SliderCounter listener;
    box.valueSlider.addListener (&listener);

    torvel::ImageBox::valueMenuCallback (2, &box);
    // The second of three positions is halfway, 0.5. The slider has it at once, while its listener
    // hears of it when the messages run.
    EXPECT_EQ (box.valueSlider.getValue(), 0.5);
    EXPECT_EQ (listener.changes, 0);
    messagepump::drain();
    EXPECT_EQ (listener.changes, 1);
    EXPECT_EQ (changes.changes, 1);
    // The listener goes at the end of this test body, before the box, so it must not stay
    // registered.
    box.valueSlider.removeListener (&listener);
}
} // namespace
