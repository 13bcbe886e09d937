// The device settings panel's layout: one column of rows at the selector's row height, labels to
// the left of the controls.
#include "AudioDeviceChannelSelectorListBox.h"
#include "AudioDeviceSettingsPanel.h"
#include "TorvelAudioDeviceSelectorComponent.h"

namespace torvel
{
namespace
{
// Shares of the panel's width: at 400 pixels the controls start at 140 and are 240 wide, which
// leaves the left 140 for the labels.
constexpr float controlsLeft = 0.35f;
constexpr float controlsWidth = 0.6f;
// Taller than any panel gets: rows are taken from its top until the controls run out.
constexpr int columnHeight = 3000;
constexpr int maxListRowHeight = 22;
constexpr int minListRows = 2;
constexpr int maxListRows = 4;

// Takes the list's height off the top of the caller's column, so the next control starts below it.
// The list shows two to four rows whatever its model holds: with a row height of 24 the list rows
// are capped at 22, and six entries give 4 * 22 = 88 pixels plus the outline at top and bottom.
// The list must already have a model.
void placeChannelList (juce::ListBox& list, juce::Component* label, juce::Rectangle<int>& column, int rowHeight, int space)
{
    const auto listRowHeight = juce::jmin (maxListRowHeight, rowHeight);
    list.setRowHeight (listRowHeight);
    const auto rows = juce::jlimit (minListRows, maxListRows, list.getModel()->getNumRows());
    list.setBounds (column.removeFromTop (listRowHeight * rows + 2 * list.getOutlineThickness()));
    if (label != nullptr)
        label->setBounds (0, list.getBounds().getCentreY() - rowHeight / 2, column.getX(), rowHeight);
    column.removeFromTop (space);
}
} // namespace

// Zero until the panel sits inside a selector, which makes resized leave everything as it is.
int AudioDeviceSettingsPanel::layoutRowHeight() const
{
    if (auto* selector = findParentComponentOfClass<TorvelAudioDeviceSelectorComponent>())
        return selector->getControlHeight();
    return 0;
}

void AudioDeviceSettingsPanel::resized()
{
    const auto h = layoutRowHeight();
    if (h <= 0)
        return;

    const auto space = h / 4;
    juce::Rectangle<int> r (proportionOfWidth (controlsLeft), 0, proportionOfWidth (controlsWidth), columnHeight);

    if (outputDeviceDropDown != nullptr)
    {
        auto row = r.removeFromTop (h);
        if (testButton != nullptr)
        {
            // The button is fitted first because its new width decides how much of the row it
            // takes from the drop-down.
            testButton->changeWidthToFitText (h);
            testButton->setBounds (row.removeFromRight (testButton->getWidth()));
            row.removeFromRight (space);
        }
        outputDeviceDropDown->setBounds (row);
        r.removeFromTop (space);
    }

    if (inputDeviceDropDown != nullptr)
    {
        auto row = r.removeFromTop (h);
        constexpr int meterShare = 6;
        // Giving the meter the test button's width makes both device drop-downs end at the same x;
        // without a test button it gets a sixth of the row.
        inputLevelMeter->setBounds (row.removeFromRight (testButton != nullptr ? testButton->getWidth() : row.getWidth() / meterShare));
        row.removeFromRight (space);
        inputDeviceDropDown->setBounds (row);
        r.removeFromTop (space);
    }

    if (outputChanList != nullptr)
        placeChannelList (*outputChanList, outputChanLabel.get(), r, h, space);
    if (inputChanList != nullptr)
        placeChannelList (*inputChanList, inputChanLabel.get(), r, h, space);

    r.removeFromTop (space * 2);

    if (showAdvancedSettingsButton != nullptr && sampleRateDropDown != nullptr && bufferSizeDropDown != nullptr)
    {
        showAdvancedSettingsButton->setBounds (r.removeFromTop (h));
        r.removeFromTop (space);
        // The fit without an argument works from the button's current height, so it has to follow
        // setBounds.
        showAdvancedSettingsButton->changeWidthToFitText();
    }

    // Without the toggle button the advanced controls always show. Hidden boxes take no rows, so
    // the panel shrinks when they are switched off.
    const auto advancedAreVisible = showAdvancedSettingsButton == nullptr || showAdvancedSettingsButton->getToggleState();
    for (auto* box : { sampleRateDropDown.get(), bufferSizeDropDown.get() })
    {
        if (box == nullptr)
            continue;
        box->setVisible (advancedAreVisible);
        if (advancedAreVisible)
        {
            box->setBounds (r.removeFromTop (h));
            r.removeFromTop (space);
        }
    }

    r.removeFromTop (space);

    if (showUIButton != nullptr || resetDeviceButton != nullptr)
    {
        // This row is taken as soon as one of the buttons exists, even while the toggle hides
        // them.
        auto buttons = r.removeFromTop (h);
        for (auto* button : { showUIButton.get(), resetDeviceButton.get() })
        {
            if (button == nullptr)
                continue;
            button->setVisible (advancedAreVisible);
            button->changeWidthToFitText (h);
            button->setBounds (buttons.removeFromLeft (button->getWidth()));
            buttons.removeFromLeft (space);
        }
        r.removeFromTop (space);
    }

    // The top of what is left of the column is the height used. A changed height calls resized
    // again, and that pass arrives at the same height and stops.
    setSize (getWidth(), r.getY());
}
} // namespace torvel
