#pragma once

#include "../controls/Link2.h"
#include "../controls/StraightLink.h"
#include "../controls/TorvelButton.h"
#include "../controls/TorvelKnob.h"
#include "../controls/TorvelLabel.h"
#include "../core/TorvelParameterFloat.h"
#include "WindowGestures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class CantifloraProcessor;
class SharedData;

/** The TUNE page of the plug-in window: twelve knobs laid out like one keyboard octave that detune
    each pitch class of the organ ("Key Tuning C" to "Key Tuning B", -100 to +100 cents), and on the
    left the global settings: "Master Tune", the oscillators' drift amount and rate, RANDOM (every
    note somewhere within the AMOUNT knob's share of the range around the centre), RESET (every note
    back to the centre) and the global-tuning switch (the processor's option that keeps tuning and
    drift when presets load, saved to the product settings at once).

    The knobs write their parameters inside change gestures; the plug-in window's refresh reads the
    parameters back through the knob list while the page shows. The random amount is the page's own
    parameter, seen by no host and starting at 10 % with every new page. The layout is fixed in the
    page's own coordinates (the window gives it 849 x 164) and may run any number of times.
    Message thread. */
class CantifloraTuning final : public juce::Component, public juce::Slider::Listener
{
public:
    static constexpr int numNotes = 12;
    static constexpr float defaultRandomAmount = 0.1f;

    /** Builds the controls; they are laid out by the first resize. skin outlives the page. */
    CantifloraTuning (CantifloraProcessor& owner, const SharedData& skin);
    ~CantifloraTuning() override;

    void resized() override;
    void paint (juce::Graphics& g) override;

    /** Places and sets up every control, and makes the labels and the knob list anew. */
    void initUI();

    /** The knob's parameter takes the knob's value (normalised 0 to 1). */
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

    /** RANDOM: each note, C to B, in a gesture of its own, to a value drawn from
        [0.5 - a / 2, 0.5 + a / 2) for the random amount a. */
    void randomiseNotes();
    /** RESET: each note, C to B, in a gesture of its own, to the centre 0.5. Master tune and
        drift keep their values. */
    void resetNotes();

    CantifloraProcessor& processor;
    /** "Random Amount", 0 to 1, shown as a whole percentage. */
    torvel::TorvelParameterFloat randomAmount;
    std::array<torvel::TorvelKnob, numNotes> noteKnobs;
    torvel::TorvelKnob tuneKnob, driftKnob, rateKnob, amountKnob;
    /** The twelve note knobs C to B, then TUNE, DRIFT, RATE and AMOUNT; the refresh walks it. */
    juce::Array<torvel::TorvelKnob*> knobs;
    torvel::TorvelButton randomButton, resetButton, globalTuningSwitch;
    /** The note names, then "GLOBAL\nSETTINGS", "TUNE", "RANDOM", "RESET", "AMOUNT", "DRIFT",
        "RATE". */
    juce::OwnedArray<TorvelLabel> labels;
    StraightLink randomLink;
    Link2 driftLink;
    juce::Random random;
    /** The gestures of the page's knob drags; the plug-in window ends those that lost the mouse. */
    WindowGestures gestures;

private:
    void placeNoteKnobs();
    void placeGlobalSettings();
    void configureKnobs();
    void makeLabels();

    const SharedData& skin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CantifloraTuning)
};
