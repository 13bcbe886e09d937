// The pages along the bottom of the plug-in window: the FX page with its lamp and the three pedal
// tiles, the page buttons and their labels, the on-screen keyboard and the tuning page.
#include "CantifloraPluginWindow.h"

#include "../controls/SharedData.h"
#include "../core/CantifloraProcessor.h"

namespace
{
// Builds the keyboard, tuning and FX pages and the buttons that switch between them. The parts
// that belong to a single page are added hidden, and selectPage stores the chosen number in the
// processor before it has the visibility updated. The pedal controls are children of the routing
// window's tiles but join the same knobs and buttons lists as the panel's. Labels take their
// places from finished controls, so the label methods have to run after the methods that place the
// controls. The FX lamp acts on all three pedals together and keeps their last states in the
// processor.
constexpr int filmStripFrames = 129;
constexpr int skinScale = 2;
/** "Echo Sync" steps the echo rate through 22 note values. */
constexpr double syncedEchoRateInterval = 1.0 / 21.0;

const auto knobStyle = juce::Slider::RotaryHorizontalVerticalDrag;

// A missing parameter counts as off. Parameter values run from 0 to 1, and exactly 0.5 counts as
// on.
bool isOn (const juce::RangedAudioParameter* parameter)
{
    return parameter != nullptr && parameter->getValue() >= 0.5f;
}

/** A plain image button at double resolution: half its image's size, the position kept. */
void setDoubleResolution (torvel::TorvelButton& button, int x, int y)
{
    button.imageScale = skinScale;
    // The division is between whole numbers, so an odd image size is rounded down: 57 becomes 28.
    button.setBounds (x, y, button.naturalWidth / skinScale, button.naturalHeight / skinScale);
}
} // namespace

void CantifloraPluginWindow::initFxPage (const SharedData& skin)
{
    // addChildComponent leaves a component hidden, unlike addAndMakeVisible, so nothing on this
    // page appears until the page is chosen.
    addChildComponent (indent);
    indent.setImage (skin.getExtraImage (SharedData::indent));
    indent.setImagePlacement (juce::RectanglePlacement::stretchToFit);
    indent.setBounds (100, 452, 705, 178);

    addChildComponent (routingWindow);
    // Measured from the indent, whose bounds therefore have to be set first: 100 + 9 and 452 + 8
    // put the window at 109, 460.
    routingWindow.setBounds (indent.getX() + 9, indent.getY() + 8, 689, 175);
    routingWindow.addChangeListener (this);
    routingWindow.addActionListener (this);

    addChildComponent (embossedLogo);
    embossedLogo.setImage (skin.getExtraImage (SharedData::logoEmbossed));
    embossedLogo.setBounds (812, 497, 70, 86);

    addChildComponent (fxLamp);
    fxLamp.setupImages (skin.getExtraImage (SharedData::fxOff), skin.getExtraImage (SharedData::fxOn), 57, 510, nullptr);
    setDoubleResolution (fxLamp, 57, 510);
    fxLamp.setClickingTogglesState (true);
    auto& p = processor.params;
    // The lamp starts lit when at least one pedal is on. Setting it without notification matters,
    // because a click handler run from here would write to the pedals merely because the page was
    // built.
    fxLamp.setToggleState (isOn (p.echoEnable) || isOn (p.phaserEnable) || isOn (p.flangerEnable), juce::dontSendNotification);
    fxLamp.onClick = [this] { fxLampClicked(); };
}

// The positions here are relative to a tile, not to the window, which is why the three pedals can
// share nearly the same numbers. Tile 0 is the echo, 1 the phaser and 2 the flanger, and
// skinRendered relies on the same numbering when it renews the pictures.
void CantifloraPluginWindow::initPedals (const SharedData& skin)
{
    auto& p = processor.params;
    const auto knob = [this] (RoutingWindow::Module& tile, torvel::TorvelKnob& control, juce::RangedAudioParameter* parameter, const juce::Image& strip, int x, int y) {
        tile.addAndMakeVisible (control);
        control.setup (parameter, strip, filmStripFrames, x, y, knobStyle);
        knobs.add (&control);
    };
    const auto button = [this] (RoutingWindow::Module& tile, torvel::TorvelButton& control, juce::RangedAudioParameter* parameter, const juce::Image& off, const juce::Image& on, int x, int y) {
        tile.addAndMakeVisible (control);
        control.imageScale = skinScale;
        control.setup (parameter, off, on, x, y);
        buttons.add (&control);
    };

    const auto stompOff = skin.getExtraImage (SharedData::stompOff);
    const auto stompOn = skin.getExtraImage (SharedData::stompOn);

    auto& echo = routingWindow.tile (0);
    const auto echoStrip = skin.getExtraImage (SharedData::echoKnob);
    button (echo, echoEnableSwitch, p.echoEnable, stompOff, stompOn, 32, 24);
    knob (echo, echoRateKnob, p.echoRate, echoStrip, 28, 47);
    knob (echo, echoFeedbackKnob, p.echoFeedback, echoStrip, 91, 47);
    knob (echo, echoMixKnob, p.echoMix, echoStrip, 154, 47);
    button (echo, echoSyncSwitch, p.echoSync, skin.getExtraImage (SharedData::syncOff), skin.getExtraImage (SharedData::syncOn), 19, 48);

    auto& phaser = routingWindow.tile (1);
    const auto phaserStrip = skin.getExtraImage (SharedData::phaseKnob);
    button (phaser, phaserEnableSwitch, p.phaserEnable, stompOff, stompOn, 32, 24);
    knob (phaser, phaserRateKnob, p.phaserRate, phaserStrip, 28, 47);
    knob (phaser, phaserFeedbackKnob, p.phaserFeedback, phaserStrip, 91, 47);
    knob (phaser, phaserMixKnob, p.phaserMix, phaserStrip, 154, 47);

    auto& flanger = routingWindow.tile (2);
    const auto flangerStrip = skin.getExtraImage (SharedData::flangeKnob);
    button (flanger, flangerEnableSwitch, p.flangerEnable, stompOff, stompOn, 32, 24);
    knob (flanger, flangerRateKnob, p.flangerRate, flangerStrip, 35, 50);
    knob (flanger, flangerRegenKnob, p.flangerRegen, flangerStrip, 98, 50);
    knob (flanger, flangerMixKnob, p.flangerMix, flangerStrip, 161, 50);

    applyEchoSyncStepping();
}

// Gives the echo rate knob fixed steps while Echo Sync is on and the parameter's own resolution
// while it is off. appliedEchoSync remembers what was last set, so repeated calls return early and
// the range is touched only when the switch has changed.
void CantifloraPluginWindow::applyEchoSyncStepping()
{
    const int sync = isOn (processor.params.echoSync) ? 1 : 0;
    if (sync == appliedEchoSync)
        return;
    appliedEchoSync = sync;
    const int steps = processor.params.echoRate->getNumSteps();
    // A parameter without steps of its own reports JUCE's default step count, so that number means
    // continuous. Treating counts of 1 or less the same way also keeps zero out of the division
    // below.
    const bool continuous = steps <= 1 || steps == juce::AudioProcessor::getDefaultNumParameterSteps();
    // An interval of 1/21 puts 22 stops on the range from 0 to 1, both ends included: 0, 0.048,
    // 0.095 and so on up to 21/21. An interval of 0 lets the knob move freely.
    echoRateKnob.setRange (0.0, 1.0, sync == 1 ? syncedEchoRateInterval : (continuous ? 0.0 : 1.0 / steps));
}

void CantifloraPluginWindow::initPageButtons (const SharedData& skin)
{
    const auto off = skin.getExtraImage (SharedData::keysOff);
    const auto on = skin.getExtraImage (SharedData::keysOn);
    int y = 457;
    int page = 0;
    for (auto* pageButton : { &keysButton, &tuneButton, &fxButton })
    {
        addAndMakeVisible (*pageButton);
        pageButton->setupImages (off, on, 2, y, this);
        setDoubleResolution (*pageButton, 2, y);
        pageButton->setClickingTogglesState (true);
        pageButton->setToggleState (processor.page == page, juce::dontSendNotification);
        // The page number is captured by value, so each button keeps its own although the variable
        // goes on counting: 0 for the keys, 1 for tuning, 2 for FX.
        pageButton->onClick = [this, page] { selectPage (page); };
        // Read after the button has its halved size. With an image 120 pixels high the button is
        // 60 high, and the next one starts at 457 + 60 = 517.
        y = pageButton->getBottom();
        ++page;
    }
}

void CantifloraPluginWindow::initPedalLabels()
{
    const auto addLabels = [] (juce::OwnedArray<TorvelLabel>& group, std::initializer_list<std::pair<torvel::TorvelKnob*, const char*>> knobTexts, juce::uint32 colour, int dy) {
        for (const auto& [knob, text] : knobTexts)
        {
            auto* label = group.add (new TorvelLabel ({}, text));
            label->setFont (juce::Font (12.5f, juce::Font::bold));
            label->setJustificationType (juce::Justification::centred);
            label->setColour (juce::Label::textColourId, juce::Colour (colour));
            label->setInterceptsMouseClicks (false, false);
            // These bounds are in the tile's coordinates, and they fit because the label is added
            // to the knob's own parent.
            const auto b = knob->getBounds();
            label->setBounds (b.getX() - 10, b.getBottom() + dy, b.getWidth() + 20, 20);
            knob->getParentComponent()->addAndMakeVisible (label);
        }
    };
    addLabels (echoLabels, { { &echoRateKnob, "RATE" }, { &echoFeedbackKnob, "FEEDBACK" }, { &echoMixKnob, "MIX" } }, 0xff9c9ea4, -3);
    addLabels (phaserLabels, { { &phaserRateKnob, "RATE" }, { &phaserFeedbackKnob, "FEEDBACK" }, { &phaserMixKnob, "MIX" } }, 0xff9da9b8, -3);
    addLabels (flangerLabels, { { &flangerRateKnob, "RATE" }, { &flangerRegenKnob, "REGEN" }, { &flangerMixKnob, "MIX" } }, 0xffc6c696, 3);

    const auto lamp = fxLamp.getBounds();
    const auto lampLabel = [this] (const juce::String& text, const juce::Font& font, juce::Rectangle<int> bounds) {
        auto* label = lampLabels.add (new TorvelLabel ({}, text));
        label->setFont (font);
        label->setJustificationType (juce::Justification::centred);
        label->setColour (juce::Label::textColourId, juce::Colour (0xffa9afb2));
        label->setInterceptsMouseClicks (false, false);
        label->setBounds (bounds);
        addChildComponent (label);
        return label;
    };
    // Both labels are placed from the lamp's edges. ON ends where the lamp begins, while the FX
    // label starts 10 pixels above the lamp's bottom and is 40 high, which centres its text 10
    // pixels below the lamp.
    onLabel = lampLabel ("ON", juce::Font (12.5f), { lamp.getX() - 10, lamp.getY() - 20, lamp.getWidth() + 20, 20 });
    lampLabel ("FX", juce::Font (14.0f, juce::Font::bold), { lamp.getX() - 10, lamp.getBottom() - 10, lamp.getWidth() + 20, 40 });
}

void CantifloraPluginWindow::initPageLabels()
{
    // The members named here are filled in by the loop and own nothing. The labels belong to
    // pageLabels, so the pointers are valid only as long as their entries there.
    TorvelLabel** pointers[] = { &keysLabel, &tuneLabel, &fxLabel };
    const char* const texts[] = { "KEYS", "TUNE", "FX" };
    const torvel::TorvelButton* pageButtons[] = { &keysButton, &tuneButton, &fxButton };
    for (size_t i = 0; i < 3; ++i)
    {
        auto* label = pageLabels.add (new TorvelLabel ({}, texts[i]));
        label->setFont (juce::Font (14.0f));
        label->setJustificationType (juce::Justification::centred);
        label->setColour (juce::Label::textColourId, juce::Colour (0xffd2d2d2));
        label->setInterceptsMouseClicks (false, false);
        const auto b = pageButtons[i]->getBounds();
        // The box is given unrotated, 80 wide and 30 high, and then turned about its centre. For a
        // button at x = 2 the centre lies at 2 - 24 + 40 = 18, so the turned label covers 3 to 33
        // across and 80 pixels in height.
        label->setBounds (b.getX() - 24, b.getY() + 12, 80, 30);
        // Read upward across the button.
        label->setTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, label->getBounds().toFloat().getCentreX(), label->getBounds().toFloat().getCentreY()));
        addAndMakeVisible (label);
        *pointers[i] = label;
    }
}

// Both pages are laid out from the window's current size, so the window must have its size before
// this runs. The keyboard ends 1 pixel from the right edge and 2 from the bottom, the tuning page
// 10 and 4.
void CantifloraPluginWindow::initKeyboardAndTuning()
{
    addChildComponent (keyboard);
    keyboard.setKeyWidth (42.0f);
    keyboard.setScrollButtonWidth (14);
    keyboard.setBounds (37, getHeight() - 170, getWidth() - 38, 168);
    keyboard.setBlackNoteLengthProportion (0.6f);
    keyboard.setLowestVisibleKey (36);
    // The notes the host played since the last tick light (and release) their keys.
    keyboard.onDisplayTick = [this] { processor.keyboardQueue.showHostNotes(); };

    addChildComponent (tuning);
    tuning.setBounds (41, getHeight() - 168, getWidth() - 51, 164);
}

// The number is kept in the processor because initPageButtons reads it there to light the right
// button when the controls are built again.
void CantifloraPluginWindow::selectPage (int page)
{
    processor.page = page;
    updatePageVisibility();
}

// Turns all pedals off and later brings back those that were on. With only the echo on, the first
// click saves true, false, false and switches everything off, and the next click switches the echo
// on again and leaves the others off.
void CantifloraPluginWindow::fxLampClicked()
{
    auto& p = processor.params;
    auto& saved = processor.pedalShownEnabled;
    // The saved states follow this order, with the flanger before the phaser, which is not the
    // order of the tiles.
    juce::RangedAudioParameter* const enables[] = { p.echoEnable, p.flangerEnable, p.phaserEnable };
    // The gesture around the write lets the host take it as one complete edit, for instance when
    // it records automation.
    const auto write = [] (juce::RangedAudioParameter* parameter, bool on) {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
        parameter->endChangeGesture();
    };

    // The click has already flipped the toggle by the time this runs, so an unlit lamp means that
    // it was switched off just now.
    if (! fxLamp.getToggleState())
    {
        for (size_t i = 0; i < saved.size(); ++i)
        {
            // Saved before the write, since afterwards every pedal would read as off.
            saved[i] = isOn (enables[i]);
            write (enables[i], false);
        }
        return;
    }

    const bool anyRemembered = std::find (saved.begin(), saved.end(), true) != saved.end();
    for (size_t i = 0; i < saved.size(); ++i)
    {
        // With nothing remembered, restoring would light the lamp over three silent pedals, so all
        // of them are switched on and remembered as on.
        if (! anyRemembered)
            saved[i] = true;
        write (enables[i], saved[i]);
    }
}
