// The device settings over fake devices: what they offer, what a choice changes in the device
// manager, and what the user sees when a device refuses to open.
#include "StandaloneTestSupport.h"
#include "controls/MessagePump.h"
#include "controls/MouseEvents.h"
#include "controls/Snapshot.h"

#include <cstdlib>

namespace standalonetest
{
namespace
{
// Sets just the name and leaves the other traits at their defaults; tests change single traits on
// the returned copy.
FakeDeviceTraits device (const juce::String& name)
{
    FakeDeviceTraits traits;
    traits.name = name;
    return traits;
}

// Searches the top-level windows on the desktop. An AlertWindow uses its title as its component
// name, so the name comparison finds it by title. The pointer is not owned by the caller, and null
// means no such window is open.
juce::AlertWindow* findAlert (const juce::String& title)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)); alert != nullptr && alert->getName() == title)
            return alert;
    return nullptr;
}

using DeviceSettings = DeviceSettingsFixture;
} // namespace

TEST_F (DeviceSettings, OffersTheTypesDevicesRatesAndOnlyTheListedBufferSizes)
{
    addType ("Fake Audio", { device ("Card A"), device ("Card B") });
    open();
    // Copies the current setup and changes two fields, so the device opened before stays selected.
    // It runs before the selector is made, which means the boxes must pick up these values when
    // they are built.
    manager.setAudioDeviceSetup ([this] { auto s = manager.getAudioDeviceSetup(); s.sampleRate = 48000.0; s.bufferSize = 256; return s; }(), true);
    const auto selector = makeSelector();
    auto* panel = selector->getSettingsPanel();
    ASSERT_NE (panel, nullptr);

    EXPECT_EQ (selector->getDeviceTypeBox(), nullptr) << "one type gives no type drop-down";
    // With no type drop-down above it the panel starts at 15; the test with two types expects it
    // further down.
    EXPECT_EQ (panel->getY(), 15);
    EXPECT_EQ (itemTexts (*panel->getOutputDeviceBox()), juce::StringArray ({ "Card A", "Card B", "<< none >>" }));
    EXPECT_EQ (panel->getOutputDeviceBox()->getText(), "Card A");
    EXPECT_EQ (panel->getOutputDeviceLabel()->getText(), "Output:");
    EXPECT_EQ (panel->getInputDeviceBox(), nullptr) << "no input channels wanted: no input box and no meter";
    EXPECT_EQ (panel->getInputLevelMeter(), nullptr);

    EXPECT_EQ (itemTexts (*panel->getSampleRateBox()), juce::StringArray ({ "44100 Hz", "48000 Hz" }));
    // The item id is the rate itself in Hz, which lets other tests select a rate with
    // setSelectedId (48000).
    EXPECT_EQ (panel->getSampleRateBox()->getItemId (0), 44100);
    EXPECT_EQ (panel->getSampleRateBox()->getText(), "48000 Hz");

    // The time is samples x 1000 / rate, rounded to one decimal. At 48000 Hz, 256 samples take
    // 5.33 ms and show as 5.3, and 32 samples take 0.67 ms and show as 0.7.
    EXPECT_EQ (itemTexts (*panel->getBufferSizeBox()),
               juce::StringArray ({ "32 samples (0.7 ms)", "64 samples (1.3 ms)", "128 samples (2.7 ms)", "256 samples (5.3 ms)", "512 samples (10.7 ms)", "1024 samples (21.3 ms)", "2048 samples (42.7 ms)", "4096 samples (85.3 ms)" }));
    EXPECT_EQ (panel->getBufferSizeBox()->getSelectedId(), 256);
}

TEST_F (DeviceSettings, TheDropDownsApplyDeviceRateAndBufferSize)
{
    addType ("Fake Audio", { device ("Card A"), device ("Card B") });
    open();
    const auto selector = makeSelector();
    auto* panel = selector->getSettingsPanel();

    // Device ids count from 1 in list order, so 2 is Card B. The synchronous notification runs the
    // box's handler before the call returns, so the manager can be checked straight away.
    panel->getOutputDeviceBox()->setSelectedId (2, juce::sendNotificationSync);
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (manager.getCurrentAudioDevice()->getName(), "Card B");
    // The manager announces changes asynchronously. Draining the queue lets the panel refill
    // before the next choice is made on it.
    messagepump::drain();

    panel->getSampleRateBox()->setSelectedId (48000, juce::sendNotificationSync);
    EXPECT_EQ (manager.getCurrentAudioDevice()->getCurrentSampleRate(), 48000.0);
    messagepump::drain();

    // The id of a buffer size item is its number of samples.
    panel->getBufferSizeBox()->setSelectedId (128, juce::sendNotificationSync);
    EXPECT_EQ (manager.getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 128);
    messagepump::drain();

    // The refill after each change shows what the manager now runs.
    EXPECT_EQ (panel->getOutputDeviceBox()->getText(), "Card B");
    EXPECT_EQ (panel->getSampleRateBox()->getText(), "48000 Hz");
    EXPECT_EQ (panel->getBufferSizeBox()->getSelectedId(), 128);
    EXPECT_EQ (manager.getCurrentAudioDevice()->getName(), "Card B");

    // The "<< none >>" item has id -1. Its effects are checked after draining, when the rate and
    // buffer size boxes are gone because there is no device to ask.
    panel->getOutputDeviceBox()->setSelectedId (-1, juce::sendNotificationSync);
    messagepump::drain();
    EXPECT_EQ (manager.getCurrentAudioDevice(), nullptr) << "the no-device item closes the device";
    EXPECT_EQ (panel->getSampleRateBox(), nullptr);
    EXPECT_EQ (panel->getBufferSizeBox(), nullptr);
    EXPECT_FALSE (panel->getTestButton()->isEnabled());
}

TEST_F (DeviceSettings, ABusyDeviceGivesAWarningAndTheBoxesShowWhatIsOpen)
{
    auto busy = device ("Busy Card");
    busy.isBusy = true;
    addType ("Fake Audio", { device ("Card A"), busy });
    open();
    const auto selector = makeSelector();
    auto* panel = selector->getSettingsPanel();

    // Card A is open at this point. Choosing the busy card does not fall back to it: afterwards no
    // device is open and the box shows the none item.
    panel->getOutputDeviceBox()->setSelectedId (2, juce::sendNotificationSync);
    messagepump::drain();

    auto* alert = findAlert ("Error when trying to open audio device!");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (manager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (panel->getOutputDeviceBox()->getSelectedId(), -1);
    EXPECT_FALSE (panel->getTestButton()->isEnabled());
    // Closes the alert and lets the queue finish its dismissal, so it does not stay on the desktop
    // for later tests.
    alert->exitModalState (0);
    messagepump::drain();
}

TEST_F (DeviceSettings, ABufferSizeOutsideTheListShowsNoSelectionAndNoRateCountsAs48k)
{
    auto odd = device ("Odd Card");
    odd.reportsNoRate = true;
    addType ("Fake Audio", { odd });
    open();
    auto setup = manager.getAudioDeviceSetup();
    // 48 samples is not among the listed sizes of 32 to 4096, so no item can match it.
    setup.bufferSize = 48;
    // An empty string means success. Without this check, a refused setup could also leave the box
    // without a selection.
    ASSERT_EQ (manager.setAudioDeviceSetup (setup, true), juce::String());
    const auto selector = makeSelector();
    auto* box = selector->getSettingsPanel()->getBufferSizeBox();

    // Id 0 is a ComboBox's "nothing selected".
    EXPECT_EQ (box->getSelectedId(), 0);
    // Index 3 is the fourth item. 256 samples at the assumed 48000 Hz give 5.3 ms; at 44100 Hz it
    // would read 5.8.
    EXPECT_EQ (box->getItemText (3), "256 samples (5.3 ms)");
}

TEST_F (DeviceSettings, TwoTypesGiveATypeDropDownAndChangingTypeReplacesThePanel)
{
    addType ("Fake Audio", { device ("Card A") });
    addType ("Fake Server", { device ("Server Out") });
    open();
    const auto selector = makeSelector();
    ASSERT_NE (selector->getDeviceTypeBox(), nullptr);
    EXPECT_EQ (itemTexts (*selector->getDeviceTypeBox()), juce::StringArray ({ "Fake Audio", "Fake Server" }));
    // That is 57, against 15 with a single type: the drop-down pushes the panel down by 42.
    EXPECT_EQ (selector->getSettingsPanel()->getY(), 15 + 24 + 3 * 6);

    // Type ids also count from 1 in list order, so 2 is "Fake Server".
    selector->getDeviceTypeBox()->setSelectedId (2, juce::sendNotificationSync);
    messagepump::drain();

    EXPECT_EQ (manager.getCurrentAudioDeviceType(), "Fake Server");
    // The panel is fetched again after the type change and not held in a variable across it, so
    // the check applies to whichever panel is now shown.
    EXPECT_EQ (itemTexts (*selector->getSettingsPanel()->getOutputDeviceBox()), juce::StringArray ({ "Server Out", "<< none >>" }));
}

TEST (DeviceChannelFlip, TheLimitsDecideWhichChannelGivesWay)
{
    struct Case
    {
        std::initializer_list<int> before;
        int toggled, minimum, maximum;
        std::initializer_list<int> after;
    };
    // Channels are numbered from 0 here. In the first two rows the set is already at its maximum
    // of 2, so one channel gives way: the lowest when the new one lies above, the highest when it
    // lies below. Rows three and four differ just in the minimum, which decides whether the last
    // channel may be switched off. In the last row there is still room, so nothing gives way.
    const Case cases[] = {
        { { 0, 1 }, 3, 0, 2, { 1, 3 } }, // ticking channel 4 with 1 and 2 on switches 1 off
        { { 1, 3 }, 0, 0, 2, { 0, 1 } }, // ticking channel 1 with 2 and 4 on switches 4 off
        { { 2 }, 2, 1, 2, { 2 } },       // the last channel at the minimum stays on
        { { 2 }, 2, 0, 2, {} },
        { {}, 5, 0, 2, { 5 } },
    };
    for (const auto& c : cases)
    {
        juce::BigInteger channels;
        for (const auto bit : c.before)
            channels.setBit (bit);
        // Changes the passed set in place. It is a static function, so the rules can be tested
        // without a device or a list on screen.
        torvel::AudioDeviceSettingsPanel::ChannelSelectorListBox::flipBit (channels, c.toggled, c.minimum, c.maximum);
        juce::BigInteger expected;
        for (const auto bit : c.after)
            expected.setBit (bit);
        EXPECT_EQ (channels, expected) << "toggling " << c.toggled;
    }
}

TEST (DeviceChannelPairs, PairNamesCutTheSharedStartAtAWord)
{
    using List = torvel::AudioDeviceSettingsPanel::ChannelSelectorListBox;
    // The second name loses the start it shares with the first, here "Out ". For "Input 11" and
    // "Input 12" the shared start is "Input 1", but cutting there would give "Input 11 + 2", so
    // the cut moves back to the start of the word. Names that share nothing are both kept whole.
    EXPECT_EQ (List::getNameForChannelPair ("Out 1", "Out 2"), "Out 1 + 2");
    EXPECT_EQ (List::getNameForChannelPair ("Input 11", "Input 12"), "Input 11 + 12");
    EXPECT_EQ (List::getNameForChannelPair ("Left", "Right"), "Left + Right");
}

TEST_F (DeviceSettings, ChannelListsAreTwoToFourRowsTall)
{
    auto eight = device ("Eight Outs");
    eight.numOutputs = 8;
    addType ("Fake Audio", { eight });
    open();
    const auto selector = makeSelector();
    auto* list = selector->getSettingsPanel()->getOutputChannelList();
    ASSERT_NE (list, nullptr);
    // Eight rows would need 178 pixels; the height stops at four rows, 90 pixels, while the list
    // still holds all eight.
    EXPECT_EQ (list->getHeight(), 4 * 22 + 2);
    EXPECT_EQ (list->getNumRows(), 8);
}

TEST_F (DeviceSettings, TheMidiInputListIsTwoToFourRowsTallAndTogglesInputs)
{
    addType ("Fake Audio", { device ("Card A") });
    open();
    struct Case
    {
        int inputs, height;
    };
    // Each height is rows x 22 + 2, with the rows held between 2 and 4: no inputs give 46, three
    // give 68, and six give 90.
    for (const auto c : { Case { 0, 46 }, Case { 3, 68 }, Case { 6, 90 } })
    {
        // The temporary just supplies a list of the wanted length. It is assigned before the
        // selector is made, so each round builds its list from the new inputs.
        midiInputs.inputs = FakeMidiInputs (c.inputs).inputs;
        const auto selector = makeSelector();
        auto* list = selector->getMidiInputList();
        ASSERT_NE (list, nullptr);
        EXPECT_EQ (list->getHeight(), c.height) << c.inputs << " inputs";
        EXPECT_EQ (selector->getHeight(), list->getBottom() + 6 + 24) << "the column ends with an empty row";
    }

    midiInputs.inputs = FakeMidiInputs (2).inputs;
    const auto selector = makeSelector();
    // Takes a row index from 0, while the identifiers count from 1, so row 1 is "fake-2". Toggling
    // it twice returns it to off, and its neighbour must stay untouched.
    selector->getMidiInputList()->toggleMidiInput (1);
    EXPECT_TRUE (midiInputs.enabled["fake-2"]);
    EXPECT_FALSE (midiInputs.enabled["fake-1"]);
    selector->getMidiInputList()->toggleMidiInput (1);
    EXPECT_FALSE (midiInputs.enabled["fake-2"]);
}

TEST_F (DeviceSettings, WithNoMidiInputsTheListSaysSoInGrey)
{
    addType ("Fake Audio", { device ("Card A") });
    open();
    // Pixels of the message's grey (0xff808080, allowing for the text's edges) in a band around
    // the list's centre line, above and below the middle of the list, drawn at twice the size.
    constexpr float scale = 2.0f;
    // Measured in component pixels. At scale 2 the band reaches 80 image pixels to each side of
    // the centre, 160 in total.
    constexpr int bandHalfWidth = 40;
    const auto greyPixels = [] (const juce::Image& image, int fromY, int toY) {
        int count = 0;
        const int centre = image.getWidth() / 2;
        for (int y = fromY; y < toY; ++y)
            for (int x = centre - static_cast<int> (scale) * bandHalfWidth; x < centre + static_cast<int> (scale) * bandHalfWidth; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // Each channel may be up to 10 away from 0x80, so 118 to 138 counts as grey. All
                // three must match, which leaves out coloured pixels.
                count += (std::abs (c.getRed() - 0x80) <= 10 && std::abs (c.getGreen() - 0x80) <= 10 && std::abs (c.getBlue() - 0x80) <= 10) ? 1 : 0;
            }
        return count;
    };

    // Both counts give a list of the same height, two rows, so the same areas are compared with
    // and without the message.
    for (const int inputs : { 0, 2 })
    {
        midiInputs.inputs = FakeMidiInputs (inputs).inputs;
        const auto selector = makeSelector();
        auto* list = selector->getMidiInputList();
        ASSERT_NE (list, nullptr);
        // If the list were see-through, a message painted beneath it could be counted, or hidden
        // in a way the snapshot does not show.
        ASSERT_TRUE (list->findColour (juce::ListBox::backgroundColourId).isOpaque()) << "an opaque list covers what is painted beneath its rows";
        const auto image = list->createComponentSnapshot (list->getLocalBounds(), true, scale);
        // The list is 46 pixels high, so the image has 92 rows and splits into halves of 46. One
        // component pixel, two image rows, is left out at the top and bottom edges.
        const int middle = image.getHeight() / 2;
        const int upper = greyPixels (image, static_cast<int> (scale), middle);
        const int lower = greyPixels (image, middle, image.getHeight() - static_cast<int> (scale));
        if (inputs == 0)
        {
            EXPECT_GT (upper, 100) << "the message shows in the upper half";
            // Zero here pins the message to the upper half; text centred on the whole list would
            // cross the middle and be counted.
            EXPECT_EQ (lower, 0);
            controlstest::saveSnapshot (*selector, "device-settings-no-midi-inputs.png", scale);
        }
        else
        {
            EXPECT_EQ (upper + lower, 0) << "no message over listed inputs";
        }
    }
}

TEST_F (DeviceSettings, EveryChangeOfTheManagerReloadsTheMidiInputs)
{
    addType ("Fake Audio", { device ("Card A") });
    open();
    const auto selector = makeSelector();
    EXPECT_EQ (selector->getMidiInputList()->getNumRows(), 0);

    // Swapping the list does not tell the selector anything. The new rows have to come from the
    // manager's change message.
    midiInputs.inputs = FakeMidiInputs (3).inputs;
    // The message is delivered asynchronously, so the row count is checked after draining.
    manager.sendChangeMessage();
    messagepump::drain();
    EXPECT_EQ (selector->getMidiInputList()->getNumRows(), 3);
}

TEST_F (DeviceSettings, AClickOnTheTickBoxADoubleClickOrReturnSwitchesAMidiInput)
{
    addType ("Fake Audio", { device ("Card A") });
    open();
    midiInputs.inputs = FakeMidiInputs (2).inputs;
    const auto selector = makeSelector();
    auto* list = selector->getMidiInputList();
    // The row components under the points a click would hit.
    auto* first = list->getComponentAt (list->getRowPosition (0, true).getCentre());
    // Asks the list which component lies at the row's centre, as a real click would, and does not
    // assume how the rows are built.
    auto* second = list->getComponentAt (list->getRowPosition (1, true).getCentre());
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    // If both points hit one component, the checks below could not tell the two rows apart.
    ASSERT_NE (first, second);

    // Calls the handler directly, with a position relative to the row component. The click does
    // two things: it switches the input and selects the row.
    first->mouseDown (controlstest::mouseAt (*first, { 10.0f, 5.0f }));
    EXPECT_TRUE (midiInputs.enabled["fake-1"]) << "10 pixels in: on the tick box";
    EXPECT_EQ (list->getSelectedRow(), 0);

    second->mouseDown (controlstest::mouseAt (*second, { 30.0f, 5.0f }));
    EXPECT_FALSE (midiInputs.enabled["fake-2"]) << "30 pixels in: only selects the row";
    EXPECT_EQ (list->getSelectedRow(), 1);

    // The same spot that merely selected the row on a single click switches the input on a double
    // click.
    second->mouseDoubleClick (controlstest::mouseAt (*second, { 30.0f, 5.0f }));
    EXPECT_TRUE (midiInputs.enabled["fake-2"]);

    // Return acts on the selected row, which is still row 1 from the clicks above. It therefore
    // switches "fake-2" back off and leaves "fake-1" on.
    list->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_FALSE (midiInputs.enabled["fake-2"]);
    EXPECT_TRUE (midiInputs.enabled["fake-1"]);
}

TEST (SystemDeviceTypes, AreAlsaAndJack)
{
    // Declared before the manager, so JUCE is still initialised when the manager is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioDeviceManager manager;
    juce::StringArray names;
    // Collects the type names without opening a device, so no sound card is needed. The checks use
    // contains, which allows further types beside these two.
    for (auto* type : manager.getAvailableDeviceTypes())
        names.add (type->getTypeName());
    EXPECT_TRUE (names.contains ("ALSA")) << names.joinIntoString (", ");
    EXPECT_TRUE (names.contains ("JACK")) << names.joinIntoString (", ");
}
} // namespace standalonetest
