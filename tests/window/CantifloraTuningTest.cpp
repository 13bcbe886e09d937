// The TUNE page: where its controls lie, each knob writing its parameter inside a gesture, RESET
// and RANDOM with their values and gestures, the random amount's texts, the global-tuning switch
// in the settings file and over a preset load, the refresh on the page, and a picture of it.
#include "WindowTestSupport.h"

#include "controls/Snapshot.h"
#include "controls/TorvelKnobPopups.h"

namespace
{
using windowtest::GestureRecorder;
using Rect = juce::Rectangle<int>;

// How long a test lets messages run so that the page's refresh can carry parameter values to the
// knobs.
constexpr int refreshWaitMs = 200;

// The index is the note's place in keyTuning and noteKnobs, with C at 0. The layout test tells
// black keys from white by the sharp sign.
const char* const noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

/** The gestures and values of several parameters in the order they came: "b3" a gesture's start
    on parameter 3, "v3" its value (repeats folded), "e3" the end. */
class SequenceRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    // The position in this list is the number used in the events, whatever index the processor
    // gives the parameter. The pointers are not owned, so the parameters must outlive the
    // recorder.
    explicit SequenceRecorder (std::vector<juce::AudioProcessorParameter*> watched)
        : parameters (std::move (watched))
    {
        for (auto* parameter : parameters)
            parameter->addListener (this);
    }

    ~SequenceRecorder() override
    {
        // Without this a parameter would go on calling a recorder that no longer exists.
        for (auto* parameter : parameters)
            parameter->removeListener (this);
    }

    juce::StringArray events;

private:
    int which (int parameterIndex) const
    {
        // Listeners are told the processor-wide index, which is translated here to the position in
        // the watched list.
        for (size_t i = 0; i < parameters.size(); ++i)
            if (parameters[i]->getParameterIndex() == parameterIndex)
                return static_cast<int> (i);
        return -1;
    }

    void parameterValueChanged (int index, float) override
    {
        const auto event = "v" + juce::String (which (index));
        // Only the last event is compared: v3, v3 becomes one entry, while v3, e3, v3 stays three.
        // Gesture starts and ends are not folded, so a doubled gesture shows.
        if (events.isEmpty() || events[events.size() - 1] != event)
            events.add (event);
    }

    void parameterGestureChanged (int index, bool starting) override { events.add ((starting ? "b" : "e") + juce::String (which (index))); }

    std::vector<juce::AudioProcessorParameter*> parameters;
};

class TuningPageTest : public windowtest::PluginWindowTest
{
protected:
    void SetUp() override
    {
        // The page must be chosen before open(), so that the window comes up showing it.
        organ.page = 1;
        open();
    }

    // Looked up on each call, because closing and reopening the editor creates another page.
    CantifloraTuning& page() const { return window().tuning; }

    std::vector<juce::AudioProcessorParameter*> noteParameters() const
    {
        return { organ.params.keyTuning.begin(), organ.params.keyTuning.end() };
    }

    /** The twelve gesture triples, C to B, that RESET and RANDOM make. */
    static juce::StringArray twelveGestures()
    {
        juce::StringArray expected;
        // The result runs b0, v0, e0, b1, v1, e1 and so on: each note's gesture ends before the
        // next one starts.
        for (int note = 0; note < 12; ++note)
            expected.addArray (juce::StringArray { "b" + juce::String (note), "v" + juce::String (note), "e" + juce::String (note) });
        return expected;
    }

    juce::File settingsFile() const { return data.settingsFolder().getChildFile ("Cantiflora.qms"); }
};

TEST_F (TuningPageTest, EveryControlLiesWhereThePageLaysItOut)
{
    auto& t = page();
    // The page's own place is given in the window's coordinates; the bounds in the cases are
    // relative to the page.
    ASSERT_EQ (t.getBounds(), Rect (41, 458, 849, 164));
    struct Case
    {
        juce::Component* component;
        Rect bounds;
        juce::String what;
    };
    std::vector<Case> cases = {
        { &t.globalTuningSwitch, { 33, 24, 39, 22 }, "global tuning switch" },
        { &t.tuneKnob, { 93, 8, 65, 62 }, "TUNE" },
        { &t.driftKnob, { 173, 8, 65, 62 }, "DRIFT" },
        { &t.driftLink, { 231, 72, 51, 9 }, "drift link" },
        { &t.rateKnob, { 253, 8, 51, 55 }, "RATE" },
        { &t.resetButton, { 68, 103, 34, 33 }, "RESET" },
        { &t.randomButton, { 133, 103, 34, 33 }, "RANDOM" },
        { &t.randomLink, { 181, 143, 22, 9 }, "random link" },
        { &t.amountKnob, { 210, 92, 51, 55 }, "AMOUNT" },
        { labelIn (t, "GLOBAL\nSETTINGS"), { -7, 48, 119, 36 }, "GLOBAL SETTINGS label" },
        { labelIn (t, "TUNE"), { 83, 68, 85, 16 }, "TUNE label" },
        { labelIn (t, "RANDOM"), { 118, 138, 64, 16 }, "RANDOM label" },
        { labelIn (t, "RESET"), { 53, 138, 64, 16 }, "RESET label" },
        { labelIn (t, "AMOUNT"), { 200, 138, 71, 16 }, "AMOUNT label" },
        { labelIn (t, "DRIFT"), { 163, 68, 85, 16 }, "DRIFT label" },
        { labelIn (t, "RATE"), { 243, 54, 71, 16 }, "RATE label" },
    };
    // Neighbours are 37 apart except E at 485 and F at 559, which are 74 apart, as no black key
    // lies between them.
    const int noteX[] = { 337, 374, 411, 448, 485, 559, 596, 633, 670, 707, 744, 781 };
    for (size_t note = 0; note < 12; ++note)
    {
        const bool black = juce::String (noteNames[note]).endsWith ("#");
        cases.push_back ({ &t.noteKnobs[note], { noteX[note], black ? 11 : 81, 50, 50 }, noteNames[note] });
        // A label is 20 wider than its knob and starts 10 further left, so both share a centre:
        // for C, 327 + 35 = 337 + 25 = 362. It starts 52 below the knob's top: 11 gives 63, 81
        // gives 133.
        cases.push_back ({ labelIn (t, noteNames[note]), { noteX[note] - 10, black ? 63 : 133, 70, 16 }, juce::String (noteNames[note]) + " label" });
    }

    for (const auto& c : cases)
    {
        // A null component ends the test here with its name, before getBounds would be called on
        // it.
        ASSERT_NE (c.component, nullptr) << c.what;
        EXPECT_EQ (c.component->getBounds(), c.bounds) << c.what;
        EXPECT_TRUE (c.component->isVisible()) << c.what;
    }
    for (auto* label : t.labels)
    {
        // Both start as true, so the check fails unless the label really clears them. Labels
        // overlap the controls, as TUNE does from y 68 while its knob reaches down to 70, and
        // would otherwise swallow clicks.
        bool clicks = true, childClicks = true;
        label->getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks || childClicks) << label->getText();
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xffd2d2d2));
        EXPECT_TRUE (label->getFont().isBold());
    }
}

TEST_F (TuningPageTest, TheKnobListNamesItsParametersAndRepeatedLayoutsKeepOneSetOfLabels)
{
    auto& t = page();
    juce::StringArray names;
    for (auto* knob : t.knobs)
    {
        names.add (knob->parameter->getName (50));
        EXPECT_FALSE (knob->commands.lockEnabled) << names.strings.getLast();
        EXPECT_EQ (knob->imageScale, 2);
        EXPECT_EQ (knob->popupStyle, torvel::TorvelKnob::bubblePopup);
    }
    // The order matters as well as the names: twelve notes from C to B, then the four other knobs.
    EXPECT_EQ (names.joinIntoString ("|"),
               "Key Tuning C|Key Tuning C#|Key Tuning D|Key Tuning D#|Key Tuning E|Key Tuning F|Key Tuning F#|Key Tuning G|"
               "Key Tuning G#|Key Tuning A|Key Tuning A#|Key Tuning B|Master Tune|Oscillators Drift Amount|Oscillators Drift Rate|Random Amount");
    // The random amount belongs to the page itself and is not one of the processor's parameters.
    EXPECT_EQ (t.amountKnob.parameter, &t.randomAmount);
    EXPECT_EQ (t.randomAmount.getParameterID(), "RandomAmount");

    const int children = t.getNumChildComponents();
    // Lays the page out again at slightly different sizes, ending at 847 by 166, and then runs
    // initUI a second time. Labels added without removing the old ones would raise the counts
    // below.
    for (int size = 0; size < 3; ++size)
        t.setSize (849 - size, 164 + size);
    t.initUI();
    // Seven captions and twelve note names make 19 labels; twelve notes and four other knobs make
    // 16 knobs.
    EXPECT_EQ (t.labels.size(), 19);
    EXPECT_EQ (t.knobs.size(), 16);
    EXPECT_EQ (t.getNumChildComponents(), children);
    // D# keeps its place although the page is now two pixels narrower: positions are fixed and do
    // not scale with the size.
    EXPECT_EQ (t.noteKnobs[3].getBounds(), Rect (448, 11, 50, 50));
}

TEST_F (TuningPageTest, EveryKnobWritesItsParameterInsideOneGesture)
{
    auto& t = page();
    // The target climbs by 0.04 per knob, from 0.2 to 0.8 over the 16 knobs, so no two parameters
    // are sent to the same value.
    float target = 0.2f;
    for (auto* knob : t.knobs)
    {
        GestureRecorder recorder (*knob->parameter);
        t.sliderDragStarted (knob);
        // Two values arrive within one drag. They must share a single gesture, and the parameter
        // must end on the second.
        knob->setValue (static_cast<double> (target) - 0.05, juce::sendNotificationSync);
        knob->setValue (static_cast<double> (target), juce::sendNotificationSync);
        t.sliderDragEnded (knob);
        EXPECT_EQ (recorder.events, "bve") << knob->parameter->getName (50);
        EXPECT_NEAR (knob->parameter->getValue(), target, 1.0e-3f) << knob->parameter->getName (50);
        target += 0.04f;
    }
}

TEST_F (TuningPageTest, ResetCentresEveryNoteInTwelveGesturesAndLeavesMasterTuneAndDrift)
{
    auto& p = organ.params;
    for (size_t note = 0; note < 12; ++note)
        p.keyTuning[note]->setValueNotifyingHost (0.1f + 0.05f * static_cast<float> (note));
    p.masterTune->setValueNotifyingHost (0.8f);
    p.driftAmount->setValueNotifyingHost (0.7f);
    p.driftRate->setValueNotifyingHost (0.6f);

    SequenceRecorder recorder (noteParameters());
    page().resetButton.triggerClick();
    messagepump::drain();

    // Comparing the whole sequence also rules out overlapping gestures, a second pass over the
    // notes and notes taken out of order.
    EXPECT_EQ (recorder.events, twelveGestures());
    // The centre is checked exactly, since 0.5 has an exact float value.
    for (auto* note : p.keyTuning)
        EXPECT_EQ (note->getValue(), 0.5f) << note->getName (50);
    EXPECT_FLOAT_EQ (p.masterTune->getValue(), 0.8f);
    EXPECT_FLOAT_EQ (p.driftAmount->getValue(), 0.7f);
    EXPECT_FLOAT_EQ (p.driftRate->getValue(), 0.6f);
    // RESET is a momentary button and must not stay down after a click.
    EXPECT_FALSE (page().resetButton.getClickingTogglesState());
}

TEST_F (TuningPageTest, RandomSpreadsEveryNoteOverTheAmountAroundTheCentre)
{
    auto& t = page();
    EXPECT_FLOAT_EQ (t.randomAmount.getValue(), 0.1f);
    // The knob holds the float 0.1 widened to double, which is not the double 0.1, so the expected
    // value takes the same cast.
    EXPECT_DOUBLE_EQ (t.amountKnob.getValue(), static_cast<double> (0.1f));

    struct Case
    {
        double amount;
        float low, high;
    } const cases[] = { { 0.0, 0.5f, 0.5f }, { 0.1, 0.45f, 0.55f }, { 0.5, 0.25f, 0.75f }, { 1.0, 0.0f, 1.0f } };
    for (const auto& c : cases)
    {
        t.amountKnob.setValue (c.amount, juce::sendNotificationSync);
        ASSERT_FLOAT_EQ (t.randomAmount.getValue(), static_cast<float> (c.amount));
        // Seeding again for each amount makes the twelve draws repeatable, so the checks on their
        // spread do not depend on luck.
        t.random.setSeed (1234);
        SequenceRecorder recorder (noteParameters());
        t.randomButton.triggerClick();
        messagepump::drain();

        // A value equal to the last one sends no change: only the gestures are sure to come.
        juce::StringArray gestures;
        for (const auto& event : recorder.events)
            if (! event.startsWith ("v"))
                gestures.add (event);
        juce::StringArray expected;
        for (int note = 0; note < 12; ++note)
            expected.addArray (juce::StringArray { "b" + juce::String (note), "e" + juce::String (note) });
        EXPECT_EQ (gestures, expected) << c.amount;

        // Each starts at the opposite end of the range, so the first note replaces both.
        float lowest = 1.0f, highest = 0.0f;
        juce::Array<float> values;
        for (auto* note : organ.params.keyTuning)
        {
            const float value = note->getValue();
            EXPECT_GE (value, c.low - 1.0e-6f) << c.amount;
            EXPECT_LE (value, c.high + 1.0e-6f) << c.amount;
            lowest = juce::jmin (lowest, value);
            highest = juce::jmax (highest, value);
            // Collects the distinct values; the size of the list tells one shared draw from twelve
            // separate ones.
            values.addIfNotAlreadyThere (value);
        }
        // With an amount of 0 the range has no width, so all notes must share one value.
        if (c.low == c.high)
        {
            EXPECT_EQ (values.size(), 1) << c.amount;
        }
        else
        {
            // Each note takes its own draw, spread over a good part of the range.
            EXPECT_EQ (values.size(), 12) << c.amount;
            // The spread must exceed 40% of the range: with an amount of 0.5 the lowest and
            // highest notes lie more than 0.2 apart.
            EXPECT_GT (highest - lowest, (c.high - c.low) * 0.4f) << c.amount;
        }
    }
}

TEST_F (TuningPageTest, TheAmountShowsAsATruncatedPercentageAndTakesATypedOne)
{
    auto& t = page();
    EXPECT_EQ (t.randomAmount.getText (0.1f, 4), "10%");
    // 25.6% is cut to 25%, where rounding would show 26%.
    EXPECT_EQ (t.randomAmount.getText (0.256f, 4), "25%");
    EXPECT_EQ (t.randomAmount.getText (1.0f, 4), "100%");
    EXPECT_FLOAT_EQ (t.randomAmount.getValueForText ("37"), 0.37f);

    t.amountKnob.showEditBubble();
    ASSERT_NE (t.amountKnob.editBubble, nullptr);
    auto& bubble = *t.amountKnob.editBubble;
    // The text is set without a notification, so it is the Return key that commits it.
    bubble.editor.setText ("25", false);
    bubble.editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    messagepump::drain();
    EXPECT_FLOAT_EQ (t.randomAmount.getValue(), 0.25f);
    // Gives the refresh time to run, so a knob drawn back to an older value would be noticed.
    pumpFor (refreshWaitMs);
    EXPECT_DOUBLE_EQ (t.amountKnob.getValue(), static_cast<double> (0.25f));
    EXPECT_EQ (t.amountKnob.getTextFromValue (t.amountKnob.getValue()), "25%");

    // The note knobs read -100 through 0 to +100.
    EXPECT_EQ (t.noteKnobs[0].getTextFromValue (0.0), "-100");
    // The centre reads as a plain 0 without a sign; only values above it carry a plus.
    EXPECT_EQ (t.noteKnobs[0].getTextFromValue (0.5), "0");
    EXPECT_EQ (t.noteKnobs[0].getTextFromValue (1.0), "+100");
}

TEST_F (TuningPageTest, TheGlobalTuningSwitchIsSavedAtOnceAndKeepsTheTuningOverAPresetLoad)
{
    auto& p = organ.params;
    auto& globalSwitch = page().globalTuningSwitch;
    ASSERT_FALSE (organ.globalTuning);
    ASSERT_FALSE (globalSwitch.getToggleState());

    // The sequence ends with the switch on, which the preset load below depends on.
    for (const bool on : { true, false, true })
    {
        globalSwitch.triggerClick();
        messagepump::drain();
        EXPECT_EQ (organ.globalTuning, on);
        // The file is parsed after each click while the window is still open, so saving only on
        // closing would fail.
        const auto settings = juce::XmlDocument::parse (settingsFile());
        ASSERT_NE (settings, nullptr);
        EXPECT_EQ (settings->getStringAttribute ("GlobalTuning"), on ? "1" : "0");
    }

    // A preset saved with other tuning, drift and volume changes only the volume.
    const auto preset = data.root().getChildFile ("Detuned.qmp");
    p.keyTuning[4]->setValueNotifyingHost (0.9f);
    p.masterTune->setValueNotifyingHost (0.2f);
    p.driftAmount->setValueNotifyingHost (0.3f);
    p.volume->setValueNotifyingHost (0.4f);
    ASSERT_TRUE (organ.savePresetFile (preset.getFullPathName()).wasOk());
    // Each value is moved away from what the preset holds, so a kept value and a loaded one can be
    // told apart: note 4 stays at 0.6 if kept and becomes 0.9 if loaded.
    p.keyTuning[4]->setValueNotifyingHost (0.6f);
    p.masterTune->setValueNotifyingHost (0.7f);
    p.driftAmount->setValueNotifyingHost (0.8f);
    p.volume->setValueNotifyingHost (0.9f);
    ASSERT_TRUE (organ.loadPresetFile (preset.getFullPathName()));
    EXPECT_FLOAT_EQ (p.keyTuning[4]->getValue(), 0.6f);
    EXPECT_FLOAT_EQ (p.masterTune->getValue(), 0.7f);
    EXPECT_FLOAT_EQ (p.driftAmount->getValue(), 0.8f);
    EXPECT_NEAR (p.volume->getValue(), 0.4f, 0.01f);

    // A new window shows the option.
    editor.reset();
    open();
    // Fetched anew, because globalSwitch refers to the window that has just been closed.
    EXPECT_TRUE (window().tuning.globalTuningSwitch.getToggleState());
}

TEST_F (TuningPageTest, TheRefreshMovesTheKnobsWhileThePageShows)
{
    auto& p = organ.params;
    // 0.125 and 0.875 have exact binary values, so the knobs can be compared without a tolerance.
    p.keyTuning[2]->setValueNotifyingHost (0.125f);
    p.driftRate->setValueNotifyingHost (0.875f);
    // The parameters are changed directly, not through the knobs, so the knobs must follow by the
    // time this wait ends.
    pumpFor (refreshWaitMs);
    EXPECT_DOUBLE_EQ (page().noteKnobs[2].getValue(), 0.125);
    EXPECT_DOUBLE_EQ (page().rateKnob.getValue(), 0.875);
}

TEST_F (TuningPageTest, PicturesOfThePageAtScaleOne)
{
    auto& t = page();
    organ.params.keyTuning[1]->setValueNotifyingHost (0.8f);
    organ.params.keyTuning[9]->setValueNotifyingHost (0.2f);
    // Lets the knobs turn to the new values before the pictures are taken.
    pumpFor (refreshWaitMs);
    controlstest::saveSnapshot (*editor, "window-tune-1x.png");
    controlstest::saveSnapshot (t, "tuning-page-1x.png");

    // The panel: its darkened fill inside, the divider at x 318, the octave to its right.
    const auto image = t.createComponentSnapshot (t.getLocalBounds(), true, 1.0f);
    const auto fill = juce::Colour (0xff292a2a).darker (0.07f);
    // This point lies between the divider at 318 and the first note knob at 337, where only the
    // fill shows.
    const auto inside = image.getPixelAt (320, 40);
    EXPECT_NEAR (inside.getRed(), fill.getRed(), 3);
    EXPECT_NEAR (inside.getGreen(), fill.getGreen(), 3);
    const auto divider = image.getPixelAt (318, 40);
    // The divider's exact colour is left open: it has only to be brighter than the fill beside it.
    EXPECT_GT (divider.getBrightness(), inside.getBrightness());
}
} // namespace
