#pragma once

#include "DesktopServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace torvel
{
/** A message box in a window of its own that belongs to the component that asked for it (the
    box's associated component): it is centred on that component, and it is closed and deleted at
    once when that component is deleted, so it never outlives the editor nor touches it afterwards.
    Its answer then never arrives. A box without such a component lives until it is answered.
    Modal while it is shown (the editor beneath takes no clicks). Drawn as the framework draws its
    boxes, but with the icon whole inside the box. Message thread. */
class AttachedAlertWindow final : public juce::AlertWindow, private juce::ComponentListener
{
public:
    /** Puts up box and returns at once. onClose (may be empty) runs once on the message thread
        when the box is answered or closed, with 1 for "OK" and 0 for "Cancel" or a box closed
        otherwise; never after the box's component was deleted. */
    static void show (const DesktopServices::MessageBox& box, std::function<void (int result)> onClose);

    ~AttachedAlertWindow() override;

    /** Deletes now every box whose component is root or lies inside it, answered or not (a box
        that was dismissed waits for the framework's next message to go); their callbacks never
        run. */
    static void deleteAllOf (const juce::Component& root);

private:
    AttachedAlertWindow (const DesktopServices::MessageBox& box, std::function<void (int)> onClose);

    void componentBeingDeleted (juce::Component& component) override;

    // The button results: "OK" of a question returns 1, every other way out 0.
    static constexpr int okResult = 1;
    static constexpr int cancelResult = 0;

    /** The framework's look with the icon drawn whole inside the box's left column (the
        framework's own lets it run off the top and left edges). */
    class Look final : public juce::LookAndFeel_V4
    {
    public:
        void drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout) override;
    };

    Look look;
    juce::Component::SafePointer<juce::Component> owner;
    std::function<void (int)> onClose;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AttachedAlertWindow)
};
} // namespace torvel
