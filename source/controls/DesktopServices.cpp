#include "DesktopServices.h"

#include "AttachedAlertWindow.h"
#include "FreedesktopTrash.h"

#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace torvel
{
namespace
{
void startProgramDetached (const juce::StringArray& arguments)
{
    if (arguments.isEmpty())
        return;

    std::vector<std::string> storage;
    for (const auto& argument : arguments)
        storage.push_back (argument.toStdString());

    std::vector<char*> argv;
    for (auto& argument : storage)
        argv.push_back (argument.data());
    argv.push_back (nullptr);

    // The intermediate child exits at once and is reaped here, so the program neither blocks us
    // nor stays behind as a zombie. Everything the children need is built before fork: after it
    // they only fork, exec and exit.
    const pid_t child = fork();
    if (child == 0)
    {
        if (fork() == 0)
        {
            execvp (argv[0], argv.data());
            _exit (127);
        }
        _exit (0);
    }

    if (child > 0)
        waitpid (child, nullptr, 0);
}

class RealDesktopServices final : public DesktopServices
{
public:
    void showMessageBox (const MessageBox& box, std::function<void (int)> onClose) override
    {
        // Not the framework's own boxes: nothing owns those, they outlive the editor that asked
        // and keep a plain pointer to its component.
        AttachedAlertWindow::show (box, std::move (onClose));
    }

    void openFolder (const juce::File& folder) override
    {
        startProgram ({ "xdg-open", folder.getFullPathName() });
    }

    void openWebPage (const juce::String& address) override
    {
        if (isWebAddress (address))
            startProgram ({ "xdg-open", address });
    }

    juce::Result moveToTrash (const juce::File& file) override
    {
        return FreedesktopTrash::moveToTrash (file, FreedesktopTrash::dataHome());
    }
};

DesktopServices* overrideInForce = nullptr;
} // namespace

void DesktopServices::startProgram (const juce::StringArray& arguments)
{
    startProgramDetached (arguments);
}

bool DesktopServices::isWebAddress (const juce::String& text)
{
    for (const auto character : text)
        if (character <= ' ' || character == 0x7f)
            return false;

    // Anything else (file:, javascript:, a program's option) never reaches the browser.
    const juce::URL url (text);
    const auto scheme = url.getScheme().toLowerCase();
    const bool isWebScheme = scheme == "http" || scheme == "https";
    return isWebScheme && text.startsWithIgnoreCase (scheme + "://") && url.getDomain().isNotEmpty();
}

DesktopServices& DesktopServices::current()
{
    static RealDesktopServices real;
    return overrideInForce != nullptr ? *overrideInForce : real;
}

DesktopServices::ScopedOverride::ScopedOverride (DesktopServices& replacement)
    : previous (overrideInForce)
{
    overrideInForce = &replacement;
}

DesktopServices::ScopedOverride::~ScopedOverride()
{
    overrideInForce = previous;
}
} // namespace torvel
