// The standalone application: one window with the instrument, its audio device and MIDI inputs
// chosen in the audio and MIDI settings and kept in the product's settings folder.
// "--audio-settings" on the command line opens those settings at start.
#include "core/ProductInfo.h"
#include "standalone/StandaloneAccess.h"
#include "standalone/TorvelStandaloneFilterWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
class StandaloneApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return CANTIFLORA_APPLICATION_NAME; }
    const juce::String getApplicationVersion() override { return CANTIFLORA_APPLICATION_VERSION; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        // The processor listens to one MIDI channel only when it knows it runs standalone.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        torvel::TorvelStandalonePluginHolder::Options options;
        options.settingsFile = ProductInfo().getSettingsFolder().getChildFile (getApplicationName() + "Standalone.xml");
        auto holder = std::make_unique<torvel::TorvelStandalonePluginHolder> (std::move (processor), std::move (options));

        const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        window = std::make_unique<torvel::TorvelStandaloneFilterWindow> (getApplicationName(), background, std::move (holder));
        window->setVisible (true);

        if (getCommandLineParameterArray().contains ("--audio-settings"))
            torvel::showStandaloneAudioSettings();
    }

    void shutdown() override { window = nullptr; }

    void systemRequestedQuit() override
    {
        // An open settings dialog is modal; it closes with the program.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        quit();
    }

    void anotherInstanceStarted (const juce::String&) override {}

private:
    std::unique_ptr<torvel::TorvelStandaloneFilterWindow> window;
};
} // namespace

START_JUCE_APPLICATION (StandaloneApplication)
