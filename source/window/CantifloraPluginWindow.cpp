/*
 * Assembles the plug-in window once, then keeps its page and label display in step with the
 * processor. The constructor builds the top bar, the panel and the pages, starts the refresh timer
 * and lays the hidden overlay windows on top; the destructor ends open gestures before it takes
 * the rest down. The current page is read from the processor on each call, while the shown values
 * remember what was last painted, so unforced label updates touch only what changed.
 */
#include "CantifloraPluginWindow.h"

#include "../controls/SharedData.h"
#include "../core/CantifloraProcessor.h"
#include "CantifloraEditor.h"
#include "CantifloraWindowHalf.h"
#include "OpenGLAvailability.h"

// Members are built in declaration order, and editor is declared after routingWindow and tuning,
// so the initialisers must read the ownerEditor parameter and not the member.
CantifloraPluginWindow::CantifloraPluginWindow (CantifloraProcessor& owner, CantifloraEditor& ownerEditor)
    : routingWindow (owner, *ownerEditor.getWindowHalf().sharedData, ownerEditor.getWindowHalf().lookAndFeel)
    , tuning (owner, *ownerEditor.getWindowHalf().sharedData)
    , keyboard (owner.keyboardState, juce::KeyboardComponentBase::horizontalKeyboard)
    , processor (owner)
    , editor (ownerEditor)
{
    // No real toggle state (0 or 1) equals -1, so a switch that has not been coloured yet counts
    // as changed.
    shownSwitchStates.fill (-1);
    loadingOverlay.setAlwaysOnTop (true);

    // The option asks for OpenGL; a display that draws it in software gets the framework's
    // renderer, which paints faster there, and the option stays as the user left it.
    if (productInfo.getGlobalBool ("QM-AccelerateGUI", false) && OpenGLAvailability::canPaintInHardware())
    {
        // Renderer and multisampling must be set before the context is attached.
        openGLContext.setRenderer (this);
        openGLContext.setMultisamplingEnabled (true);
        // The window has no parent yet, so the top-level component is the window itself, which is
        // what isOpenGLAttached compares with.
        openGLContext.attachTo (*getTopLevelComponent());
    }
    if (auto* peer = getPeer())
        peer->setCurrentRenderingEngine (0);

    setSize (windowWidth, windowHeight);
    setOpaque (true);

    loadTopBarImages();
    // This must run before initUI, because it empties the control lists that initUI then fills.
    initTopBar();
    initUI();
    initMorePopupMenu();

    startTimer (refreshTimerId, processor.refreshIntervalMs);

    // Added after the panel so that they lie in front of it; addChildComponent leaves them hidden.
    for (auto* window : std::initializer_list<juce::Component*> { &aboutWindow, &notificationWindow, &presetBrowser, &savePanel, &loadingOverlay })
    {
        window->setBounds (getLocalBounds());
        addChildComponent (window);
    }
    // The browser's library is the product's preset root.
    if (! presetBrowser.hasLibraryRoot())
        presetBrowser.addLibraryRoot (torvel::PresetBrowser::makeDefaultRoot (productInfo.getPresetsFolder()));
    setLookAndFeel (&editor.getWindowHalf().lookAndFeel);
}

CantifloraPluginWindow::~CantifloraPluginWindow()
{
    // A drag the host cut short by closing the editor still ends its gesture.
    gestures.endAll();
    tuning.gestures.endAll();
    setLookAndFeel (nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    stopTimer (refreshTimerId);
    stopTimer (lockTimerId);
    // Ends rendering while this object, the context's renderer, is still whole.
    openGLContext.detach();
}

void CantifloraPluginWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void CantifloraPluginWindow::initUI()
{
    // Clearing deletes the labels, so a plain pointer to one is stale until it is set again;
    // updateLabelColours follows such pointers and therefore runs only after the label steps
    // below.
    panelLabels.clear();
    pageLabels.clear();
    lampLabels.clear();
    echoLabels.clear();
    phaserLabels.clear();
    flangerLabels.clear();

    const auto& skin = *editor.getWindowHalf().sharedData;
    initSwitches (skin);
    initMainKnobs (skin);
    initDecor (skin);
    initFxPage (skin);
    initPedals (skin);
    initPageButtons (skin);
    configureControls();
    // A new window shows the controllers learned before it was opened.
    pushLearnedControllers();
    initPanelLabels();
    initPedalLabels();
    initPageLabels();

    updateLabelColours (true);
    startTimer (lockTimerId, lockDelayMs);
    initKeyboardAndTuning();
    updatePageVisibility();
}

void CantifloraPluginWindow::updatePageVisibility()
{
    const int page = processor.page;
    keyboard.setVisible (page == 0);
    tuning.setVisible (page == 1);
    for (auto* component : std::initializer_list<juce::Component*> { &routingWindow, &indent, &fxLamp, &embossedLogo })
        component->setVisible (page == 2);
    for (auto* label : lampLabels)
        label->setVisible (page == 2);

    // Without notification, so that showing a page does not come back as a button click.
    keysButton.setToggleState (page == 0, juce::dontSendNotification);
    tuneButton.setToggleState (page == 1, juce::dontSendNotification);
    fxButton.setToggleState (page == 2, juce::dontSendNotification);
}

void CantifloraPluginWindow::updateLabelColours (bool force)
{
    const int page = processor.page;
    // keysLabel is tested for all three, so the page labels must be set together.
    if (keysLabel != nullptr && (force || page != shownPage))
    {
        shownPage = page;
        TorvelLabel* labels[] = { keysLabel, tuneLabel, fxLabel };
        for (int i = 0; i < 3; ++i)
            labels[i]->setColour (juce::Label::textColourId, juce::Colour (i == page ? pageLabelSelectedColour : pageLabelColour));
    }

    const int lampState = fxLamp.getToggleState() ? 1 : 0;
    // A lamp change on another page is not recorded, so it still differs from shownLampState and
    // is painted once page 2 is back.
    if (onLabel != nullptr && (force || (page == 2 && lampState != shownLampState)))
    {
        shownLampState = lampState;
        onLabel->setColour (juce::Label::textColourId, juce::Colour (lampState == 1 ? pageLabelSelectedColour : pageLabelColour));
    }

    for (size_t i = 0; i < rockerSwitches.size(); ++i)
    {
        const int state = rockerSwitches[i].getToggleState() ? 1 : 0;
        if (switchLabels[i] != nullptr && (force || state != shownSwitchStates[i]))
        {
            shownSwitchStates[i] = state;
            switchLabels[i]->setColour (juce::Label::textColourId, juce::Colour (state == 1 ? switchLabelOnColour : switchLabelOffColour));
        }
    }
}
