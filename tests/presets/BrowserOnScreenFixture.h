#pragma once

#include "PresetTestSupport.h"
#include "controls/RealPointer.h"
#include "controls/TestWindow.h"
#include "controls/VirtualDisplay.h"

#include <functional>

namespace presetstest
{
/** The preset browser open in a real window on the (virtual) display, for tests driven by the
    display's own pointer and keyboard (xdotool). A temporary preset library; the test writes its
    presets, then opens the browser. */
struct BrowserOnScreenFixture : testing::Test
{
    controlstest::VirtualDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    controlstest::DesktopRecorder desktop;
    juce::File root = data.presetRoot();
    std::unique_ptr<controlstest::TestWindow> window;
    std::unique_ptr<torvel::PresetBrowser> browser;

    ~BrowserOnScreenFixture() override { realpointer::xdotool ({ "mouseup", "1" }); }

    /** Makes the window and the browser over the library, lets beforeOpening bind what the test
        needs, opens the browser and waits until it has faded in on the display with the pointer
        out of the way. */
    void openBrowser (const std::function<void()>& beforeOpening = {})
    {
        window = std::make_unique<controlstest::TestWindow>();
        browser = std::make_unique<torvel::PresetBrowser>();
        browser->addLibraryRoot (torvel::PresetBrowser::makeDefaultRoot (root));
        window->addChildComponent (*browser);
        browser->setPreferredPanelSize (850, 500);
        if (beforeOpening)
            beforeOpening();
        browser->open();
        messagepump::until ([this] { return browser->isScanComplete() && browser->getAlpha() >= 1.0f; });
        realpointer::waitUntilViewable (*window);
        realpointer::moveTo ({ 5, 5 });
        messagepump::drain();
    }

    /** Writes a preset (with its folders) at a path relative to the root. */
    juce::File write (const juce::String& relativePath)
    {
        const auto file = root.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (presetXml());
        return file;
    }

    /** A point of visible row at x in the row, on the screen. */
    juce::Point<int> onRow (int row, int x) const
    {
        auto& list = browser->getPresetList();
        return list.getScreenPosition() + juce::Point<int> (x, list.getRowPosition (row, true).getCentreY());
    }
};
} // namespace presetstest
