/*
 * Shows the devices of one audio device type with their channels, sample rate and buffer size, and
 * applies what the user picks. The device manager holds the real state: a choice goes through
 * applyDeviceChange into a copy of the manager's set-up, and the manager's change message leads
 * back to refreshAllControls, which rebuilds the controls from the device now open. Controls are
 * created when first needed and removed when the device has no use for them, so many of the
 * pointers may be null. Refills set the shown values without notification, to keep them apart from
 * user choices.
 */
#include "AudioDeviceSettingsPanel.h"

#include "AudioDeviceChannelSelectorListBox.h"
#include "TorvelAudioDeviceSelectorComponent.h"
#include "TorvelSimpleDeviceManagerInputLevelMeter.h"

#include <array>

namespace torvel
{
namespace
{
// Sizes a device reports outside this list, such as 480, are left out of the drop-down.
constexpr std::array<int, 9> offeredBufferSizes { 16, 32, 64, 128, 256, 512, 1024, 2048, 4096 };
// A device that reports no rate gets its buffer lengths in milliseconds at this one.
constexpr double fallbackSampleRate = 48000.0;
// The id of the "none" entry. It equals the negative index that stands for no device, and it
// cannot meet the ids of real devices, which start at 1.
constexpr int noDeviceId = -1;

// The label is placed to the left of its owner and follows it when it moves. Attaching passes on
// no ownership, so the caller must keep the returned pointer.
std::unique_ptr<juce::Label> makeLabel (const juce::String& text, juce::Component& owner, juce::Justification justification = juce::Justification::centredLeft)
{
    auto label = std::make_unique<juce::Label> (juce::String(), text);
    label->setJustificationType (justification);
    label->attachToComponent (&owner, true);
    return label;
}

juce::String rateText (double rate)
{
    return juce::String (juce::roundToInt (rate)) + " Hz";
}
} // namespace

// Sets up the optional button and the link to the manager, but no device controls; those first
// appear with refreshAllControls.
AudioDeviceSettingsPanel::AudioDeviceSettingsPanel (juce::AudioIODeviceType& deviceType, const AudioDeviceSetupDetails& details, bool hideAdvancedOptionsWithButton)
    : type (deviceType)
    , setup (details)
{
    if (hideAdvancedOptionsWithButton)
    {
        showAdvancedSettingsButton = std::make_unique<juce::TextButton> (TRANS ("Show advanced settings..."));
        addAndMakeVisible (*showAdvancedSettingsButton);
        showAdvancedSettingsButton->setClickingTogglesState (true);
        showAdvancedSettingsButton->onClick = [this] { toggleAdvancedVisibility(); };
    }

    // The scan has to come first, because a device type can list its names only after it.
    type.scanForDevices();
    setup.manager->addChangeListener (this);
}

AudioDeviceSettingsPanel::~AudioDeviceSettingsPanel()
{
    // The manager is held by pointer and may live on after the panel, so it must not keep a
    // listener that is gone.
    setup.manager->removeChangeListener (this);
}

bool AudioDeviceSettingsPanel::isOfferedBufferSize (int samples) noexcept
{
    return std::find (offeredBufferSizes.begin(), offeredBufferSizes.end(), samples) != offeredBufferSizes.end();
}

void AudioDeviceSettingsPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshAllControls();
}

// Brings the controls in line with the manager, first the device boxes and buttons, then what
// depends on an open device. Without a device the latter are removed.
void AudioDeviceSettingsPanel::refreshAllControls()
{
    updateOutputsComboBox();
    updateInputsComboBox();
    updateControlPanelButton();
    updateResetButton();

    if (auto* device = setup.manager->getCurrentAudioDevice())
    {
        updateChannelLists (*device);
        updateSampleRateComboBox (*device);
        updateBufferSizeComboBox (*device);
    }
    else
    {
        removeDeviceControls();
    }

    sendLookAndFeelChange();
    resized();

    // The panel's height follows from its content, so this has to come after resized has placed
    // the children. A lowest edge at 200 gives a height of 204.
    int bottom = 0;
    for (auto* child : getChildren())
        bottom = juce::jmax (bottom, child->getBottom());
    constexpr int bottomMargin = 4;
    setSize (getWidth(), bottom + bottomMargin);
}

// A type that lists inputs and outputs together has this one box for both, labelled as the device,
// even when the program uses no outputs. The test button is tied to outputs and is left out in
// that case.
void AudioDeviceSettingsPanel::updateOutputsComboBox()
{
    if (setup.maxNumOutputChannels > 0 || ! type.hasSeparateInputsAndOutputs())
    {
        if (outputDeviceDropDown == nullptr)
        {
            outputDeviceDropDown = std::make_unique<juce::ComboBox>();
            outputDeviceDropDown->onChange = [this] { applyDeviceChange (true, false, false, false); };
            addAndMakeVisible (*outputDeviceDropDown);
            outputDeviceLabel = makeLabel (type.hasSeparateInputsAndOutputs() ? TRANS ("Output:") : TRANS ("Device:"), *outputDeviceDropDown);

            if (setup.maxNumOutputChannels > 0)
            {
                testButton = std::make_unique<juce::TextButton> (TRANS ("Test"), TRANS ("Plays a test tone"));
                addAndMakeVisible (*testButton);
                testButton->onClick = [this] { setup.manager->playTestSound(); };
            }
        }
        fillDeviceBox (*outputDeviceDropDown, false);
    }

    if (outputDeviceDropDown != nullptr)
        showCurrentDevice (*outputDeviceDropDown, false);
}

// This box exists only for types that list inputs separately; otherwise the output box chooses the
// input device too. The level meter is created along with it.
void AudioDeviceSettingsPanel::updateInputsComboBox()
{
    if (setup.maxNumInputChannels > 0 && type.hasSeparateInputsAndOutputs())
    {
        if (inputDeviceDropDown == nullptr)
        {
            inputDeviceDropDown = std::make_unique<juce::ComboBox>();
            inputDeviceDropDown->onChange = [this] { applyDeviceChange (false, true, false, false); };
            addAndMakeVisible (*inputDeviceDropDown);
            inputDeviceLabel = makeLabel (TRANS ("Input:"), *inputDeviceDropDown);
            inputLevelMeter = std::make_unique<TorvelSimpleDeviceManagerInputLevelMeter> (*setup.manager);
            addAndMakeVisible (*inputLevelMeter);
        }
        fillDeviceBox (*inputDeviceDropDown, true);
    }

    if (inputDeviceDropDown != nullptr)
        showCurrentDevice (*inputDeviceDropDown, true);
}

// Ids are the index plus one, because a combo box keeps 0 for no selection: the third name has
// index 2 and id 3. The "none" entry stays selected until showCurrentDevice picks the real one.
void AudioDeviceSettingsPanel::fillDeviceBox (juce::ComboBox& box, bool isInput)
{
    box.clear (juce::dontSendNotification);
    const auto names = type.getDeviceNames (isInput);
    for (int i = 0; i < names.size(); ++i)
        box.addItem (names[i], i + 1);
    box.addItem ("<< " + TRANS ("none") + " >>", noDeviceId);
    box.setSelectedId (noDeviceId, juce::dontSendNotification);
}

void AudioDeviceSettingsPanel::showCurrentDevice (juce::ComboBox& box, bool isInput)
{
    const auto index = type.getIndexOfDevice (setup.manager->getCurrentAudioDevice(), isInput);
    // An index of 4 selects id 5, while a negative index is passed on as it is and selects "none".
    box.setSelectedId (index < 0 ? index : index + 1, juce::dontSendNotification);

    if (! isInput && testButton != nullptr)
        testButton->setEnabled (index >= 0);
}

// The button is made anew at each call instead of being updated. The layout runs at the end in
// either case, so the space is also given back when the button has gone.
void AudioDeviceSettingsPanel::updateControlPanelButton()
{
    showUIButton.reset();

    auto* device = setup.manager->getCurrentAudioDevice();
    if (device != nullptr && device->hasControlPanel())
    {
        showUIButton = std::make_unique<juce::TextButton> (TRANS ("Control Panel"), TRANS ("Opens the device's own control panel"));
        addAndMakeVisible (*showUIButton);
        showUIButton->onClick = [this] { openDeviceControlPanel(); };
    }
    resized();
}

// Unlike the control panel button, this one is kept between refreshes and goes only when the
// current device has no control panel.
void AudioDeviceSettingsPanel::updateResetButton()
{
    auto* device = setup.manager->getCurrentAudioDevice();
    if (device != nullptr && device->hasControlPanel())
    {
        if (resetDeviceButton == nullptr)
        {
            resetDeviceButton = std::make_unique<juce::TextButton> (TRANS ("Reset Device"),
                                                                    TRANS ("Resets the audio interface - sometimes needed after changing a device's properties in its custom control panel"));
            addAndMakeVisible (*resetDeviceButton);
            resetDeviceButton->onClick = [this] { restartDevice(); };
            resized();
        }
        return;
    }
    resetDeviceButton.reset();
}

// A list appears only where there is something to choose: the program must use that direction and
// need fewer channels than the device has. With a minimum of 2 outputs, a 2-output device gets no
// list and an 8-output device does.
void AudioDeviceSettingsPanel::updateChannelLists (juce::AudioIODevice& device)
{
    if (setup.maxNumOutputChannels > 0 && setup.minNumOutputChannels < device.getOutputChannelNames().size())
    {
        if (outputChanList == nullptr)
        {
            outputChanList = std::make_unique<ChannelSelectorListBox> (setup, ChannelSelectorListBox::audioOutputType, TRANS ("(no audio output channels found)"));
            addAndMakeVisible (*outputChanList);
            outputChanLabel = makeLabel (TRANS ("Active output channels:"), *outputChanList, juce::Justification::centredRight);
        }
        outputChanList->reloadChannelNames();
    }
    else
    {
        outputChanLabel.reset();
        outputChanList.reset();
    }

    if (setup.maxNumInputChannels > 0 && setup.minNumInputChannels < device.getInputChannelNames().size())
    {
        if (inputChanList == nullptr)
        {
            inputChanList = std::make_unique<ChannelSelectorListBox> (setup, ChannelSelectorListBox::audioInputType, TRANS ("(no audio input channels found)"));
            addAndMakeVisible (*inputChanList);
            inputChanLabel = makeLabel (TRANS ("Active input channels:"), *inputChanList, juce::Justification::centredRight);
        }
        inputChanList->reloadChannelNames();
    }
    else
    {
        inputChanLabel.reset();
        inputChanList.reset();
    }
}

void AudioDeviceSettingsPanel::updateSampleRateComboBox (juce::AudioIODevice& device)
{
    if (sampleRateDropDown != nullptr)
    {
        // This notification arrives later, when the new onChange is already in place, so a refill
        // can end in a call of applyDeviceChange for the rate just shown. The comparison with the
        // current rate there stops the circle.
        sampleRateDropDown->clear (juce::sendNotificationAsync);
        sampleRateDropDown->onChange = nullptr;
    }
    else
    {
        sampleRateDropDown = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (*sampleRateDropDown);
        sampleRateLabel = makeLabel (TRANS ("Sample rate:"), *sampleRateDropDown);
    }

    // The rounded rate is both the text and the item id, which must be a whole number;
    // applyDeviceChange reads the chosen rate back from the id.
    for (const auto rate : device.getAvailableSampleRates())
        sampleRateDropDown->addItem (rateText (rate), juce::roundToInt (rate));

    // Setting the text selects the item that reads the same. A current rate missing from the list
    // is still shown, but leaves the selected id at 0, which applyDeviceChange ignores.
    sampleRateDropDown->setText (rateText (device.getCurrentSampleRate()), juce::dontSendNotification);
    sampleRateDropDown->onChange = [this] { applyDeviceChange (false, false, true, false); };
}

void AudioDeviceSettingsPanel::updateBufferSizeComboBox (juce::AudioIODevice& device)
{
    if (bufferSizeDropDown != nullptr)
    {
        // As with the sample rate, this notification arrives after the refill and finds the new
        // onChange. It then asks for the size already in use.
        bufferSizeDropDown->clear (juce::sendNotificationAsync);
        bufferSizeDropDown->onChange = nullptr;
    }
    else
    {
        bufferSizeDropDown = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (*bufferSizeDropDown);
        bufferSizeLabel = makeLabel (TRANS ("Audio buffer size:"), *bufferSizeDropDown);
    }

    auto rate = device.getCurrentSampleRate();
    // The rate is a divisor below, so 0 must not get through.
    if (rate <= 0.0)
        rate = fallbackSampleRate;

    constexpr double msPerSecond = 1000.0;
    // The size itself is the item id. At 48000 Hz, 512 samples read as "512 samples (10.7 ms)".
    for (const auto size : device.getAvailableBufferSizes())
        if (isOfferedBufferSize (size))
            bufferSizeDropDown->addItem (juce::String (size) + " samples (" + juce::String (size * msPerSecond / rate, 1) + " ms)", size);

    // A current size that is not on offer has no item, so the box then shows no selection.
    bufferSizeDropDown->setSelectedId (device.getCurrentBufferSizeSamples(), juce::dontSendNotification);
    bufferSizeDropDown->onChange = [this] { applyDeviceChange (false, false, false, true); };
}

// Drops what describes an open device. The device boxes stay, set to "none", so that the user can
// choose another device. No notification is sent, because this reflects a state and is not a
// choice.
void AudioDeviceSettingsPanel::removeDeviceControls()
{
    inputChanLabel.reset();
    outputChanLabel.reset();
    sampleRateLabel.reset();
    bufferSizeLabel.reset();
    inputChanList.reset();
    outputChanList.reset();
    sampleRateDropDown.reset();
    bufferSizeDropDown.reset();

    if (outputDeviceDropDown != nullptr)
        outputDeviceDropDown->setSelectedId (noDeviceId, juce::dontSendNotification);
    if (inputDeviceDropDown != nullptr)
        inputDeviceDropDown->setSelectedId (noDeviceId, juce::dontSendNotification);
}

// Starts from the manager's present set-up and changes just the part whose flag is set, so the
// other settings carry over. The flags are tested in order, device first, and one call handles one
// kind of change.
void AudioDeviceSettingsPanel::applyDeviceChange (bool outputDeviceChanged, bool inputDeviceChanged, bool sampleRateChanged, bool bufferSizeChanged)
{
    auto config = setup.manager->getAudioDeviceSetup();
    juce::String error;

    if (outputDeviceChanged || inputDeviceChanged)
    {
        // An empty name asks for no device. Both names are taken from the boxes whichever of them
        // changed.
        if (outputDeviceDropDown != nullptr)
            config.outputDeviceName = outputDeviceDropDown->getSelectedId() < 0 ? juce::String() : outputDeviceDropDown->getText();
        if (inputDeviceDropDown != nullptr)
            config.inputDeviceName = inputDeviceDropDown->getSelectedId() < 0 ? juce::String() : inputDeviceDropDown->getText();
        // One device serves both directions here, so the input name has to follow the output box.
        if (! type.hasSeparateInputsAndOutputs())
            config.inputDeviceName = config.outputDeviceName;

        // The channel choice belonged to the previous device, so the direction that changed goes
        // back to default channels.
        if (inputDeviceChanged)
            config.useDefaultInputChannels = true;
        else
            config.useDefaultOutputChannels = true;

        error = setup.manager->setAudioDeviceSetup (config, true);

        // The manager may have refused the choice, so the boxes are set again from the device that
        // is really open.
        if (inputDeviceDropDown != nullptr)
            showCurrentDevice (*inputDeviceDropDown, true);
        if (outputDeviceDropDown != nullptr)
            showCurrentDevice (*outputDeviceDropDown, false);
        updateControlPanelButton();
        resized();
    }
    else if (sampleRateChanged)
    {
        // The drop-down shows rates rounded to whole hertz: choosing the rate the device already
        // runs (44100 for 44100.4) changes nothing. Asking for the rounded one would make the
        // manager announce a change, the refill echo the choice, and so on without end.
        auto* device = setup.manager->getCurrentAudioDevice();
        const auto isCurrentRate = device != nullptr && sampleRateDropDown != nullptr && sampleRateDropDown->getSelectedId() == juce::roundToInt (device->getCurrentSampleRate());
        if (sampleRateDropDown != nullptr && sampleRateDropDown->getSelectedId() > 0 && ! isCurrentRate)
        {
            config.sampleRate = sampleRateDropDown->getSelectedId();
            error = setup.manager->setAudioDeviceSetup (config, true);
        }
    }
    else if (bufferSizeChanged)
    {
        // An id of 0 means that nothing is selected, as after a refill with a size that is not on
        // offer. No request is made then.
        if (bufferSizeDropDown != nullptr && bufferSizeDropDown->getSelectedId() > 0)
        {
            config.bufferSize = bufferSizeDropDown->getSelectedId();
            error = setup.manager->setAudioDeviceSetup (config, true);
        }
    }

    // The text stays empty when the manager accepted the set-up and when nothing was asked of it.
    // The message box is asynchronous, so this method returns without waiting for an answer.
    if (error.isNotEmpty())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, TRANS ("Error when trying to open audio device!"), error);
}

// Reached only through the button's own click, so the button exists here. Its toggle state has
// already changed by then, and the text names what the next click will do.
void AudioDeviceSettingsPanel::toggleAdvancedVisibility()
{
    showAdvancedSettingsButton->setButtonText ((showAdvancedSettingsButton->getToggleState() ? "Hide " : "Show ") + juce::String ("advanced settings..."));
    resized();
}

void AudioDeviceSettingsPanel::openDeviceControlPanel()
{
    auto* device = setup.manager->getCurrentAudioDevice();
    if (device == nullptr)
        return;

    // The device's own panel is modal to the system; the blocker keeps clicks off this program.
    juce::Component modalBlocker;
    // The blocker is a local object, so its modal state ends with this method, whichever result
    // the control panel gives.
    modalBlocker.setOpaque (true);
    modalBlocker.addToDesktop (0);
    modalBlocker.enterModalState();

    if (device->showControlPanel())
    {
        // A true result is taken to mean that the device must be opened again. It is closed first,
        // and the manager then reopens it with its last settings.
        setup.manager->closeAudioDevice();
        setup.manager->restartLastAudioDevice();
        if (auto* top = getTopLevelComponent())
            top->toFront (true);
    }
}

// Closes the device and opens it again with the set-up the manager last used; the choices shown in
// the panel are not read.
void AudioDeviceSettingsPanel::restartDevice()
{
    setup.manager->closeAudioDevice();
    setup.manager->restartLastAudioDevice();
}
} // namespace torvel
