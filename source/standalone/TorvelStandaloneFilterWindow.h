#pragma once

#include "TorvelStandalonePluginHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace torvel
{
/** The standalone application's main window: the processor's editor, with a notice above it while
    no audio device is open. It owns the plug-in holder; the options menu finds the holder through
    this window. Closing it asks the application to quit. Message thread. */
class TorvelStandaloneFilterWindow : public juce::DocumentWindow
{
public:
    TorvelStandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour, std::unique_ptr<TorvelStandalonePluginHolder> holder);
    ~TorvelStandaloneFilterWindow() override;

    TorvelStandalonePluginHolder* getPluginHolder() const noexcept { return pluginHolder.get(); }

    void closeButtonPressed() override;

    /** The text of the missing-device notice, empty while it is hidden. */
    juce::String getNoticeText() const;

private:
    class MainContent;

    std::unique_ptr<TorvelStandalonePluginHolder> pluginHolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvelStandaloneFilterWindow)
};
} // namespace torvel
