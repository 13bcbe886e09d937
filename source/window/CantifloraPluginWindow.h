#pragma once

#include "../controls/ComboboxSubmenu.h"
#include "../controls/HorizontalSeparator.h"
#include "../controls/Link.h"
#include "../controls/LoadingOverlay.h"
#include "../controls/RoundedBox.h"
#include "../controls/TorvelButton.h"
#include "../controls/TorvelKnob.h"
#include "../controls/TorvelLabel.h"
#include "../controls/TorvelMidiKeyboardComponent.h"
#include "../controls/TorvelTopBox.h"
#include "../controls/TorvelTopNotificationAmount.h"
#include "../core/ProductInfo.h"
#include "../presets/PresetBrowser.h"
#include "../presets/PresetSaveWindow.h"
#include "AboutWindow.h"
#include "CantifloraTuning.h"
#include "NotificationWindow.h"
#include "RoutingWindow.h"
#include "WindowGestures.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <array>
#include <memory>

class CantifloraEditor;
class CantifloraProcessor;
class SharedData;

/** The editor's one content component: the instrument panel, the pages along the bottom (the
    on-screen keyboard, the tuning page, the pedals) and the windows that open over it, always laid
    out at 900 by 626 pixels in its own coordinates (the editor scales it). It lives exactly as long
    as its editor.

    Every knob and switch keeps a plain pointer to its parameter; the window is their listener and
    writes the parameter inside a change gesture, and its refresh timer (the processor's refresh
    interval) reads the parameters back, so host automation, preset loads and learned controllers
    show. The controls' lock and MIDI-learn commands arrive here as action messages and are turned
    into the processor's locked list and MIDI-learn state. Message thread. */
class CantifloraPluginWindow final : public juce::Component,
                                     public juce::MultiTimer,
                                     public juce::Slider::Listener,
                                     public juce::Button::Listener,
                                     public juce::ComboBox::Listener,
                                     public juce::ChangeListener,
                                     public juce::ActionListener,
                                     public juce::OpenGLRenderer
{
public:
    /** Called by the editor only, with the editor that owns it. */
    CantifloraPluginWindow (CantifloraProcessor& processor, CantifloraEditor& editor);
    ~CantifloraPluginWindow() override;

    static constexpr int windowWidth = 900;
    static constexpr int windowHeight = 626;
    static constexpr juce::uint32 backgroundColour = 0xff2b2c2b;
    static constexpr juce::uint32 switchLabelOnColour = 0xffbd7000;
    static constexpr juce::uint32 switchLabelOffColour = 0xff262526;
    static constexpr juce::uint32 pageLabelSelectedColour = 0xffffac5c;
    static constexpr juce::uint32 pageLabelColour = 0xffc1c1c1;
    static constexpr int refreshTimerId = 0;
    static constexpr int lockTimerId = 1;
    static constexpr int lockDelayMs = 1000;
    static constexpr int numRockerSwitches = 11;
    static constexpr juce::uint32 topBarTextColour = 0xff252527;
    static constexpr int presetBrowserWidth = 850;
    static constexpr int presetBrowserHeight = 500;

    /** The top bar's button images, each pair lit (the down image) then unlit (the normal one). */
    enum TopBarImage
    {
        prevOn,
        prevOff,
        nextOn,
        nextOff,
        saveOn,
        saveOff,
        deleteOn,
        deleteOff,
        randomOn,
        randomOff,
        bellOn,
        bellOff,
        moreOn,
        moreOff,
        bypassOn,
        bypassOff,
        numTopBarImages
    };

    /** Fills the whole window with its background colour. */
    void paint (juce::Graphics& g) override;

    /** Builds (or, after a skin change, rebuilds) the top bar: the skin background, the logo and
        product name, the preset controls and the buttons on the right. Empties the knob and
        button lists; the Bypass switch is the first entry, initUI adds the rest. */
    void initTopBar();
    /** Builds (or, after a skin change, rebuilds) the panel, the pedals and the pages. */
    void initUI();

    /** Shows the components of the current page (the processor's page: 0 KEYS, 1 TUNE, 2 FX). */
    void updatePageVisibility();
    /** Recolours the page, lamp and switch labels whose state changed (all of them when forced). */
    void updateLabelColours (bool force);
    /** Takes the locks the user set or cleared on the controls since they last showed the
        processor's locked list into that list, one entry per control changed; every other entry
        stays as it is (also one that names no control). */
    void collectLockedParameters();
    /** Makes every control with the lock feature show the processor's locked list: locked when
        the list names its parameter, unlocked when it does not. */
    void applyLockedParameters();
    /** The controls follow a locked list that changed under them (a state the host restored),
        keeping any lock the user changed meanwhile: collect, then apply. Tells the host only of
        the user's changes. */
    void followLockedParameters();

    /** Rebuilds the options menu from the processor's options and the settings stores. */
    void initMorePopupMenu();
    /** Rebuilds the options menu and shows it under the Options button; returns at once. */
    void showMoreMenu();
    /** Gives every unlocked panel knob and switch a random value and shuffles the pedal order. */
    void randomize();
    /** Re-renders the skin for the processor's brightness and contrast behind the loading overlay;
        the top bar and the panel are rebuilt from the new images once they are in place. */
    void updateGraphics();
    /** True while a re-render that this window asked for has not been shown yet. */
    bool isSkinUpdatePending() const noexcept { return skinUpdatesPending > 0; }
    /** Clicks on the case knock (with the "Case Sound" option on); every click closes the knobs'
        value bubbles. */
    void mouseDown (const juce::MouseEvent& event) override;
    /** True for a point of the design space on the organ's case: the top strip, both sides and the
        band between the panel and the pages. */
    static bool isOnCase (juce::Point<int> position) noexcept;

    /** The window sizes the options menu offers, as scales. */
    static constexpr double smallScale = 0.75;
    static constexpr double largeScale = 1.25;
    /** The level the randomizer leaves the volume at (normalised). */
    static constexpr double randomizedVolume = 0.7;
    /** Opens the save panel for the current preset (the top bar's Save Preset button). */
    void openSavePanel();
    /** The save panel's callback: the processor writes its state to the details' file, the browser
        adds the metadata, and the file becomes the current preset of the processor, the preset
        box and the browser. A failure is returned and changes none of them. */
    juce::Result savePresetFromPanel (const torvel::PresetSaveWindow::SaveDetails& details);

    /** The Delete Preset button: asks whether to move the current preset file to the trash, naming
        it and its folder, and does so on "OK"; nothing without a deletable current preset. */
    void deleteCurrentPreset();
    /** The file at path when the top bar may delete it: an existing ".qmp" file that lies inside
        the preset root also once every link is resolved; else an empty File. */
    juce::File deletablePresetFile (const juce::String& path) const;
    /** The confirmed delete: checks the file again, moves it to the trash and refreshes the
        library, or reports why it did not move. */
    void trashPresetFile (const juce::File& file);

    /** Fills the link menu afresh: the maker's page, a separator, the five community pages. */
    void initLinkMenu();
    /** The link area's click: rebuilds the link menu and shows it under the area; returns at once. */
    void showLinkMenu();

    /** True when the OpenGL context is attached to the window: the "QM-AccelerateGUI" option is on
        and the display draws OpenGL in hardware (OpenGLAvailability). */
    bool isOpenGLAttached() const noexcept { return openGLContext.getTargetComponent() == this; }

    void newOpenGLContextCreated() override {}
    void openGLContextClosing() override {}
    void renderOpenGL() override {}
    void timerCallback (int timerId) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox*) override {}
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void actionListenerCallback (const juce::String& message) override;

    /** Members, in the order in which they are built. */
    torvel::LoadingOverlay loadingOverlay;
    AboutWindow aboutWindow;
    torvel::NotificationWindow notificationWindow { 300 };
    torvel::PresetBrowser presetBrowser;
    torvel::PresetSaveWindow savePanel;
    juce::ImageComponent background;
    std::array<juce::Image, numTopBarImages> topBarImages;
    std::unique_ptr<juce::Drawable> logo;
    juce::Label nameLabel;
    torvel::TorvelButton linkArea;
    torvel::TorvelTopBox presetStripBox, rightStripBox;
    torvel::TorvelTopNotificationAmount notificationBadge;
    torvel::ComboboxSubmenu presetBox;
    torvel::TorvelButton prevButton, nextButton, saveButton, deleteButton, randomizerButton;
    torvel::TorvelButton notificationsButton, optionsButton, bypassSwitch;

    juce::Array<torvel::TorvelKnob*> knobs;
    torvel::TorvelKnob overdriveAmountKnob, vibratoAmountKnob, vibratoRateKnob, reverbAmountKnob, volumeKnob;
    torvel::TorvelKnob attackKnob, releaseKnob, leakageKnob, biasKnob, keyClickKnob;

    juce::Array<torvel::TorvelButton*> buttons;
    std::array<torvel::TorvelButton, numRockerSwitches> rockerSwitches;
    torvel::TorvelButton speakersSwitch;

    std::array<HorizontalSeparator, 2> separators;
    Link vibratoLink;

    juce::OwnedArray<TorvelLabel> panelLabels;
    juce::OwnedArray<TorvelLabel> pageLabels;
    std::array<TorvelLabel*, numRockerSwitches> switchLabels {};
    TorvelLabel* keysLabel = nullptr;
    TorvelLabel* tuneLabel = nullptr;
    TorvelLabel* fxLabel = nullptr;
    std::array<int, numRockerSwitches> shownSwitchStates;
    int shownPage = -1;

    juce::ImageComponent indent;
    RoutingWindow routingWindow;
    torvel::TorvelButton fxLamp;

    juce::OwnedArray<TorvelLabel> lampLabels;
    juce::OwnedArray<TorvelLabel> echoLabels;
    juce::OwnedArray<TorvelLabel> phaserLabels;
    juce::OwnedArray<TorvelLabel> flangerLabels;
    TorvelLabel* onLabel = nullptr;
    int shownLampState = -1;
    int appliedEchoSync = -1;

    torvel::TorvelKnob echoRateKnob, echoFeedbackKnob, echoMixKnob;
    torvel::TorvelKnob phaserRateKnob, phaserFeedbackKnob, phaserMixKnob;
    torvel::TorvelKnob flangerRateKnob, flangerRegenKnob, flangerMixKnob;
    torvel::TorvelButton echoEnableSwitch, echoSyncSwitch, phaserEnableSwitch, flangerEnableSwitch;
    torvel::TorvelButton keysButton, fxButton, tuneButton;

    juce::ImageComponent embossedLogo;
    std::array<juce::ImageComponent, 4> screws;
    torvel::RoundedBox envelopePanel;

    CantifloraTuning tuning;
    juce::Random random;
    /** The options menu, rebuilt before every showing. */
    juce::PopupMenu moreMenu;
    /** The logo's menu of web links, rebuilt by every top-bar run and before every showing. */
    juce::PopupMenu linkMenu;
    ProductInfo productInfo;
    /** True once the bell has shown the window's own warning. */
    bool isWarningSeen = false;
    torvel::TorvelMidiKeyboardComponent keyboard;

private:
    void loadTopBarImages();
    /** Parts of initTopBar. */
    void initLogoAndName();
    void initPresetControls();
    void initRightButtons();
    /** The preset box's click: the browser follows the processor's preset and opens. */
    void openPresetBrowser();
    /** The browser picked a preset: the processor loads it and the controls show it. */
    void loadPresetFromBrowser();
    /** Has the processor load a preset file and the controls show the result. A file that is not
        loaded changes nothing (neither the sound nor the processor's preset, and the host hears
        of nothing), and a message box tells the user why; false then. */
    bool loadPresetFile (const juce::String& path);
    /** A plain top-bar image button at x, y, half its image's size. */
    void placeTopBarButton (torvel::TorvelButton& button, TopBarImage normal, TopBarImage down, int x, int y, const juce::String& title);

    /** Parts of initUI, one per area of the window. */
    void initSwitches (const SharedData& skin);
    void initMainKnobs (const SharedData& skin);
    void initDecor (const SharedData& skin);
    void initFxPage (const SharedData& skin);
    void initPedals (const SharedData& skin);
    void initPageButtons (const SharedData& skin);
    void configureControls();
    void initPanelLabels();
    void initPedalLabels();
    void initPageLabels();
    void initKeyboardAndTuning();
    void applyEchoSyncStepping();

    /** The bell's click: fills the notifications window from the fetcher and shows it. */
    void showNotificationList();
    /** Follows the unread count and the notifications window on the refresh timer. */
    void refreshNotificationBell();
    /** True while the organ plays with a part left out for want of a thread (its reverb and
        speakers short) and the bell has not shown the warning yet. */
    bool hasUnseenWarning() const;
    /** What the badge counts: the fetcher's unread notice, an unseen warning and the notices of
        kept files that no bell has shown yet. */
    int unreadCount() const;
    /** Parts of initMorePopupMenu. */
    void addStandaloneItems();
    void addSoundItems();
    void addStateItems();
    void addDesktopItems();
    void addSkinMenu();
    void addWindowSizeItems();
    void addLinkItems();
    void setOversampling (int index);
    void setSkinAdjustment (float newBrightness, float newContrast);
    void setWindowScale (double scale);
    void setLeftHandedMouse (bool isLeftHanded);
    void setAcceleratedGui (bool isAccelerated);
    void skinRendered();
    /** True when the control must keep its value: locked from any source. */
    bool isLocked (const torvel::ControlCommandState& commands, const juce::RangedAudioParameter* parameter) const;

    /** The master switch of the three pedals. */
    void fxLampClicked();
    void selectPage (int page);
    void refresh();
    void pushLearnedControllers();
    void setLearnTarget();
    void removeLearnedControllers();
    /** Index of parameter in the processor's list, -1 when it is not there. */
    int indexOf (const juce::RangedAudioParameter* parameter) const;

    CantifloraProcessor& processor;
    CantifloraEditor& editor;
    juce::OpenGLContext openGLContext;
    /** Skin re-renders asked for and not yet shown. */
    int skinUpdatesPending = 0;
    /** The gestures of the panel's knob drags. */
    WindowGestures gestures;
    /** The processor's locked list as the controls last showed it; a control whose lock differs
        from it was changed by the user. */
    juce::StringArray shownLockedParameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CantifloraPluginWindow)
};
