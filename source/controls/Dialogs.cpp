/*
 * Turns a caller's texts into a box description and hands it to the desktop services in force.
 * Both public functions go through one helper and differ in a single flag, which picks the icon
 * and the buttons and decides whether a result of 0 drops the callback.
 */
#include "Dialogs.h"

#include "DesktopServices.h"

namespace torvel
{
namespace
{
void show (juce::Component& parent,
           const juce::String& title,
           const juce::String& text,
           std::function<void()> callback,
           bool needsOk)
{
    DesktopServices::MessageBox box;
    box.icon = needsOk ? juce::MessageBoxIconType::QuestionIcon : juce::MessageBoxIconType::WarningIcon;
    box.title = title;
    box.text = text;
    box.buttons = needsOk ? DesktopServices::MessageBox::Buttons::okCancel : DesktopServices::MessageBox::Buttons::ok;
    box.associatedComponent = &parent;

    DesktopServices::current().showMessageBox (box, [owner = juce::Component::SafePointer<juce::Component> (&parent), callback = std::move (callback), needsOk] (int result) {
        if (needsOk && result == 0)
            return;
        // The safe pointer turns null once the parent is deleted, and calling an empty
        // std::function would throw.
        if (owner != nullptr && callback)
            callback();
    });
}
} // namespace

void Dialogs::message (juce::Component& parent, const juce::String& title, const juce::String& text, std::function<void()> callback)
{
    show (parent, title, text, std::move (callback), false);
}

void Dialogs::confirm (juce::Component& parent, const juce::String& title, const juce::String& text, std::function<void()> callback)
{
    show (parent, title, text, std::move (callback), true);
}
} // namespace torvel
