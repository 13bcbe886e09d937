/*
 * Turns menu results and wheel steps into selections through one method, select, which updates the
 * position, the hidden slider and the label, then refills the menu and announces the change. Both
 * menus open asynchronously, so a press only shows one and its result arrives later through a
 * static callback. The timer serves as a flag: its running state is what the wheel handler passes
 * on as the rest period.
 */
#include "ValueBox.h"

#include "ClickModifiers.h"
#include "ControlCommand.h"
#include "PressMenuOptions.h"

namespace torvel
{
namespace
{
constexpr double sliderInterval = 0.001;
constexpr int dragSensitivityPixels = 4;
constexpr float labelFontHeight = 16.0f;
constexpr int menuItemHeight = 24;
/** How long after a menu result the wheel is ignored. */
constexpr int wheelRestMs = 20;
} // namespace

ValueBox::ValueBox()
{
    addAndMakeVisible (valueLabel);
    // The label covers the whole box, so it has to let clicks through; otherwise it would take the
    // presses meant for mouseDown.
    valueLabel.setInterceptsMouseClicks (false, false);
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setFont (juce::Font (labelFontHeight, juce::Font::plain));

    lock.attachBadge (*this);

    valueSlider.setRange (0.0, 1.0, sliderInterval);
    valueSlider.setMouseDragSensitivity (dragSensitivityPixels);

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The box has no parent yet, so both menus get the default look and feel here; one set on a
    // parent later does not reach them through this call.
    valueMenu.setLookAndFeel (&getLookAndFeel());
    lock.controlMenu.setLookAndFeel (&getLookAndFeel());
}

ValueBox::~ValueBox()
{
    valueMenu.setLookAndFeel (nullptr);
    lock.controlMenu.setLookAndFeel (nullptr);
}

void ValueBox::mouseDown (const juce::MouseEvent& event)
{
    if (ClickModifiers::isContextClick (ClickModifiers::of (event, leftHandedMouse)))
    {
        if (! lock.offersMenu())
            return;

        updateControlMenu();
        const auto options = PressMenuOptions::at (event, targetForMenus());
        lock.controlMenu.showMenuAsync (options, juce::ModalCallbackFunction::forComponent (&ValueBox::contextMenuCallback, this));
        return;
    }

    // Unlike the lock menu, the value menu is not refilled on opening. It shows what the last
    // rebuildValueMenu left, so a direct change to items or separatorPositions needs that call to
    // appear.
    const auto options = PressMenuOptions::at (event, targetForMenus())
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (menuItemHeight);
    valueMenu.showMenuAsync (options, juce::ModalCallbackFunction::forComponent (&ValueBox::valueMenuCallback, this));
}

void ValueBox::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // The slider moves before the step is judged, so it can change even when nothing is selected.
    valueSlider.mouseWheelMove (event, wheel);
    const int valueIndex = items.valueIndexAt (valueSlider.getValue());

    if (items.wheelSelects (valueIndex, isTimerRunning()))
        select (valueIndex + 1);
}

void ValueBox::resized()
{
    valueLabel.setBounds (getLocalBounds());
}

void ValueBox::timerCallback()
{
    // The first tick ends the rest, which makes a one-shot of a repeating timer.
    stopTimer();
}

void ValueBox::valueMenuCallback (int result, ValueBox* box)
{
    if (box == nullptr)
        return;

    box->startTimer (wheelRestMs);
    if (result != 0)
        box->select (result);
}

void ValueBox::rebuildValueMenu()
{
    items.fillMenu (valueMenu, &separatorPositions);
}

void ValueBox::updateControlMenu()
{
    lock.updateControlMenu (findColour (juce::Label::textColourId));
}

void ValueBox::popupMenuCallback (int result)
{
    const auto message = lock.choose (result, BoxMenuId::lock);
    if (message.isNotEmpty())
        sendActionMessage (message);
}

void ValueBox::setLockIconStyle (int style)
{
    lock.setLockIconStyle (style);
}

void ValueBox::select (int result)
{
    // Without values the position and the slider stay as they were, but the menu is still refilled
    // and the change message still sent.
    if (items.numValues() == 0)
    {
        valueLabel.setText ("x", juce::dontSendNotification);
    }
    else
    {
        const int position = items.positionOf (items.valueIndexForResult (result));
        items.currentPosition = position;
        valueSlider.setValue (items.sliderValueAt (position), juce::dontSendNotification);
        valueLabel.setText (juce::isPositiveAndBelow (position, items.itemNames.size()) ? items.itemNames[position] : juce::String(), juce::dontSendNotification);
    }

    rebuildValueMenu();
    // Delivery is asynchronous and several messages may merge into one, so listeners should read
    // the current state and not count messages.
    sendChangeMessage();
}

juce::Component& ValueBox::targetForMenus()
{
    if (menuTarget == nullptr)
        menuTarget = this;
    return *menuTarget;
}

void ValueBox::contextMenuCallback (int result, ValueBox* box)
{
    if (box != nullptr)
        box->popupMenuCallback (result);
}
} // namespace torvel
