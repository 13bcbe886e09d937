#pragma once

#include "controls/DesktopServices.h"
#include "controls/FreedesktopTrash.h"

#include <functional>
#include <vector>

namespace controlstest
{
/** Desktop services that record what the controls ask for and answer message boxes when the
    test says so; in force for its life. */
class DesktopRecorder final : public torvel::DesktopServices
{
public:
    struct OpenBox
    {
        MessageBox box;
        std::function<void (int)> onClose;
    };

    void showMessageBox (const MessageBox& box, std::function<void (int)> onClose) override
    {
        boxes.push_back ({ box, std::move (onClose) });
    }

    void openFolder (const juce::File& folder) override { openedFolders.push_back (folder); }

    /** Records every address asked for, also those the real services would refuse. */
    void openWebPage (const juce::String& address) override { openedWebPages.add (address); }

    /** Records the file and moves it to the real trash under the data home (the test's own
        folder), or, with trashFailure set, fails with that text and leaves the file. */
    juce::Result moveToTrash (const juce::File& file) override
    {
        trashedFiles.push_back (file);
        if (trashFailure.isNotEmpty())
            return juce::Result::fail (trashFailure);
        return torvel::FreedesktopTrash::moveToTrash (file, torvel::FreedesktopTrash::dataHome());
    }

    /** Closes the oldest open box with result (1 "OK", 0 "Cancel" or closed); its callback goes
        with it, as the real box's does. */
    void answer (int result)
    {
        auto open = std::move (boxes.front());
        boxes.erase (boxes.begin());
        if (open.onClose)
            open.onClose (result);
    }

    std::vector<OpenBox> boxes;
    std::vector<juce::File> openedFolders;
    juce::StringArray openedWebPages;
    std::vector<juce::File> trashedFiles;
    juce::String trashFailure;

private:
    ScopedOverride inForce { *this };
};
} // namespace controlstest
