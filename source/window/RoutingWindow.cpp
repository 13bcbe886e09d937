#include "RoutingWindow.h"

#include "../controls/SharedData.h"
#include "../core/CantifloraProcessor.h"

RoutingWindow::Module::DisabledLayer::DisabledLayer()
{
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
}

RoutingWindow::Module::Module (int pedalId, const juce::String& pedalName, const juce::Image& picture)
    : id (pedalId)
{
    setName (pedalName);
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

RoutingWindow::RoutingWindow (CantifloraProcessor& owner, const SharedData& skin)
    : processor (owner)
{
    tiles[0] = std::make_unique<Module> (0, "ECHO", skin.getExtraImage (SharedData::echo));
    tiles[1] = std::make_unique<Module> (1, "PHASER", skin.getExtraImage (SharedData::phaser));
    tiles[2] = std::make_unique<Module> (2, "FLANGER", skin.getExtraImage (SharedData::flange));
    for (auto& module : tiles)
        addAndMakeVisible (*module);

    const auto order = processor.effectOrder.load();
    for (size_t position = 0; position < order.size(); ++position)
        if (order[position] >= 0 && order[position] < numPedals)
            tile (order[position]).setBounds (slotBounds (static_cast<int> (position)));
}

RoutingWindow::~RoutingWindow() = default;

juce::Rectangle<int> RoutingWindow::slotBounds (int position)
{
    // Slots are one tile apart, the first starting 6 pixels left of the page.
    return { position * tileWidth - 6, homeY, tileWidth, tileHeight };
}
