// The preset browser as a window over the plug-in window: its children, the light and dark
// schemes with the shared "QM-DarkMode" setting, opening and closing with a short fade.
#include "PresetBrowser.h"

#include "../controls/EmbeddedTypefaces.h"

namespace torvel
{
namespace
{
// Read as a bool in buildChildren and written as 0 or 1 in toggleDarkMode, so both must go on
// using this one key.
constexpr const char* darkModeKey = "QM-DarkMode";
// Used for the fade-in of open and the fade-out of close alike.
constexpr int fadeMs = 35;
constexpr float titleFontHeight = 16.0f;
constexpr float columnLabelFontHeight = 13.0f;
constexpr float fieldFontHeight = 12.0f;

void setUpLabel (juce::Label& label, float height)
{
    label.setJustificationType (juce::Justification::centredLeft);
    label.setFont (juce::Font (height, juce::Font::bold));
    // Clicks on a label's text go through to the component behind it, as if the label were not
    // there.
    label.setInterceptsMouseClicks (false, false);
}
} // namespace

void PresetBrowser::buildChildren()
{
    productInfo.loadGlobalSettings (true);
    // With nothing stored under the key the browser starts in the light scheme.
    darkMode = productInfo.getGlobalBool (darkModeKey, false);

    setAlwaysOnTop (true);
    // Lets grabKeyboardFocus in open give the focus to the browser itself. Without it the focus
    // would go to a child instead, and Escape would reach keyPressed only if that child passed it
    // on.
    setWantsKeyboardFocus (true);

    setUpLabel (titleLabel, titleFontHeight);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (statusLabel);
    setUpLabel (banksLabel, columnLabelFontHeight);
    addAndMakeVisible (banksLabel);
    for (auto* button : { &addBankButton, &removeBankButton, &importButton, &exportButton })
        addAndMakeVisible (button);
    setUpLabel (categoriesLabel, columnLabelFontHeight);
    addAndMakeVisible (categoriesLabel);
    addAndMakeVisible (addCategoryButton);
    addAndMakeVisible (removeCategoryButton);
    setUpLabel (presetsLabel, columnLabelFontHeight);
    addAndMakeVisible (presetsLabel);
    addAndMakeVisible (assignCategoryButton);
    addAndMakeVisible (deletePresetButton);
    for (auto* list : { &bankList, &categoryList, &presetList })
        addAndMakeVisible (list);

    addAndMakeVisible (closeButton);
    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (darkModeButton);
    // The button flips its own state before onClick runs, so toggleDarkMode reads the new state
    // from it and must not invert it again.
    darkModeButton.setClickingTogglesState (true);
    darkModeButton.onClick = [this] { toggleDarkMode(); };
    addAndMakeVisible (showInFolderButton);
    importButton.onClick = [this] { choosePresetArchiveToImport(); };
    addBankButton.onClick = [this] { beginNewBank(); };
    removeBankButton.onClick = [this] { removeSelectedBank(); };
    addCategoryButton.onClick = [this] { beginNewCategory(); };
    removeCategoryButton.onClick = [this] { removeSelectedCategory(); };
    assignCategoryButton.onClick = [this] { showAssignCategoryMenu(); };
    deletePresetButton.onClick = [this] { deleteSelectedPreset(); };
    showInFolderButton.onClick = [this] { showSelectedPresetInFolder(); };
    exportButton.onClick = [this] { choosePresetArchiveToExport(); };

    for (auto* field : { &searchBox, &locationNameField, &cellEditor })
        field->setFont (EmbeddedTypefaces::atSansSize (fieldFontHeight));
    searchBox.hidePlaceholderWhileFocused = true;
    addAndMakeVisible (searchBox);
    setSearchField (&searchBox);

    locationNameField.setSelectAllWhenFocused (true);
    // Added hidden, unlike the search box, because it is shown only while a name is being typed.
    // applyColourScheme relies on this visibility when it decides whether to renew the
    // placeholder.
    addChildComponent (locationNameField);
    locationNameField.addListener (this);

    cellEditor.setSelectAllWhenFocused (true);
    addChildComponent (cellEditor);
    cellEditor.addListener (this);

    // Comes last because it colours the children set up above and puts darkModeButton into the
    // state loaded at the start.
    applyColourScheme();
}

// Picks the palette from darkMode and assigns its colours to the labels, fields and buttons, while
// the lists are only asked to repaint. It neither reads nor saves the setting, so darkMode must be
// set before the call. A new child that holds colours of its own has to be added here, or it keeps
// the old scheme after a switch.
void PresetBrowser::applyColourScheme()
{
    palette = PresetBrowserPalette::forScheme (darkMode);

    titleLabel.setColour (juce::Label::textColourId, palette.title);
    for (auto* label : { &statusLabel, &banksLabel, &categoriesLabel, &presetsLabel })
        label->setColour (juce::Label::textColourId, palette.mutedText);

    searchBox.setPlaceholder ("Search", palette.placeholder());
    // The location field names what it is for only while a new bank or category is being typed.
    if (locationNameField.isVisible() && locationNameField.placeholderText.isNotEmpty())
        locationNameField.setPlaceholder (locationNameField.placeholderText, palette.placeholder());

    for (auto* field : { &searchBox, &locationNameField, &cellEditor })
    {
        field->setFieldColours (palette.field, palette.fieldOutline, palette.accent);
        field->applyTextColours (palette.primaryText, palette.selection);
    }

    closeButton.hoverColour = palette.selection;
    closeButton.iconColour = palette.mutedText;
    closeButton.pressedIconColour = palette.primaryText;
    closeButton.repaint();
    for (auto* button : { &addBankButton, &removeBankButton, &importButton, &exportButton, &addCategoryButton, &removeCategoryButton, &assignCategoryButton, &deletePresetButton, &darkModeButton, &showInFolderButton })
    {
        button->hoverColour = palette.selection;
        button->iconColour = palette.mutedText;
        button->pressedIconColour = palette.primaryText;
        button->repaint();
    }
    // No notification, because a stored dark scheme turns the button from off to on during
    // buildChildren, and a notification would then run onClick and save the setting without a
    // click.
    darkModeButton.setToggleState (darkMode, juce::dontSendNotification);

    repaint();
    for (auto* list : { &bankList, &categoryList, &presetList })
        list->repaint();
}

void PresetBrowser::toggleDarkMode()
{
    darkMode = darkModeButton.getToggleState();
    applyColourScheme();
    // Loaded again so that the key is set on freshly loaded settings and not on those read when
    // the window was built.
    productInfo.loadGlobalSettings (true);
    productInfo.setGlobalInt (darkModeKey, darkMode ? 1 : 0, false);
    productInfo.saveGlobalSettings();
}

// Only stores the size. The panel takes it up at the next open, which works out panelBounds from
// it.
void PresetBrowser::setPreferredPanelSize (int width, int height)
{
    preferredPanelWidth = width;
    preferredPanelHeight = height;
}

// Takes effect at once through resized, but lasts only until the next open, which replaces
// panelBounds with bounds worked out from the preferred size.
void PresetBrowser::setPanelBounds (juce::Rectangle<int> bounds)
{
    panelBounds = bounds;
    resized();
}

// The order matters: the browser first takes the parent's size, because panelBoundsFor is given
// its width and height. The library is loaded and the children laid out before the fade begins, so
// no stale content shows. The focus is grabbed last, because a component can take it only once it
// is showing, and it is the fade-in that makes the browser visible.
void PresetBrowser::open()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
    panelBounds = panelBoundsFor (preferredPanelWidth, preferredPanelHeight, getWidth(), getHeight());
    // What was told while the browser was last open is old news; the library's count comes back.
    setStatusText ({});
    reloadLibrary();
    resized();
    toFront (true);
    animator.fadeIn (this, fadeMs);
    grabKeyboardFocus();
}

void PresetBrowser::close()
{
    // Done ahead of the alpha test, so an open inline edit is dealt with on both ways out.
    commitInlineEdit (true);
    if (getAlpha() > 0.0f)
    {
        animator.fadeOut (this, fadeMs);
        return;
    }
    // Closed before the fade-in showed anything: hidden at once, so that a transparent browser
    // never stays over the window taking its clicks.
    animator.cancelAnimation (this, false);
    // The alpha stays at 0 here; the fade-in of the next open starts from there and makes the
    // browser visible again.
    setVisible (false);
}

bool PresetBrowser::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        // Returning true uses up the key, while any other key is passed on to the parent
        // component.
        close();
        return true;
    }
    return false;
}
} // namespace torvel
