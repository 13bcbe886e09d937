#pragma once

#include "controls/DesktopServices.h"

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

    void openWebPage (const juce::URL& address) override { openedPages.push_back (address.toString (true)); }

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
    std::vector<juce::String> openedPages;

private:
    ScopedOverride inForce { *this };
};
} // namespace controlstest
