// The instrument panel of the plug-in window: the rocker switches, the main and envelope knobs,
// the decoration and the labels under them.
#include "CantifloraPluginWindow.h"

#include "../controls/SharedData.h"
#include "../core/CantifloraProcessor.h"

namespace
{
// Places the rockers, knobs, decoration and captions at fixed window coordinates and ties the
// controls to their parameters. Each init method that creates controls also enters them in the
// shared knobs and buttons lists, which configureControls then walks to give them popups,
// listeners and their final size. The order of calls matters: initTopBar empties both lists, so it
// has to run before the methods here, and initPanelLabels reads the bounds of finished controls,
// so it belongs after them.
constexpr int filmStripFrames = 129;
// Skin images are drawn at twice their size on screen, so a switch image 128 pixels wide makes a
// control 64 pixels wide.
constexpr int skinScale = 2;
constexpr int rockerY = 92;
constexpr juce::uint32 darkLabelColour = 0xff262526;
constexpr juce::uint32 lightLabelColour = 0xffd2d2d2;
constexpr juce::uint32 envelopeBaseColour = 0xff1f2020;

const auto knobStyle = juce::Slider::RotaryHorizontalVerticalDrag;

// A rocker's caption keeps this far from each side of the 64-pixel switch (the face), and is
// narrowed down to this scale to fit.
constexpr int rockerCaptionInset = 6;
constexpr float rockerCaptionMinimumScale = 0.6f;

juce::Font labelFont()
{
    return juce::Font (14.0f, juce::Font::bold).withHorizontalScale (0.95f);
}
} // namespace

// Pairs switches, parameters and positions by index alone. The captions in initPanelLabels follow
// the same index, so a change of order here has to be made there too, or a switch would carry the
// name of its neighbour.
void CantifloraPluginWindow::initSwitches (const SharedData& skin)
{
    auto& p = processor.params;
    CantifloraParameters::Bool* const rockerParameters[] = { p.octave8, p.octave4, p.octave2, p.voxI, p.voxII, p.voxIII, p.voxIV, p.voxV, p.overdrive, p.vibrato, p.reverb };
    // Neighbours stand 64 apart, one switch width, and so touch. The step from 201 to 315 leaves a
    // gap of 50 pixels that sets the first three rockers off from the other eight.
    const int rockerX[] = { 73, 137, 201, 315, 379, 443, 507, 571, 635, 699, 763 };

    // The count comes from rockerSwitches, so both arrays above need an entry for every switch in
    // it.
    for (size_t i = 0; i < rockerSwitches.size(); ++i)
    {
        auto& rocker = rockerSwitches[i];
        addAndMakeVisible (rocker);
        rocker.imageScale = skinScale;
        rocker.setup (rockerParameters[i], skin.getPanelImage (SharedData::buttonTopOn), skin.getPanelImage (SharedData::buttonBottomOn), rockerX[i], rockerY);
        // Being in this list is what lets configureControls set the switch up and randomize draw a
        // value for it.
        buttons.add (&rocker);
    }

    addAndMakeVisible (speakersSwitch);
    speakersSwitch.imageScale = skinScale;
    speakersSwitch.setup (p.speakers, skin.getPanelImage (SharedData::buttonRedOff), skin.getPanelImage (SharedData::buttonRedOn), 60, 300);
    buttons.add (&speakersSwitch);
}

void CantifloraPluginWindow::initMainKnobs (const SharedData& skin)
{
    auto& p = processor.params;
    // Every strip passed here is read as filmStripFrames images, so a new knob strip needs that
    // many frames. The knob also joins the list that configureControls and randomize work through.
    const auto place = [this] (torvel::TorvelKnob& knob, juce::RangedAudioParameter* parameter, const juce::Image& strip, int x, int y) {
        addAndMakeVisible (knob);
        knob.setup (parameter, strip, filmStripFrames, x, y, knobStyle);
        knobs.add (&knob);
    };

    const auto big = skin.getPanelImage (SharedData::knobBig);
    place (overdriveAmountKnob, p.overdriveAmount, big, 125, 285);
    place (vibratoAmountKnob, p.vibratoAmount, big, 229, 285);
    place (vibratoRateKnob, p.vibratoRate, skin.getPanelImage (SharedData::knobSmall), 337, 303);
    place (reverbAmountKnob, p.reverbAmount, big, 405, 285);
    place (volumeKnob, p.volume, big, 509, 285);

    addAndMakeVisible (vibratoLink);
    // The drawing is kept in an image, so repaints around it reuse that instead of painting it
    // again.
    vibratoLink.setBufferedToImage (true);
    vibratoLink.setBounds (322, 380, 51, 20);

    const auto base = juce::Colour (envelopeBaseColour);
    envelopePanel.cornerSize = 8;
    envelopePanel.fillColour = base.brighter (0.05f);
    envelopePanel.outlineColour = base.darker (0.4f);
    envelopePanel.shadowColour = base.brighter (0.4f).brighter (0.1f).withAlpha (0.4f);
    envelopePanel.setBounds (625, 270, 228, 156);
    // Added before the screws and the envelope knobs, because a later child is drawn in front of
    // an earlier one.
    addAndMakeVisible (envelopePanel);

    // Each 12-pixel screw sits 3 pixels in from a corner of the envelope panel. The panel spans
    // 625 to 853 and 270 to 426, so the right screws start at 853 - 3 - 12 = 838 and the lower
    // ones at 426 - 3 - 12 = 411.
    const juce::Point<int> screwPositions[] = { { 628, 273 }, { 838, 273 }, { 628, 411 }, { 838, 411 } };
    for (size_t i = 0; i < screws.size(); ++i)
    {
        // The image is found by counting up from screw1, so the screw entries in SharedData have
        // to stay consecutive and in the order of the positions above.
        screws[i].setImage (skin.getExtraImage (SharedData::screw1 + static_cast<int> (i)));
        screws[i].setInterceptsMouseClicks (false, false);
        screws[i].setBounds (screwPositions[i].x, screwPositions[i].y, 12, 12);
        addAndMakeVisible (screws[i]);
    }

    const auto bare = skin.getPanelImage (SharedData::knobBare);
    place (attackKnob, p.attack, bare, 678, 275);
    place (releaseKnob, p.release, bare, 747, 275);
    place (leakageKnob, p.leakage, bare, 644, 349);
    place (biasKnob, p.bias, bare, 713, 349);
    place (keyClickKnob, p.keyClick, bare, 782, 349);
}

void CantifloraPluginWindow::initDecor (const SharedData&)
{
    separators[0].setBounds (36, 73, 829, 2);
    separators[1].setBounds (36, 252, 829, 2);
    for (auto& separator : separators)
    {
        separator.setBufferedToImage (true);
        separator.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (separator);
    }
}

// Also reaches the pedal controls and the Bypass switch, since they are in the same lists. A
// control added to a list after this has run gets none of the settings below.
void CantifloraPluginWindow::configureControls()
{
    for (auto* knob : knobs)
    {
        auto* tile = knob->getParentComponent();
        // A panel knob is a direct child of the window, while a pedal knob is a child of its tile,
        // so the parent alone tells the two apart.
        const bool onPedal = tile != this;
        knob->setPopupStyle (torvel::TorvelKnob::bubblePopup, onPedal ? tile : this);
        if (onPedal)
            knob->setPopupParentMode (1);
        knob->addListeners (this, this);
        knob->setPopupPlacement (2);
        knob->setPopupOpacity (0.95f);
        knob->setImageScale (skinScale);
        // The popup is lifted by the knob's height plus 32, so a knob 60 pixels high gets -92. The
        // height is read at this moment and a later resize does not change the offset.
        knob->setPopupOffset (1, -knob->getHeight() - 32);
        knob->setLeftHandedMouse (processor.leftHandedMouse);
        knob->setContextMenuEnabled (true);
        knob->commands.learnEnabled = true;
    }

    for (auto* button : buttons)
    {
        button->addListeners (this, this);
        button->imageScale = skinScale;
        button->setBounds (button->getX(), button->getY(), button->naturalWidth / skinScale, button->naturalHeight / skinScale);
        button->leftHandedMouse = processor.leftHandedMouse;
        // The top bar's Bypass is no part of the panel and learns no controller.
        button->commands.learnEnabled = button != &bypassSwitch;
        button->updateControlMenu();
    }
    for (auto* pedalSwitch : { &echoEnableSwitch, &phaserEnableSwitch, &flangerEnableSwitch })
        pedalSwitch->menuOnGrandparent = 1;
    // The controls show the locks the processor holds (a state restored before the window opened).
    applyLockedParameters();
}

void CantifloraPluginWindow::initPanelLabels()
{
    const auto addLabel = [this] (const juce::String& text, juce::Rectangle<int> bounds, juce::uint32 colour) {
        auto* label = panelLabels.add (new TorvelLabel ({}, text));
        label->setFont (labelFont());
        label->setJustificationType (juce::Justification::centred);
        label->setColour (juce::Label::textColourId, juce::Colour (colour));
        // The rocker captions lie on top of their switches, so a click on the text has to fall
        // through to the switch.
        label->setInterceptsMouseClicks (false, false);
        label->setBounds (bounds);
        addAndMakeVisible (label);
        return label;
    };

    const char* const rockerTexts[] = { "8'", "4'", "2'", "VOX I", "VOX II", "VOX III", "VOX IV", "VOX V", "OVERDRIVE", "VIBRATO", "REVERB" };
    for (size_t i = 0; i < rockerSwitches.size(); ++i)
    {
        const auto b = rockerSwitches[i].getBounds();
        // For a 64-pixel switch the label is 84 wide and starts 10 pixels to its left. The side
        // borders set below take 16 each, which leaves 52 pixels for the text, 6 in from either
        // edge of the switch.
        switchLabels[i] = addLabel (rockerTexts[i], { b.getX() - 10, b.getY() + 60, b.getWidth() + 20, 16 }, darkLabelColour);
        // The caption is drawn inside the rocker's face, narrowed when it is wider ("OVERDRIVE"),
        // instead of running over the face's edges onto the frame.
        switchLabels[i]->setBorderSize ({ 1, 10 + rockerCaptionInset, 1, 10 + rockerCaptionInset });
        switchLabels[i]->setMinimumHorizontalScale (rockerCaptionMinimumScale);
    }
    const auto speakers = speakersSwitch.getBounds();
    addLabel ("SPEAKERS", { speakers.getX() - 20, speakers.getY() + 71, speakers.getWidth() + 40, 16 }, darkLabelColour);

    // Ten extra pixels on each side make room for words wider than the knob. The caption's top is
    // dy below the knob's bottom edge, so a negative dy, as for RATE, moves it up over the knob.
    const auto underKnob = [&] (torvel::TorvelKnob& knob, const juce::String& text, int dy, juce::uint32 colour) {
        const auto b = knob.getBounds();
        addLabel (text, { b.getX() - 10, b.getBottom() + dy, b.getWidth() + 20, 16 }, colour);
    };
    underKnob (overdriveAmountKnob, "OVERDRIVE", 0, darkLabelColour);
    underKnob (vibratoAmountKnob, "VIBRATO", 0, darkLabelColour);
    underKnob (vibratoRateKnob, "RATE", -1, darkLabelColour);
    underKnob (reverbAmountKnob, "REVERB", 0, darkLabelColour);
    underKnob (volumeKnob, "VOLUME", 0, darkLabelColour);
    underKnob (attackKnob, "ATTACK", 2, lightLabelColour);
    underKnob (releaseKnob, "RELEASE", 2, lightLabelColour);
    underKnob (leakageKnob, "LEAKAGE", 2, lightLabelColour);
    underKnob (biasKnob, "BIAS", 2, lightLabelColour);
    underKnob (keyClickKnob, "KEY CLICK", 2, lightLabelColour);
}
