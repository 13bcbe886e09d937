/*
 * Turns presses, the wheel and a context menu into a toggle state, and draws one of two images
 * from that state. setup or setupImages decides which kind of button it is, and the mouse handlers
 * then branch on whether clicks toggle and on momentaryParameter. State that comes from the
 * parameter is set silently, while wheel changes notify the listeners as a click would. Menu
 * choices run from mouseDown through menuFinished to popupMenuCallback, which updates commands and
 * sends an action message.
 */
#include "TorvelButton.h"

#include "ClickModifiers.h"
#include "ControlMenu.h"
#include "LockBadge.h"

namespace torvel
{
namespace
{
/** The placeholder size that setImages replaces with the image's own. */
constexpr int placeholderSize = 50;
/** How long a plain button stays lit after the release. */
constexpr int flashMs = 80;
/** How long after the release a momentary button writes 0. */
constexpr int momentaryReleaseMs = 100;
/** Wheel movements up to this size in either direction are ignored. */
constexpr double wheelDeadZone = 0.01;
/** Parameter names are read with at most this many characters. */
constexpr int nameLength = 50;

// Scales outside 1 to 3 become 1, so 0 or 4 gives 1. The result is used as a divisor and must
// never be zero.
int correctedScale (int scale)
{
    return scale >= 1 && scale <= 3 ? scale : 1;
}
} // namespace

TorvelButton::TorvelButton()
    : juce::ImageButton (juce::String())
{
    // The button has no parent yet, so this is the default look and feel. setup and
    // lookAndFeelChanged set it again once the button sits in a window.
    controlMenu.setLookAndFeel (&getLookAndFeel());
    badgeImage = LockBadge::decodePadlock();
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

TorvelButton::~TorvelButton()
{
    controlMenu.setLookAndFeel (nullptr);
}

void TorvelButton::setup (juce::RangedAudioParameter* parameterToUse, const juce::Image& normal, const juce::Image& down, int x, int y)
{
    // The position must be right before the badge is placed from getX and getY below; the size is
    // provisional and is replaced at the end.
    setBounds (x, y, placeholderSize, placeholderSize);
    setButtonImages (normal, down);
    setClickingTogglesState (true);
    // The click fires on the press, not on the release.
    setTriggeredOnMouseDown (true);

    if (parameterToUse != nullptr)
    {
        commands.lockEnabled = true;
        if (auto* parent = getParentComponent())
        {
            // Added without being made visible, so the badge stays hidden until the button is
            // locked. Index -1 puts it in front of the other children.
            parent->addChildComponent (lockBadge, -1);
            lockBadge.setBounds (getX() + LockBadge::inset, getY() + LockBadge::inset, LockBadge::side, LockBadge::side);
        }
        else
        {
            // Without a parent the badge becomes a child of the button, so its position is
            // relative to the button's own corner.
            addChildComponent (lockBadge, -1);
            lockBadge.setBounds (LockBadge::inset, LockBadge::inset, LockBadge::side, LockBadge::side);
        }
        lockBadge.setImage (badgeImage);
        // Clicks on the padlock fall through to the button beneath it.
        lockBadge.setInterceptsMouseClicks (false, false);
        lockBadge.setAlwaysOnTop (true);

        parameter = parameterToUse;
        // Silent, because a notification would make the listener treat the initial value as a
        // click.
        setToggleState (parameter->getValue() > 0.5f, juce::dontSendNotification);
        setTitle (parameter->getName (nameLength));
    }
    else
    {
        parameter = nullptr;
    }

    imageScale = correctedScale (imageScale);
    // setButtonImages has sized the button to the full image, so the division by the scale has to
    // come after it.
    setBoundsFromNaturalSize (x, y);
    controlMenu.setLookAndFeel (&getLookAndFeel());
}

void TorvelButton::setupImages (const juce::Image& normal, const juce::Image& down, int x, int y, juce::Button::Listener* listener)
{
    setBounds (x, y, placeholderSize, placeholderSize);
    setButtonImages (normal, down);
    if (listener != nullptr)
        addListener (listener);
    setTriggeredOnMouseDown (true);
}

void TorvelButton::addListeners (juce::Button::Listener* buttonListener, juce::ActionListener* actionListener)
{
    if (buttonListener != nullptr)
        addListener (buttonListener);
    if (actionListener != nullptr)
        addActionListener (actionListener);
}

void TorvelButton::updateFromParameter()
{
    // No notification here: otherwise each polled change would reach the listener as a click and
    // be written back to the parameter.
    if (parameter != nullptr)
        setToggleState (parameter->getValue() > 0.5f, juce::dontSendNotification);
}

void TorvelButton::updateControlMenu()
{
    // The assignment replaces the whole menu, including its look and feel, which therefore has to
    // be set again afterwards.
    controlMenu = ControlMenu::build (commands, findColour (juce::Label::textColourId));
    controlMenu.setLookAndFeel (&getLookAndFeel());
}

void TorvelButton::popupMenuCallback (int result)
{
    // choose applies the command and calls back into setLocked if the lock changes, so the badge
    // is up to date before the message is sent.
    const auto message = commands.choose (result, [this] (bool shouldBeLocked) { setLocked (shouldBeLocked); });
    if (message.isNotEmpty())
        sendActionMessage (message);
}

void TorvelButton::setLocked (bool shouldBeLocked)
{
    if (! commands.setLocked (shouldBeLocked))
        return;

    lockBadge.setVisible (shouldBeLocked);
    lockBadge.toFront (false);
    // Has the last word on the badge: if the button itself is hidden, the badge made visible above
    // is hidden again.
    visibilityChanged();
}

void TorvelButton::setLearnedCC (int controller)
{
    commands.setLearnedCC (controller);
    updateControlMenu();
}

juce::Image TorvelButton::getShownImage() const
{
    return getToggleState() ? getDownImage() : getNormalImage();
}

void TorvelButton::mouseDown (const juce::MouseEvent& event)
{
    if (ClickModifiers::isContextClick (ClickModifiers::of (event, leftHandedMouse)))
    {
        // The base class never sees a popup click, so it neither toggles nor clicks.
        if (! commands.lockEnabled && ! commands.learnEnabled)
            return;

        updateControlMenu();
        ControlMenu::show (controlMenu, event, *this, menuOnGrandparent != 0, &TorvelButton::menuFinished);
        return;
    }

    // A plain button is lit before the base class handles the press, since that call fires the
    // click and the listener then already sees the button on.
    if (! getClickingTogglesState())
        setToggleState (true, juce::dontSendNotification);

    if (momentaryParameter)
    {
        setToggleState (true, juce::dontSendNotification);
        writeParameter (1.0f);
    }

    juce::Button::mouseDown (event);
}

void TorvelButton::mouseUp (const juce::MouseEvent& event)
{
    // The release judged as the press was, with the same left-handed swap: the release of a menu
    // click (the right button, the left one in left-handed mode, or one with Ctrl held) never
    // flashes; an ordinary click's always does.
    if (! ClickModifiers::isContextClick (ClickModifiers::of (event, leftHandedMouse)))
    {
        // Starts the countdown to timerCallback, which turns the plain button off again.
        if (! getClickingTogglesState())
            startTimer (flashMs);

        if (momentaryParameter)
        {
            // The delayed call cannot be cancelled, and the button may be deleted before it runs;
            // the safe pointer is then null.
            juce::Component::SafePointer<TorvelButton> button (this);
            juce::Timer::callAfterDelay (momentaryReleaseMs, [button] {
                if (button == nullptr)
                    return;
                button->setToggleState (false, juce::sendNotification);
                button->writeParameter (0.0f);
            });
        }
    }

    juce::Button::mouseUp (event);
}

void TorvelButton::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const auto deltaY = static_cast<double> (wheel.deltaY);
    const auto deltaX = static_cast<double> (wheel.deltaX);

    // Upward or leftward movement is tested first and wins over a mixed one: deltaY 0.05 with
    // deltaX 0.05 turns the button on. Further movement the same way sends nothing, because the
    // state no longer changes. The base class is not called, so the parent does not scroll.
    if (deltaY > wheelDeadZone || deltaX < -wheelDeadZone)
        setToggleState (true, juce::sendNotification);
    else if (deltaY < -wheelDeadZone || deltaX > wheelDeadZone)
        setToggleState (false, juce::sendNotification);
}

void TorvelButton::visibilityChanged()
{
    // The badge is normally a sibling, so it does not disappear with the button by itself and has
    // to follow its visibility here.
    lockBadge.setVisible (isVisible() && commands.lockEnabled && commands.locked);
}

void TorvelButton::lookAndFeelChanged()
{
    controlMenu.setLookAndFeel (&getLookAndFeel());
}

bool TorvelButton::keyPressed (const juce::KeyPress&)
{
    // Reports the key as unused, which bypasses the base class's click on Return and lets the key
    // travel on to the parent.
    return false;
}

void TorvelButton::paintButton (juce::Graphics& g, bool, bool)
{
    // juce::ImageButton chooses its image without asking a subclass: hovering and pressing would
    // change it. This draws the image of the toggle state alone, laid out as the base class does
    // (scaled to fit, proportions kept, centred), at full opacity without an overlay.
    auto image = getShownImage();
    if (! image.isValid())
        return;

    // Compares height to width for image and bounds to find the limiting side. A 100 by 50 image
    // in a 60 by 60 button has ratio 0.5 against 1, so the width stays 60, the height becomes 30
    // and the image starts at y 15.
    const auto imageRatio = static_cast<float> (image.getHeight()) / static_cast<float> (image.getWidth());
    const auto boundsRatio = static_cast<float> (getHeight()) / static_cast<float> (juce::jmax (1, getWidth()));
    int w = getWidth();
    int h = getHeight();
    if (imageRatio > boundsRatio)
        w = juce::roundToInt (static_cast<float> (h) / imageRatio);
    else
        h = juce::roundToInt (static_cast<float> (w) * imageRatio);

    getLookAndFeel().drawImageButton (g, &image, (getWidth() - w) / 2, (getHeight() - h) / 2, w, h, juce::Colours::transparentBlack, 1.0f, *this);
}

void TorvelButton::timerCallback()
{
    setToggleState (false, juce::dontSendNotification);
    // Stopped after the first call, so each release gives a single flash.
    stopTimer();
}

void TorvelButton::setButtonImages (const juce::Image& normal, const juce::Image& down)
{
    const auto clear = juce::Colours::transparentBlack;
    // The empty second image means that hovering has no image of its own, and the final alpha
    // threshold of 0 makes the whole rectangle clickable, transparent pixels included. This call
    // also resizes the button to the normal image.
    setImages (true, true, true, normal, 1.0f, clear, juce::Image(), 1.0f, clear, down, 1.0f, clear, 0.0f);
    naturalWidth = normal.getWidth();
    naturalHeight = normal.getHeight();
}

void TorvelButton::setBoundsFromNaturalSize (int x, int y)
{
    const auto scale = correctedScale (imageScale);
    // Integer division rounds down: an image 101 pixels wide at scale 2 gives a width of 50.
    setBounds (x, y, naturalWidth / scale, naturalHeight / scale);
}

void TorvelButton::writeParameter (float value)
{
    if (parameter == nullptr)
        return;

    // The gesture calls must enclose the change so that the host can record it as one automation
    // edit. The value is normalised, 0 to 1.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (value);
    parameter->endChangeGesture();
}

void TorvelButton::menuFinished (int result, TorvelButton* button)
{
    // Result 0 means the menu was closed without a choice; a null button leaves nothing to act on.
    if (button != nullptr && result != 0)
        button->popupMenuCallback (result);
}
} // namespace torvel
