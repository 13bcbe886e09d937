// The box's paced selection: stepping through the items, the clicks that step, and its timers.
#include "TorvelBox.h"

#include "ClickModifiers.h"
#include "ControlMenu.h"

namespace torvel
{
namespace
{
/** Stepped selections reach the listeners at most once in this time. */
constexpr int throttleMs = 100;
/** How long a stepped selection holds off refreshes from the parameter. */
constexpr int interactionHoldMs = 1000;
/** How often the open combo popup is looked for, and the hold after it closed. */
constexpr int popupWatchMs = 100;
constexpr int afterPopupHoldMs = 50;
/** How long the stepped side's arrow stays bright. */
constexpr int arrowFlashMs = 250;
constexpr float flashedArrowAlpha = 0.9f;
constexpr float restingArrowAlpha = 0.42f;
/** With edge zones, the outer fifths of the box step. */
constexpr int edgeZoneDivisions = 5;

juce::MouseEvent withModifiers (const juce::MouseEvent& e, juce::ModifierKeys modifiers)
{
    return { e.source,
             e.position,
             modifiers,
             e.pressure,
             e.orientation,
             e.rotation,
             e.tiltX,
             e.tiltY,
             e.eventComponent,
             e.originalComponent,
             e.eventTime,
             e.mouseDownPosition,
             e.mouseDownTime,
             e.getNumberOfClicks(),
             e.mouseWasDraggedSinceMouseDown() };
}
} // namespace

void TorvelBox::stepToNext()
{
    const int index = findSelectableIndex (getSelectedItemIndex() + 1, 1);
    if (index >= 0)
        selectItemThrottled (index);
    flashArrow (rightArrow.get());
}

void TorvelBox::stepToPrevious()
{
    const int index = findSelectableIndex (getSelectedItemIndex() - 1, -1);
    if (index >= 0)
        selectItemThrottled (index);
    flashArrow (leftArrow.get());
}

void TorvelBox::selectItemThrottled (int index)
{
    // An index past the last item would clear the selection rather than choose one.
    if (index < 0 || index >= getNumItems())
        return;

    startTimer (TimerId::interactionHold, interactionHoldMs);
    pendingIndex = index;

    if (isTimerRunning (TimerId::throttleWindow))
    {
        startTimer (TimerId::deferredSelect, throttleMs);
        return;
    }

    applySelection (index);
}

void TorvelBox::applySelection (int index)
{
    setSelectedItemIndex (index, juce::sendNotificationAsync);
    updateItemImage();
    startTimer (TimerId::throttleWindow, throttleMs);
}

int TorvelBox::findSelectableIndex (int start, int direction) const
{
    const int n = getNumItems();
    if (n <= 0)
        return -1;

    const auto normalise = [this, n, direction] (int i) {
        if (direction > 0)
        {
            if (i >= n || (skipLastWhenStepping && i >= n - 1))
                i = 0;
        }
        else
        {
            if (i < 0)
                i = n - 1;
            if (skipLastWhenStepping && i == n - 1)
                i = juce::jmax (0, n - 2);
        }
        return i;
    };

    const int first = normalise (start);
    if (n == 1)
        return juce::isPositiveAndBelow (first, n) && isItemSelectable (first) ? first : -1;

    int i = first;
    for (int tries = 0; tries < 2 * n; ++tries)
    {
        i = normalise (i);
        if (juce::isPositiveAndBelow (i, n) && getItemId (i) != 0 && isItemSelectable (i))
            return i;
        i += direction;
    }

    return juce::isPositiveAndBelow (first, n) && isItemSelectable (first) ? first : -1;
}

bool TorvelBox::isItemSelectable (int index) const
{
    const int id = getItemId (index);
    for (juce::PopupMenu::MenuItemIterator it (*getRootMenu(), true); it.next();)
        if (it.getItem().itemID == id)
            return it.getItem().isEnabled;

    // An item the menu does not know is not held back.
    return true;
}

void TorvelBox::flashArrow (juce::Drawable* arrow)
{
    if (! arrowsEnabled || arrow == nullptr)
        return;

    arrow->setAlpha (flashedArrowAlpha);
    repaint();
    startTimer (TimerId::arrowFlash, arrowFlashMs);
}

void TorvelBox::mouseDown (const juce::MouseEvent& event)
{
    const auto modifiers = ClickModifiers::of (event, leftHandedMouse);
    const auto swapped = withModifiers (event, modifiers);

    if (ClickModifiers::isContextClick (modifiers) && (commands.lockEnabled || commands.learnEnabled))
    {
        updateControlMenu();
        ControlMenu::show (controlMenu, event, *this, false, &TorvelBox::menuFinished);
        return;
    }

    if (arrowsEnabled)
    {
        // The label inside reports its clicks here too: measure in the box.
        const int x = event.getEventRelativeTo (this).x;
        const int w = getWidth();
        if (! edgeZones)
        {
            if (x < w / 2)
                stepToPrevious();
            else
                stepToNext();
            return;
        }

        const int fifth = w / edgeZoneDivisions;
        if (x >= (edgeZoneDivisions - 1) * fifth)
        {
            stepToNext();
            return;
        }
        if (x <= fifth)
        {
            stepToPrevious();
            return;
        }
    }

    startTimer (TimerId::popupWatch, popupWatchMs);
    juce::ComboBox::mouseDown (swapped);
}

void TorvelBox::timerCallback (int timerId)
{
    switch (timerId)
    {
        case TimerId::arrowFlash:
            for (auto* arrow : { leftArrow.get(), rightArrow.get() })
                if (arrow != nullptr)
                {
                    arrow->setAlpha (restingArrowAlpha);
                    arrow->setVisible (true);
                }
            stopTimer (timerId);
            break;

        case TimerId::popupWatch:
            if (! isPopupActive())
            {
                startTimer (TimerId::interactionHold, afterPopupHoldMs);
                stopTimer (timerId);
            }
            break;

        case TimerId::interactionHold:
        case TimerId::throttleWindow:
            stopTimer (timerId);
            break;

        case TimerId::deferredSelect:
            stopTimer (timerId);
            // The items may have been replaced since the step.
            if (juce::isPositiveAndBelow (pendingIndex, getNumItems()))
                applySelection (pendingIndex);
            break;

        default:
            break;
    }
}
} // namespace torvel
