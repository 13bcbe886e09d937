// The lock and learn context menu: its items, ids, texts, enabled flags and icons for every
// combination of the control's features and states, and where it opens.
#include "controls/ControlMenu.h"

#include "MenuDescription.h"
#include "MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
// Builds the lock and learn menu from a command state and compares it, flattened to one line of
// text, with the expected line. Other tests draw the two lock icons into an image to check their
// colour, and check which component and screen area the menu is opened against. A helper fills the
// state in before each build, so a menu depends only on the values named in the case.
class ControlMenuTest : public testing::Test
{
protected:
    // Made anew for each test before its body runs and destroyed after it, so JUCE is up for as
    // long as the test's components and images exist.
    juce::ScopedJuceInitialiser_GUI juce;
};

const juce::Colour iconColour (0xff202020);

// Returns the state it was given, so that a call can stand inside the call to build. It sets all
// five fields, which lets one state be used again without anything left over from the last case.
torvel::ControlCommandState& configure (torvel::ControlCommandState& state, bool learn, bool lock, bool locked, int learnState, int cc = -1)
{
    state.learnEnabled = learn;
    state.lockEnabled = lock;
    state.locked = locked;
    state.learnState = learnState;
    state.learnedCC = cc;
    return state;
}
} // namespace

using controlstest::describeMenu;

TEST_F (ControlMenuTest, ItemsForEachFeatureAndState)
{
    using torvel::LearnState;
    struct Case
    {
        bool learn, lock, locked;
        int learnState, cc;
        // In the expected text a number before a colon is the item's id, "--" a separator,
        // ">{...}" a submenu and "[off]" a disabled item. Lock items stand at the top level when
        // learning is off and move into a "Parameter Lock" submenu when it is on. The learn items
        // are in a submenu in either case. A locked control offers item 2 in place of item 1.
        const char* menu;
    } const cases[] = {
        { false, false, false, LearnState::none, -1, "" },
        { false, true, false, LearnState::none, -1, "1:Lock[icon] -- 3:Lock All 4:Unlock All" },
        { false, true, true, LearnState::none, -1, "2:Unlock[icon] -- 3:Lock All 4:Unlock All" },
        { true, false, false, LearnState::none, -1, "MIDI Learn>{5:Learn...} --" },
        { true, true, false, LearnState::none, -1, "Parameter Lock>{1:Lock[icon] -- 3:Lock All 4:Unlock All} -- MIDI Learn>{5:Learn...} --" },
        { true, true, true, LearnState::learning, -1, "Parameter Lock>{2:Unlock[icon] -- 3:Lock All 4:Unlock All} -- MIDI Learn>{5:Learning...[off] 6:Stop Learning} --" },
        { true, false, false, LearnState::learned, 74, "MIDI Learn>{7:Remove CC(74)} --" },
        { true, false, false, LearnState::learned, 0, "MIDI Learn>{7:Remove CC(0)} --" },
        { true, false, false, 3, -1, "MIDI Learn>{} --" },
    };
    // The last row passes a bare 3 as the learn state: the submenu is still there, but empty.
    // Controller 0 gets a remove item like any other number.
    for (const auto& c : cases)
    {
        torvel::ControlCommandState state;
        EXPECT_EQ (describeMenu (torvel::ControlMenu::build (configure (state, c.learn, c.lock, c.locked, c.learnState, c.cc), iconColour)), c.menu)
            << "learn " << c.learn << ", lock " << c.lock << ", locked " << c.locked << ", state " << c.learnState;
    }
}

TEST_F (ControlMenuTest, BoxesOfferTheSameItemsUnderTheirIds)
{
    // The ids are chosen when the state is constructed, and build takes the item numbers from
    // there: Lock is 5 here where a control has 1.
    torvel::ControlCommandState state (torvel::ControlCommandState::boxIds);
    EXPECT_EQ (describeMenu (torvel::ControlMenu::build (configure (state, true, true, false, torvel::LearnState::learning), iconColour)),
               "Parameter Lock>{5:Lock[icon] -- 7:Lock All 8:Unlock All} -- MIDI Learn>{9:Learning...[off] 10:Stop Learning} --");
    EXPECT_EQ (describeMenu (torvel::ControlMenu::build (configure (state, true, true, true, torvel::LearnState::learned, 1), iconColour)),
               "Parameter Lock>{6:Unlock[icon] -- 7:Lock All 8:Unlock All} -- MIDI Learn>{11:Remove CC(1)} --");
}

TEST_F (ControlMenuTest, IconsAreDrawnInTheGivenColourOnly)
{
    // The colour is fully opaque, so a pixel wholly covered by the icon must equal it exactly.
    const juce::Colour colour (0xff3070a0);
    std::unique_ptr<juce::Drawable> icons[] = { torvel::ControlMenu::createLockedIcon (colour), torvel::ControlMenu::createUnlockedIcon (colour) };
    for (const auto& icon : icons)
    {
        ASSERT_NE (icon, nullptr);
        // The image is cleared to transparent, so any opaque pixel found later was drawn by the
        // icon.
        juce::Image image (juce::Image::ARGB, 64, 64, true);
        {
            juce::Graphics g (image);
            icon->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
        }

        int opaque = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                if (pixel.getAlpha() < 255)
                    continue; // edges blend with transparency
                ++opaque;
                ASSERT_EQ (pixel, colour) << x << ", " << y;
            }
        // Without a minimum, an icon that drew nothing would pass, since the loop would skip every
        // pixel.
        EXPECT_GT (opaque, 200);
    }
}

TEST_F (ControlMenuTest, TheMenuOpensBesideThePressAgainstTheControlOrItsGrandparent)
{
    juce::Component grandparent, parent, control;
    // The offsets add up to the press: across 100 + 20 + 30 + 5 = 155, down 50 + 10 + 40 + 6 =
    // 106.
    grandparent.setBounds (100, 50, 400, 300);
    grandparent.addAndMakeVisible (parent);
    parent.setBounds (20, 10, 200, 100);
    parent.addAndMakeVisible (control);
    control.setBounds (30, 40, 50, 20);
    const auto press = controlstest::clickAt (control, { 5.0f, 6.0f }, juce::ModifierKeys::rightButtonModifier);

    // The press is at (155, 106) on the screen: the menu goes beside it, whatever the target.
    const juce::Rectangle<int> besideThePress (152, 106, 6, 0);
    // The area is 6 wide around the press, from 152 to 158, and has no height.
    const auto own = torvel::ControlMenu::optionsFor (press, control, false);
    EXPECT_EQ (own.getTargetComponent(), &control);
    EXPECT_EQ (own.getTargetScreenArea(), besideThePress);
    EXPECT_EQ (own.getStandardItemHeight(), 24);

    const auto onGrandparent = torvel::ControlMenu::optionsFor (press, control, true);
    // The flag changes only the component the menu belongs to; the area still follows the press.
    EXPECT_EQ (onGrandparent.getTargetComponent(), &grandparent);
    EXPECT_EQ (onGrandparent.getTargetScreenArea(), besideThePress);

    // Without a grandparent it stays with the control.
    juce::Component lone;
    // This component has no parent at all, so asking for the grandparent has to fall back to the
    // control itself.
    lone.setBounds (0, 0, 40, 40);
    EXPECT_EQ (torvel::ControlMenu::optionsFor (controlstest::clickAt (lone, { 1.0f, 1.0f }, juce::ModifierKeys::rightButtonModifier), lone, true).getTargetComponent(), &lone);
}
