#pragma once

#include <juce_graphics/juce_graphics.h>

namespace torvel
{
/** The look of a knob drawn as vector graphics, copied by value. D is the drawing diameter; a
    length given as "x D" is a fraction of it. Angles are radians clockwise from 3 o'clock (x to
    the right, y downwards), so the default sweep runs from lower left over the top to lower right. */
struct KnobVectorStyle
{
    /** knob size in pixels (component width and height) */
    int size = 70;
    /** angle of the minimum */
    float startAngle = 2.3561945f;
    /** angle of the maximum */
    float endAngle = 7.0685835f;
    /** draw tick marks */
    bool showTicks = true;
    /** number of ticks */
    int tickCount = 25;
    /** keep the ticks clear of the end dots */
    bool insetTicks = true;
    /** further inset of the tick range, as a fraction of the sweep */
    float tickInset = 0.0f;
    /** x D */
    float tickOuterRadius = 0.49f;
    /** x D */
    float tickLength = 0.048f;
    /** x D, at least 1 pixel */
    float tickThickness = 0.014f;
    /** ticks at or below the value move towards the accent colour by this amount */
    float tickActiveMix = 0.0f;
    juce::Colour tickColour = juce::Colour (0xfff4f0e9u);
    juce::Colour tickShadowColour = juce::Colour (0x28000000u);
    /** dots at the two end angles */
    bool showEndDots = true;
    /** dot radius x D */
    float endDotSize = 0.028f;
    /** distance of the dots from the centre, x D */
    float endDotDistance = 0.47f;
    juce::Colour endDotColour = juce::Colour (0xffb9aea0u);
    juce::Colour endDotShadowColour = juce::Colour (0x30000000u);
    /** body diameter x D */
    float bodySize = 0.78f;
    /** x D */
    float rimInset = 0.055f;
    /** x D */
    float rimThickness = 0.028f;
    juce::Colour bodyShadowColour = juce::Colour (0x66000000u);
    juce::Colour bodyLightColour = juce::Colour (0xffd8cfc1u);
    juce::Colour bodyMidColour = juce::Colour (0xffb0a496u);
    juce::Colour bodyDarkColour = juce::Colour (0xff49433du);
    juce::Colour rimColour = juce::Colour (0x82000000u);
    juce::Colour rimHighlightColour = juce::Colour (0x28ffffffu);
    juce::Colour bodyOutlineColour = juce::Colour (0xb0000000u);
    juce::Colour bodyGlareColour = juce::Colour (0x36ffffffu);
    /** draw the ring or arc */
    bool showArc = true;
    /** value arc over a track (true) or two full rings (false) */
    bool showTrack = false;
    /** the value arc starts at the middle of the sweep */
    bool bipolar = false;
    /** rounded arc ends (else flat) */
    bool roundArcEnds = true;
    /** inset of the arc circle from the body edge, x D */
    float arcInset = 0.19f;
    /** x D, at least 1 pixel */
    float arcThickness = 0.044f;
    juce::Colour trackColour = juce::Colour (0xff151513u);
    /** value arc and ring; brightened by 0.05 while hovered */
    juce::Colour accentColour = juce::Colour (0xff156694u);
    /** inset of the cap from the body edge, x D */
    float capInset = 0.245f;
    juce::Colour capLightColour = juce::Colour (0xffb7ab9cu);
    juce::Colour capMidColour = juce::Colour (0xff9d9183u);
    juce::Colour capDarkColour = juce::Colour (0xff7c7267u);
    juce::Colour capShadowColour = juce::Colour (0x22000000u);
    juce::Colour capRingColour = juce::Colour (0x52000000u);
    juce::Colour capOutlineColour = juce::Colour (0x70000000u);
    juce::Colour capGlareColour = juce::Colour (0x2bffffffu);
    /** draw the value text inside the knob; allows in-place editing */
    bool showValueText = false;
    /** inset of the text box, fraction of the area */
    float textInset = 0.2f;
    /** font height as a fraction of the area height */
    float textHeight = 0.24f;
    juce::Colour textColour = juce::Colour (0xfff4f0e9u);
    juce::Colour textShadowColour = juce::Colour (0xaa000000u);
    /** inner end of the pointer, x D */
    float pointerStart = 0.12f;
    /** x D */
    float pointerLength = 0.28f;
    /** x D, at least 2 pixels */
    float pointerThickness = 0.062f;
    /** gap between pointer and ticks, x D */
    float pointerTickGap = 0.022f;
    /** brightened by 0.05 while hovered */
    juce::Colour pointerColour = juce::Colour (0xff156694u);
    juce::Colour pointerShadowColour = juce::Colour (0x99000000u);
    juce::Colour pointerCoreColour = juce::Colour (0xff181816u);
    bool showCentreDot = true;
    /** dot radius x D */
    float centreDotSize = 0.072f;
    juce::Colour centreDotColour = juce::Colour (0xff156694u);
    juce::Colour centreDotLightColour = juce::Colour (0xff4c463fu);
    juce::Colour centreDotDarkColour = juce::Colour (0xff242320u);
    juce::Colour centreDotShadowColour = juce::Colour (0x80000000u);
    juce::Colour centreDotOutlineColour = juce::Colour (0xaa000000u);

    /** The defaults with the value arc, the pointer and the centre dot in the given colour. */
    static KnobVectorStyle withAccent (juce::Colour accent);
};
} // namespace torvel
