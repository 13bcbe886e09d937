// The randomizer of the plug-in window against every way a control gets locked (its own menu,
// "Lock All", a state restored by the host), seeded and over many runs: locked controls, the bypass,
// the tuning and the oversampling keep their values, the ranges hold, and the pedal order stays a
// permutation of the three pedals.
#include "WindowTestSupport.h"

#include "controls/ControlCommand.h"

#include <algorithm>
#include <map>
#include <set>

namespace
{
using windowtest::PluginWindowTest;

// Each test takes values(), lets the window randomize, and hands the earlier snapshot with the
// locked names to checkRun, which reads the values again and compares.
class WindowRandomizerTest : public PluginWindowTest
{
protected:
    /** Every parameter's value by name. */
    std::map<juce::String, float> values() const
    {
        // Names are the keys, cut at 50 characters, so two parameters sharing a name would
        // collapse into one entry.
        std::map<juce::String, float> result;
        for (auto* parameter : organ.getParameters())
            result[parameter->getName (50)] = parameter->getValue();
        return result;
    }

    /** Checks one run of the randomizer against the values before it and the names kept. */
    void checkRun (const std::map<juce::String, float>& before, const std::set<juce::String>& kept)
    {
        const auto after = values();
        for (const auto& [name, value] : before)
        {
            // Parameters without a knob or switch on the panel count as kept even when their name
            // is not in the set, and so does the bypass. The comparison is exact because an
            // untouched float has no reason to differ by a single bit.
            const bool panel = isPanelParameter (name);
            if (! panel || kept.count (name) > 0)
            {
                EXPECT_EQ (after.at (name), value) << name;
            }
        }
        if (kept.count ("Volume") == 0)
        {
            // An unlocked Volume is not drawn at random: it must land on one fixed constant.
            EXPECT_NEAR (after.at ("Volume"), CantifloraPluginWindow::randomizedVolume, 1.0e-6) << "Volume";
        }
        for (const char* echo : { "Echo Mix", "Echo Feedback" })
        {
            if (kept.count (echo) == 0)
            {
                EXPECT_LT (after.at (echo), 0.5f) << echo;
            }
        }
        for (auto* knob : window().knobs)
        {
            const auto name = knob->parameter->getName (50);
            // Other unlocked knobs without a step size must stop on whole hundredths: 0.37 gives
            // 37 and passes, 0.375 gives 37.5 and fails. Stepped knobs are left out because their
            // own interval decides where they stop.
            if (kept.count (name) == 0 && name != "Volume" && name != "Echo Mix" && name != "Echo Feedback" && knob->getInterval() <= 0.0)
            {
                EXPECT_NEAR (knob->getValue() * 100.0, std::round (knob->getValue() * 100.0), 1.0e-6) << name;
            }
        }

        // load() returns a copy, so sorting leaves the processor's order alone. A repeated pedal
        // shows up after the sort: 2, 0, 2 becomes 0, 2, 2 and fails.
        auto order = organ.effectOrder.load();
        std::sort (order.begin(), order.end());
        EXPECT_EQ (order, (EffectOrder::Ids { { 0, 1, 2 } }));
    }

    /** True for the parameters of the panel's knobs and switches (not the bypass). */
    bool isPanelParameter (const juce::String& name) const
    {
        for (auto* knob : window().knobs)
            if (knob->parameter->getName (50) == name)
                return true;
        // Leaving the bypass out here is what makes checkRun demand that it never changes.
        for (auto* button : window().buttons)
            if (button != &window().bypassSwitch && button->parameter->getName (50) == name)
                return true;
        return false;
    }
};

TEST_F (WindowRandomizerTest, ControlsLockedFromTheirMenusKeepTheirValuesOverManySeededRuns)
{
    open();
    auto& w = window();
    // The locks come from this generator and the new values from the window's own, both with known
    // seeds, so a failing run can be repeated.
    juce::Random chooser (20261214);
    std::set<EffectOrder::Ids> ordersSeen;
    for (int run = 0; run < 150; ++run)
    {
        std::set<juce::String> kept;
        for (auto* knob : w.knobs)
        {
            // About one control in three is locked. The others are unlocked explicitly, because
            // locks from the previous run are still in place.
            const bool lock = chooser.nextInt (3) == 0;
            knob->popupMenuCallback (lock ? torvel::ControlMenuId::lock : torvel::ControlMenuId::unlock);
            if (lock)
                kept.insert (knob->parameter->getName (50));
        }
        for (auto* button : w.buttons)
        {
            if (button == &w.bypassSwitch)
                continue;
            const bool lock = chooser.nextInt (3) == 0;
            button->popupMenuCallback (lock ? torvel::ControlMenuId::lock : torvel::ControlMenuId::unlock);
            if (lock)
                kept.insert (button->parameter->getName (50));
        }
        // Whatever the menu choices posted is delivered before the snapshot, so it cannot be
        // mistaken for a change made by the randomizer.
        messagepump::drain();

        w.random.setSeed (run);
        const auto before = values();
        w.randomize();
        checkRun (before, kept);
        ordersSeen.insert (organ.effectOrder.load());
        // A failed EXPECT in checkRun does not stop the loop. This ends it at the first bad run
        // and names the seed.
        if (HasFailure())
            FAIL() << "run " << run;
    }
    // Three pedals have 3 x 2 x 1 = 6 orders, and 150 runs must produce each of them.
    EXPECT_EQ (ordersSeen.size(), 6u);
}

TEST_F (WindowRandomizerTest, LockAllKeepsEverythingAndUnlockAllFreesIt)
{
    open();
    auto& w = window();
    // One knob's menu has to lock the whole panel: below, every parameter name goes into the kept
    // set.
    w.volumeKnob.popupMenuCallback (torvel::ControlMenuId::lockAll);
    messagepump::drain();
    std::set<juce::String> all;
    for (const auto& entry : values())
        all.insert (entry.first);

    const auto before = values();
    w.randomize();
    checkRun (before, all);

    w.speakersSwitch.popupMenuCallback (torvel::ControlMenuId::unlockAll);
    messagepump::drain();
    w.random.setSeed (7);
    const auto again = values();
    w.randomize();
    // With nothing kept, the fixed volume, the echo limits and the hundredths apply to the whole
    // panel. The inequality after it proves that the unlock let something move.
    checkRun (again, {});
    EXPECT_NE (values(), again);
}

TEST_F (WindowRandomizerTest, LocksRestoredByTheHostHold)
{
    organ.lockedParameters = { "Volume", "Attack", "Echo Mix", "Reverb", "Flanger Enable" };
    // The list and its joined text are set together by hand, since no menu runs here to keep them
    // in step.
    organ.lockedParametersText = organ.lockedParameters.joinIntoString ("|");
    juce::MemoryBlock chunk;
    organ.getStateInformation (chunk);
    processor.reset (createPluginFilter());
    auto& restored = dynamic_cast<CantifloraProcessor&> (*processor);
    restored.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    // Without all five names the loop below would compare too little, or nothing at all, and still
    // pass.
    ASSERT_EQ (restored.lockedParameters.size(), 5);

    // The editor is created after the state is restored, so its controls must take their locks
    // from the processor.
    editor.reset (dynamic_cast<CantifloraEditor*> (restored.createEditor()));
    auto& w = window();
    for (int seed = 0; seed < 40; ++seed)
    {
        std::map<juce::String, float> before;
        for (auto* parameter : restored.getParameters())
            before[parameter->getName (50)] = parameter->getValue();
        w.random.setSeed (seed);
        w.randomize();
        for (auto* parameter : restored.getParameters())
            if (restored.lockedParameters.contains (parameter->getName (50)))
            {
                EXPECT_EQ (parameter->getValue(), before[parameter->getName (50)]) << parameter->getName (50).toStdString() << " seed " << seed;
            }
    }

    EXPECT_TRUE (w.volumeKnob.commands.locked);
}

TEST_F (WindowRandomizerTest, EachChangeReachesTheHostAsOneEditAndTheBypassNeverMoves)
{
    open();
    auto& w = window();
    windowtest::GestureRecorder attack (*organ.params.attack);
    windowtest::GestureRecorder bypass (*organ.params.bypass);
    w.random.setSeed (3);
    w.randomize();
    // One gesture start, a value and one gesture end. The fixed seed keeps the draw, and so this
    // string, the same on each run.
    EXPECT_EQ (attack.events, "bve");
    // Not even a gesture that writes back the same value is allowed on the bypass.
    EXPECT_EQ (bypass.events, "");
    EXPECT_GE (organ.params.bypass->getValue(), 0.5f);
}

TEST_F (WindowRandomizerTest, TheDiceButtonRandomizesAndTheFxPageShowsTheNewOrder)
{
    organ.page = 2;
    open();
    auto& w = window();
    std::set<EffectOrder::Ids> seen;
    for (int i = 0; i < 60; ++i)
    {
        w.randomizerButton.triggerClick();
        messagepump::drain();
        // Read after the click has been delivered, so the tiles are compared with the order that
        // this click produced.
        const auto order = organ.effectOrder.load();
        seen.insert (order);
        // The tiles slide to their new places.
        const auto inPlace = [&] {
            for (int position = 0; position < 3; ++position)
                if (w.routingWindow.tile (order[static_cast<size_t> (position)]).getBounds() != RoutingWindow::slotBounds (position))
                    return false;
            return true;
        };
        // Waits up to five seconds for the slide to finish before the next click starts another.
        EXPECT_TRUE (messagepump::until (inPlace, 5000)) << "order " << order[0] << order[1] << order[2];
    }
    // The draws are not seeded here, so the test asks only for more than one order, not for all
    // six.
    EXPECT_GT (seen.size(), 1u);
}
} // namespace
