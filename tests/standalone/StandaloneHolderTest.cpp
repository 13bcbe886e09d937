// The standalone holder and window over fake devices: the settings dialog reached through the
// options menu's access function, its layout, the device choices kept between runs, and a program
// that opens without any usable device.
#include "FakeAudioDevices.h"
#include "controls/MessagePump.h"
#include "controls/Snapshot.h"
#include "controls/VirtualDisplay.h"
#include "standalone/MidiInputSelectorComponentListBox.h"
#include "standalone/StandaloneAccess.h"
#include "standalone/TorvelStandaloneFilterWindow.h"
#include "standalone/TorvelStandaloneSettingsComponent.h"
#include "support/InertProcessor.h"

#include <gtest/gtest.h>

// The plug-in's factory function, which JUCE plug-ins define at global scope. Only the last test
// calls it, to host the real instrument instead of a BusProcessor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace standalonetest
{
namespace
{
/** A processor without editor and with the given main buses. */
class BusProcessor : public testsupport::InertProcessor
{
public:
    // The buses decide what the holder offers: with the stereo input it reports a possible
    // feedback loop, which the mute switch depends on; without it there is only a stereo output.
    explicit BusProcessor (bool withInput)
        : testsupport::InertProcessor (withInput ? BusesProperties().withInput ("In", juce::AudioChannelSet::stereo()).withOutput ("Out", juce::AudioChannelSet::stereo())
                                                 : BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo()))
    {
    }
    const juce::String getName() const override { return "Bus Processor"; }
    bool acceptsMidi() const override { return true; }
};

// Traits not set here keep the defaults of FakeDeviceTraits; a busy device is one that is listed
// but cannot be opened.
FakeDeviceTraits device (const juce::String& name, bool isBusy = false)
{
    FakeDeviceTraits traits;
    traits.name = name;
    traits.isBusy = isBusy;
    return traits;
}

// Builds a holder that sees only fake devices. The callback keeps its own copy of the list, so it
// stays valid even if it is called after this function has returned.
std::unique_ptr<torvel::TorvelStandalonePluginHolder> makeHolder (std::vector<FakeDeviceTraits> devices, const juce::File& settings = {}, bool withInput = false)
{
    torvel::TorvelStandalonePluginHolder::Options options;
    options.settingsFile = settings;
    options.addDeviceTypes = [devices] (juce::AudioDeviceManager& manager) { manager.addAudioDeviceType (std::make_unique<FakeAudioDeviceType> ("Fake Audio", devices)); };
    // Two fake inputs, which the settings dialog must show as two rows.
    options.midiInputs = std::make_unique<FakeMidiInputs> (2);
    return std::make_unique<torvel::TorvelStandalonePluginHolder> (std::make_unique<BusProcessor> (withInput), std::move (options));
}

// Searches the top-level windows by type and by title, so the text here must match the dialog's
// title exactly. The result is not owned by the caller and is nullptr when no such dialog is open.
juce::DialogWindow* findSettingsDialog()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* dialog = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)); dialog != nullptr && dialog->getName() == "Audio/MIDI Settings")
            return dialog;
    return nullptr;
}

// Leaving the modal state posts follow-up work to the message queue. Draining it here finishes
// that work while the window and its holder still exist; treat the pointer as gone afterwards.
void closeDialog (juce::DialogWindow* dialog)
{
    dialog->exitModalState (0);
    messagepump::drain();
}
} // namespace

TEST (StandaloneAccess, OpensTheSettingsOfTheFirstStandaloneWindowOnly)
{
    // The display comes first in every test here: locals are destroyed in reverse order, so it is
    // there before JUCE starts and outlasts JUCE's shutdown, while windows and holders go before
    // both.
    controlstest::VirtualDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    EXPECT_FALSE (torvel::showStandaloneAudioSettings()) << "no standalone window: nothing opens";
    EXPECT_EQ (findSettingsDialog(), nullptr);

    torvel::TorvelStandaloneFilterWindow window ("Cantiflora", juce::Colours::black, makeHolder ({ device ("Card A") }));
    window.setVisible (true);
    ASSERT_TRUE (torvel::showStandaloneAudioSettings());

    auto* dialog = findSettingsDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->isCurrentlyModal());
    // The cast also checks that the dialog shows the holder's own settings component, whose parts
    // are examined below.
    auto* content = dynamic_cast<torvel::TorvelStandalonePluginHolder::SettingsComponent*> (dialog->getContentComponent());
    ASSERT_NE (content, nullptr);

    // This processor cannot hear itself: no mute switch, the selector fills the content.
    EXPECT_FALSE (content->getMuteToggle().isVisible());
    EXPECT_EQ (content->getDeviceSelector().getY(), 0);
    EXPECT_EQ (content->getDeviceSelector().getMidiInputList()->getNumRows(), 2);
    EXPECT_EQ (content->getDeviceSelector().getMidiOutputBox(), nullptr) << "the organ sends no MIDI";
    controlstest::saveSnapshot (*content, "standalone-settings.png");
    closeDialog (dialog);
}

TEST (StandaloneSettings, WithoutTheMuteSwitchTheSelectorFillsTheContent)
{
    controlstest::VirtualDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    const auto holder = makeHolder ({ device ("Card A") });
    // The channel limits 0 and 2 match this processor's buses: no input and a stereo output.
    torvel::TorvelStandalonePluginHolder::SettingsComponent content (*holder, holder->getDeviceManager(), 0, 2);
    // The height of 550 is only a starting point. The recommended size must keep the width of 500
    // and take its height from the selector.
    content.setSize (500, 550);
    content.setToRecommendedSize();

    EXPECT_EQ (content.getWidth(), 500);
    EXPECT_EQ (content.getDeviceSelector().getY(), 0);
    EXPECT_EQ (content.getHeight(), content.getDeviceSelector().getHeight());
    EXPECT_FALSE (content.getMuteToggle().isShowing());
}

TEST (StandaloneSettings, AProcessorThatCouldHearItselfGetsTheMuteSwitch)
{
    controlstest::VirtualDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    const auto holder = makeHolder ({ device ("Card A") }, {}, true);
    // The rest of the test rests on this: the switch is offered only because the processor has
    // both an input and an output.
    ASSERT_TRUE (holder->getProcessorHasPotentialFeedbackLoop());
    torvel::TorvelStandalonePluginHolder::SettingsComponent content (*holder, holder->getDeviceManager(), 2, 2);
    content.setSize (500, 550);
    content.setToRecommendedSize();

    // The switch starts 12 below the top and is 24 high, so it ends at 36, which is where the
    // selector must begin and what it adds to the content's height. Across, it runs from 175 to
    // 475 of the 500.
    EXPECT_EQ (content.getMuteToggle().getBounds(), juce::Rectangle<int> (175, 12, 300, 24));
    EXPECT_EQ (content.getHeight(), content.getDeviceSelector().getHeight() + 36);
    EXPECT_EQ (content.getDeviceSelector().getY(), 36);

    // Starting from true gives the click a known state to flip. triggerClick only posts the click,
    // so the value changes once the queue is drained.
    holder->getMuteInputValue() = true;
    content.getMuteToggle().triggerClick();
    messagepump::drain();
    EXPECT_FALSE (static_cast<bool> (holder->getMuteInputValue().getValue()));
    // The other direction: the holder's value changes and the switch must follow at once, as
    // nothing is drained before the check.
    holder->getMuteInputValue() = true;
    EXPECT_TRUE (content.getMuteToggle().getToggleState());
    controlstest::saveSnapshot (content, "standalone-settings-mute.png");
}

TEST (StandaloneHolder, KeepsTheDeviceChoicesAndTheMuteSwitchBetweenRuns)
{
    controlstest::VirtualDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    // TemporaryFile only chooses a path and deletes the file at the end, so a file found there
    // later was written by the holder.
    juce::TemporaryFile settings (".xml");
    const std::vector<FakeDeviceTraits> devices { device ("Card A"), device ("Card B") };
    {
        // The inner scope is the first run. Its holder is destroyed at the closing brace, before
        // the second one opens the same settings file.
        const auto holder = makeHolder (devices, settings.getFile(), true);
        auto& manager = holder->getDeviceManager();
        auto setup = manager.getAudioDeviceSetup();
        // The second card is chosen so that a later run that merely takes the first listed device
        // fails the test.
        setup.outputDeviceName = "Card B";
        setup.sampleRate = 48000.0;
        setup.bufferSize = 128;
        // The flag true marks the setup as the user's own choice, which the device manager needs
        // before it includes it in its saved state. An empty string means success.
        ASSERT_EQ (manager.setAudioDeviceSetup (setup, true), juce::String());
        holder->getMuteInputValue() = false;
        // Delivers the pending change messages while the first holder is still alive to act on
        // them.
        messagepump::drain();
    }
    ASSERT_TRUE (settings.getFile().existsAsFile());

    // The second run gets the same devices and file but no setup calls, so the values checked
    // below can only come from what was stored.
    const auto holder = makeHolder (devices, settings.getFile(), true);
    auto* running = holder->getDeviceManager().getCurrentAudioDevice();
    ASSERT_NE (running, nullptr);
    EXPECT_EQ (running->getName(), "Card B");
    EXPECT_EQ (running->getCurrentSampleRate(), 48000.0);
    EXPECT_EQ (running->getCurrentBufferSizeSamples(), 128);
    EXPECT_FALSE (static_cast<bool> (holder->getMuteInputValue().getValue()));
    EXPECT_EQ (holder->getDeviceProblem(), juce::String());
}

TEST (StandaloneHolder, WithoutAnyDeviceTheWindowOpensAndSaysWhy)
{
    controlstest::VirtualDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    struct Case
    {
        std::vector<FakeDeviceTraits> devices;
        const char* detail;
    };
    // Two ways to end up without a device: none is listed at all, or the only one is listed but
    // held, in which case the notice must also give that reason.
    const Case cases[] = { { {}, "" }, { { device ("Held Card", true) }, "busy" } };
    for (const auto& c : cases)
    {
        torvel::TorvelStandaloneFilterWindow window ("Cantiflora", juce::Colours::black, makeHolder (c.devices));
        window.setVisible (true);
        const auto notice = window.getNoticeText();
        EXPECT_TRUE (notice.startsWith ("No audio device is open")) << notice;
        EXPECT_TRUE (notice.contains (c.detail)) << notice;
        EXPECT_EQ (window.getPluginHolder()->getDeviceManager().getCurrentAudioDevice(), nullptr);
        controlstest::saveSnapshot (window, "standalone-window-no-device.png");
    }
}

TEST (StandaloneWindow, ShowsTheInstrumentBelowTheMissingDeviceNotice)
{
    controlstest::VirtualDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    // The AudioProcessor constructor reads this setting to learn its wrapper type, so it must be
    // set before the factory runs. It is put back afterwards so that later processors are not
    // taken for standalone ones.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    // makeHolder would supply a processor without an editor, so the options are filled in here.
    // The empty device list is what brings up the notice.
    torvel::TorvelStandalonePluginHolder::Options options;
    options.addDeviceTypes = [] (juce::AudioDeviceManager& manager) { manager.addAudioDeviceType (std::make_unique<FakeAudioDeviceType> ("Fake Audio", std::vector<FakeDeviceTraits> {})); };
    options.midiInputs = std::make_unique<FakeMidiInputs> (0);
    torvel::TorvelStandaloneFilterWindow window ("Cantiflora", juce::Colours::black, std::make_unique<torvel::TorvelStandalonePluginHolder> (std::move (processor), std::move (options)));
    window.setVisible (true);
    messagepump::drain();

    auto* content = window.getContentComponent();
    ASSERT_NE (content, nullptr);
    ASSERT_EQ (content->getNumChildComponents(), 3);
    // The editor must be the last of the three children.
    auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (content->getChildComponent (2));
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getPosition(), juce::Point<int> (0, 44)) << "the notice sits above the instrument";
    EXPECT_EQ (content->getWidth(), editor->getWidth());
    // The notice adds height but no width: an editor 600 high would need content 644 high.
    EXPECT_EQ (content->getHeight(), editor->getHeight() + 44);
    EXPECT_FALSE (window.getNoticeText().isEmpty());
    controlstest::saveSnapshot (*content, "standalone-window-instrument.png");
}
} // namespace standalonetest
