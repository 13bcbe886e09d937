/*
 * Shows the current preset's name and steps through a list of preset files gathered from disk.
 * buildMenu fills the menu and itemFiles together, and selectedItemId links them: id n stands for
 * itemFiles[n - 1] while 1 <= n < nextItemId. Choosing or stepping changes the id, then
 * showSelectedItem refreshes the label and tells the listeners, who ask getText for the path. Once
 * textProvider is set, the provider supplies the name and path instead.
 */
#include "ComboboxSubmenu.h"

#include "../core/DiskPaths.h"
#include "DesktopServices.h"
#include "PresetFolderWalk.h"

namespace torvel
{
namespace
{
constexpr float labelFontHeight = 14.0f;
constexpr juce::uint32 labelTextColour = 0xffd2d2d2;
constexpr int menuItemHeight = 24;
constexpr int maxMenuColumns = 2;

/** The last component of a path without its extension, as juce::File names it, for any text. */
juce::String presetNameOf (const juce::String& path)
{
    const auto fileName = path.fromLastOccurrenceOf ("/", false, false);
    // The last dot counts: "Banks/Warm.v2.fxp" gives "Warm.v2".
    const int dot = fileName.lastIndexOfChar ('.');
    return dot >= 0 ? fileName.substring (0, dot) : fileName;
}
} // namespace

ComboboxSubmenu::ComboboxSubmenu()
{
    label.setJustificationType (juce::Justification::centred);
    label.setFont (juce::Font (labelFontHeight));
    label.setColour (juce::Label::textColourId, juce::Colour (labelTextColour));
    // Lets clicks on the text through to mouseDown of the box, which the label covers entirely.
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
    menu.setLookAndFeel (&getLookAndFeel());
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ComboboxSubmenu::~ComboboxSubmenu()
{
    label.setLookAndFeel (nullptr);
    menu.setLookAndFeel (nullptr);
}

void ComboboxSubmenu::showLabel (const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
}

juce::File ComboboxSubmenu::rootToList() const
{
    // An empty or relative root falls back to the product's own presets folder.
    if (rootFolder.isNotEmpty() && DiskPaths::isAbsolute (rootFolder))
        return juce::File (rootFolder);
    return productInfo.getPresetsFolder();
}

void ComboboxSubmenu::buildMenu()
{
    // Cleared together, because the ids of the new menu index the new file list.
    menu.clear();
    itemFiles.clear();

    PresetFolderWalk walk;
    walk.excludedFolderNames = excludedFolderNames;
    walk.hideFoldersWithoutPresets = hideFoldersWithoutPresets;
    walk.tickedItemId = selectedItemId;

    if (folders.isEmpty())
    {
        walk.addFolderContents (rootToList(), menu, itemFiles);
    }
    else
    {
        for (const auto& folder : folders)
            if (DiskPaths::isAbsolute (folder))
                walk.addFolderContents (juce::File (folder), menu, itemFiles);
    }

    // One past the last preset id, read after all folders are walked; the range checks and the
    // wrapping of both step methods rely on it.
    nextItemId = walk.nextItemId();
    menu.addSeparator();
    menu.addItem (openFolderItemId, "Open presets folder", true, false);
    menuBuilt = true;
}

void ComboboxSubmenu::rebuildMenu (bool deferred)
{
    if (isBound())
    {
        if (onRefresh)
            onRefresh();
        // No refresh here, as onRefresh has just run and would be called a second time.
        setText ({}, false, false);
        return;
    }

    if (deferred)
    {
        // A burst of requests within the second gives one build.
        selectedItemId = -1;
        // Starting a running timer begins its wait anew: requests at 0 and 600 ms give one build
        // at about 1600 ms.
        startTimer (deferredRebuildMs);
        return;
    }

    buildMenu();
}

void ComboboxSubmenu::timerCallback()
{
    // The timer repeats until stopped; without this the folders would be read again every second.
    stopTimer();
    buildMenu();
}

void ComboboxSubmenu::setText (const juce::String& text, bool showAsIs, bool refresh)
{
    if (isBound())
    {
        const auto path = textProvider();
        showLabel (path.isEmpty() ? juce::String() : presetNameOf (path));
        if (refresh && onRefresh)
            onRefresh();
        return;
    }

    // Comes before the path is looked up below, so that the selection is found in the fresh list.
    if (refresh)
        rebuildMenu (false);

    if (showAsIs)
    {
        showLabel (text);
        return;
    }

    if (text == "Init")
    {
        showLabel (text);
        selectedItemId = 1;
        return;
    }

    // A path saved on another system (drive letter, backslashes) still names its preset.
    auto path = text.replaceCharacter ('\\', '/');
    // "C:\Banks\Warm.fxp" has become "C:/Banks/Warm.fxp" and now loses its "C:", leaving
    // "/Banks/Warm.fxp". Only capital letters from C on are removed.
    for (juce::juce_wchar drive = 'C'; drive <= 'Z'; ++drive)
        path = path.replace (juce::String::charToString (drive) + ":", {});

    showLabel (presetNameOf (path));
    // indexOf gives -1 for a file that is not in the list, so adding 1 yields 0, which getText
    // answers with an empty path. A path to no existing file leaves the selection alone.
    if (DiskPaths::isAbsolute (path) && juce::File (path).existsAsFile())
        selectedItemId = itemFiles.indexOf (path) + 1;

    if (! menuBuilt)
        buildMenu();
}

juce::String ComboboxSubmenu::getText() const
{
    if (isBound())
        return textProvider();
    if (selectedItemId >= 1 && selectedItemId < nextItemId)
        return itemFiles[selectedItemId - 1];
    return {};
}

void ComboboxSubmenu::showSelectedItem()
{
    const bool isListed = selectedItemId >= 1 && selectedItemId < nextItemId;
    // The path is passed as a copy, so it outlives the rebuild that setText does first, which
    // clears itemFiles. Looking it up again corrects the id: a file that moves from item 2 to item
    // 3 in the new list is selected as 3. The message goes out last, when getText already agrees.
    setText (isListed ? itemFiles[selectedItemId - 1] : juce::String(), false, true);
    sendChangeMessage();
}

void ComboboxSubmenu::selectNext()
{
    if (onNavigate)
    {
        onNavigate (1);
        return;
    }

    ++selectedItemId;
    // With three presets nextItemId is 4, so stepping on from 3 wraps to 1.
    if (selectedItemId >= nextItemId)
        selectedItemId = 1;
    if (! isBound())
        showSelectedItem();
}

void ComboboxSubmenu::selectPrevious()
{
    if (onNavigate)
    {
        onNavigate (-1);
        return;
    }

    const int previous = selectedItemId--;
    // With nextItemId 4, stepping back from 3 gives 2 and from 1 gives 3; 0 and -1, where no
    // preset is selected, also lead to the last one.
    if (previous == 1 || selectedItemId < 0)
        selectedItemId = nextItemId - 1;
    if (! isBound())
        showSelectedItem();
}

void ComboboxSubmenu::revealRoot()
{
    DesktopServices::current().openFolder (rootToList());
}

void ComboboxSubmenu::handleMenuResult (int id)
{
    if (isBound())
        return;

    // Tested before the id is stored, so opening the folder leaves the selected preset as it was.
    if (id == openFolderItemId)
    {
        revealRoot();
        return;
    }

    selectedItemId = id;
    showSelectedItem();
}

void ComboboxSubmenu::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
    {
        onClick();
        return;
    }

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (maxMenuColumns)
                             .withStandardItemHeight (menuItemHeight);
    // Returns at once and the answer arrives later, hence the guarded pointer instead of a plain
    // this.
    menu.showMenuAsync (options, [box = juce::Component::SafePointer<ComboboxSubmenu> (this)] (int id) {
        // Dismissed, or answered after the box went or was bound meanwhile: nothing to do.
        if (id == 0 || box == nullptr || box->isBound())
            return;
        box->handleMenuResult (id);
    });
}

void ComboboxSubmenu::lookAndFeelChanged()
{
    // A popup menu is not a child component and does not inherit the look, so it is handed on
    // here.
    menu.setLookAndFeel (&getLookAndFeel());
}

void ComboboxSubmenu::resized()
{
    label.setBounds (getLocalBounds());
}

// Sets the look of the label and menu but not of the box itself; a later look change of the box
// gives the menu the box's look again.
void ComboboxSubmenu::applyLookAndFeel (juce::LookAndFeel* newLookAndFeel)
{
    label.setLookAndFeel (newLookAndFeel);
    menu.setLookAndFeel (newLookAndFeel);
}

void ComboboxSubmenu::setFont (const juce::Font& font)
{
    label.setFont (font);
    repaint();
}

void ComboboxSubmenu::setModified (bool isModified)
{
    // The label changes only when the state does: "Warm" becomes "Warm *" and then "Warm" again.
    // If another name was shown meanwhile, it has no mark to strip and stays whole.
    const auto text = label.getText();
    if (isModified && ! modified && ! text.contains ("*"))
        showLabel (text + " *");
    else if (! isModified && modified && text.endsWith (" *"))
        showLabel (text.dropLastCharacters (2));
    modified = isModified;
}

// The root is listed only while no folders are set; setFolders with an empty array brings it back.
void ComboboxSubmenu::setRootFolder (const juce::String& path)
{
    rootFolder = path;
    rebuildMenu (false);
}

void ComboboxSubmenu::setFolders (const juce::StringArray& folderPaths)
{
    folders = folderPaths;
    rebuildMenu (false);
}

// Takes effect at once, unlike setHideFoldersWithoutPresets, which waits for the next build.
void ComboboxSubmenu::setExcludedFolderNames (const juce::StringArray& names)
{
    excludedFolderNames = names;
    rebuildMenu (false);
}
} // namespace torvel
