/*
 * Shows the channels of the current audio device as rows, one per channel or one per stereo pair,
 * and switches them in the device manager's set-up. The rows hold names only: whether a row is
 * ticked is read from the manager at each paint, so there is no second copy of that state to keep
 * in step. Clicks, double-clicks and Return meet in toggleChannel, which edits a copy of the
 * set-up, lets flipBit apply the channel limits and hands the copy back to the manager.
 */
#include "AudioDeviceChannelSelectorListBox.h"

#include "TorvelAudioDeviceSelectorComponent.h"

namespace torvel
{
namespace
{
constexpr int maxChannels = 256;
constexpr float tickShare = 0.75f;
constexpr int textGap = 5;
} // namespace

AudioDeviceSettingsPanel::ChannelSelectorListBox::ChannelSelectorListBox (const AudioDeviceSetupDetails& details, BoxType boxType, const juce::String& message)
    : juce::ListBox ({}, nullptr)
    , setup (details)
    , type (boxType)
    , noItemsMessage (message)
{
    // The names are loaded before the list becomes its own model, so the model has its rows from
    // the start.
    reloadChannelNames();
    setModel (this);
    setOutlineThickness (1);
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::reloadChannelNames()
{
    // Without a current device the list stays empty, and paint passes on the message for that
    // case.
    items.clear();

    if (auto* device = setup.manager->getCurrentAudioDevice())
    {
        const auto names = type == audioInputType ? device->getInputChannelNames() : device->getOutputChannelNames();
        if (setup.useStereoPairs)
        {
            // An odd last channel gets a row of its own: three names give one pair row and one
            // single row.
            for (int k = 0; k < names.size(); k += 2)
                items.add (k + 1 < names.size() ? getNameForChannelPair (names[k], names[k + 1]) : names[k].trim());
        }
        else
        {
            items = names;
        }
    }

    updateContent();
    repaint();
}

// Finds the longest start the two names share, ignoring case, and drops it from the second. Names
// without a shared word, such as "Left" and "Right", are kept whole: "Left + Right".
juce::String AudioDeviceSettingsPanel::ChannelSelectorListBox::getNameForChannelPair (const juce::String& name1, const juce::String& name2)
{
    juce::String commonBit;
    for (int j = 0; j < name1.length(); ++j)
        if (name1.substring (0, j).equalsIgnoreCase (name2.substring (0, j)))
            commonBit = name1.substring (0, j);

    // Cut the shared start back to a word boundary: "Input 11" and "Input 12" share "Input 1".
    while (commonBit.isNotEmpty() && ! juce::CharacterFunctions::isWhitespace (commonBit.getLastCharacter()))
        commonBit = commonBit.dropLastCharacters (1);

    return name1.trim() + " + " + name2.substring (commonBit.length()).trim();
}

int AudioDeviceSettingsPanel::ChannelSelectorListBox::getNumRows()
{
    return items.size();
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::paint (juce::Graphics& g)
{
    juce::ListBox::paint (g);
    TorvelAudioDeviceSelectorComponent::paintNoItemsMessage (g, *this, items.isEmpty() ? noItemsMessage : juce::String());
}

bool AudioDeviceSettingsPanel::ChannelSelectorListBox::isChannelActive (int row) const
{
    const auto config = setup.manager->getAudioDeviceSetup();
    const auto& channels = type == audioInputType ? config.inputChannels : config.outputChannels;
    // A pair counts as active when either of its channels is on. Row 1 stands for channels 2 and
    // 3.
    if (setup.useStereoPairs)
        return channels[row * 2] || channels[row * 2 + 1];
    return channels[row];
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    g.fillAll (findColour (juce::ListBox::backgroundColourId));

    const auto enabled = isChannelActive (row);
    // The tick box ends at one row height from the left, the same limit listBoxItemClicked uses to
    // tell a click on the box from one on the name.
    const auto x = getRowHeight();
    const auto tickWidth = static_cast<float> (height) * tickShare;
    getLookAndFeel().drawTickBox (g, *this, static_cast<float> (x) - tickWidth, (static_cast<float> (height) - tickWidth) * 0.5f, tickWidth, tickWidth, enabled, true, true, false);

    TorvelAudioDeviceSelectorComponent::drawListRowText (g, *this, items[row], { x + textGap, 0, width - x - textGap, height }, enabled);
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    selectRow (row);
    if (e.x < getRowHeight())
        toggleChannel (row);
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    toggleChannel (row);
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::returnKeyPressed (int row)
{
    toggleChannel (row);
}

// Switching off is ignored when it would leave fewer than minimum on. Switching on at the maximum
// first turns another channel off, so the count does not grow.
void AudioDeviceSettingsPanel::ChannelSelectorListBox::flipBit (juce::BigInteger& channels, int index, int minimum, int maximum)
{
    const auto active = channels.countNumberOfSetBits();

    if (channels[index])
    {
        if (active > minimum)
            channels.setBit (index, false);
        return;
    }

    if (active >= maximum)
    {
        // The lowest active channel gives way to a higher one, otherwise the highest does. With a
        // maximum of 2, asking for 3 while 0 and 1 are on leaves 1 and 3; asking for 0 while 2 and
        // 3 are on leaves 0 and 2.
        const auto lowest = channels.findNextSetBit (0);
        channels.setBit (index > lowest ? lowest : channels.getHighestBit(), false);
    }
    channels.setBit (index, true);
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::toggleChannel (int row)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    // The edit happens on a copy and reaches the manager in one call at the end. The
    // default-channels flag of this direction is cleared too, or the manager would put its default
    // channels in place of the chosen ones.
    auto config = setup.manager->getAudioDeviceSetup();
    const auto isInput = type == audioInputType;
    auto& channels = isInput ? config.inputChannels : config.outputChannels;
    const auto minimum = isInput ? setup.minNumInputChannels : setup.minNumOutputChannels;
    const auto maximum = isInput ? setup.maxNumInputChannels : setup.maxNumOutputChannels;
    (isInput ? config.useDefaultInputChannels : config.useDefaultOutputChannels) = false;

    if (setup.useStereoPairs)
    {
        // Folds the channels into one bit per pair, so that flipBit can work on pairs with halved
        // limits. A maximum of 2 channels allows one pair, and choosing another then replaces it.
        juce::BigInteger pairs;
        for (int p = 0; p < maxChannels / 2; ++p)
            pairs.setBit (p, channels[p * 2] || channels[p * 2 + 1]);

        flipBit (pairs, row, minimum / 2, maximum / 2);

        // Spreads the pair bits back over both channels, so a pair that was only half on is fully
        // on afterwards.
        for (int c = 0; c < maxChannels; ++c)
            channels.setBit (c, pairs[c / 2]);
    }
    else
    {
        flipBit (channels, row, minimum, maximum);
    }

    setup.manager->setAudioDeviceSetup (config, true);
}
} // namespace torvel
