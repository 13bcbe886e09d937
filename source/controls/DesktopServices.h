#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace torvel
{
/** The desktop as the windows reach it: message boxes, the file manager, the web browser and the
    trash. The real services are installed by default; tests put a recorder in their place with
    ScopedOverride. Nothing here blocks: a box is put up and the call returns, its answer arrives
    later on the message thread.
    Programs are started with an argument list, never through a shell. Message thread. */
class DesktopServices
{
public:
    /** A message box as the caller asks for it. */
    struct MessageBox
    {
        enum class Buttons
        {
            ok,
            okCancel
        };

        juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
        juce::String title;
        juce::String text;
        Buttons buttons = Buttons::ok;
        /** The component the box belongs to: the box is centred on it and goes when it is deleted
            (onClose does not run then). */
        juce::Component* associatedComponent = nullptr;
    };

    virtual ~DesktopServices() = default;

    /** Puts up box and returns at once. onClose runs once on the message thread when the box goes,
        with 1 for "OK" and 0 for "Cancel" or a box closed otherwise; it is destroyed right after.
        It never runs once the box's associated component has been deleted. */
    virtual void showMessageBox (const MessageBox& box, std::function<void (int result)> onClose) = 0;

    /** Shows folder in the desktop's file manager; returns at once, reports nothing. */
    virtual void openFolder (const juce::File& folder) = 0;

    /** Opens address in the desktop's web browser when isWebAddress accepts it, else does
        nothing; returns at once, reports nothing. */
    virtual void openWebPage (const juce::String& address) = 0;

    /** Moves file to the desktop's trash (the freedesktop.org trash under the data home, see
        FreedesktopTrash); the result says why when it did not move. */
    virtual juce::Result moveToTrash (const juce::File& file) = 0;

    /** True for an absolute http or https address with a host and without spaces or control
        characters: the only addresses handed to the browser or fetched from a server. */
    static bool isWebAddress (const juce::String& text);

    /** Starts the program arguments[0] (looked up on PATH) with the other entries as its
        arguments, each passed as it is, no shell between; detached: returns at once and leaves no
        zombie. Nothing is reported when the program cannot be started. Any thread. */
    static void startProgram (const juce::StringArray& arguments);

    /** The services in force: the real ones unless an override lives. */
    static DesktopServices& current();

    /** Puts services in force for the object's life (tests); restores the previous ones after. */
    class ScopedOverride
    {
    public:
        explicit ScopedOverride (DesktopServices& replacement);
        ~ScopedOverride();

    private:
        DesktopServices* previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedOverride)
    };
};
} // namespace torvel
