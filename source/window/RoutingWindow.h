#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class CantifloraProcessor;
class SharedData;

/** The FX page: the three effect pedals as tiles side by side in the order the render runs them
    (the processor's effect order). A tile dragged sideways takes another position; the other
    tiles slide aside at once, and the new order reaches the processor, in one piece, when the tile
    is released. The page follows the processor's order when something else changes it (a preset,
    a restored state, the randomizer). Each tile shows its pedal's picture and carries a dimming
    layer that the plug-in window shows while the pedal is switched off; the window places the
    pedal's controls on the tile, so they travel with it. Message thread. */
class RoutingWindow final : public juce::Component, public juce::ChangeBroadcaster, public juce::ActionBroadcaster
{
public:
    /** One pedal's tile, dragged by the mouse anywhere its controls leave free. */
    class Module final : public juce::Component, private juce::Timer
    {
    public:
        /** The layer over a switched-off pedal. */
        class DisabledLayer final : public juce::Component
        {
        public:
            DisabledLayer();

            void paint (juce::Graphics& g) override;
        };

        Module (RoutingWindow& owner, int pedalId, const juce::String& pedalName, const juce::Image& picture, juce::RangedAudioParameter* enable);

        void resized() override;
        /** With Ctrl held the tile ignores the mouse. */
        void mouseDown (const juce::MouseEvent& event) override;
        void mouseDrag (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;

        /** The position (0 to 3) that the tile's left edge now stands for; 3 only at the right
            limit of a drag. */
        int positionFromLeftEdge() const;

        juce::ComponentAnimator animator;
        DisabledLayer disabledLayer;
        /** 0 echo, 1 phaser, 2 flanger. */
        const int id;
        /** The position the tile claims now, and the one the page last settled for it. */
        int position;
        int committedPosition;
        /** From a press (without Ctrl) to its release. */
        bool isDragging = false;
        juce::ImageComponent pictureComponent;
        /** The pedal's enable parameter as last seen (updateEnabledStates). */
        bool isEnabled = true;
        /** "Echo Enable", "Phaser Enable" or "Flanger Enable"; not owned. */
        juce::RangedAudioParameter* const enableParameter;

    private:
        void timerCallback() override;

        RoutingWindow& window;
        juce::ComponentDragger dragger;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Module)
    };

    using Order = std::array<int, 3>;

    static constexpr int numPedals = 3;
    static constexpr int tileWidth = 230;
    static constexpr int tileHeight = 152;
    static constexpr int homeY = 5;
    /** How far a dragged tile's left edge may leave the page on either side. */
    static constexpr int dragOverhang = 115;
    /** Slide of the other tiles while one is moved, and of a released tile into its slot. */
    static constexpr int dropAnimationMs = 90;

    /** Places the tiles in the processor's order at once (the processor is not written) and uses
        lookAndFeel until destruction. */
    RoutingWindow (CantifloraProcessor& owner, const SharedData& skin, juce::LookAndFeel& processorLookAndFeel);
    ~RoutingWindow() override;

    /** The tile of pedal id 0 (ECHO), 1 (PHASER) or 2 (FLANGER). */
    Module& tile (int pedalId) { return *tiles[static_cast<size_t> (pedalId)]; }

    /** Bounds of the tile standing at position 0 to 2. */
    static juce::Rectangle<int> slotBounds (int position);

    /** Follows the processor's order with animations of durationMs, unless a tile is held, the
        order is the page's already, or it is not a permutation of 0, 1, 2. Called on every refresh
        tick and by the randomizer. */
    void syncFromProcessor (int durationMs);
    /** Repaints the tiles whose pedal was switched on or off since the last call. */
    void updateEnabledStates();
    /** Settles the other tiles around m's claimed position, then commitOrder (commit, 90 ms). */
    void dropModule (Module& m, bool commit);
    /** Slides every tile that is not held into its slot and takes the tiles' positions as the
        page's order; toProcessor: the processor's too, in one store. */
    void commitOrder (bool toProcessor, int durationMs);

    /** The order as the page last committed it: position to pedal id. */
    Order getOrder() const noexcept { return order; }

private:
    bool isAnyTileDragged() const;
    /** Positions from a processor order; false, changing nothing, for one with an id outside 0..2. */
    bool takePositionsFrom (const Order& processorOrder);
    void fillOrderFromPositions();

    CantifloraProcessor& processor;
    std::array<std::unique_ptr<Module>, numPedals> tiles;
    Order order { { 0, 1, 2 } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingWindow)
};
