#include "AttachedAlertWindow.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace torvel
{
namespace
{
/** Every box that exists, in the order they were put up. Message thread. */
std::vector<AttachedAlertWindow*>& liveBoxes()
{
    static std::vector<AttachedAlertWindow*> boxes;
    return boxes;
}
} // namespace

AttachedAlertWindow::AttachedAlertWindow (const DesktopServices::MessageBox& box, std::function<void (int)> closeCallback)
    : juce::AlertWindow (box.title, box.text, box.icon, box.associatedComponent)
    , owner (box.associatedComponent)
    , onClose (std::move (closeCallback))
{
    // The buttons and keys of the framework's own boxes: Return answers "OK", Escape "Cancel"
    // (or closes a box that only says "OK"), and each button's first letter presses it.
    const auto okText = TRANS ("OK");
    if (box.buttons == DesktopServices::MessageBox::Buttons::okCancel)
    {
        const auto cancelText = TRANS ("Cancel");
        addButton (okText, okResult, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::CharacterFunctions::toLowerCase (okText[0])));
        addButton (cancelText, cancelResult, juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::CharacterFunctions::toLowerCase (cancelText[0])));
    }
    else
    {
        addButton (okText, cancelResult, juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey));
    }

    setLookAndFeel (&look);
    if (owner != nullptr)
        owner->addComponentListener (this);
    liveBoxes().push_back (this);
}

AttachedAlertWindow::~AttachedAlertWindow()
{
    auto& boxes = liveBoxes();
    boxes.erase (std::remove (boxes.begin(), boxes.end(), this), boxes.end());
    if (owner != nullptr)
        owner->removeComponentListener (this);
    setLookAndFeel (nullptr);
}

void AttachedAlertWindow::deleteAllOf (const juce::Component& root)
{
    std::vector<juce::Component::SafePointer<AttachedAlertWindow>> doomed;
    for (auto* box : liveBoxes())
        if (box->owner != nullptr && (box->owner == &root || root.isParentOf (box->owner)))
            doomed.emplace_back (box);

    for (auto& box : doomed)
        box.deleteAndZero();
}

void AttachedAlertWindow::show (const DesktopServices::MessageBox& box, std::function<void (int)> onClose)
{
    auto* window = new AttachedAlertWindow (box, std::move (onClose));
    // The framework runs the callback before it deletes the box it closed, and not at all for a
    // box that was deleted with its component: the answer goes only to a box still there.
    const juce::Component::SafePointer<AttachedAlertWindow> safe (window);
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create ([safe] (int result) {
                                 if (safe == nullptr)
                                     return;
                                 const auto callback = std::exchange (safe->onClose, nullptr);
                                 if (callback)
                                     callback (result);
                             }),
                             true);
}

void AttachedAlertWindow::componentBeingDeleted (juce::Component& component)
{
    component.removeComponentListener (this);
    owner = nullptr;
    // Deleted at once, before the component's own members go: nothing of the box is left to
    // paint, lay itself out around the component or answer after the editor is gone.
    onClose = nullptr;
    delete this;
}
void AttachedAlertWindow::Look::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&, juce::TextLayout& textLayout)
{
    // The window lays its text out right of an 80-pixel column for the icon, from 30 pixels down;
    // the buttons take the bottom.
    constexpr float corner = 4.0f;
    constexpr int iconColumn = 80;
    constexpr int textTop = 30;
    constexpr int textBottomGap = 20;
    constexpr float iconMargin = 12.0f;
    constexpr float iconLargest = iconColumn - 2 * iconMargin;

    const auto whole = alert.getLocalBounds();
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (whole.toFloat(), corner, 2.0f);
    const auto inside = whole.reduced (1);
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (inside.toFloat(), corner);

    int textLeft = inside.getX();
    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        // The icon level with the title, as large as the column allows and never past the
        // box's edges, even in the lowest box.
        const float size = juce::jmin (iconLargest, static_cast<float> (inside.getHeight()) - 2 * iconMargin);
        const juce::Rectangle<float> area (static_cast<float> (inside.getX()) + iconMargin, static_cast<float> (inside.getY()) + iconMargin + 6.0f, size, size);
        const bool isWarning = alert.getAlertType() == juce::MessageBoxIconType::WarningIcon;

        juce::Path icon;
        if (isWarning)
            icon.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(), area.getBottom());
        else
            icon.addEllipse (area);
        icon = icon.createPathWithRoundedCorners (isWarning ? 5.0f : 0.0f);

        // The sign is cut out of the shape.
        const juce::String sign = isWarning ? "!" : alert.getAlertType() == juce::MessageBoxIconType::InfoIcon ? "i"
                                                                                                               : "?";
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText ({ size * 0.8f, juce::Font::bold }, sign, area.getX(), area.getY() + (isWarning ? size * 0.12f : 0.0f), area.getWidth(), area.getHeight(), juce::Justification::centred, 1);
        glyphs.createPath (icon);
        icon.setUsingNonZeroWinding (false);

        g.setColour (isWarning ? juce::Colour (0x66ff2a00) : juce::Colour (0xff00b0b9).withAlpha (0.4f));
        g.fillPath (icon);
        textLeft += iconColumn;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    const juce::Rectangle<int> text (textLeft, textTop, inside.getRight() - textLeft, inside.getHeight() - getAlertWindowButtonHeight() - textBottomGap);
    textLayout.draw (g, text.toFloat());
}
} // namespace torvel
