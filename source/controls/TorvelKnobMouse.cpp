/*
 * Turns mouse input into value changes, menus and value popups. A press is first checked for the
 * reset, edit and menu modifiers, and the slider's own mouseDown runs only when none applies.
 * Drags refresh the popup of the current style, and the release starts its closing timer.
 * abandonDrag ends a drag early; dragAbandoned then swallows the remaining drag events and the
 * release. With a step size set, the wheel goes through moveBySteps, which wraps around at the
 * ends of the range; otherwise the framework slider handles it.
 */
#include "ClickModifiers.h"
#include "TorvelKnob.h"
#include "TorvelKnobPopups.h"

#include <cmath>
#include <utility>

namespace torvel
{
namespace
{
/** Hover timer of the value label (timer 0) on entering and leaving. */
constexpr int labelTimerId = 0;
constexpr int hoverShowMs = 200;
constexpr int hoverLeaveMs = 450;
/** How long the popups stay after the mouse is released, and after a wheel move or reset. */
constexpr int popupLingerMs = 500;
constexpr int bubbleAfterWheelMs = 600;
/** Delays before an open edit bubble closes when the knob is used instead. */
constexpr int editCloseOnPressMs = 150;
constexpr int editCloseOnBubblePressMs = 250;
constexpr int editCloseOnUseMs = 150;
/** Fade-out of the value bubble when the mouse leaves a knob that shows it on hover. */
constexpr int hoverFadeOutMs = 20;
/** One smooth wheel unit moves the value this many steps. */
constexpr double smoothWheelStepsPerUnit = 0.6;
} // namespace

void TorvelKnob::mouseEnter (const juce::MouseEvent& event)
{
    juce::Slider::mouseEnter (event);
    // The first tick shows the value, and later ticks refresh it while the mouse stays.
    startTimer (labelTimerId, hoverShowMs);
    if (bubbleOnHover)
    {
        closeEditBubble (editCloseOnBubblePressMs, false);
        showValueBubble (true);
    }
}

void TorvelKnob::mouseExit (const juce::MouseEvent& event)
{
    juce::Slider::mouseExit (event);
    // During an edit the timer stays off; editorHidden starts it when the editor closes.
    if (! valueLabel.isBeingEdited())
        startTimer (labelTimerId, hoverLeaveMs);

    // This timer deletes the popup display, while the value bubble's timer hides the bubble and
    // keeps it for reuse.
    if (popupDisplay != nullptr)
        popupDisplay->startTimer (popupLingerMs);

    if (valueBubble != nullptr)
    {
        if (bubbleOnHover)
            valueBubble->fadeOutAndHide (hoverFadeOutMs);
        else
            valueBubble->startTimer (popupLingerMs);
    }
}

void TorvelKnob::mouseDown (const juce::MouseEvent& event)
{
    mouseIsDown = true;
    dragAbandoned = false;
    const auto mods = getEffectiveModifiers (event);

    // Acts like a double click on the framework slider and returns before that slider sees a
    // press.
    if (mods.isAltDown())
    {
        juce::Slider::mouseDoubleClick (event);
        return;
    }

    if (editValueEnabled)
    {
        if (mods.isShiftDown())
        {
            showEditBubble();
            return;
        }
        if (mods.isRightButtonDown())
        {
            showMenu (event);
            return;
        }
        closeEditBubble (editCloseOnPressMs, false);
    }
    else if (isMenuClick (mods))
    {
        showMenu (event);
        return;
    }

    if (popupStyle == popupDisplayStyle && popupDisplay == nullptr)
    {
        showPopupDisplay();
    }
    else if (popupStyle == bubblePopup)
    {
        // Restarts the closing timer set above, so the edit bubble closes after 250 ms instead of
        // 150.
        if (editValueEnabled)
            closeEditBubble (editCloseOnBubblePressMs, false);
        showValueBubble (false);
    }

    juce::Slider::mouseDown (event);
}

void TorvelKnob::mouseDrag (const juce::MouseEvent& event)
{
    if (dragAbandoned)
        return;

    mouseIsDown = true;
    juce::Slider::mouseDrag (event);

    if (popupStyle == labelPopup)
    {
        valueLabel.setText (getTextFromValue (getValue()), juce::dontSendNotification);
    }
    else if (popupStyle == popupDisplayStyle)
    {
        // Its timer may have deleted the display since the press; this call then creates a new
        // one.
        showPopupDisplay();
    }
    else if (popupStyle == bubblePopup && ! event.mods.isShiftDown())
    {
        if (editValueEnabled)
            closeEditBubble (editCloseOnUseMs, false);
        showValueBubble (false);
    }

    if (editValueEnabled && isEditBubbleOpen())
        closeEditBubble (0, true);
}

void TorvelKnob::mouseUp (const juce::MouseEvent& event)
{
    // abandonDrag has already ended this drag in the framework slider, so the real release is
    // dropped and the flag cleared.
    if (std::exchange (dragAbandoned, false))
        return;

    mouseIsDown = false;
    letPopupLinger();

    juce::Slider::mouseUp (event);
}

void TorvelKnob::letPopupLinger()
{
    if (popupStyle == popupDisplayStyle && popupDisplay != nullptr)
        popupDisplay->startTimer (popupLingerMs);
    else if (popupStyle == bubblePopup && valueBubble != nullptr)
        valueBubble->startTimer (popupLingerMs);
}

void TorvelKnob::abandonDrag()
{
    if (dragAbandoned)
        return;

    // Stays set until the release or the next press, so mouseDrag ignores the button still being
    // held.
    dragAbandoned = true;
    mouseIsDown = false;
    letPopupLinger();

    // The framework slider ignores the event it is given on a release; it ends its drag.
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent release (juce::Desktop::getInstance().getMainMouseSource(),
                                    {},
                                    {},
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation,
                                    juce::MouseInputSource::defaultRotation,
                                    juce::MouseInputSource::defaultTiltX,
                                    juce::MouseInputSource::defaultTiltY,
                                    this,
                                    this,
                                    now,
                                    {},
                                    now,
                                    1,
                                    false);
    // Calls the base class directly, because this class's mouseUp would see dragAbandoned and
    // return without ending the drag.
    juce::Slider::mouseUp (release);
}

void TorvelKnob::mouseDoubleClick (const juce::MouseEvent& event)
{
    // A double click on the label edits its text; only one on the knob resets the value.
    if (event.eventComponent == this)
        juce::Slider::mouseDoubleClick (event);

    if (popupStyle == bubblePopup && valueBubble != nullptr)
    {
        showValueBubble (false);
        // Has to follow showValueBubble, which can stop this timer.
        valueBubble->startTimer (bubbleAfterWheelMs);
    }
}

void TorvelKnob::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (popupStyle == labelPopup)
        valueLabel.setText (getTextFromValue (getValue()), juce::dontSendNotification);

    // Read before the popups are shown, because the timers below are restarted only for a popup
    // that existed already. One created by this move stays until another event, such as mouseExit,
    // starts its timer.
    const bool hadPopupDisplay = popupDisplay != nullptr;
    const bool hadValueBubble = valueBubble != nullptr;

    const auto step = getStepSize();
    if (step > 0.0)
    {
        if (! moveBySteps (wheel, step))
            return;
    }
    else
    {
        juce::Slider::mouseWheelMove (event, wheel);
    }

    if (popupStyle == popupDisplayStyle)
    {
        showPopupDisplay();
        if (hadPopupDisplay && popupDisplay != nullptr)
            popupDisplay->startTimer (popupLingerMs);
    }
    else if (popupStyle == bubblePopup)
    {
        if (editValueEnabled)
            closeEditBubble (editCloseOnUseMs, false);
        showValueBubble (false);
        if (hadValueBubble)
            valueBubble->startTimer (bubbleAfterWheelMs);
    }
}

// Returns true only for a notch that set the value. Smooth scrolling returns false even after
// setting it, so mouseWheelMove then leaves the popups alone.
bool TorvelKnob::moveBySteps (const juce::MouseWheelDetails& wheel, double step)
{
    if (wheel.isInertial)
        return false;

    // The axis with the larger movement counts, with x negated: deltaX 0.3 and deltaY 0.1 give
    // -0.3.
    const double delta = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -static_cast<double> (wheel.deltaX) : static_cast<double> (wheel.deltaY);
    const double minimum = getMinimum();
    const double maximum = getMaximum();

    if (wheel.isSmooth)
    {
        // Collects fractions of a step between events. With step 0.1 a delta of 0.25 adds 0.25 *
        // 0.6 / 0.1 = 1.5 steps: one is applied and 0.5 waits for the next event. trunc rounds
        // towards zero, so -1.5 gives -1 and leaves -0.5.
        wheelRemainder += delta * smoothWheelStepsPerUnit / step * (wheel.isReversed ? -1.0 : 1.0);
        const double whole = std::trunc (wheelRemainder);
        wheelRemainder -= whole;
        if (whole == 0.0)
            return false;

        // The number of positions with both ends included, so that one step past an end lands on
        // the other: 0 to 1 in steps of 0.25 has 5, and 1.25 - 5 * 0.25 = 0.
        const double count = juce::jmax (1.0, static_cast<double> (juce::roundToInt ((maximum - minimum) / step)) + 1.0);
        double target = getValue() + whole * step;
        while (target > maximum)
            target -= count * step;
        while (target < minimum)
            target += count * step;
        // One step is one edit for the host: the window opens and closes its gesture around it.
        const ScopedDragNotification edit (*this);
        // The limit matters for values off the step grid: in the same range 0.9 + 0.25 = 1.15
        // wraps to -0.1, then back to 1.15, and is set to 1.
        setValue (juce::jlimit (minimum, maximum, target), juce::sendNotificationSync);
        refreshLabelText();
        return false;
    }

    // A notch without a direction (some systems send them at the end of a scroll) moves nothing.
    if (delta == 0.0)
        return false;

    const double signedStep = (delta > 0.0 ? step : -step) * (wheel.isReversed ? -1.0 : 1.0);
    // Snaps to a multiple of step counted from zero: 0.3 with step 0.25 gives 0.55, which is 2.2
    // steps, and lands on 0.5. The size of the notch plays no part, only its direction.
    double target = std::round ((getValue() + signedStep) / step) * step;
    if (target > maximum)
        target = minimum;
    else if (target < minimum)
        target = maximum;
    {
        const ScopedDragNotification edit (*this);
        setValue (target, juce::sendNotificationSync);
    }
    refreshLabelText();
    return true;
}

juce::ModifierKeys TorvelKnob::getEffectiveModifiers (const juce::MouseEvent& event) const
{
    return ClickModifiers::of (event, leftHandedMouse);
}

bool TorvelKnob::isMenuClick (juce::ModifierKeys mods) const
{
    return mods.isRightButtonDown() && (editValueEnabled || commands.lockEnabled || contextMenuEnabled || commands.learnEnabled);
}
} // namespace torvel
