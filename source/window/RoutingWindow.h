#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class CantifloraProcessor;
class SharedData;

/** The FX page: the three effect pedals as tiles side by side in the processor's pedal order.
    Each tile shows its pedal's picture and carries a dimming layer that the plug-in window shows
    while the pedal is switched off; the window places the pedal's controls on the tile.
    Message thread. */
class RoutingWindow final : public juce::Component, public juce::ChangeBroadcaster, public juce::ActionBroadcaster
{
public:
    /** One pedal's tile. */
    class Module final : public juce::Component
    {
    public:
        /** The layer over a switched-off pedal. */
        class DisabledLayer final : public juce::Component
        {
        public:
            DisabledLayer();
        };

        Module (int pedalId, const juce::String& pedalName, const juce::Image& picture);

        void resized() override;

        const int id;
        DisabledLayer disabledLayer;
        juce::ImageComponent pictureComponent;
    };

    static constexpr int numPedals = 3;
    static constexpr int tileWidth = 230;
    static constexpr int tileHeight = 152;
    static constexpr int homeY = 5;

    RoutingWindow (CantifloraProcessor& owner, const SharedData& skin);
    ~RoutingWindow() override;

    /** The tile of pedal id 0 (ECHO), 1 (PHASER) or 2 (FLANGER). */
    Module& tile (int pedalId) { return *tiles[static_cast<size_t> (pedalId)]; }

    /** Bounds of the tile standing at position 0 to 2. */
    static juce::Rectangle<int> slotBounds (int position);

private:
    CantifloraProcessor& processor;
    std::array<std::unique_ptr<Module>, numPedals> tiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingWindow)
};
