// The FX page's pedal tiles: the drag thresholds (a tile moved left takes a slot sooner than one
// moved right), the order that a release leaves in the processor, its render and its saved state,
// the tiles sliding aside during a drag, Ctrl-presses, following an order changed elsewhere, the
// pedal controls travelling with their tiles, and a picture of a new order.
#include "WindowTestSupport.h"

#include "controls/MouseEvents.h"
#include "controls/Snapshot.h"
#include "core/XmlChunk.h"

namespace
{
using Order = RoutingWindow::Order;

constexpr int refreshWaitMs = 200;
/** Where the tests take hold of a tile: below its knobs, on the picture. */
const juce::Point<float> grip { 115.0f, 135.0f };

juce::String describe (const Order& order)
{
    return juce::String (order[0]) + juce::String (order[1]) + juce::String (order[2]);
}

class RoutingPageTest : public windowtest::PluginWindowTest
{
protected:
    void SetUp() override
    {
        organ.page = 2;
        open();
    }

    RoutingWindow& routing() const { return window().routingWindow; }

    /** A press on the tile's grip whose event carries held. */
    void press (RoutingWindow::Module& tile, int held) { tile.mouseDown (controlstest::clickAt (tile, grip, held)); }

    /** Moves a held tile in steps so that its left edge would stand at leftEdge (the page limits
        it), each step's event carrying held. With pumping, the tile's timer runs between the steps,
        as during a hand's drag, and a last event at the end lets the page act on where the tile
        stands. */
    void moveTo (RoutingWindow::Module& tile, int leftEdge, bool pumpBetweenSteps, int held = juce::ModifierKeys::leftButtonModifier)
    {
        const int start = tile.getX();
        constexpr int steps = 6;
        for (int step = 1; step <= steps + (pumpBetweenSteps ? 1 : 0); ++step)
        {
            const int wanted = start + (leftEdge - start) * juce::jmin (step, steps) / steps;
            const auto at = grip + juce::Point<float> (static_cast<float> (wanted - tile.getX()), 3.0f);
            tile.mouseDrag (controlstest::mouseEvent (tile, at, grip, held, 1, true));
            if (pumpBetweenSteps)
                pumpFor (40);
        }
    }

    void holdAndMove (RoutingWindow::Module& tile, int leftEdge, bool pumpBetweenSteps, int held = juce::ModifierKeys::leftButtonModifier)
    {
        press (tile, held);
        moveTo (tile, leftEdge, pumpBetweenSteps, held);
    }

    void release (RoutingWindow::Module& tile)
    {
        tile.mouseUp (controlstest::mouseEvent (tile, grip, grip, 0, 1, true));
    }

    /** Waits until no tile slides any more. */
    void settle()
    {
        messagepump::until ([this] {
            for (int id = 0; id < 3; ++id)
                if (routing().tile (id).animator.isAnimating())
                    return false;
            return true;
        });
        messagepump::drain();
    }

    /** The tiles' places on the page, read as an order. */
    Order shownOrder()
    {
        Order shown { { -1, -1, -1 } };
        for (int id = 0; id < 3; ++id)
            for (int slot = 0; slot < 3; ++slot)
                if (routing().tile (id).getBounds() == RoutingWindow::slotBounds (slot))
                    shown[static_cast<size_t> (slot)] = id;
        return shown;
    }

    Order savedOrder()
    {
        const auto state = organ.createStateXml();
        return { { state->getIntAttribute ("Module0", -1), state->getIntAttribute ("Module1", -1), state->getIntAttribute ("Module2", -1) } };
    }
};

TEST_F (RoutingPageTest, AReleasedTileLeavesItsOrderInTheProcessorItsRenderAndItsState)
{
    // Left and right differ: a tile moved left takes a slot once its left edge passes half a tile
    // into it; one moved right must pass its neighbour's middle, and takes the last slot only at
    // the right limit of the drag (574 on the 689-wide page).
    struct Case
    {
        int id;
        int leftEdge;
        const char* order;
    } const cases[] = {
        { 2, 344, "012" },
        { 2, 343, "021" },
        { 2, 114, "021" },
        { 2, 113, "201" },
        { 2, -400, "201" },
        { 0, 113, "012" },
        { 0, 343, "012" },
        { 0, 344, "102" },
        { 0, 573, "102" },
        { 0, 574, "120" },
        { 0, 900, "120" },
        { 1, 114, "012" },
        { 1, 113, "102" },
        { 1, -115, "102" },
        { 1, 573, "012" },
        { 1, 574, "021" },
    };
    organ.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " to " + juce::String (c.leftEdge));
        organ.effectOrder = Order { { 0, 1, 2 } };
        pumpFor (refreshWaitMs);
        settle();
        ASSERT_EQ (describe (shownOrder()), "012");

        auto& tile = routing().tile (c.id);
        holdAndMove (tile, c.leftEdge, false);
        EXPECT_EQ (tile.getX(), juce::jlimit (-115, 574, c.leftEdge));
        EXPECT_EQ (tile.getY(), 5);
        release (tile);
        settle();

        EXPECT_EQ (describe (organ.effectOrder.load()), c.order);
        EXPECT_EQ (describe (routing().getOrder()), c.order);
        EXPECT_EQ (describe (shownOrder()), c.order);
        EXPECT_EQ (describe (savedOrder()), c.order);
        organ.processBlock (block, midi);
        EXPECT_EQ (describe (organ.activeEffectOrder), c.order);
    }

    // The host's chunk keeps the last order, and a new processor shows it.
    juce::MemoryBlock chunk;
    organ.getStateInformation (chunk);
    const auto state = torvel::readXmlChunk (chunk.getData(), static_cast<int> (chunk.getSize()));
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getIntAttribute ("Module0"), 0);
    EXPECT_EQ (state->getIntAttribute ("Module1"), 2);
    EXPECT_EQ (state->getIntAttribute ("Module2"), 1);
    editor.reset();
    auto other = std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
    auto& otherOrgan = dynamic_cast<CantifloraProcessor&> (*other);
    otherOrgan.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    std::unique_ptr<juce::AudioProcessorEditor> otherEditor (otherOrgan.createEditor());
    auto& otherRouting = dynamic_cast<CantifloraEditor&> (*otherEditor).getPluginWindow().routingWindow;
    EXPECT_EQ (otherRouting.tile (0).getBounds(), RoutingWindow::slotBounds (0));
    EXPECT_EQ (otherRouting.tile (2).getBounds(), RoutingWindow::slotBounds (1));
    EXPECT_EQ (otherRouting.tile (1).getBounds(), RoutingWindow::slotBounds (2));
    EXPECT_TRUE (otherRouting.isVisible());
    otherEditor.reset();
    organ.releaseResources();
}

TEST_F (RoutingPageTest, WhileATileIsHeldTheOthersMoveAsideButTheProcessorWaitsForTheRelease)
{
    auto& echo = routing().tile (0);
    holdAndMove (echo, 400, true);
    pumpFor (refreshWaitMs);
    EXPECT_TRUE (echo.isDragging);
    EXPECT_EQ (describe (routing().getOrder()), "102");
    EXPECT_EQ (routing().tile (1).getBounds(), RoutingWindow::slotBounds (0));
    EXPECT_EQ (routing().tile (2).getBounds(), RoutingWindow::slotBounds (2));
    EXPECT_EQ (describe (organ.effectOrder.load()), "012");
    EXPECT_EQ (echo.getX(), 400);

    moveTo (echo, 574, true);
    EXPECT_EQ (describe (routing().getOrder()), "120");
    EXPECT_EQ (describe (organ.effectOrder.load()), "012");

    release (echo);
    settle();
    EXPECT_EQ (describe (organ.effectOrder.load()), "120");
    EXPECT_EQ (echo.getBounds(), RoutingWindow::slotBounds (2));
}

TEST_F (RoutingPageTest, AnOrderChangedElsewhereWaitsForTheReleaseAndIsFollowedAfterIt)
{
    auto& phaser = routing().tile (1);
    holdAndMove (phaser, 300, true);
    organ.effectOrder = Order { { 2, 0, 1 } };
    pumpFor (refreshWaitMs);
    EXPECT_EQ (describe (routing().getOrder()), "012");
    EXPECT_EQ (routing().tile (2).getBounds(), RoutingWindow::slotBounds (2));

    // Released where it was, the tile writes the page's order, which wins over the one set meanwhile.
    release (phaser);
    settle();
    EXPECT_EQ (describe (organ.effectOrder.load()), "012");

    organ.effectOrder = Order { { 2, 0, 1 } };
    pumpFor (refreshWaitMs);
    settle();
    EXPECT_EQ (describe (shownOrder()), "201");
    EXPECT_EQ (describe (routing().getOrder()), "201");
}

TEST_F (RoutingPageTest, HoldingCtrlNeitherMovesATileNorChangesTheOrder)
{
    auto& flanger = routing().tile (2);
    holdAndMove (flanger, 0, true, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier);
    release (flanger);
    settle();
    EXPECT_FALSE (flanger.isDragging);
    EXPECT_EQ (flanger.getBounds(), RoutingWindow::slotBounds (2));
    EXPECT_EQ (describe (organ.effectOrder.load()), "012");
}

TEST_F (RoutingPageTest, APresetsOrderMovesTheTilesAndABrokenOrderLeavesThem)
{
    organ.effectOrder = Order { { 2, 0, 1 } };
    const auto preset = data.root().getChildFile ("Flanger First.qmp");
    ASSERT_TRUE (organ.savePresetFile (preset.getFullPathName()).wasOk());
    organ.effectOrder = Order { { 0, 1, 2 } };
    pumpFor (refreshWaitMs);
    settle();
    ASSERT_EQ (describe (shownOrder()), "012");

    ASSERT_TRUE (organ.loadPresetFile (preset.getFullPathName()));
    pumpFor (refreshWaitMs);
    settle();
    EXPECT_EQ (describe (shownOrder()), "201");

    // Not a permutation of 0, 1, 2: the page keeps what it shows.
    organ.effectOrder = Order { { 1, 1, 7 } };
    pumpFor (refreshWaitMs);
    settle();
    EXPECT_EQ (describe (shownOrder()), "201");
    EXPECT_EQ (describe (routing().getOrder()), "201");
}

TEST_F (RoutingPageTest, ThePedalControlsTravelWithTheirTilesAndStillWriteTheirParameters)
{
    auto& w = window();
    const auto knobInTile = w.flangerMixKnob.getBounds();
    auto& flanger = routing().tile (2);
    holdAndMove (flanger, 0, true);
    release (flanger);
    settle();
    ASSERT_EQ (describe (organ.effectOrder.load()), "201");

    EXPECT_EQ (w.flangerMixKnob.getParentComponent(), &flanger);
    EXPECT_EQ (w.flangerMixKnob.getBounds(), knobInTile);
    EXPECT_EQ (routing().getLocalPoint (&w.flangerMixKnob, juce::Point<int>()), RoutingWindow::slotBounds (0).getPosition() + knobInTile.getPosition());
    EXPECT_TRUE (flanger.isVisible() && w.flangerMixKnob.isVisible());
    EXPECT_TRUE (routing().tile (0).isVisible() && w.echoMixKnob.isVisible());

    windowtest::GestureRecorder recorder (*w.flangerMixKnob.parameter);
    w.sliderDragStarted (&w.flangerMixKnob);
    w.flangerMixKnob.setValue (0.625, juce::sendNotificationSync);
    w.sliderDragEnded (&w.flangerMixKnob);
    EXPECT_EQ (recorder.events, "bve");
    EXPECT_FLOAT_EQ (w.flangerMixKnob.parameter->getValue(), 0.625f);

    organ.params.echoMix->setValueNotifyingHost (0.375f);
    organ.params.phaserEnable->setValueNotifyingHost (0.0f);
    pumpFor (refreshWaitMs);
    EXPECT_DOUBLE_EQ (w.echoMixKnob.getValue(), 0.375);
    EXPECT_TRUE (routing().tile (1).disabledLayer.isVisible());
    EXPECT_FALSE (routing().tile (1).isEnabled);

    w.phaserEnableSwitch.triggerClick();
    messagepump::drain();
    EXPECT_FLOAT_EQ (organ.params.phaserEnable->getValue(), 1.0f);
    pumpFor (refreshWaitMs);
    EXPECT_FALSE (routing().tile (1).disabledLayer.isVisible());

    controlstest::saveSnapshot (*editor, "window-fx-reordered-1x.png");
}

TEST_F (RoutingPageTest, ThePageButtonsSwitchPagesAndTheChunkKeepsThePage)
{
    auto& w = window();
    struct Case
    {
        torvel::TorvelButton* button;
        int page;
    } const cases[] = { { &w.keysButton, 0 }, { &w.tuneButton, 1 }, { &w.fxButton, 2 }, { &w.tuneButton, 1 } };
    for (const auto& c : cases)
    {
        c.button->triggerClick();
        messagepump::drain();
        EXPECT_EQ (organ.page, c.page);
        EXPECT_EQ (w.keyboard.isVisible(), c.page == 0);
        EXPECT_EQ (w.tuning.isVisible(), c.page == 1);
        EXPECT_EQ (routing().isVisible(), c.page == 2);

        juce::MemoryBlock chunk;
        organ.getStateInformation (chunk);
        const auto state = torvel::readXmlChunk (chunk.getData(), static_cast<int> (chunk.getSize()));
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (state->getIntAttribute ("Page", -1), c.page);
    }

    juce::MemoryBlock chunk;
    organ.getStateInformation (chunk);
    editor.reset();
    organ.page = 0;
    organ.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    EXPECT_EQ (organ.page, 1);
    open();
    EXPECT_TRUE (window().tuning.isVisible());
    EXPECT_FALSE (window().keyboard.isVisible());
}
} // namespace
