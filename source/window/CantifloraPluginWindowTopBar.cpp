// The top bar of the plug-in window: the skin background, the logo and product name, the preset
// strip (previous, next, the preset box, save, delete, randomize) and, on the right, the
// notifications bell with its badge, the options button and the Bypass switch.
#include "CantifloraPluginWindow.h"
#include "SavedStateWatch.h"

#include "../controls/Dialogs.h"
#include "../controls/SharedData.h"
#include "../core/CantifloraProcessor.h"
#include "../core/DiskPaths.h"
#include "../core/EmbeddedResources.h"
#include "CantifloraEditor.h"
#include "CantifloraWindowHalf.h"

#include <iterator>
#include <utility>

namespace
{
// Builds the bar from embedded images, which loadTopBarImages has to load before initTopBar hands
// them to the buttons. initTopBar also runs again after each change of the skin, so its steps have
// to bear repeating on components that are already in the window. Positions are chained from left
// to right, each group starting from the edge of a control placed before it. A preset picked in
// the browser goes through loadPresetFromBrowser to the processor, and the preset box takes the
// new name only when the load succeeded.
constexpr int skinScale = 2;
constexpr int presetRowY = 35;
constexpr int rightRowY = 38;
constexpr juce::uint32 stripFillColour = 0xff232323;
constexpr juce::uint32 stripOutlineColour = 0xff0a0a0b;
constexpr juce::uint32 stripShadowColour = 0xff333535;
constexpr float stripShadowAlpha = 0.7f;

void paintAsStrip (torvel::TorvelTopBox& box, juce::Rectangle<int> bounds)
{
    box.setBounds (bounds);
    box.fillColour = juce::Colour (stripFillColour);
    box.shadowColour = juce::Colour (stripShadowColour).withAlpha (stripShadowAlpha);
    box.outlineColour = juce::Colour (stripOutlineColour);
    // Setting the colours does not by itself redraw a box that is already on screen, so the
    // repaint is asked for here.
    box.repaint();
}

/** Half the image's size at x, y: the top-bar images are drawn at double resolution. */
void setDoubleResolution (torvel::TorvelButton& button, int x, int y)
{
    button.imageScale = skinScale;
    button.setBounds (x, y, button.naturalWidth / skinScale, button.naturalHeight / skinScale);
}
} // namespace

// The images come through JUCE's image cache, so opening another window while they are cached
// reuses them instead of decoding them again.
void CantifloraPluginWindow::loadTopBarImages()
{
    using namespace EmbeddedResources;
    // The entries have to stand in the order of the TopBarImage values, because placeTopBarButton
    // uses such a value as the index into the loaded images.
    const std::pair<const char*, int> data[] = {
        { prev_on_2x_png, prev_on_2x_pngSize },
        { prev_off_2x_png, prev_off_2x_pngSize },
        { next_on_2x_png, next_on_2x_pngSize },
        { next_off_2x_png, next_off_2x_pngSize },
        { save_on_2x_png, save_on_2x_pngSize },
        { save_off_2x_png, save_off_2x_pngSize },
        { delete_on_2x_png, delete_on_2x_pngSize },
        { delete_off_2x_png, delete_off_2x_pngSize },
        { random_on_2x_png, random_on_2x_pngSize },
        { random_off_2x_png, random_off_2x_pngSize },
        { bell_on_2x_png, bell_on_2x_pngSize },
        { bell_off_2x_png, bell_off_2x_pngSize },
        { more_on_2x_png, more_on_2x_pngSize },
        { more_off_2x_png, more_off_2x_pngSize },
        { bypass_on_2x_png, bypass_on_2x_pngSize },
        { bypass_off_2x_png, bypass_off_2x_pngSize },
    };
    // Stops the build when an image is added on one side only. It checks the count, not the order,
    // so two swapped entries would pass and show the wrong pictures.
    static_assert (std::size (data) == numTopBarImages);
    for (size_t i = 0; i < topBarImages.size(); ++i)
        topBarImages[i] = juce::ImageCache::getFromMemory (data[i].first, data[i].second);
}

void CantifloraPluginWindow::initTopBar()
{
    // The init methods enter their controls again on every rebuild. Without emptying the lists
    // first, a control would be listed twice, and randomize, for one, would draw it twice. This
    // has to come before initRightButtons, which adds the Bypass switch.
    knobs.clear();
    buttons.clear();

    background.setImage (editor.getWindowHalf().sharedData->getPanelImage (SharedData::background));
    background.setImagePlacement (juce::RectanglePlacement::stretchToFit);
    background.setInterceptsMouseClicks (false, false);
    background.setBounds (getLocalBounds());
    // Added first so that it lies behind the rest of the bar. On a rebuild it is already a child
    // and keeps its place at the back.
    addAndMakeVisible (background);

    initLogoAndName();
    initPresetControls();
    initRightButtons();
    initLinkMenu();
}

void CantifloraPluginWindow::initLogoAndName()
{
    // A new logo takes the old one's place among the children, so that the windows opened over
    // the panel still cover it after a rebuild.
    const int logoIndex = logo != nullptr ? getIndexOfChildComponent (logo.get()) : -1;
    // The assignment deletes the old drawable, which also takes it out of the window, so its index
    // had to be read beforehand. Data that cannot be parsed gives null, and the bar then goes
    // without a logo.
    logo = juce::Drawable::createFromImageData (EmbeddedResources::quillmoorelogo_svg, static_cast<size_t> (EmbeddedResources::quillmoorelogo_svgSize));
    if (logo != nullptr)
    {
        addAndMakeVisible (*logo, logoIndex);
        logo->setTransformToFit ({ 38.0f, 30.0f, 35.0f, 35.0f }, juce::RectanglePlacement::centred);
        // The drawable is read afresh each time with its original colours, so the black parts have
        // to be recoloured after every load.
        logo->replaceColour (juce::Colours::black, juce::Colour (topBarTextColour));
    }

    addAndMakeVisible (nameLabel);
    nameLabel.setName ("pluginName");
    nameLabel.setBounds (73, 25, 150, 45);
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    nameLabel.setInterceptsMouseClicks (false, false);
    nameLabel.setText (productInfo.productName.toUpperCase(), juce::dontSendNotification);
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (topBarTextColour));

    addAndMakeVisible (linkArea);
    // Covers the logo and the name together, 28 to 258 across and 25 to 71 down, and lies in front
    // of both, so a click on either opens the link menu.
    linkArea.setBounds (28, 25, 230, 46);
    linkArea.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    linkArea.onClick = [this] { showLinkMenu(); };
}

void CantifloraPluginWindow::placeTopBarButton (torvel::TorvelButton& button, TopBarImage normal, TopBarImage down, int x, int y, const juce::String& title)
{
    addAndMakeVisible (button);
    button.setupImages (topBarImages[static_cast<size_t> (normal)], topBarImages[static_cast<size_t> (down)], x, y, this);
    // Comes after setupImages because it works from the natural size of the button's image, which
    // has to be known by then.
    setDoubleResolution (button, x, y);
    // The button shows a picture without text, so the title is what a screen reader can announce.
    button.setTitle (title);
}

void CantifloraPluginWindow::initPresetControls()
{
    addAndMakeVisible (presetStripBox);
    paintAsStrip (presetStripBox, { 319, 34, 322, 29 });

    placeTopBarButton (prevButton, prevOff, prevOn, 321, presetRowY, "Prev Preset");
    placeTopBarButton (nextButton, nextOff, nextOn, 321, 49, "Next Preset");
    prevButton.onClick = [this] { presetBox.selectPrevious(); };
    nextButton.onClick = [this] { presetBox.selectNext(); };

    addAndMakeVisible (presetBox);
    // Starts at the right edge of the next button, which therefore has to be placed and sized
    // first.
    presetBox.setBounds (nextButton.getRight(), presetRowY, 202, 25);
    presetBox.addChangeListener (this);
    // The box names the browser's current preset, steps through its visible presets and opens
    // it; what the browser picks is loaded into the processor.
    presetBrowser.bindPresetBox (
        presetBox,
        [this] { return processor.currentPreset; },
        [this] { loadPresetFromBrowser(); });
    presetBox.onClick = [this] { openPresetBrowser(); };
    presetBrowser.setPreferredPanelSize (presetBrowserWidth, presetBrowserHeight);
    presetBrowser.resized();
    presetBrowser.followCurrentPreset();
    presetBox.setText (processor.currentPreset, false, true);
    presetBox.setTitle ("Preset Box");
    presetBox.applyLookAndFeel (&editor.getWindowHalf().lookAndFeel);

    // The three buttons follow the box in steps of 32. If the next button were 14 wide, the box
    // would run from 335 to 537 and the buttons would start at 538, 570 and 602.
    const int x = presetBox.getRight() + 1;
    placeTopBarButton (saveButton, saveOff, saveOn, x, presetRowY, "Save Preset");
    saveButton.onClick = [this] { openSavePanel(); };
    placeTopBarButton (deleteButton, deleteOff, deleteOn, x + 32, presetRowY, "Delete Preset");
    deleteButton.onClick = [this] { deleteCurrentPreset(); };
    placeTopBarButton (randomizerButton, randomOff, randomOn, x + 64, presetRowY, "Randomizer");
    randomizerButton.onClick = [this] { randomize(); };
}

void CantifloraPluginWindow::initRightButtons()
{
    addAndMakeVisible (rightStripBox);
    paintAsStrip (rightStripBox, { 762, 34, 92, 29 });

    placeTopBarButton (notificationsButton, bellOff, bellOn, 767, rightRowY, "Notifications");
    notificationsButton.setClickingTogglesState (true);
    notificationsButton.onClick = [this] { showNotificationList(); };

    addAndMakeVisible (notificationBadge);
    // The badge and the anchor of the notification window are measured from the bell, so they move
    // with it. With the bell at 767, 38 the badge stands at 779, 35 and the anchor at 786, 41.
    notificationBadge.setBounds (notificationsButton.getX() + 12, notificationsButton.getY() - 3, 10, 20);
    notificationBadge.setSize (11, 16);
    notificationBadge.amount = unreadCount();
    notificationBadge.repaint();
    notificationWindow.setAnchor (notificationsButton.getX() + 19, notificationsButton.getY() + 3);

    placeTopBarButton (optionsButton, moreOff, moreOn, 797, rightRowY, "Options");
    optionsButton.onClick = [this] { showMoreMenu(); };

    // Bypass is held locked with its lock feature off: the randomizer passes it by, while the lock
    // commands, the badge and the stored locked list never see it.
    buttons.add (&bypassSwitch);
    addAndMakeVisible (bypassSwitch);
    // Bypass is tied to a parameter instead of a click handler, so it is set up directly and not
    // through placeTopBarButton. It stands 30 pixels right of the options button, at 827.
    bypassSwitch.setup (processor.params.bypass, topBarImages[static_cast<size_t> (bypassOff)], topBarImages[static_cast<size_t> (bypassOn)], optionsButton.getX() + 30, rightRowY);
    bypassSwitch.addListeners (this, nullptr);
    bypassSwitch.commands.lockEnabled = false;
    bypassSwitch.commands.locked = true;
    bypassSwitch.lockBadge.setVisible (false);
    // Keeps the x that setup has just given the switch and only halves the image's size.
    setDoubleResolution (bypassSwitch, bypassSwitch.getX(), rightRowY);
    bypassSwitch.setTitle ("Bypass");
}

// The default folder is added only while the browser has no root at all, so reopening does not add
// it a second time or beside roots that are already there.
void CantifloraPluginWindow::openPresetBrowser()
{
    presetBrowser.followCurrentPreset();
    if (! presetBrowser.hasLibraryRoot())
        presetBrowser.addLibraryRoot (torvel::PresetBrowser::makeDefaultRoot (productInfo.getPresetsFolder()));
    presetBrowser.open();
}

void CantifloraPluginWindow::loadPresetFromBrowser()
{
    // A preset the processor refuses leaves its path as it was, and the browser, seeing that,
    // names the processor's preset again in the box and the list.
    const auto path = presetBrowser.getCurrentPresetPath();
    if (loadPresetFile (path))
        presetBox.setText (path, false, false);
}

// Reports a failure to the user itself, so a caller needs the returned value only to decide what
// to do next.
bool CantifloraPluginWindow::loadPresetFile (const juce::String& path)
{
    // Declared outside the block so that the result outlives the watch, which is to end with the
    // load and not span the refresh or the message.
    auto loaded = juce::Result::ok();
    {
        const SavedStateWatch watch (processor);
        loaded = processor.loadPresetFile (path);
    }
    // Runs after a failed load as well, so the controls show what the processor holds in either
    // case.
    refresh();
    if (loaded.failed())
    {
        // The path can also be a bare name, which juce::File is not meant to be built from. An
        // absolute path is cut to its file name without folder and extension, and anything else is
        // shown as it is.
        const auto name = torvel::DiskPaths::isAbsolute (path) ? juce::File (path).getFileNameWithoutExtension() : path;
        torvel::Dialogs::message (*this, "Load Preset", name + " was not loaded, and the sound stays as it was. " + loaded.getErrorMessage(), {});
    }
    return loaded.wasOk();
}
