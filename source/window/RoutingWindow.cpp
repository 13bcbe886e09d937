#include "RoutingWindow.h"
#include "SavedStateWatch.h"

#include "../controls/SharedData.h"
#include "../core/CantifloraProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
/** While held, a tile works out the position it stands for this often. */
constexpr int dragTimerMs = 30;
/** The dimming layer: dark grey, a third opaque, rounded like the pedal's picture. */
constexpr float disabledAlpha = 0.35f;
constexpr float disabledCornerSize = 10.0f;

bool isPermutation (const RoutingWindow::Order& order)
{
    auto sorted = order;
    std::sort (sorted.begin(), sorted.end());
    return sorted == RoutingWindow::Order { { 0, 1, 2 } };
}
} // namespace

RoutingWindow::Module::DisabledLayer::DisabledLayer()
{
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
}

void RoutingWindow::Module::DisabledLayer::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::darkgrey.withAlpha (disabledAlpha));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), disabledCornerSize);
}

RoutingWindow::Module::Module (RoutingWindow& owner, int pedalId, const juce::String& pedalName, const juce::Image& picture, juce::RangedAudioParameter* enable)
    : id (pedalId)
    , position (pedalId)
    , committedPosition (pedalId)
    , enableParameter (enable)
    , window (owner)
{
    setName (pedalName);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    addChildComponent (disabledLayer);
    pictureComponent.setImage (picture);
    pictureComponent.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (pictureComponent);
}

void RoutingWindow::Module::resized()
{
    // The picture is a little wider than the tile: neighbouring tiles overlap by their margins.
    pictureComponent.setBounds (0, 0, 240, 145);
    disabledLayer.setBounds (14, 15, 214, 124);
}

int RoutingWindow::Module::positionFromLeftEdge() const
{
    // Single precision, halves away from zero: a tile needs to be half a tile past a slot to
    // stand for the next one.
    const auto slots = static_cast<float> (getX() + 1) / static_cast<float> (tileWidth);
    return juce::jlimit (0, numPedals, static_cast<int> (std::round (slots)));
}

void RoutingWindow::Module::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isCtrlDown())
        return;

    dragger.startDraggingComponent (this, event);
    toFront (true);
    isDragging = true;
    repaint();
    startTimer (dragTimerMs);
}

void RoutingWindow::Module::mouseDrag (const juce::MouseEvent& event)
{
    // A press with Ctrl held started no drag.
    if (event.mods.isCtrlDown() || ! isDragging)
        return;

    dragger.dragComponent (this, event, nullptr);
    const int limit = getParentWidth() - dragOverhang;
    setBounds (juce::jlimit (-dragOverhang, limit, getX()), homeY, getWidth(), getHeight());
    window.dropModule (*this, false);
}

void RoutingWindow::Module::mouseUp (const juce::MouseEvent&)
{
    // Every drag ends with its release, Ctrl or not.
    if (! isDragging)
        return;

    stopTimer();
    isDragging = false;
    position = positionFromLeftEdge();
    window.dropModule (*this, true);
}

void RoutingWindow::Module::timerCallback()
{
    repaint();
    position = positionFromLeftEdge();
}

RoutingWindow::RoutingWindow (CantifloraProcessor& owner, const SharedData& skin, juce::LookAndFeel& processorLookAndFeel)
    : processor (owner)
{
    setLookAndFeel (&processorLookAndFeel);
    auto& p = processor.params;
    tiles[0] = std::make_unique<Module> (*this, 0, "ECHO", skin.getExtraImage (SharedData::echo), p.echoEnable);
    tiles[1] = std::make_unique<Module> (*this, 1, "PHASER", skin.getExtraImage (SharedData::phaser), p.phaserEnable);
    tiles[2] = std::make_unique<Module> (*this, 2, "FLANGER", skin.getExtraImage (SharedData::flange), p.flangerEnable);
    for (auto& module : tiles)
        addAndMakeVisible (*module);

    updateEnabledStates();

    takePositionsFrom (processor.effectOrder.load());
    for (auto& module : tiles)
    {
        if (! module->isDragging)
            module->animator.cancelAllAnimations (false);
        module->setBounds (slotBounds (module->position));
    }
    fillOrderFromPositions();
}

RoutingWindow::~RoutingWindow()
{
    setLookAndFeel (nullptr);
}

juce::Rectangle<int> RoutingWindow::slotBounds (int position)
{
    // Slots are one tile apart, the first starting 6 pixels left of the page.
    return { position * tileWidth - 6, homeY, tileWidth, tileHeight };
}

void RoutingWindow::syncFromProcessor (int durationMs)
{
    if (isAnyTileDragged())
        return;

    const auto processorOrder = processor.effectOrder.load();
    if (processorOrder == order || ! takePositionsFrom (processorOrder))
        return;

    commitOrder (true, durationMs);
}

void RoutingWindow::updateEnabledStates()
{
    for (auto& module : tiles)
    {
        const bool enabled = module->enableParameter != nullptr && module->enableParameter->getValue() != 0.0f;
        if (enabled != module->isEnabled)
        {
            module->isEnabled = enabled;
            module->repaint();
        }
    }
}

void RoutingWindow::dropModule (Module& m, bool commit)
{
    // The user's drop: a new order is a change of the state the host saves.
    const SavedStateWatch watch (processor);
    for (auto& module : tiles)
        if (module->animator.isAnimating())
            module->animator.cancelAllAnimations (true);

    const int newPosition = m.position;
    const int oldPosition = m.committedPosition;
    const auto settle = [this] (int atPosition, int to) {
        auto& moved = tile (order[static_cast<size_t> (atPosition)]);
        moved.position = to;
        moved.committedPosition = to;
    };

    if (newPosition < oldPosition)
    {
        // Moved left: the tiles from the new position up to the old one step one slot right.
        for (int k = newPosition; k < oldPosition; ++k)
            settle (k, k + 1);
        m.committedPosition = m.position;
    }
    else if (newPosition > oldPosition)
    {
        // Moved right: the tile takes the slot below the one it points at, so that it has to
        // travel one and a half tiles to pass its neighbour; the tiles in between step left.
        m.position = newPosition - 1;
        for (int k = newPosition - 1; k > oldPosition; --k)
            settle (k, k - 1);
        m.committedPosition = m.position;
    }

    commitOrder (commit, dropAnimationMs);
}

void RoutingWindow::commitOrder (bool toProcessor, int durationMs)
{
    for (auto& module : tiles)
    {
        if (module->isDragging)
            continue;

        module->animator.cancelAllAnimations (true);
        const auto destination = slotBounds (module->position);
        // A tile already in its slot is left alone: the animation would only hide it behind a
        // snapshot for its length.
        if (module->getBounds() != destination)
            module->animator.animateComponent (module.get(), destination, 1.0f, durationMs, true, 1.0, 1.0);
    }

    fillOrderFromPositions();
    if (toProcessor)
        processor.effectOrder.store (order);
}

bool RoutingWindow::isAnyTileDragged() const
{
    return std::any_of (tiles.begin(), tiles.end(), [] (const auto& module) { return module->isDragging; });
}

bool RoutingWindow::takePositionsFrom (const Order& processorOrder)
{
    if (! isPermutation (processorOrder))
        return false;

    for (int k = 0; k < numPedals; ++k)
    {
        auto& module = tile (processorOrder[static_cast<size_t> (k)]);
        module.position = k;
        module.committedPosition = k;
    }
    return true;
}

void RoutingWindow::fillOrderFromPositions()
{
    for (auto& module : tiles)
        order[static_cast<size_t> (juce::jlimit (0, numPedals - 1, module->position))] = module->id;
}
