/*
 * Keeps the box's selection, item pictures and lock badge in step with the bound parameter and the
 * lock state. Items are added first; setup() then binds the parameter and turns pictures on if any
 * item brought one. Parameter values come in through updateFromParameter(), which selects without
 * notifying, so a refresh is not reported back as a user's choice. The lock setters and
 * visibilityChanged() end in updateBadge(), which reads the shared command state.
 */
#include "TorvelBox.h"

#include "LockBadge.h"

namespace torvel
{
TorvelBox::TorvelBox()
    : juce::ComboBox (juce::String())
{
    // Decoded before initLockBadge(), which hands this image to the badge.
    badgeImage = LockBadge::decodePadlock();
    initLockBadge();
    controlMenu.setLookAndFeel (&getLookAndFeel());
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

TorvelBox::~TorvelBox()
{
    arrowAnimator.cancelAllAnimations (false);
    setLookAndFeel (nullptr);
    controlMenu.setLookAndFeel (nullptr);
}

void TorvelBox::setup (TorvelParameterChoice* parameterToUse, int x, int y, int width, int height)
{
    parameter = parameterToUse;
    commands.locked = false;
    randomLocked = false;

    setBounds (x, y, width, height);
    setJustificationType (juce::Justification::centred);
    setScrollWheelEnabled (true);

    commands.lockEnabled = parameter != nullptr;
    updateBadge();
    randomLockEnabled = parameter != nullptr;

    // No item id is -1, so the forced refresh below gets past its "nothing changed" test and
    // selects the choice even when the box already shows it.
    lastParameterId = -1;
    updateFromParameter (true);

    showItemImages = ! itemImages.isEmpty();
    if (showItemImages)
    {
        addAndMakeVisible (itemImage);
        itemImage.setBounds (0, 0, width, height);
        itemImage.setInterceptsMouseClicks (false, false);
        itemImage.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // The refresh above may have run while showItemImages was still false, when
        // updateItemImage() does nothing, so the picture is set here.
        updateItemImage();
    }
    else
    {
        itemImage.setVisible (false);
    }

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    lockBadge.setVisible (false);
    controlMenu.setLookAndFeel (&getLookAndFeel());
}

void TorvelBox::addListeners (juce::ComboBox::Listener* boxListener, juce::ActionListener* actionListener)
{
    if (boxListener != nullptr)
        addListener (boxListener);
    if (actionListener != nullptr)
        addActionListener (actionListener);
}

// Pictures are found by item index, but an invalid image takes no place in itemImages: if item 0
// has none and item 1 has one, that picture sits at index 0.
void TorvelBox::addItem (const juce::String& text, int itemId, const juce::Image& image, bool skipLast)
{
    juce::ComboBox::addItem (text, itemId);
    if (image.isValid())
        itemImages.add (image);
    skipLastWhenStepping = skipLast;
}

void TorvelBox::clear (juce::NotificationType notification)
{
    itemImages.clear();
    showItemImages = false;
    itemImage.setVisible (false);
    juce::ComboBox::clear (notification);
}

void TorvelBox::updateFromParameter (bool force)
{
    if (parameter == nullptr)
        return;

    // The user is choosing: a step moments ago, or the popup open or just closed.
    const bool isUserChoosing = isTimerRunning (TimerId::arrowFlash) || isTimerRunning (TimerId::popupWatch) || isTimerRunning (TimerId::interactionHold) || isPopupActive();
    if (! force && isUserChoosing)
        return;

    const int id = juce::roundToInt (parameter->value.load()) + 1;
    // Both ids must match before the work is skipped. When the parameter catches up with a popup
    // pick, the selected id already agrees but lastParameterId does not, so the picture is still
    // updated.
    if (id == getSelectedId() && id == lastParameterId)
        return;

    lastParameterId = id;
    // A parameter value of 2 gives id 3 and index 2. Overwriting pendingIndex makes a deferred
    // step that is still waiting apply this choice, not the older one.
    pendingIndex = id - 1;
    setSelectedId (id, juce::dontSendNotification);
    updateItemImage();
    repaint();
}

float TorvelBox::getNormalisedValue() const
{
    if (parameter == nullptr)
        return 0.0f;

    return parameter->convertTo0to1 (static_cast<float> (getSelectedId() - 1));
}

void TorvelBox::setLearnActive (bool isActive)
{
    learnActive = isActive;
    if (! isActive)
        commands.learnState = LearnState::none;
}

// Leaves commands.locked as it is, so turning the feature on again brings back the badge of a
// locked box.
void TorvelBox::setLockEnabled (bool shouldBeEnabled)
{
    commands.lockEnabled = shouldBeEnabled;
    if (! shouldBeEnabled)
        lockBadge.setVisible (false);
    updateBadge();
}

void TorvelBox::setLocked (bool shouldBeLocked)
{
    commands.locked = shouldBeLocked;
    updateBadge();
    // Unlocking the parameter clears the random lock too; while the random lock is disabled,
    // randomLocked keeps its value.
    if (randomLockEnabled)
        randomLocked = shouldBeLocked;
}

void TorvelBox::setRandomLockEnabled (bool shouldBeEnabled)
{
    randomLockEnabled = shouldBeEnabled;
    if (! shouldBeEnabled)
        randomLocked = false;
}

void TorvelBox::setRandomLocked (bool shouldBeLocked)
{
    if (randomLockEnabled)
        randomLocked = shouldBeLocked;
}

void TorvelBox::setLockIconPosition (int x, int y)
{
    lockBadge.setBounds (x, y, LockBadge::side, LockBadge::side);
}

void TorvelBox::setLockIconStyle (int style)
{
    if (style == LockBadge::padlockStyle)
        badgeImage = LockBadge::decodePadlock();
    lockBadge.setImage (badgeImage);
}

void TorvelBox::initLockBadge()
{
    addChildComponent (lockBadge);
    lockBadge.setImage (badgeImage);
    lockBadge.setInterceptsMouseClicks (false, false);
    // The item picture and the arrows become children later and would otherwise cover the badge.
    lockBadge.setAlwaysOnTop (true);
    lockBadge.setBounds (LockBadge::inset, LockBadge::inset, LockBadge::side, LockBadge::side);
}

void TorvelBox::updateItemImage()
{
    const int index = getSelectedItemIndex();
    // With nothing selected the index is -1, and the last picture stays.
    if (showItemImages && juce::isPositiveAndBelow (index, itemImages.size()))
        itemImage.setImage (itemImages.getReference (index));
}

void TorvelBox::setFontHeight (float height)
{
    fontHeight = height;
    repaint();
}

void TorvelBox::refreshLookAndFeel()
{
    auto& inEffect = getLookAndFeel();
    setLookAndFeel (&inEffect);
    // Needed although lookAndFeelChanged() does the same: setLookAndFeel() sends no change when
    // the box already holds this look-and-feel.
    controlMenu.setLookAndFeel (&inEffect);
}

void TorvelBox::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // The base class changes the selection itself, without selectItemThrottled(), so the picture
    // has to be updated afterwards.
    juce::ComboBox::mouseWheelMove (event, wheel);
    updateItemImage();
}

void TorvelBox::visibilityChanged()
{
    updateBadge();
}

void TorvelBox::lookAndFeelChanged()
{
    juce::ComboBox::lookAndFeelChanged();
    // The menu is not a child component and inherits no look-and-feel from the box.
    controlMenu.setLookAndFeel (&getLookAndFeel());
}

juce::MouseCursor TorvelBox::getMouseCursor()
{
    return juce::MouseCursor::PointingHandCursor;
}

void TorvelBox::resized()
{
    // The picture covers the whole box, so the text is not laid out.
    if (showItemImages)
        itemImage.setBounds (getLocalBounds());
    else
        juce::ComboBox::resized();
}

void TorvelBox::updateBadge()
{
    lockBadge.setVisible (isVisible() && commands.lockEnabled && commands.locked);
}
} // namespace torvel
