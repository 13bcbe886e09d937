#pragma once

#include <juce_graphics/juce_graphics.h>

/** The effect section: the three pedal pictures (460 x 290), the tray they stand in (1410 x 330),
    the embossed emblem beside it (140 x 172) and the application icons. */
namespace skin
{
enum class Pedal
{
    echo,
    phaser,
    flanger
};

juce::Image renderPedal (Pedal pedal);
juce::Image renderPedalTray();
juce::Image renderEmbossedEmblem();

/** Square application icon of the given size in pixels. */
juce::Image renderAppIcon (int size);

/** The product's flower emblem, fitted into a 1 x 1 square. */
juce::Path flowerEmblem();
} // namespace skin
