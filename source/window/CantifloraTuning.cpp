/*
 * Lays out the tuning page's knobs, buttons, links and labels at fixed coordinates and carries
 * their values to the processor's parameters. Each resize repeats the whole setup: note knobs
 * first, then the global controls, which are placed relative to one another, then the settings
 * shared by every listed knob, and last the labels, which measure the controls' final bounds. Knob
 * drags reach the parameters through the slider callbacks. The two note buttons instead write the
 * key-tuning parameters directly, one of them scaled by the amount knob.
 */
#include "CantifloraTuning.h"

#include "../controls/SharedData.h"
#include "../core/CantifloraProcessor.h"
#include "../core/ParameterRange.h"
#include "../core/ValueTexts.h"

namespace
{
constexpr int filmStripFrames = 129;
constexpr int skinScale = 2;
constexpr int percent = 100;
const auto knobStyle = juce::Slider::RotaryHorizontalVerticalDrag;

// Both colours are opaque ARGB values. paint() reuses the label colour, darkened and at 45% alpha,
// for the outline and the divider.
constexpr juce::uint32 labelColour = 0xffd2d2d2;
constexpr juce::uint32 panelColour = 0xff292a2a;
constexpr float panelCornerSize = 9.0f;
/** The line between the global settings and the octave of note knobs. */
constexpr float dividerX = 318.0f;

// Indexed by the same note number as noteKnobs and processor.params.keyTuning, so the order of the
// entries must match theirs.
const char* const noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// note counts semitones up from C, so 1 is C# and 10 is A#.
bool isBlackKey (int note)
{
    return note == 1 || note == 3 || note == 6 || note == 8 || note == 10;
}

torvel::ValueToText amountToText()
{
    // Truncated, not rounded: 0.256 shows as 25%.
    return [] (float plain, float, int) { return torvel::integerForm (static_cast<double> (plain) * percent) + "%"; };
}

} // namespace

CantifloraTuning::CantifloraTuning (CantifloraProcessor& owner, const SharedData& skinImages)
    : processor (owner)
    , randomAmount (juce::ParameterID ("Random Amount", 1), defaultRandomAmount, torvel::makeParameterRange (0, 0.0f, 1.0f), amountToText(), torvel::percentFromText, {}, false)
    , skin (skinImages)
{
    // Both links are painted into a cached image, so repainting the page around them does not run
    // their drawing code again.
    randomLink.setBufferedToImage (true);
    driftLink.setBufferedToImage (true);
}

CantifloraTuning::~CantifloraTuning() = default;

void CantifloraTuning::resized()
{
    initUI();
}

void CantifloraTuning::initUI()
{
    // The list holds plain pointers to member knobs, so clearing it destroys nothing. Without
    // this, a second resize would list each knob twice.
    knobs.clear();
    placeNoteKnobs();
    placeGlobalSettings();
    configureKnobs();
    makeLabels();
}

void CantifloraTuning::placeNoteKnobs()
{
    const auto strip = skin.getPanelImage (SharedData::knobBare);
    int x = 337;
    // x starts at 337 for C and reaches 485 at E; the double step then puts F at 559, and B ends
    // at 781. Black keys sit at y 11, white keys at y 81.
    for (int note = 0; note < numNotes; ++note)
    {
        auto& knob = noteKnobs[static_cast<size_t> (note)];
        knobs.add (&knob);
        addAndMakeVisible (knob);
        knob.setup (processor.params.keyTuning[static_cast<size_t> (note)], strip, filmStripFrames, x, isBlackKey (note) ? 11 : 81, knobStyle);
        knob.setPopupOffset (0, -2);
        // One key's width further on, two between E and F where the black key is missing.
        x += note == 4 ? 74 : 37;
    }
}

void CantifloraTuning::placeGlobalSettings()
{
    auto& p = processor.params;
    // Also appends the knob to the list, so the order of the calls below fixes the list's order
    // after the note knobs.
    const auto place = [this] (torvel::TorvelKnob& knob, juce::RangedAudioParameter* parameter, int slot, int x, int y, int popupDy) {
        knobs.add (&knob);
        addAndMakeVisible (knob);
        knob.setup (parameter, skin.getPanelImage (slot), filmStripFrames, x, y, knobStyle);
        knob.setPopupOffset (0, popupDy);
    };
    // Buttons stay out of the knob list, so configureKnobs() does not touch them. What a click
    // does comes from the onClick handler each caller sets.
    const auto placeButton = [this] (torvel::TorvelButton& button, int off, int on, int x, int y, bool toggles) {
        addAndMakeVisible (button);
        button.imageScale = skinScale;
        button.setup (nullptr, skin.getPanelImage (off), skin.getPanelImage (on), x, y);
        button.setClickingTogglesState (toggles);
    };

    placeButton (globalTuningSwitch, SharedData::switchOff, SharedData::switchOn, 33, 24, true);
    // Set without notification: on a repeated layout the click handler is already attached, and a
    // notified change would save the options again.
    globalTuningSwitch.setToggleState (processor.globalTuning, juce::dontSendNotification);
    // JUCE flips the toggle state before calling onClick, so the handler reads the new state.
    globalTuningSwitch.onClick = [this] {
        processor.globalTuning = globalTuningSwitch.getToggleState();
        processor.saveGlobalOptions();
    };
    // The remaining controls hang off this switch in two chains, tune to drift to rate and reset
    // to random to amount. Each reads the bounds of one placed earlier, so the order of these
    // calls matters, and moving the switch shifts the whole group.
    const auto globalSwitch = globalTuningSwitch.getBounds();

    place (tuneKnob, p.masterTune, SharedData::knobSmall, globalSwitch.getX() + 60, globalSwitch.getY() - 16, -7);
    place (driftKnob, p.driftAmount, SharedData::knobSmall, tuneKnob.getX() + 80, tuneKnob.getY(), -7);
    addAndMakeVisible (driftLink);
    driftLink.setBounds (driftKnob.getX() + 58, driftKnob.getY() + 64, 51, 9);
    place (rateKnob, p.driftRate, SharedData::smallKnob3, driftKnob.getX() + 80, driftKnob.getY(), -13);

    placeButton (resetButton, SharedData::buttonOff, SharedData::buttonOn, globalSwitch.getX() + 35, globalSwitch.getY() + 79, false);
    resetButton.onClick = [this] { resetNotes(); };
    placeButton (randomButton, SharedData::buttonOff, SharedData::buttonOn, resetButton.getX() + 65, resetButton.getY(), false);
    randomButton.onClick = [this] { randomiseNotes(); };

    addAndMakeVisible (randomLink);
    randomLink.setBounds (randomButton.getX() + 48, randomButton.getY() + 40, 22, 9);
    place (amountKnob, &randomAmount, SharedData::smallKnob3, randomButton.getX() + 77, randomButton.getY() - 11, -13);
}

void CantifloraTuning::configureKnobs()
{
    // Runs after both placing methods, since only knobs already in the list are reached.
    // Registering the page as listener is what brings their value changes and drags to the slider
    // callbacks below.
    for (auto* knob : knobs)
    {
        knob->setPopupStyle (torvel::TorvelKnob::bubblePopup, this);
        knob->addListeners (this, nullptr);
        knob->setPopupPlacement (2);
        knob->setPopupOpacity (0.95f);
        knob->setImageScale (skinScale);
        knob->setLeftHandedMouse (processor.leftHandedMouse);
        // Tuning stays out of the parameter locks: presets leave it alone through the global
        // tuning switch instead.
        knob->setLockEnabled (false);
    }
}

void CantifloraTuning::makeLabels()
{
    // The array owns its labels: clearing deletes those of the previous layout, and a deleted
    // component leaves its parent by itself.
    labels.clear();
    const auto add = [this] (const juce::String& text, juce::Rectangle<int> bounds) {
        auto* label = labels.add (new TorvelLabel ({}, text));
        label->setBounds (bounds);
    };
    // Widens the control's bounds by dx on both sides, so a centred text stays centred on it. A
    // control at x 100, 40 wide, with its bottom at 60 gives x 90, y 62, width 60 for dx 10 and dy
    // 2. A negative dy moves the label up over the control's lower edge.
    const auto under = [] (const juce::Component& control, int dx, int dy, int height) {
        const auto b = control.getBounds();
        return juce::Rectangle<int> (b.getX() - dx, b.getBottom() + dy, b.getWidth() + 2 * dx, height);
    };

    for (int note = 0; note < numNotes; ++note)
        add (noteNames[note], under (noteKnobs[static_cast<size_t> (note)], 10, 2, 16));
    add ("GLOBAL\nSETTINGS", under (globalTuningSwitch, 40, 2, 36));
    add ("TUNE", under (tuneKnob, 10, -2, 16));
    add ("RANDOM", under (randomButton, 15, 2, 16));
    add ("RESET", under (resetButton, 15, 2, 16));
    add ("AMOUNT", under (amountKnob, 10, -9, 16));
    add ("DRIFT", under (driftKnob, 10, -2, 16));
    add ("RATE", under (rateKnob, 10, -9, 16));

    for (auto* label : labels)
    {
        addAndMakeVisible (label);
        label->setJustificationType (juce::Justification::centred);
        label->setFont (juce::Font (14.0f, juce::Font::bold).withHorizontalScale (0.95f));
        label->setColour (juce::Label::textColourId, juce::Colour (labelColour));
        // Some labels overlap the knob above them, so the mouse must pass through to the control.
        label->setInterceptsMouseClicks (false, false);
    }
}

void CantifloraTuning::paint (juce::Graphics& g)
{
    // The inset leaves room for the outline, which is stroked half a pixel to either side of this
    // edge.
    const auto area = getLocalBounds().toFloat().reduced (2.0f);
    g.setColour (juce::Colour (panelColour).darker (0.07f));
    g.fillRoundedRectangle (area, panelCornerSize);

    g.setColour (juce::Colour (labelColour).darker (0.4f).withAlpha (0.45f));
    g.drawRoundedRectangle (area, panelCornerSize, 1.0f);
    g.drawLine (dividerX, 2.0f, dividerX, static_cast<float> (getHeight()) - 2.0f);
}

void CantifloraTuning::sliderValueChanged (juce::Slider* slider)
{
    // Ignores sliders of another type and knobs without a parameter. The amount knob takes the
    // same path, but its parameter belongs to the page.
    if (auto* knob = dynamic_cast<torvel::TorvelKnob*> (slider); knob != nullptr && knob->parameter != nullptr)
        knob->parameter->setValueNotifyingHost (static_cast<float> (knob->getValue()));
}

void CantifloraTuning::sliderDragStarted (juce::Slider* slider)
{
    if (auto* knob = dynamic_cast<torvel::TorvelKnob*> (slider))
        gestures.dragStarted (*knob);
}

void CantifloraTuning::sliderDragEnded (juce::Slider* slider)
{
    // A knob being destroyed is no TorvelKnob any more: its gesture ended with the page.
    if (auto* knob = dynamic_cast<torvel::TorvelKnob*> (slider))
        gestures.dragEnded (*knob);
}

void CantifloraTuning::randomiseNotes()
{
    for (auto* parameter : processor.params.keyTuning)
    {
        parameter->beginChangeGesture();
        const auto amount = static_cast<float> (amountKnob.getValue());
        // An amount of 0.1 gives 0.45 to 0.55, and a draw of 0.25 then lands on 0.475. An amount
        // of 0 leaves both ends at 0.5, which centres every note; above 1 the range stops at the
        // full 0 to 1.
        float low = 0.5f, high = 0.5f;
        if (amount > 1.0f)
        {
            low = 0.0f;
            high = 1.0f;
        }
        else if (amount >= 0.0f)
        {
            low = 0.5f - amount / 2.0f;
            high = 0.5f + amount / 2.0f;
        }
        // The draw ignores the note's present value, so repeated presses do not add up. The
        // generator is a member, so each press continues its sequence.
        parameter->setValueNotifyingHost (low + (high - low) * random.nextFloat());
        parameter->endChangeGesture();
    }
}

void CantifloraTuning::resetNotes()
{
    // 0.5 is the centre of every key-tuning parameter: no detune.
    for (auto* parameter : processor.params.keyTuning)
    {
        // The write goes to the parameter, not to the knob, and the gesture around it lets the
        // host treat it as one complete user change.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (0.5f);
        parameter->endChangeGesture();
    }
}
