// The standalone application: one window with the instrument, its audio device and MIDI inputs
// chosen in the audio and MIDI settings and kept in the product's settings folder.
// "--audio-settings" on the command line opens those settings at start.
#include "controls/EmbeddedFontsLookAndFeel.h"
#include "core/OutsideText.h"
#include "core/ProductInfo.h"
#include "standalone/StandaloneAccess.h"
#include "standalone/TorvelStandaloneFilterWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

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
        // Before any window resolves a font: every font comes from the embedded ones.
        torvel::EmbeddedFontsLookAndFeel::install();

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

JUCE_CREATE_APPLICATION_DEFINE (StandaloneApplication)

// The framework makes a string of every argument unchecked (its command-line parameters), which
// overruns that string's buffer on an argument that is not UTF-8 (torvel::OutsideText): such an
// argument is left out, and a program path that is not UTF-8 gives way to the application's name.
extern "C" int main (int argc, char* argv[])
{
    static std::vector<const char*> arguments;
    arguments.push_back (argc > 0 && torvel::OutsideText::isStrictUtf8 (argv[0]) ? argv[0] : CANTIFLORA_APPLICATION_NAME);
    for (int i = 1; i < argc; ++i)
        if (torvel::OutsideText::isStrictUtf8 (argv[i]))
            arguments.push_back (argv[i]);
    const int numArguments = static_cast<int> (arguments.size());
    arguments.push_back (nullptr);

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (numArguments, arguments.data());
}
