#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** Where the plug-in window puts its controls, in its 900 x 626 design space. The background is
    drawn at twice this size around these positions, and the preview composites the controls here. */
namespace skin::layout
{
inline constexpr int designWidth = 900;
inline constexpr int designHeight = 626;
inline constexpr int skinScale = 2;

/** The parts of the wooden case a click knocks on: the top strip (y <= 23), the left cheek
    (x < 36), the right cheek (x > 865) and the front rail (434 <= y <= 460). */
inline constexpr int topStripBottom = 23;
inline constexpr int leftCheekWidth = 36;
inline constexpr int rightCheekX = 866;
inline constexpr int railTop = 434;
inline constexpr int railBottom = 460;

/** The satin panel between the cheeks, the top strip and the rail. */
inline const juce::Rectangle<int> panel { leftCheekWidth, topStripBottom + 1, rightCheekX - leftCheekWidth, railTop - topStripBottom - 1 };

/** The top bar above the first separator. */
inline constexpr int separatorY[] = { 73, 252 };
inline const juce::Rectangle<int> presetStrip { 319, 34, 322, 29 };
inline const juce::Rectangle<int> rightStrip { 762, 34, 92, 29 };

struct Rocker
{
    int x;
    const char* label;
};

inline constexpr int rockerY = 92;
inline constexpr int rockerWidth = 64;
inline constexpr int rockerHeight = 150;
inline constexpr std::array<Rocker, 11> rockers { { { 73, "8'" },
                                                    { 137, "4'" },
                                                    { 201, "2'" },
                                                    { 315, "VOX I" },
                                                    { 379, "VOX II" },
                                                    { 443, "VOX III" },
                                                    { 507, "VOX IV" },
                                                    { 571, "VOX V" },
                                                    { 635, "OVERDRIVE" },
                                                    { 699, "VIBRATO" },
                                                    { 763, "REVERB" } } };

inline const juce::Rectangle<int> speakerSwitch { 60, 300, 49, 70 };

enum class KnobSkin
{
    big,
    small,
    bare,
    small3,
    echo,
    phase,
    flange
};

struct Knob
{
    KnobSkin skin;
    int x;
    int y;
    const char* label;
};

inline constexpr std::array<Knob, 10> panelKnobs { { { KnobSkin::big, 125, 285, "OVERDRIVE" },
                                                     { KnobSkin::big, 229, 285, "VIBRATO" },
                                                     { KnobSkin::small, 337, 303, "RATE" },
                                                     { KnobSkin::big, 405, 285, "REVERB" },
                                                     { KnobSkin::big, 509, 285, "VOLUME" },
                                                     { KnobSkin::bare, 678, 275, "ATTACK" },
                                                     { KnobSkin::bare, 747, 275, "RELEASE" },
                                                     { KnobSkin::bare, 644, 349, "LEAKAGE" },
                                                     { KnobSkin::bare, 713, 349, "BIAS" },
                                                     { KnobSkin::bare, 782, 349, "KEY CLICK" } } };

/** The dark envelope plate with its four screws (12 x 12 each). */
inline const juce::Rectangle<int> envelopePlate { 625, 270, 228, 156 };
inline constexpr std::array<juce::Point<int>, 4> envelopeScrews { { { 628, 273 }, { 838, 273 }, { 628, 411 }, { 838, 411 } } };

/** The vibrato link drawn between the vibrato amount and rate knobs. */
inline const juce::Rectangle<int> vibratoLink { 322, 380, 51, 20 };

/** Bottom: the keyboard (page 0), the tuning page (page 1), the pedal tray (page 2). */
inline const juce::Rectangle<int> keyboard { 37, 456, 862, 168 };
inline const juce::Rectangle<int> tuningPage { 41, 458, 849, 164 };
inline const juce::Rectangle<int> pedalIndent { 100, 452, 705, 178 };
inline const juce::Rectangle<int> routingPage { 109, 460, 689, 175 };
inline const juce::Rectangle<int> embossedLogo { 812, 497, 70, 86 };
inline const juce::Rectangle<int> fxLamp { 57, 510, 27, 64 };
inline constexpr std::array<int, 3> pageTabY { { 457, 513, 569 } };
inline constexpr int pageTabX = 2;

/** Pedal tiles inside the routing page: 230 wide, picture at (0, 0, 240, 145) of each tile. */
inline constexpr int tileWidth = 230;
inline constexpr int tileLeft = -6;
inline constexpr int tileTop = 5;

struct PedalKnob
{
    int x;
    int y;
    const char* label;
};

/** Pedal knob positions in tile coordinates: echo and phaser share them, the flanger sits lower. */
inline constexpr std::array<PedalKnob, 3> echoPhaserKnobs { { { 28, 47, "RATE" }, { 91, 47, "FEEDBACK" }, { 154, 47, "MIX" } } };
inline constexpr std::array<PedalKnob, 3> flangerKnobs { { { 35, 50, "RATE" }, { 98, 50, "REGEN" }, { 161, 50, "MIX" } } };
inline const juce::Point<int> stompToggle { 32, 24 };
inline const juce::Point<int> syncButton { 19, 48 };
} // namespace skin::layout
