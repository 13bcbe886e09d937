/*
 * Lays out the content of the settings dialog and opens it. Sizes travel upwards: the selector
 * sets its own height, childBoundsChanged notices, and setToRecommendedSize adjusts this
 * component; resized passes bounds back down, with a flag that stops the two from calling each
 * other in a circle. The mute row is present only for a processor with a possible feedback loop, a
 * condition that resized and setToRecommendedSize must both apply.
 */
#include "TorvelStandaloneSettingsComponent.h"

namespace torvel
{
namespace
{
constexpr float muteLeft = 0.35f;
constexpr float muteWidth = 0.6f;
constexpr int dialogWidth = 500;
constexpr int dialogHeight = 550;
} // namespace

TorvelStandalonePluginHolder::SettingsComponent::SettingsComponent (TorvelStandalonePluginHolder& holder, juce::AudioDeviceManager& deviceManager, int maxAudioInputChannels, int maxAudioOutputChannels)
    : owner (holder)
    , deviceSelector (deviceManager, 0, maxAudioInputChannels, 0, maxAudioOutputChannels, true, holder.getProcessor().producesMidi(), false, false, &holder.getMidiInputs())
    , shouldMuteLabel ("Feedback Loop:", "Feedback Loop:")
    , shouldMuteButton ("Mute audio input")
{
    setOpaque (true);

    shouldMuteButton.setClickingTogglesState (true);
    // Button and holder share one value, so a click reaches the holder's valueChanged and a change
    // made elsewhere moves the button.
    shouldMuteButton.getToggleStateValue().referTo (owner.getMuteInputValue());

    addAndMakeVisible (deviceSelector);

    if (owner.getProcessorHasPotentialFeedbackLoop())
    {
        addAndMakeVisible (shouldMuteButton);
        addAndMakeVisible (shouldMuteLabel);
        shouldMuteLabel.attachToComponent (&shouldMuteButton, true);
    }
}

TorvelStandalonePluginHolder::SettingsComponent::~SettingsComponent() = default;

void TorvelStandalonePluginHolder::SettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void TorvelStandalonePluginHolder::SettingsComponent::resized()
{
    const juce::ScopedValueSetter<bool> resizing (isResizing, true);

    auto r = getLocalBounds();
    if (owner.getProcessorHasPotentialFeedbackLoop())
    {
        // With a control height of 24 the button spans y 12 to 36 and the selector starts at 36;
        // in a width of 500 the button starts at x 175 and is 300 wide.
        const auto h = deviceSelector.getControlHeight();
        r.removeFromTop (h);
        const auto separation = h / 2;
        shouldMuteButton.setBounds (juce::Rectangle<int> (proportionOfWidth (muteLeft), separation, proportionOfWidth (muteWidth), h));
        r.removeFromTop (separation);
    }
    deviceSelector.setBounds (r);
}

void TorvelStandalonePluginHolder::SettingsComponent::childBoundsChanged (juce::Component* child)
{
    if (child == &deviceSelector && ! isResizing)
        setToRecommendedSize();
}

void TorvelStandalonePluginHolder::SettingsComponent::setToRecommendedSize()
{
    auto extra = 0;
    if (owner.getProcessorHasPotentialFeedbackLoop())
        extra = deviceSelector.getControlHeight() + deviceSelector.getControlHeight() / 2;
    setSize (getWidth(), deviceSelector.getHeight() + extra);
}

void TorvelStandalonePluginHolder::showAudioSettings()
{
    // The configuration's counts remain only where the processor has no main bus: with {2, 2}, no
    // input bus and a mono output bus, the limits are two inputs and one output.
    auto maxInputs = 0;
    auto maxOutputs = 0;
    if (! channelConfigurations.isEmpty())
    {
        maxInputs = juce::jmax (0, static_cast<int> (channelConfigurations.getFirst().numIns));
        maxOutputs = juce::jmax (0, static_cast<int> (channelConfigurations.getFirst().numOuts));
    }
    if (auto* bus = processor->getBus (true, 0))
        maxInputs = juce::jmax (0, bus->getDefaultLayout().size());
    if (auto* bus = processor->getBus (false, 0))
        maxOutputs = juce::jmax (0, bus->getDefaultLayout().size());

    auto content = std::make_unique<SettingsComponent> (*this, deviceManager, maxInputs, maxOutputs);
    // The width must be set first because setToRecommendedSize keeps it; the height is provisional
    // and gives way to the selector's.
    content->setSize (dialogWidth, dialogHeight);
    content->setToRecommendedSize();

    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (content.release());
    options.dialogTitle = TRANS ("Audio/MIDI Settings");
    // The colour is read through options, as content is empty after its release.
    options.dialogBackgroundColour = options.content->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.launchAsync();
}
} // namespace torvel
