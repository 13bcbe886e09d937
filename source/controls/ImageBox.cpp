/*
 * Shows the image of the selected item and lets the user change the selection by menu or mouse
 * wheel, with a separate context menu for the lock. Menus open asynchronously and answer through
 * static callbacks. Both ways of selecting end in select, which takes a menu result counted from
 * 1, updates position, image, menu and slider, and then notifies the change listeners.
 */
#include "ImageBox.h"

#include "ClickModifiers.h"
#include "ControlCommand.h"
#include "PressMenuOptions.h"

namespace torvel
{
namespace
{
constexpr double sliderInterval = 0.01;
constexpr int dragSensitivityPixels = 4;
constexpr int menuItemHeight = 24;
/** How long after a menu result the wheel is ignored. */
constexpr int wheelRestMs = 20;
} // namespace

ImageBox::ImageBox()
    : displayImage (juce::String())
{
    addAndMakeVisible (displayImage);
    // Clicks on the image fall through to this component, whose mouseDown opens the menus.
    displayImage.setInterceptsMouseClicks (false, false);

    lock.attachBadge (*this);

    valueSlider.setRange (0.0, 1.0, sliderInterval);
    valueSlider.setMouseDragSensitivity (dragSensitivityPixels);
    valueSlider.setVelocityBasedMode (true);

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    valueMenu.setLookAndFeel (&getLookAndFeel());
    lock.controlMenu.setLookAndFeel (&getLookAndFeel());
}

ImageBox::~ImageBox()
{
    // The menus were given a look-and-feel in the constructor and let go of it here, before the
    // members are destroyed.
    valueMenu.setLookAndFeel (nullptr);
    lock.controlMenu.setLookAndFeel (nullptr);
}

void ImageBox::mouseDown (const juce::MouseEvent& event)
{
    const auto options = PressMenuOptions::at (event, *this).withStandardItemHeight (menuItemHeight);

    if (ClickModifiers::isContextClick (ClickModifiers::of (event, leftHandedMouse)))
    {
        if (! lock.offersMenu())
            return;

        // Refreshed on each opening, so the menu shows the lock's present state and text colour.
        updateControlMenu();
        lock.controlMenu.showMenuAsync (options, juce::ModalCallbackFunction::forComponent (&ImageBox::contextMenuCallback, this));
        return;
    }

    valueMenu.showMenuAsync (options, juce::ModalCallbackFunction::forComponent (&ImageBox::valueMenuCallback, this));
}

void ImageBox::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    valueSlider.mouseWheelMove (event, wheel);
    // The slider turns wheel movement into a value from 0 to 1, which is then mapped to an index.
    // The limit keeps the top end of the range on the last value.
    const int valueIndex = juce::jmin (items.valueIndexAt (valueSlider.getValue()), items.numValues() - 1);

    // Menu results start at 1 because 0 means dismissed, hence the added one.
    if (items.wheelSelects (valueIndex, isTimerRunning()))
        select (valueIndex + 1);
}

void ImageBox::resized()
{
    displayImage.setBounds (getLocalBounds());
}

void ImageBox::timerCallback()
{
    // JUCE timers repeat, so stopping at the first tick makes this a single pause.
    stopTimer();
}

void ImageBox::valueMenuCallback (int result, ImageBox* box)
{
    // The pointer is null when the box was deleted while its menu was open.
    if (box == nullptr)
        return;

    // Started for a dismissed menu too, since mouseWheelMove passes isTimerRunning on to
    // wheelSelects.
    box->startTimer (wheelRestMs);
    if (result != 0)
        box->select (result);
}

void ImageBox::rebuildValueMenu()
{
    items.fillMenu (valueMenu);
}

void ImageBox::updateControlMenu()
{
    lock.updateControlMenu (findColour (juce::Label::textColourId));
}

void ImageBox::popupMenuCallback (int result)
{
    const auto message = lock.choose (result, BoxMenuId::randomLock);
    if (message.isNotEmpty())
        sendActionMessage (message);
}

void ImageBox::setLockIconStyle (int style)
{
    lock.setLockIconStyle (style);
}

void ImageBox::select (int result)
{
    const int position = items.positionOf (items.valueIndexForResult (result));
    items.currentPosition = position;
    // A position without an image clears the display; with keepImage set, the picture stays while
    // the selection still changes.
    if (! keepImage)
        displayImage.setImage (juce::isPositiveAndBelow (position, itemImages.size()) ? itemImages[position] : juce::Image());

    rebuildValueMenu();
    // Brings the slider in line with the selection, so the next wheel movement starts from there
    // even after a menu choice.
    valueSlider.setValue (items.sliderValueAt (position), juce::sendNotificationAsync);
    sendChangeMessage();
}

void ImageBox::contextMenuCallback (int result, ImageBox* box)
{
    if (box != nullptr)
        box->popupMenuCallback (result);
}
} // namespace torvel
