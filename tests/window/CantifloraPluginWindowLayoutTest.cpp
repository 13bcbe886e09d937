// The plug-in window as it is built: where every panel, pedal and page component lies, which
// children start hidden, and pictures of the whole editor at scale 1 and 2 to look at.
#include "WindowTestSupport.h"

#include "controls/ControlCommand.h"
#include "controls/Snapshot.h"
#include "window/OpenGLAvailability.h"

#include <algorithm>

namespace
{
using windowtest::PluginWindowTest;
using Rect = juce::Rectangle<int>;

TEST_F (PluginWindowTest, EveryComponentLiesWhereThePanelPutsIt)
{
    open();
    auto& w = window();
    // The tiles are in signal panel order: 0 is echo, 1 is phaser and 2 is flanger. Their controls
    // are children of the tile, not of the window.
    auto& echo = w.routingWindow.tile (0);
    auto& phaser = w.routingWindow.tile (1);
    auto& flanger = w.routingWindow.tile (2);

    // A component, its expected bounds within its own parent, and the words that name it in a
    // failure message.
    struct Case
    {
        juce::Component* component;
        Rect bounds;
        const char* what;
    };
    // Bounds are relative to the parent, so controls in different pedals share numbers: the enable
    // switches of all three lie at 32, 24 in their tiles. A knob's label is 10 pixels wider than
    // the knob on each side: Overdrive Amount at x 125, 107 wide, has its label at 115, 127 wide.
    // The page labels start at -22 because they are centred on buttons much narrower than
    // themselves. An index of 1 in labelIn() picks the second label with that text, where a rocker
    // or the FX lamp has the first.
    std::vector<Case> cases = {
        { &w.overdriveAmountKnob, { 125, 285, 107, 103 }, "Overdrive Amount" },
        { &w.vibratoAmountKnob, { 229, 285, 107, 103 }, "Vibrato Amount" },
        { &w.vibratoRateKnob, { 337, 303, 65, 62 }, "Vibrato Rate" },
        { &w.reverbAmountKnob, { 405, 285, 107, 103 }, "Reverb Amount" },
        { &w.volumeKnob, { 509, 285, 107, 103 }, "Volume" },
        { &w.attackKnob, { 678, 275, 50, 50 }, "Attack" },
        { &w.releaseKnob, { 747, 275, 50, 50 }, "Release" },
        { &w.leakageKnob, { 644, 349, 50, 50 }, "Leakage" },
        { &w.biasKnob, { 713, 349, 50, 50 }, "Bias" },
        { &w.keyClickKnob, { 782, 349, 50, 50 }, "Key Click" },
        { &w.speakersSwitch, { 60, 300, 49, 70 }, "Speakers" },
        { &w.vibratoLink, { 322, 380, 51, 20 }, "link" },
        { &w.envelopePanel, { 625, 270, 228, 156 }, "envelope panel" },
        { &w.screws[0], { 628, 273, 12, 12 }, "screw 1" },
        { &w.screws[1], { 838, 273, 12, 12 }, "screw 2" },
        { &w.screws[2], { 628, 411, 12, 12 }, "screw 3" },
        { &w.screws[3], { 838, 411, 12, 12 }, "screw 4" },
        { &w.separators[0], { 36, 73, 829, 2 }, "upper separator" },
        { &w.separators[1], { 36, 252, 829, 2 }, "lower separator" },
        { &w.fxLamp, { 57, 510, 27, 64 }, "FX lamp" },
        { &w.indent, { 100, 452, 705, 178 }, "indent" },
        { &w.routingWindow, { 109, 460, 689, 175 }, "routing window" },
        { &w.embossedLogo, { 812, 497, 70, 86 }, "embossed logo" },
        { &w.keysButton, { 2, 457, 33, 56 }, "KEYS" },
        { &w.tuneButton, { 2, 513, 33, 56 }, "TUNE" },
        { &w.fxButton, { 2, 569, 33, 56 }, "FX" },
        { &w.keyboard, { 37, 456, 862, 168 }, "keyboard" },
        { &w.tuning, { 41, 458, 849, 164 }, "tuning" },
        { &echo, { -6, 5, 230, 152 }, "ECHO tile" },
        { &phaser, { 224, 5, 230, 152 }, "PHASER tile" },
        { &flanger, { 454, 5, 230, 152 }, "FLANGER tile" },
        { &w.echoEnableSwitch, { 32, 24, 35, 25 }, "Echo Enable" },
        { &w.echoRateKnob, { 28, 47, 59, 59 }, "Echo Rate" },
        { &w.echoFeedbackKnob, { 91, 47, 59, 59 }, "Echo Feedback" },
        { &w.echoMixKnob, { 154, 47, 59, 59 }, "Echo Mix" },
        { &w.echoSyncSwitch, { 19, 48, 20, 20 }, "Echo Sync" },
        { &w.phaserEnableSwitch, { 32, 24, 35, 25 }, "Phaser Enable" },
        { &w.phaserRateKnob, { 28, 47, 60, 59 }, "Phaser Rate" },
        { &w.phaserFeedbackKnob, { 91, 47, 60, 59 }, "Phaser Feedback" },
        { &w.phaserMixKnob, { 154, 47, 60, 59 }, "Phaser Mix" },
        { &w.flangerEnableSwitch, { 32, 24, 35, 25 }, "Flanger Enable" },
        { &w.flangerRateKnob, { 35, 50, 46, 50 }, "Flanger Rate" },
        { &w.flangerRegenKnob, { 98, 50, 46, 50 }, "Flanger Regen" },
        { &w.flangerMixKnob, { 161, 50, 46, 50 }, "Flanger Mix" },
        { labelIn (w, "SPEAKERS"), { 40, 371, 89, 16 }, "SPEAKERS label" },
        { labelIn (w, "OVERDRIVE", 1), { 115, 388, 127, 16 }, "OVERDRIVE knob label" },
        { labelIn (w, "VIBRATO", 1), { 219, 388, 127, 16 }, "VIBRATO knob label" },
        { labelIn (w, "RATE"), { 327, 364, 85, 16 }, "RATE label" },
        { labelIn (w, "REVERB", 1), { 395, 388, 127, 16 }, "REVERB knob label" },
        { labelIn (w, "VOLUME"), { 499, 388, 127, 16 }, "VOLUME label" },
        { labelIn (w, "ATTACK"), { 668, 327, 70, 16 }, "ATTACK label" },
        { labelIn (w, "RELEASE"), { 737, 327, 70, 16 }, "RELEASE label" },
        { labelIn (w, "LEAKAGE"), { 634, 401, 70, 16 }, "LEAKAGE label" },
        { labelIn (w, "BIAS"), { 703, 401, 70, 16 }, "BIAS label" },
        { labelIn (w, "KEY CLICK"), { 772, 401, 70, 16 }, "KEY CLICK label" },
        { labelIn (w, "ON"), { 47, 490, 47, 20 }, "ON label" },
        { labelIn (w, "FX"), { 47, 564, 47, 40 }, "FX lamp label" },
        { labelIn (w, "KEYS"), { -22, 469, 80, 30 }, "KEYS label" },
        { labelIn (w, "TUNE"), { -22, 525, 80, 30 }, "TUNE label" },
        { labelIn (w, "FX", 1), { -22, 581, 80, 30 }, "FX page label" },
        { labelIn (echo, "RATE"), { 18, 103, 79, 20 }, "echo RATE label" },
        { labelIn (echo, "FEEDBACK"), { 81, 103, 79, 20 }, "echo FEEDBACK label" },
        { labelIn (echo, "MIX"), { 144, 103, 79, 20 }, "echo MIX label" },
        { labelIn (phaser, "RATE"), { 18, 103, 80, 20 }, "phaser RATE label" },
        { labelIn (phaser, "FEEDBACK"), { 81, 103, 80, 20 }, "phaser FEEDBACK label" },
        { labelIn (phaser, "MIX"), { 144, 103, 80, 20 }, "phaser MIX label" },
        { labelIn (flanger, "RATE"), { 25, 103, 66, 20 }, "flanger RATE label" },
        { labelIn (flanger, "REGEN"), { 88, 103, 66, 20 }, "flanger REGEN label" },
        { labelIn (flanger, "MIX"), { 151, 103, 66, 20 }, "flanger MIX label" },
        { &w.nameLabel, { 73, 25, 150, 45 }, "product name" },
        { &w.linkArea, { 28, 25, 230, 46 }, "link area" },
        { &w.presetStripBox, { 319, 34, 322, 29 }, "preset strip" },
        { &w.prevButton, { 321, 35, 21, 12 }, "Prev" },
        { &w.nextButton, { 321, 49, 21, 12 }, "Next" },
        { &w.presetBox, { 342, 35, 202, 25 }, "preset box" },
        { &w.saveButton, { 545, 35, 31, 25 }, "Save" },
        { &w.deleteButton, { 577, 35, 31, 25 }, "Delete" },
        { &w.randomizerButton, { 609, 35, 31, 25 }, "Randomizer" },
        { &w.rightStripBox, { 762, 34, 92, 29 }, "right strip" },
        { &w.notificationsButton, { 767, 38, 20, 20 }, "Notifications" },
        { &w.notificationBadge, { 779, 35, 11, 16 }, "notification badge" },
        { &w.optionsButton, { 797, 38, 20, 20 }, "Options" },
        { &w.bypassSwitch, { 827, 38, 20, 20 }, "Bypass" },
    };

    // The rockers are 64 pixels apart within a group, with 50 more between the three octaves and
    // the rest: 201 + 64 + 50 = 315.
    const int rockerX[] = { 73, 137, 201, 315, 379, 443, 507, 571, 635, 699, 763 };
    const char* const rockerTexts[] = { "8'", "4'", "2'", "VOX I", "VOX II", "VOX III", "VOX IV", "VOX V", "OVERDRIVE", "VIBRATO", "REVERB" };
    for (size_t i = 0; i < 11; ++i)
    {
        cases.push_back ({ &w.rockerSwitches[i], { rockerX[i], 92, 64, 150 }, rockerTexts[i] });
        // The caption is centred on its rocker, 64 + 2 * 10 = 84 wide, and lies over it: y 152 is
        // within the rocker's 92 to 242.
        cases.push_back ({ labelIn (w, rockerTexts[i]), { rockerX[i] - 10, 152, 84, 16 }, rockerTexts[i] });
    }
    // These cover the full 900 by 626, so whichever of them is shown hides or dims the entire
    // panel, and the background reaches every edge.
    for (auto* overWindow : std::initializer_list<juce::Component*> { &w.loadingOverlay, &w.aboutWindow, &w.notificationWindow, &w.presetBrowser, &w.savePanel, &w.background })
        cases.push_back ({ overWindow, { 0, 0, 900, 626 }, "over the whole window" });

    for (const auto& c : cases)
    {
        // A label that was not found comes back as null, so this must stop the test before the
        // bounds are read.
        ASSERT_NE (c.component, nullptr) << c.what;
        EXPECT_EQ (c.component->getBounds(), c.bounds) << c.what;
    }
}

TEST_F (PluginWindowTest, TheTopBarShowsItsTitlesImagesAndTextsWithTheLogoFittedIntoItsSquare)
{
    // Only the name matters here: the test writes no such file, and the preset box is expected to
    // show the path without its folder and extension.
    organ.currentPreset = data.root().getChildFile ("Warm Pipes.qmp").getFullPathName();
    open();
    auto& w = window();
    struct Case
    {
        torvel::TorvelButton* button;
        const char* title;
    } const cases[] = { { &w.prevButton, "Prev Preset" }, { &w.nextButton, "Next Preset" }, { &w.saveButton, "Save Preset" }, { &w.deleteButton, "Delete Preset" }, { &w.randomizerButton, "Randomizer" }, { &w.notificationsButton, "Notifications" }, { &w.optionsButton, "Options" }, { &w.bypassSwitch, "Bypass" } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.button->getTitle(), c.title);
        EXPECT_TRUE (c.button->isVisible() && c.button->getParentComponent() == &w) << c.title;
        // Two image pixels for each design pixel, which keeps the buttons sharp when the editor is
        // opened at double size.
        EXPECT_EQ (c.button->imageScale, 2) << c.title;
        // The images are twice the button's size: lit while down, unlit otherwise.
        EXPECT_EQ (c.button->getNormalImage().getWidth(), 2 * c.button->getWidth()) << c.title;
        EXPECT_EQ (c.button->getDownImage().getHeight() / 2, c.button->getHeight()) << c.title;
        // JUCE compares images by the pixel data they share, not pixel by pixel, so this shows
        // that two separate images were set.
        EXPECT_NE (c.button->getNormalImage(), c.button->getDownImage()) << c.title;
    }
    EXPECT_TRUE (w.notificationsButton.getClickingTogglesState());
    EXPECT_EQ (w.presetBox.getTitle(), "Preset Box");
    EXPECT_EQ (w.presetBox.getLabelText(), "Warm Pipes");

    EXPECT_EQ (w.nameLabel.getText(), "CANTIFLORA");
    EXPECT_EQ (w.nameLabel.getName(), "pluginName");
    EXPECT_EQ (w.nameLabel.findColour (juce::Label::textColourId), juce::Colour (0xff252527));
    // The font is asked of the window's look and feel, as painting does. Being higher than JUCE's
    // default font shows that the product name gets a font of its own.
    EXPECT_GT (w.getLookAndFeel().getLabelFont (w.nameLabel).getHeight(), juce::Font().getHeight());

    ASSERT_NE (w.logo, nullptr);
    EXPECT_EQ (w.logo->getParentComponent(), &w);
    // A drawable is placed by its transform, so its own bounds have to be transformed before they
    // can be compared with the window's coordinates.
    const auto logoArea = w.logo->getDrawableBounds().transformedBy (w.logo->getTransform());
    const juce::Rectangle<float> square (38.0f, 30.0f, 35.0f, 35.0f);
    EXPECT_NEAR (logoArea.getCentreX(), square.getCentreX(), 0.01f);
    EXPECT_NEAR (logoArea.getCentreY(), square.getCentreY(), 0.01f);
    // The logo keeps its proportions: the longer side fills the 35 pixels, and the centre checks
    // above show that the space left on the shorter side is shared equally.
    EXPECT_NEAR (juce::jmax (logoArea.getWidth(), logoArea.getHeight()), 35.0f, 0.01f);

    EXPECT_EQ (w.notificationBadge.amount, 0);
    for (auto* passive : std::initializer_list<juce::Component*> { &w.background, &w.nameLabel, &w.presetStripBox, &w.rightStripBox, &w.notificationBadge })
    {
        // Both start as true, so the check passes only if the call really reports false. Clicks on
        // these parts have to fall through to what lies beneath.
        bool clicks = true, childClicks = true;
        passive->getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks || childClicks);
    }
}

TEST_F (PluginWindowTest, RebuildingTheTopBarLeavesOneSetOfComponentsUnderTheWindowsOverThePanel)
{
    open();
    auto& w = window();
    // Counts direct children only. The logo is the one drawable among them, so a second would be a
    // logo left over from an earlier build.
    const auto countDrawables = [&w] {
        int drawables = 0;
        for (auto* child : w.getChildren())
            drawables += dynamic_cast<juce::Drawable*> (child) != nullptr ? 1 : 0;
        return drawables;
    };
    const int children = w.getNumChildComponents();
    ASSERT_EQ (countDrawables(), 1);

    // Built twice more on top of the first build: every build has to remove what the one before it
    // added, or the child count below would grow.
    w.initTopBar();
    w.initTopBar();
    EXPECT_EQ (w.getNumChildComponents(), children);
    EXPECT_EQ (countDrawables(), 1);
    EXPECT_EQ (w.logo->getParentComponent(), &w);
    // A higher child index is nearer the front. Components added again would normally land on top,
    // so a rebuild has to put the logo back beneath the windows that cover the panel.
    EXPECT_LT (w.getIndexOfChildComponent (w.logo.get()), w.getIndexOfChildComponent (&w.aboutWindow));
    // initTopBar() empties the lists of knobs and switches and enters only its own Bypass switch.
    // On its own it leaves them incomplete; initUI() has to follow to fill them again.
    ASSERT_EQ (w.buttons.size(), 1);
    EXPECT_EQ (w.buttons[0], &w.bypassSwitch);
    EXPECT_TRUE (w.knobs.isEmpty());
    EXPECT_EQ (w.bypassSwitch.getBounds(), Rect (827, 38, 20, 20));

    // The full build brings back all 17 switches and 19 knobs without adding a child, so it too
    // can be repeated on a living window.
    w.initUI();
    EXPECT_EQ (w.getNumChildComponents(), children);
    EXPECT_EQ (w.buttons.size(), 17);
    EXPECT_EQ (w.knobs.size(), 19);
}

TEST_F (PluginWindowTest, TheBypassSwitchWritesAndShowsItsParameterAndStaysOutOfTheLockCommands)
{
    open();
    auto& w = window();
    auto& bypass = *organ.params.bypass;
    EXPECT_EQ (w.bypassSwitch.parameter, &bypass);
    const bool wasOn = bypass.getValue() >= 0.5f;
    EXPECT_EQ (w.bypassSwitch.getToggleState(), wasOn);
    {
        // The recorder lives only in this block, so the change made from outside further down is
        // not part of what it checks.
        windowtest::GestureRecorder recorder (bypass);
        w.bypassSwitch.triggerClick();
        messagepump::drain();
        EXPECT_EQ (recorder.events, "bve");
        EXPECT_EQ (bypass.getValue(), wasOn ? 0.0f : 1.0f);
    }
    // Sets the parameter back without touching the switch, as a host would. The switch can then
    // only return to its first state through the refresh.
    bypass.setValueNotifyingHost (wasOn ? 1.0f : 0.0f);
    pumpFor (200);
    EXPECT_EQ (w.bypassSwitch.getToggleState(), wasOn);

    // Held locked, so that the randomizer passes it by, but never badged, listed or unlocked.
    EXPECT_TRUE (w.bypassSwitch.commands.locked);
    // The command is given on one knob but acts on every control in the window's lists. Bypass is
    // in those lists, so it has to be left out explicitly.
    w.volumeKnob.popupMenuCallback (torvel::ControlMenuId::lockAll);
    messagepump::drain();
    EXPECT_TRUE (w.bypassSwitch.commands.locked);
    EXPECT_FALSE (w.bypassSwitch.lockBadge.isVisible());
    EXPECT_FALSE (organ.lockedParameters.contains ("Bypass"));
    // Volume is the counter-check: without it, a lock command that did nothing would pass the
    // Bypass checks too.
    EXPECT_TRUE (organ.lockedParameters.contains ("Volume"));

    w.volumeKnob.popupMenuCallback (torvel::ControlMenuId::unlockAll);
    messagepump::drain();
    // Unlocking everything empties the processor's list and still leaves the Bypass switch locked,
    // so its lock is not taken from that list.
    EXPECT_TRUE (w.bypassSwitch.commands.locked);
    EXPECT_FALSE (w.bypassSwitch.lockBadge.isVisible());
    EXPECT_TRUE (organ.lockedParameters.isEmpty());
}

TEST_F (PluginWindowTest, KnobsAndSwitchesAreListedOnceEachWithTheirParameters)
{
    open();
    auto& w = window();
    EXPECT_EQ (w.knobs.size(), 19);
    EXPECT_EQ (w.buttons.size(), 17);
    juce::StringArray names;
    for (auto* knob : w.knobs)
        names.add (knob->parameter->getName (50));
    for (auto* button : w.buttons)
        names.add (button->parameter->getName (50));
    // One comparison for all 36 names, knobs before switches, so a missing, doubled or reordered
    // entry fails. Bypass leads the switches because the top bar enters it before the panel adds
    // its own.
    EXPECT_EQ (names.joinIntoString ("|"),
               "Overdrive Amount|Vibrato Amount|Vibrato Rate|Reverb Amount|Volume|Attack|Release|Leakage|Bias|Key Click|"
               "Echo Rate|Echo Feedback|Echo Mix|Phaser Rate|Phaser Feedback|Phaser Mix|Flanger Rate|Flanger Regen|Flanger Mix|"
               "Bypass|Octave 8|Octave 4|Octave 2|VOX I|VOX II|VOX III|VOX IV|VOX V|Overdrive|Vibrato|Reverb|Speakers|"
               "Echo Enable|Echo Sync|Phaser Enable|Flanger Enable");
}

TEST_F (PluginWindowTest, TheWindowsOverThePanelStartHiddenAndOnlyTheStoredPageShows)
{
    // The stored page number and which of the three pages may then show: 0 is the keyboard, 1 the
    // tuning and 2 the effects.
    struct Case
    {
        int page;
        bool keyboard, tuning, fx;
    } const cases[] = { { 0, true, false, false }, { 1, false, true, false }, { 2, false, false, true } };
    for (const auto& c : cases)
    {
        // Set before opening, since it is the stored page that the new window has to start on.
        organ.page = c.page;
        open();
        auto& w = window();
        for (auto* hidden : std::initializer_list<juce::Component*> { &w.loadingOverlay, &w.aboutWindow, &w.notificationWindow, &w.presetBrowser, &w.savePanel })
        {
            EXPECT_EQ (hidden->getParentComponent(), &w);
            EXPECT_FALSE (hidden->isVisible());
        }
        EXPECT_EQ (w.keyboard.isVisible(), c.keyboard) << c.page;
        EXPECT_EQ (w.tuning.isVisible(), c.tuning) << c.page;
        // The FX page is not one component but several children of the window, its ON label among
        // them, so each has to be shown and hidden with the page.
        for (auto* fxPart : std::initializer_list<juce::Component*> { &w.routingWindow, &w.indent, &w.fxLamp, &w.embossedLogo, labelIn (w, "ON") })
            EXPECT_EQ (fxPart->isVisible(), c.fx) << c.page;
        EXPECT_EQ (w.keysButton.getToggleState(), c.page == 0);
        EXPECT_EQ (w.tuneButton.getToggleState(), c.page == 1);
        EXPECT_EQ (w.fxButton.getToggleState(), c.page == 2);
        EXPECT_EQ (w.keysLabel->findColour (juce::Label::textColourId), juce::Colour (c.page == 0 ? 0xffffac5c : 0xffc1c1c1));
        // Closed before the next page number is set, so that every case checks a newly built
        // window and not a page change in an open one.
        editor.reset();
    }
}

TEST_F (PluginWindowTest, ThePresetBrowserIsHandedTheProductsPresetRoot)
{
    open();
    const auto& browser = window().presetBrowser;
    // The size is asserted first, because the reference to entry 0 below needs an entry to exist.
    ASSERT_EQ (browser.getLibraryRoots().size(), 1);
    const auto& root = browser.getLibraryRoots().getReference (0);
    EXPECT_EQ (root.folder, data.presetRoot());
    // The root is a folder that holds banks and not a bank itself, so it carries no bank name.
    // "Factory" is named as its default bank.
    EXPECT_TRUE (root.bankName.isEmpty());
    EXPECT_EQ (root.defaultBank, "Factory");
    EXPECT_FALSE (root.isBank);
    EXPECT_TRUE (root.editable);
    EXPECT_EQ (browser.getPresetRootPath(), data.presetRoot().getFullPathName());
    EXPECT_EQ (browser.getBounds(), Rect (0, 0, 900, 626));
}

TEST_F (PluginWindowTest, NoOpenGLContextByDefault)
{
    open();
    EXPECT_FALSE (window().isOpenGLAttached());
}

TEST_F (PluginWindowTest, WithTheOptionOnASoftwareOpenGLLeavesThePaintingToTheFramework)
{
    // The test display's OpenGL is Mesa's, drawn by llvmpipe.
    ASSERT_EQ (OpenGLAvailability::displayRenderer(), OpenGLAvailability::Renderer::software);
    // The premise of the test: with a hardware renderer the expectation below would not apply, so
    // the test stops here instead of reporting a false failure there.
    ASSERT_TRUE (data.settingsFolder().createDirectory());
    // The option is written before the window is opened, so that opening it finds the option on.
    ASSERT_TRUE (data.settingsFolder().getChildFile ("Quillmoore.qms").replaceWithText ("<QUILLMOORE_GLOBAL_SETTINGS QM-AccelerateGUI=\"1\"/>\n"));
    open();
    EXPECT_FALSE (window().isOpenGLAttached());
    EXPECT_TRUE (window().productInfo.getGlobalBool ("QM-AccelerateGUI", false));
    // The option was read as on by both the window and the processor, so it is the software
    // renderer that keeps the context from being attached, not a setting that was missed.
    EXPECT_TRUE (organ.accelerateGui);

    // Shown for a moment on the display, painting with the framework's renderer.
    editor->addToDesktop (0);
    editor->setVisible (true);
    // Painting happens through messages, so the window needs this time to be drawn on the display
    // before it is closed.
    pumpFor (500);
    editor.reset();
}

TEST_F (PluginWindowTest, EveryRockerCaptionLiesInsideItsRockersFace)
{
    // The rocker is 64 pixels wide, its caption label 84 centred on it; the face keeps 6 pixels
    // from each side of the rocker. "OVERDRIVE" is the widest caption.
    constexpr int labelOverhang = 10;
    // In label coordinates the face runs from 10 + 6 = 16 to 84 - 16 = 68. The checks allow one
    // pixel more for soft glyph edges: 15 to 69 at scale 1, 30 to 138 at scale 2.
    constexpr int faceInset = 6;
    for (const double scale : { 1.0, 2.0 })
    {
        organ.windowScale = scale;
        open();
        // The shortest caption, the widest, and some between. Texts that also label a knob find
        // the rocker's label, which comes first.
        for (const char* text : { "8'", "VOX III", "OVERDRIVE", "VIBRATO", "REVERB" })
        {
            auto* label = PluginWindowTest::labelIn (window(), text);
            ASSERT_NE (label, nullptr) << text;
            // Drawn at the scale itself, so the picture is 84 pixels wide at scale 1 and 168 at
            // scale 2, and the limits are multiplied to match.
            const auto image = label->createComponentSnapshot (label->getLocalBounds(), true, static_cast<float> (scale));
            // Starts inside out: a label that draws nothing leaves inkRight at -1, below inkLeft,
            // and is caught by the assertion after the loops instead of passing both limits.
            int inkLeft = image.getWidth(), inkRight = -1;
            // Any pixel that is not fully transparent counts as ink. This relies on the label
            // having no background of its own, which would otherwise fill the whole width.
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (image.getPixelAt (x, y).getAlpha() > 0)
                    {
                        inkLeft = std::min (inkLeft, x);
                        inkRight = std::max (inkRight, x);
                    }
            ASSERT_GE (inkRight, inkLeft) << text << " drew nothing";
            EXPECT_GE (inkLeft, static_cast<int> ((labelOverhang + faceInset - 1) * scale)) << text << " at scale " << scale;
            EXPECT_LE (inkRight, static_cast<int> ((label->getWidth() - labelOverhang - faceInset + 1) * scale)) << text << " at scale " << scale;
        }
        editor.reset();
    }
}

TEST_F (PluginWindowTest, PicturesOfTheEditorAtScaleOneAndTwo)
{
    // The keyboard page and the FX page, each at both scales, with the file its picture is saved
    // to.
    struct Case
    {
        double scale;
        int page;
        const char* file;
    } const cases[] = { { 1.0, 0, "window-keys-1x.png" }, { 2.0, 0, "window-keys-2x.png" }, { 1.0, 2, "window-fx-1x.png" }, { 2.0, 2, "window-fx-2x.png" } };
    for (const auto& c : cases)
    {
        organ.windowScale = c.scale;
        organ.page = c.page;
        open();
        // The editor itself grows with the scale, so the second and fourth pictures are 1800 by
        // 1252 without any scale being given here.
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        controlstest::saveSnapshot (*editor, c.file);
        // The skin's background covers the window, so no pixel keeps the window's plain fill.
        const auto plain = juce::Colour (CantifloraPluginWindow::backgroundColour);
        int plainPixels = 0;
        // Every seventh pixel each way is enough to find an uncovered area and much faster than
        // all of them: at scale 1 that is 129 columns by 90 rows, 11610 samples.
        for (int y = 0; y < image.getHeight(); y += 7)
            for (int x = 0; x < image.getWidth(); x += 7)
                plainPixels += image.getPixelAt (x, y) == plain ? 1 : 0;
        // A few matches are allowed, because the skin may happen to contain the same colour; a gap
        // in the background would give far more.
        EXPECT_LT (plainPixels, 10) << c.file;
        editor.reset();
    }
}
} // namespace
