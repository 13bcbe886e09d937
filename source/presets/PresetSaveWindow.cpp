// The save panel's construction, opening and closing, layout, painting and events. The boxes are
// filled in PresetSaveWindowBoxes.cpp, the save itself runs in PresetSaveWindowSaving.cpp.
#include "PresetSaveWindow.h"

#include "../controls/EmbeddedTypefaces.h"
#include "../core/DiskPaths.h"
#include "PresetBrowser.h"

namespace torvel
{
namespace
{
// The colours are ARGB, so the first byte is opacity: the shade at 0x47 (71 of 255) lets the
// window behind show through, while the panel at 0xfa is nearly solid.
constexpr juce::uint32 shadeColour = 0x47000000;
constexpr juce::uint32 panelColour = 0xfaf5f5f2;
constexpr juce::uint32 panelOutlineColour = 0x73969696;
constexpr juce::uint32 ruleColour = 0xffc8ccc8;
constexpr juce::uint32 textColour = 0xff202020;
constexpr juce::uint32 titleColour = 0xff4a4a46;
constexpr juce::uint32 labelColour = 0xff74746f;
constexpr juce::uint32 highlightColour = 0xffd8ded8;
constexpr juce::uint32 placeholderColour = 0xbf74746f;
constexpr float panelCorner = 9.0f;

constexpr int minimumWidth = 300;
constexpr int maximumWidth = 320;
constexpr int minimumHeight = 260;
// Height with neither new-name row shown, and it must follow the layout: 28 for the two 14 pixel
// insets, 35 for the header, six rows of 24 with five gaps of 4 (164), then 8 and the 26 pixel
// buttons: 28 + 35 + 164 + 34 = 261.
constexpr int baseRowsHeight = 261;
constexpr int windowMargin = 16;

constexpr int rowHeight = 24;
constexpr int rowGap = 4;
constexpr int labelWidth = 76;
constexpr int buttonWidth = 86;
constexpr int buttonHeight = 26;
constexpr int buttonGap = 8;

/** The offset that centres size in space, or 8 when less than 16 would be left over. */
int centredOffset (int space, int size)
{
    // A window 500 wide and a panel 320 wide give 90. When the panel is wider than the window the
    // difference is negative and the result is still 8, so the panel's top left corner stays in
    // view.
    return space - size <= 15 ? 8 : (space - size) / 2;
}
} // namespace

// Sets up the controls and their callbacks only. The boxes stay empty and the folders unread until
// open() runs.
PresetSaveWindow::PresetSaveWindow()
{
    setAlwaysOnTop (true);
    // Lets the panel itself hold the focus, so that keyPressed can catch Escape when no text field
    // has it.
    setWantsKeyboardFocus (true);

    setUpLabel (titleLabel, "Save Preset", juce::Font (16.0f, juce::Font::bold), titleColour);
    setUpLabel (statusLabel, {}, juce::Font (12.0f), labelColour);

    closeButton.hoverColour = juce::Colour (highlightColour);
    closeButton.iconColour = juce::Colour (labelColour);
    closeButton.pressedIconColour = juce::Colour (textColour);
    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (closeButton);

    const std::pair<juce::Label*, const char*> fieldLabels[] = {
        { &nameLabel, "NAME" },
        { &bankLabel, "BANK" },
        { &categoryLabel, "CATEGORY" },
        { &ratingLabel, "RATING" },
        { &tagsLabel, "TAGS" },
        { &authorLabel, "AUTHOR" },
    };
    for (const auto& [label, text] : fieldLabels)
        setUpLabel (*label, text, juce::Font (11.0f, juce::Font::bold), labelColour);

    setUpField (nameField, "Preset Name");
    setUpField (newBankField, "New Bank");
    setUpField (newCategoryField, "New Category");
    setUpField (tagsField, "Tags");
    setUpField (authorField, "Author");
    // setUpField has just made these visible; from here on layOutRows shows each one only while
    // its "New ..." item is selected.
    newBankField.setVisible (false);
    newCategoryField.setVisible (false);

    // These are the fields that updateSaveButton reads. Tags and author may be empty, so they do
    // not take part in enabling Save.
    for (auto* field : { &nameField, &newBankField, &newCategoryField })
    {
        field->onTextChange = [this] { updateSaveButton(); };
        // As a user's click: nothing happens while Save is disabled.
        field->onReturnKey = [this] { saveButton.triggerClick(); };
    }
    for (auto* field : { &nameField, &newBankField, &newCategoryField, &tagsField, &authorField })
        field->onEscapeKey = [this] { close(); };

    for (auto* box : { &bankBox, &categoryBox })
    {
        // RoundedComboBox draws its own fill and outline, so the standard ones are made
        // transparent to keep them from showing as well.
        box->setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
        box->setColour (juce::ComboBox::textColourId, box->textColour);
        box->setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
        box->setColour (juce::ComboBox::arrowColourId, box->arrowColour);
        box->setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (*box);
    }
    addAndMakeVisible (ratingSelector);
    bankBox.addListener (this);
    categoryBox.addListener (this);

    cancelButton.setButtonText ("Cancel");
    cancelButton.onClick = [this] { close(); };
    addAndMakeVisible (cancelButton);
    saveButton.setButtonText ("Save");
    saveButton.onClick = [this] { save(); };
    addAndMakeVisible (saveButton);
}

PresetSaveWindow::~PresetSaveWindow()
{
    // Stops a running fade without jumping to its end state, so the animator does no more work on
    // a component that is going away.
    animator.cancelAllAnimations (false);
    bankBox.removeListener (this);
    categoryBox.removeListener (this);
}

void PresetSaveWindow::setUpLabel (juce::Label& label, const juce::String& text, const juce::Font& font, juce::uint32 colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, juce::Colour (colour));
    // Clicks on a label fall through to the panel, where mouseDown sees that they lie inside
    // panelBounds and ignores them.
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

void PresetSaveWindow::setUpField (PresetBrowserMetadataEditor& field, const juce::String& placeholder)
{
    field.setFont (EmbeddedTypefaces::atSansSize (12.0f));
    field.setSelectAllWhenFocused (true);
    field.applyTextColours (juce::Colour (textColour), juce::Colour (highlightColour));
    field.setPlaceholder (placeholder, juce::Colour (placeholderColour));
    addAndMakeVisible (field);
}

void PresetSaveWindow::open (juce::Component*, const juce::String& currentPresetPath, SaveCallback callback)
{
    // Must change on every open, even with the same preset, since it is what tells an answer to an
    // earlier overwrite question from a current one.
    ++openCount;
    saveCallback = std::move (callback);

    // juce::File expects an absolute path; an empty or relative one becomes an empty File, which
    // leads to the default name and bank below.
    currentPresetFile = currentPresetPath.isNotEmpty() && DiskPaths::isAbsolute (currentPresetPath) ? juce::File (currentPresetPath) : juce::File();
    // A file that is gone gives default metadata, but its path is still used to propose the name,
    // bank and category.
    const auto metadata = currentPresetFile.existsAsFile() ? PresetBrowser::readPresetMetadata (currentPresetFile) : PresetBrowser::PresetMetadata();
    prefillRating = metadata.rating;
    prefillTags = metadata.tags;
    prefillAuthor = metadata.author;

    // A root or factory folder that is already set is kept. The root comes first because the
    // default factory folder is derived from it.
    if (presetRoot == juce::File())
        presetRoot = productInfo.getPresetsFolder();
    if (factoryFolder == juce::File())
        factoryFolder = presetRoot.getChildFile (PresetBrowser::factoryBankName);
    if (! presetRoot.isDirectory())
        presetRoot.createDirectory(); // A failure shows when a save creates its folder.

    // The bank and category that the current preset's place proposes.
    juce::String bank, category;
    const auto path = currentPresetFile.getFullPathName();
    const auto rootPath = presetRoot.getFullPathName();
    const auto factoryPath = factoryFolder.getFullPathName();
    // The added "/" keeps a sibling such as "/x/Presets2" from passing as a place below
    // "/x/Presets". A factory folder inside the root counts as under the root, where "Factory" is
    // simply the first piece; the second test serves one that lies elsewhere.
    const bool underRoot = path.startsWith (rootPath + "/");
    const bool underFactory = ! underRoot && factoryPath.isNotEmpty() && path.startsWith (factoryPath + "/");
    if (underRoot || underFactory)
    {
        juce::StringArray pieces;
        // The last piece is the file name. Below the root, "Jazz/Keys/a.qmp" gives bank "Jazz" and
        // category "Keys", "Jazz/a.qmp" gives only a bank, and "a.qmp" gives neither. Below a
        // separate factory folder the bank is known, so "Keys/a.qmp" already gives the category.
        // Deeper folders are ignored.
        pieces.addTokens (path.substring ((underRoot ? rootPath : factoryPath).length() + 1), "/\\", {});
        pieces.removeEmptyStrings();
        if (underFactory)
        {
            bank = PresetBrowser::factoryBankName;
            if (pieces.size() >= 2)
                category = pieces[0];
        }
        else
        {
            if (pieces.size() >= 2)
                bank = pieces[0];
            if (pieces.size() >= 3)
                category = pieces[1];
        }
    }
    if (bank.isEmpty())
        bank = "User";

    newBankField.clear();
    newCategoryField.clear();
    // The false argument suppresses the change message, so onTextChange does not run for text set
    // here; updateSaveButton is called once below, when the name and both boxes are filled.
    tagsField.setText (prefillTags, false);
    authorField.setText (prefillAuthor, false);

    fillBankBox (bank);
    fillCategoryBox (bank, category);

    const auto name = currentPresetFile.getFileNameWithoutExtension();
    nameField.setText (name.isNotEmpty() ? name : juce::String ("Custom Preset"), false);
    ratingSelector.setRating (prefillRating);
    statusLabel.setText ({}, juce::dontSendNotification);
    updateSaveButton();

    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
    // Needs the new bounds and the filled boxes, because the height depends on which items are
    // selected. resized() is then called directly: setBounds calls it only when the size changes,
    // and would have used the old panelBounds.
    panelBounds = computePanelBounds();
    resized();

    toFront (true);
    // Makes the component visible, which has to come before the name field can take the keyboard
    // focus.
    animator.fadeIn (this, fadeMs);
    nameField.grabKeyboardFocus();
    nameField.selectAll();
}

void PresetSaveWindow::close()
{
    // JUCE hides the component at once and fades a temporary picture of it, so isVisible() is
    // already false while the fade is still seen.
    if (isVisible() || getAlpha() > 0.0f)
        animator.fadeOut (this, fadeMs);
}

juce::Rectangle<int> PresetSaveWindow::computePanelBounds() const
{
    // A preferred width below 300 gives 300; otherwise the window's width less 16 also limits it,
    // but never below 300. A window 330 wide gives 314, one 310 wide gives 300.
    const int width = preferredWidth < minimumWidth ? minimumWidth : juce::jmin (preferredWidth, maximumWidth, juce::jmax (minimumWidth, getWidth() - windowMargin));

    int rows = baseRowsHeight;
    // An id of 0 means that the box has not been filled. An empty box also reports 0 as its
    // selected id, so without this test it would count as "New Bank..." chosen.
    if (newBankItemId != 0 && bankBox.getSelectedId() == newBankItemId)
        rows += extraRowHeight;
    if (newCategoryItemId != 0 && categoryBox.getSelectedId() == newCategoryItemId)
        rows += extraRowHeight;
    // With both extra rows the panel wants 261 + 28 + 28 = 317, which fits the default preferred
    // height of 320. A further row would need that limit raised too.
    const int wanted = juce::jmin (rows, preferredHeight);
    const int height = wanted < minimumHeight ? minimumHeight : juce::jmin (wanted, juce::jmax (minimumHeight, getHeight() - windowMargin));

    return { centredOffset (getWidth(), width), centredOffset (getHeight(), height), width, height };
}

void PresetSaveWindow::resized()
{
    // Covers a resize before the first open. Later calls keep the place already computed, so
    // open() and comboBoxChanged() recompute panelBounds before they call this.
    if (panelBounds.getWidth() < 1 || panelBounds.getHeight() < 1)
        panelBounds = computePanelBounds();
    const auto panel = panelBounds;

    titleLabel.setBounds (panel.getX() + 14, panel.getY() + 5, 160, 24);
    closeButton.setBounds (panel.getRight() - 32, panel.getY() + 6, 22, 22);
    // Ends 44 pixels before the panel's right edge, 12 short of the close button.
    statusLabel.setBounds (panel.getX() + 140, panel.getY() + 7, panel.getWidth() - 184, 20);

    juce::Rectangle<int> content (panel.getX() + 14, panel.getY() + 14, juce::jmax (0, panel.getWidth() - 28), juce::jmax (0, panel.getHeight() - 28));
    // Rows start 49 pixels below the panel's top (14 + 35), clear of the rule that paint() draws
    // at 34.
    content.removeFromTop (35);
    layOutRows (content);
}

void PresetSaveWindow::layOutRows (juce::Rectangle<int> content)
{
    // These conditions must match those in computePanelBounds, or the panel's height would not fit
    // the rows laid out here.
    const bool newBankShown = newBankItemId != 0 && bankBox.getSelectedId() == newBankItemId;
    const bool newCategoryShown = newCategoryItemId != 0 && categoryBox.getSelectedId() == newCategoryItemId;
    newBankField.setVisible (newBankShown);
    newCategoryField.setVisible (newCategoryShown);

    // A null control drops its row together with its gap; a null label only leaves the label
    // column blank.
    const std::pair<juce::Label*, juce::Component*> rows[] = {
        { &nameLabel, &nameField },
        { &bankLabel, &bankBox },
        { nullptr, newBankShown ? &newBankField : nullptr },
        { &categoryLabel, &categoryBox },
        { nullptr, newCategoryShown ? &newCategoryField : nullptr },
        { &ratingLabel, &ratingSelector },
        { &tagsLabel, &tagsField },
        { &authorLabel, &authorField },
    };
    bool first = true;
    for (const auto& [label, control] : rows)
    {
        if (control == nullptr)
            continue;
        if (! first)
            content.removeFromTop (rowGap);
        first = false;
        auto row = content.removeFromTop (rowHeight);
        // The label column is cut off even for a row without a label, so a new-name field lines up
        // under its box.
        const auto labelArea = row.removeFromLeft (juce::jmin (row.getWidth(), labelWidth));
        if (label != nullptr)
            label->setBounds (labelArea);
        control->setBounds (row);
    }

    content.removeFromTop (8);
    auto buttons = content.removeFromTop (buttonHeight);
    // Placed from the right: Save at the edge, then Cancel 8 pixels to its left.
    saveButton.setBounds (buttons.removeFromRight (buttonWidth));
    buttons.removeFromRight (buttonGap);
    cancelButton.setBounds (buttons.removeFromRight (buttonWidth));
}

void PresetSaveWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (shadeColour));
    const auto panel = panelBounds.toFloat();
    g.setColour (juce::Colour (panelColour));
    g.fillRoundedRectangle (panel, panelCorner);
    g.setColour (juce::Colour (panelOutlineColour));
    g.drawRoundedRectangle (panel, panelCorner, 1.0f);
    g.setColour (juce::Colour (ruleColour));
    const auto ruleY = static_cast<float> (panelBounds.getY() + 34);
    g.drawLine (panel.getX(), ruleY, panel.getRight(), ruleY, 1.0f);
}

bool PresetSaveWindow::keyPressed (const juce::KeyPress& key)
{
    // Returning false passes other keys on to the parent component.
    if (key != juce::KeyPress::escapeKey)
        return false;
    close();
    return true;
}

void PresetSaveWindow::mouseDown (const juce::MouseEvent& event)
{
    if (! panelBounds.contains (event.getEventRelativeTo (this).getPosition()))
        close();
}

void PresetSaveWindow::comboBoxChanged (juce::ComboBox* box)
{
    // A category belongs to its bank, so a new bank resets the choice to "No Category". While "New
    // Bank..." is chosen with nothing typed, the categories of "User" are listed. The refill sends
    // no notification, so it does not call back into this method.
    if (box == &bankBox)
    {
        auto bank = getBankName();
        if (bank.isEmpty())
            bank = "User";
        fillCategoryBox (bank, {});
    }
    // Comes after the refill, which may have deselected "New Category..." and so taken away a row.
    panelBounds = computePanelBounds();
    resized();
    repaint();
    updateSaveButton();
}
} // namespace torvel
