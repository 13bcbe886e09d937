/*
 * Stacks the device type choice, the settings panel of the current type, the MIDI input list and
 * the MIDI output choice in one column. The device manager holds the state: user choices are
 * written to it, and its change messages lead to rebuildControls, which brings the controls back
 * in line. The settings panel is replaced only when the device type changes or no panel exists.
 * Each rebuild ends in resized, which also sets the component's own height from its content.
 */
#include "TorvelAudioDeviceSelectorComponent.h"

#include "MidiInputSelectorComponentListBox.h"

namespace torvel
{
namespace
{
constexpr float controlsLeft = 0.35f;
constexpr float controlsWidth = 0.6f;
constexpr int topMargin = 15;
constexpr int columnHeight = 3000;
constexpr int maxListRowHeight = 22;
constexpr int maxMidiInputRows = 4;
// Differs from 0, which a ComboBox reads as nothing selected, and from the outputs' ids, which
// start at 1. In applyMidiOutputChoice it becomes index -2, outside the list, and so gives an
// empty identifier.
constexpr int noDeviceId = -1;
constexpr float rowTextShare = 0.6f;
constexpr float disabledTextAlpha = 0.6f;
constexpr float noItemsTextShare = 0.5f;
const juce::Colour noItemsColour { 0xff808080 };
} // namespace

// A directory passed in stays the caller's and must outlive this component; with null the
// component makes and owns one for the device manager. The optional controls are created before
// the first rebuildControls, which fills those that exist.
TorvelAudioDeviceSelectorComponent::TorvelAudioDeviceSelectorComponent (juce::AudioDeviceManager& manager,
                                                                        int minInputChannelsToUse,
                                                                        int maxInputChannelsToUse,
                                                                        int minOutputChannelsToUse,
                                                                        int maxOutputChannelsToUse,
                                                                        bool showMidiInputOptions,
                                                                        bool showMidiOutputSelector,
                                                                        bool showChannelsAsStereoPairsToUse,
                                                                        bool hideAdvancedOptionsWithButtonToUse,
                                                                        MidiInputDirectory* midiInputsToUse)
    : deviceManager (manager)
    , ownMidiInputs (midiInputsToUse == nullptr ? MidiInputDirectory::ofDeviceManager (manager) : nullptr)
    , midiInputs (midiInputsToUse == nullptr ? *ownMidiInputs : *midiInputsToUse)
    , minOutputChannels (minOutputChannelsToUse)
    , maxOutputChannels (maxOutputChannelsToUse)
    , minInputChannels (minInputChannelsToUse)
    , maxInputChannels (maxInputChannelsToUse)
    , showChannelsAsStereoPairs (showChannelsAsStereoPairsToUse)
    , hideAdvancedOptionsWithButton (hideAdvancedOptionsWithButtonToUse)
{
    const auto& types = deviceManager.getAvailableDeviceTypes();
    // With a single type there is nothing to choose, and rebuildControls falls back to index 0.
    if (types.size() > 1)
    {
        deviceTypeDropDown = std::make_unique<juce::ComboBox>();
        for (int i = 0; i < types.size(); ++i)
            deviceTypeDropDown->addItem (types.getUnchecked (i)->getTypeName(), i + 1);
        addAndMakeVisible (*deviceTypeDropDown);
        deviceTypeDropDown->onChange = [this] { selectDeviceType(); };

        deviceTypeDropDownLabel = std::make_unique<juce::Label> (juce::String(), TRANS ("Audio device type:"));
        deviceTypeDropDownLabel->setJustificationType (juce::Justification::centredRight);
        deviceTypeDropDownLabel->attachToComponent (deviceTypeDropDown.get(), true);
    }

    if (showMidiInputOptions)
    {
        midiInputsList = std::make_unique<MidiInputSelectorComponentListBox> (midiInputs);
        addAndMakeVisible (*midiInputsList);

        midiInputsLabel = std::make_unique<juce::Label> (juce::String(), TRANS ("Active MIDI inputs:"));
        midiInputsLabel->setJustificationType (juce::Justification::topRight);
        midiInputsLabel->attachToComponent (midiInputsList.get(), true);
    }

    if (showMidiOutputSelector)
    {
        midiOutputSelector = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (*midiOutputSelector);
        midiOutputSelector->onChange = [this] { applyMidiOutputChoice(); };

        midiOutputLabel = std::make_unique<juce::Label> ("lm", TRANS ("MIDI Output:"));
        midiOutputLabel->attachToComponent (midiOutputSelector.get(), true);
    }

    deviceManager.addChangeListener (this);
    rebuildControls();
}

TorvelAudioDeviceSelectorComponent::~TorvelAudioDeviceSelectorComponent()
{
    deviceManager.removeChangeListener (this);
}

void TorvelAudioDeviceSelectorComponent::setControlHeight (int newHeight)
{
    itemHeight = newHeight;
    // A new row height leaves the bounds unchanged, so JUCE would not call resized by itself.
    resized();
}

void TorvelAudioDeviceSelectorComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuildControls();
}

void TorvelAudioDeviceSelectorComponent::rebuildControls()
{
    // Shows the manager's type without a notification, which would otherwise run selectDeviceType
    // as if the user had chosen it.
    if (deviceTypeDropDown != nullptr)
        deviceTypeDropDown->setText (deviceManager.getCurrentAudioDeviceType(), juce::dontSendNotification);

    // While the type stays the same the panel is kept, as it follows the manager's changes itself.
    if (audioDeviceSettingsComp == nullptr || audioDeviceSettingsCompType != deviceManager.getCurrentAudioDeviceType())
    {
        audioDeviceSettingsCompType = deviceManager.getCurrentAudioDeviceType();
        audioDeviceSettingsComp.reset();

        // The text set above also selects the matching item, so its id gives the index of the
        // type. With nothing selected the id is 0, the index -1, and the array returns null: no
        // panel is built.
        const auto index = deviceTypeDropDown != nullptr ? deviceTypeDropDown->getSelectedId() - 1 : 0;
        if (auto* type = deviceManager.getAvailableDeviceTypes()[index])
        {
            AudioDeviceSetupDetails details;
            details.manager = &deviceManager;
            details.minNumInputChannels = minInputChannels;
            details.maxNumInputChannels = maxInputChannels;
            details.minNumOutputChannels = minOutputChannels;
            details.maxNumOutputChannels = maxOutputChannels;
            details.useStereoPairs = showChannelsAsStereoPairs;

            audioDeviceSettingsComp = std::make_unique<AudioDeviceSettingsPanel> (*type, details, hideAdvancedOptionsWithButton);
            // The panel must be a child before it refreshes, because it finds its row height by
            // searching its parents for this selector.
            addAndMakeVisible (*audioDeviceSettingsComp);
            audioDeviceSettingsComp->refreshAllControls();
        }
    }

    if (midiInputsList != nullptr)
        midiInputsList->reloadItems();

    if (midiOutputSelector != nullptr)
    {
        // Notifications are asynchronous, so applyMidiOutputChoice runs after the list is refilled
        // and sees the final selection.
        midiOutputSelector->clear (juce::sendNotificationAsync);
        currentMidiOutputs = juce::MidiOutput::getAvailableDevices();

        midiOutputSelector->addItem ("<< " + TRANS ("none") + " >>", noDeviceId);
        midiOutputSelector->addSeparator();

        const auto defaultOutput = deviceManager.getDefaultMidiOutputIdentifier();
        for (int i = 0; i < currentMidiOutputs.size(); ++i)
        {
            const auto& output = currentMidiOutputs.getReference (i);
            // Ids are positions in currentMidiOutputs plus one: the third output has index 2 and
            // id 3. The array and the items must therefore be refilled together.
            midiOutputSelector->addItem (output.name, i + 1);
            if (defaultOutput.isNotEmpty() && defaultOutput == output.identifier)
                midiOutputSelector->setSelectedId (i + 1, juce::sendNotificationAsync);
        }
    }

    resized();
}

void TorvelAudioDeviceSelectorComponent::selectDeviceType()
{
    const auto index = deviceTypeDropDown->getSelectedId() - 1;
    if (auto* type = deviceManager.getAvailableDeviceTypes()[index])
    {
        // The panel goes first because it refers to the old device type and listens to the manager
        // that is about to change. The missing panel then makes rebuildControls build one for the
        // new type.
        audioDeviceSettingsComp.reset();
        deviceManager.setCurrentAudioDeviceType (type->getTypeName(), true);
        rebuildControls();
    }
}

void TorvelAudioDeviceSelectorComponent::applyMidiOutputChoice()
{
    const auto index = midiOutputSelector->getSelectedId() - 1;
    deviceManager.setDefaultMidiOutputDevice (juce::isPositiveAndBelow (index, currentMidiOutputs.size()) ? currentMidiOutputs.getReference (index).identifier : juce::String());
}

void TorvelAudioDeviceSelectorComponent::childBoundsChanged (juce::Component* child)
{
    // The panel sets its own height, for example when its advanced options are shown or hidden,
    // and the controls below have to move with it.
    if (child == audioDeviceSettingsComp.get())
        resized();
}

void TorvelAudioDeviceSelectorComponent::resized()
{
    const auto h = itemHeight;
    const auto space = h / 4;
    juce::Rectangle<int> r (proportionOfWidth (controlsLeft), topMargin, proportionOfWidth (controlsWidth), columnHeight);

    if (deviceTypeDropDown != nullptr)
    {
        deviceTypeDropDown->setBounds (r.removeFromTop (h));
        r.removeFromTop (space * 3);
    }

    if (audioDeviceSettingsComp != nullptr)
    {
        // Called directly so that the panel works out its height before getHeight is read. It then
        // gets the full width from x = 0, so that its own column, at the same shares of the width,
        // lines up with this one.
        audioDeviceSettingsComp->resized();
        audioDeviceSettingsComp->setBounds (r.removeFromTop (audioDeviceSettingsComp->getHeight()).withX (0).withWidth (getWidth()));
        r.removeFromTop (space);
    }

    if (midiInputsList != nullptr)
    {
        const auto rowHeight = juce::jmin (maxListRowHeight, h);
        midiInputsList->setRowHeight (rowHeight);
        const auto outline = midiInputsList->getOutlineThickness();
        // The smallest of all rows, four rows and the space left above the last row, but at least
        // two rows. With rows of 22, an outline of 1, six inputs and 70 pixels left, the
        // candidates are 134, 90 and 70, so the list gets 70; with 30 left it would get 46.
        const auto fitting = juce::jmin (midiInputsList->getNumRows() * rowHeight + 2 * outline, maxMidiInputRows * rowHeight + 2 * outline, getHeight() - r.getY() - space - h);
        midiInputsList->setBounds (r.removeFromTop (juce::jmax (2 * rowHeight + 2 * outline, fitting)));
        r.removeFromTop (space);
    }

    if (midiOutputSelector != nullptr)
        midiOutputSelector->setBounds (r.removeFromTop (h));

    // One more row height stays free as a bottom margin, then the component takes the height its
    // content used and keeps its width.
    r.removeFromTop (h);
    setSize (getWidth(), r.getY());
}

// Draws one unwrapped line, centred vertically at the left of the box, with a font of 60% of the
// box height: 13.2 for a row of 22. The colour is looked up through the owner's parents too, and
// is faded for disabled entries.
void TorvelAudioDeviceSelectorComponent::drawListRowText (juce::Graphics& g, juce::Component& owner, const juce::String& text, juce::Rectangle<int> box, bool enabled)
{
    const auto colour = owner.findColour (juce::ListBox::textColourId, true).withMultipliedAlpha (enabled ? 1.0f : disabledTextAlpha);

    juce::AttributedString string;
    string.append (text, juce::Font (static_cast<float> (box.getHeight()) * rowTextShare), colour);
    string.setJustification (juce::Justification::centredLeft);
    string.setWordWrap (juce::AttributedString::none);

    juce::TextLayout layout;
    layout.createLayout (string, static_cast<float> (box.getWidth()), static_cast<float> (box.getHeight()));
    layout.draw (g, box.toFloat());
}

void TorvelAudioDeviceSelectorComponent::paintNoItemsMessage (juce::Graphics& g, juce::ListBox& list, const juce::String& message)
{
    // Callers pass an empty message when the list has rows, so they need no check of their own.
    if (message.isEmpty())
        return;

    g.setColour (noItemsColour);
    g.setFont (static_cast<float> (list.getRowHeight()) * noItemsTextShare);
    // Centred in the upper half of the list, not in the whole of it.
    g.drawText (message, 0, 0, list.getWidth(), list.getHeight() / 2, juce::Justification::centred, true);
}
} // namespace torvel
