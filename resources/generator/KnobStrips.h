#pragma once

#include <juce_graphics/juce_graphics.h>

/** Film strips of rotary knobs: 129 frames stacked from top to bottom, frame 0 at the minimum and
    frame 128 at the maximum of a 300 degree sweep (7 o'clock to 5 o'clock). The shadow, the scale
    and the lighting stay put while the knurl, the skirt line and the pointer turn. */
namespace skin
{
/** Frames in every knob strip; the controls divide the strip height by it. */
inline constexpr int knobFrameCount = 129;

/** Sweep of every knob from frame 0 to the last frame, in degrees, centred on 12 o'clock. */
inline constexpr float knobSweepDegrees = 300.0f;

enum class KnobScale
{
    none,
    dots,
    numbered
};

/** Look and geometry of one knob strip; lengths in image pixels (the skin is drawn at 2x). */
struct KnobStyle
{
    int frameWidth = 100;
    int frameHeight = 100;
    juce::Point<float> centre { 50.0f, 50.0f };
    float skirtRadius = 0.0f; // 0: no skirt
    float bodyRadius = 34.0f;
    float capRadius = 27.0f;
    int ridgeCount = 28;
    juce::Colour bodyColour { 0xff1c1c1e };
    juce::Colour capColour { 0xff2a2a2c };
    juce::Colour skirtColour { 0xffc9cbce };
    juce::Colour pointerColour { 0xfff2efe6 };
    bool isCapMetal = false;
    KnobScale scale = KnobScale::dots;
    juce::Colour scaleColour { 0xff9a9a9a };
    float scaleInnerRadius = 40.0f;
    float scaleOuterRadius = 46.0f;
};

/** One frame at proportion 0..1 of the sweep, drawn into g at the frame's origin. */
void paintKnobFrame (juce::Graphics& g, const KnobStyle& style, float proportion);

/** The whole strip: frameWidth x (frameHeight x 129) pixels. */
juce::Image renderKnobStrip (const KnobStyle& style);

/** Styles of the product's seven strips. */
KnobStyle bigKnobStyle();
KnobStyle smallKnobStyle();
KnobStyle bareKnobStyle();
KnobStyle smallKnob3Style();
KnobStyle echoKnobStyle();
KnobStyle phaseKnobStyle();
KnobStyle flangeKnobStyle();
} // namespace skin
