// The browser's rows: painting the bank, category and preset rows, and what a click or a
// double-click on them does (select a bank or category, toggle a favourite, load a preset, start
// an inline edit).
#include "PresetBrowser.h"

#include "../controls/EmbeddedTypefaces.h"

#include <cmath>
#include <utility>

namespace torvel
{
namespace
{
constexpr float rowCornerSize = 5.0f;
constexpr float nameFontHeight = 13.0f;
constexpr float countFontHeight = 11.0f;
constexpr float detailFontHeight = 12.0f;
constexpr int iconTextX = 27;
constexpr int plainTextX = 9;
constexpr int textInset = 6;
constexpr float starOuterRadius = 6.0f;
constexpr float starInnerRadius = 2.7f;
constexpr float starCentre = 14.0f;
constexpr float starOutlineWidth = 1.3f;

// The fill keeps one pixel free on the left and right and two above and below. A row 28 pixels
// high gets a fill 24 high, so the fills of two neighbouring rows stay four pixels apart.
void fillRowBackground (juce::Graphics& g, int width, int height, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRoundedRectangle (juce::Rectangle<int> (1, 2, width - 2, height - 4).toFloat(), rowCornerSize);
}

// The count is right-aligned in a 32-pixel box that ends 10 pixels before the row's right edge.
// Bank and category names both stop at width - 35, so they reach into the left seven pixels of
// this box, which only a long count touches.
void drawCount (juce::Graphics& g, int count, int width, int height, juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (EmbeddedTypefaces::atSansSize (countFontHeight));
    g.drawText (juce::String (count), width - 42, 0, 32, height, juce::Justification::centredRight, false);
}
} // namespace

// Ten points, 36 degrees apart, alternate between the outer and the inner radius and give a
// five-pointed star. For the centre (14, 14) the first point is (14, 8), straight above it.
juce::Path PresetBrowser::starPath (juce::Point<float> centre)
{
    constexpr int points = 10;
    juce::Path star;
    for (int k = 0; k < points; ++k)
    {
        // y grows downwards on screen, so taking off a quarter turn makes the first point, an
        // outer one, look up.
        const auto angle = static_cast<float> (k) / static_cast<float> (points) * juce::MathConstants<float>::twoPi - juce::MathConstants<float>::halfPi;
        const auto radius = k % 2 == 0 ? starOuterRadius : starInnerRadius;
        const juce::Point<float> point (centre.x + radius * std::cos (angle), centre.y + radius * std::sin (angle));
        if (k == 0)
            star.startNewSubPath (point);
        else
            star.lineTo (point);
    }
    star.closeSubPath();
    return star;
}

// A column's number is also its index in columnWidths; the star area lies before them and is not
// in that array. The start is the star area plus the widths of the columns before it. A number
// past the last column is clamped, so it gives the right edge of the last one.
int PresetBrowser::presetColumnStart (int column) const
{
    int x = starAreaWidth;
    for (int i = 0; i < juce::jmin (column, static_cast<int> (columnWidths.size())); ++i)
        x += columnWidths[static_cast<size_t> (i)];
    return x;
}

// A column reaches from its own start up to, but not including, the start of the next, so a click
// exactly on a border belongs to the right-hand column. Painting uses the same starts, which keeps
// what is clicked in line with what is drawn.
int PresetBrowser::presetColumnAt (int x) const
{
    if (x < starAreaWidth)
        return starColumn;
    for (int column = nameColumn; column <= authorColumn; ++column)
        if (x < presetColumnStart (column + 1))
            return column;
    return beyondColumns;
}

int PresetBrowser::ratingDotsX() const
{
    // A RATING column wider than the five dots' 45 pixels moves them one pixel right.
    constexpr int dotsWidth = 45;
    // The column's width counts here without its two insets: a column of 57 pixels leaves 45 and
    // no shift, one of 58 leaves 46 and the shift.
    const int textWidth = juce::jmax (0, columnWidths[ratingColumn] - 2 * textInset);
    return columnWidths[nameColumn] + starAreaWidth + textInset + (textWidth > dotsWidth ? 1 : 0);
}

// Turns an x position into a rating of 0 to 5, with 0 for anything left of the first dot. With the
// dots starting at 100, an x of 107 gives 1, 107.5 gives 2, and 137.5 or more gives 5. The step of
// 10 must stay the same as the spacing in paintPresetRow.
int PresetBrowser::ratingAt (float x) const
{
    const auto x0 = static_cast<float> (ratingDotsX());
    if (x < x0)
        return 0;
    // Each dot owns the span up to 2.5 pixels past its right edge; beyond the fourth's is 5.
    constexpr int maxRating = 5;
    for (int rating = 1; rating < maxRating; ++rating)
        if (x < x0 + 10.0f * static_cast<float> (rating) - 2.5f)
            return rating;
    return maxRating;
}

void PresetBrowser::paintBankRow (juce::Graphics& g, int row, int width, int height, bool rowIsSelected)
{
    // A row number outside the array paints a default row instead of reading past the end.
    const auto bankRow = juce::isPositiveAndBelow (row, bankRows.size()) ? bankRows.getReference (row) : FilterRow {};
    if (rowIsSelected)
        fillRowBackground (g, width, height, palette.selection);

    const bool isAll = bankRow.name == allPresetsName;
    const bool isFavourites = bankRow.name == favouritesName;
    // The icon area is 12 pixels high and centred in the row: in a row of 28 it starts at 8. The
    // four squares lie within it, and the star, whose outer radius is 6, fills its height.
    const int iy = (height - 12) / 2;
    if (isAll)
    {
        g.setColour (rowIsSelected ? palette.primaryText : palette.accent);
        for (const auto& corner : { juce::Point<int> (9, iy + 1), { 15, iy + 1 }, { 9, iy + 7 }, { 15, iy + 7 } })
            g.fillRoundedRectangle (juce::Rectangle<int> (corner.x, corner.y, 4, 4).toFloat(), 1.0f);
    }
    else if (isFavourites)
    {
        g.setColour (juce::Colour (PresetBrowserPalette::favouriteGold));
        g.fillPath (starPath ({ starCentre, static_cast<float> (iy) + starOuterRadius }));
    }

    const int textX = isAll || isFavourites ? iconTextX : plainTextX;
    g.setColour (rowIsSelected ? palette.primaryText : palette.secondaryText);
    g.setFont (EmbeddedTypefaces::atSansSize (nameFontHeight, rowIsSelected || isAll || isFavourites));
    // The width is what remains between the text's start and width - 35, so names with and without
    // an icon are cut at the same place.
    g.drawText (bankRow.name, textX, 0, width - textX - 35, height, juce::Justification::centredLeft, true);
    drawCount (g, bankRow.count, width, height, palette.mutedText);
}

// The name's width of width - 44 is plainTextX plus the 35 pixels kept on the right, which lets
// categories end where bank names do. A change to plainTextX has to be carried over to that
// number.
void PresetBrowser::paintCategoryRow (juce::Graphics& g, int row, int width, int height, bool rowIsSelected)
{
    const auto categoryRow = juce::isPositiveAndBelow (row, categoryRows.size()) ? categoryRows.getReference (row) : FilterRow {};
    if (rowIsSelected)
        fillRowBackground (g, width, height, palette.selection);
    g.setColour (rowIsSelected ? palette.primaryText : palette.secondaryText);
    g.setFont (EmbeddedTypefaces::atSansSize (nameFontHeight, rowIsSelected));
    g.drawText (categoryRow.name, plainTextX, 0, width - 44, height, juce::Justification::centredLeft, true);
    drawCount (g, categoryRow.count, width, height, palette.mutedText);
}

// The row is a position in visiblePresets, which holds indexes into presetEntries. The columns and
// dots come from the helpers that hit testing uses as well, so their positions should be changed
// in those helpers and not here.
void PresetBrowser::paintPresetRow (juce::Graphics& g, int row, int width, int height, bool rowIsSelected)
{
    if (! juce::isPositiveAndBelow (row, visiblePresets.size()))
        return;
    const auto entry = entryAt (visiblePresets[row]);

    if (rowIsSelected)
        fillRowBackground (g, width, height, palette.selection);
    else if (row % 2 == 1)
        fillRowBackground (g, width, height, palette.stripe);

    // The star is placed from the row's top, not from its middle, so a different row height does
    // not move it.
    const auto star = starPath ({ starCentre, starCentre });
    if (entry.favourite)
    {
        g.setColour (juce::Colour (PresetBrowserPalette::favouriteGold));
        g.fillPath (star);
    }
    else
    {
        g.setColour (palette.mutedText);
        g.strokePath (star, juce::PathStrokeType (starOutlineWidth));
    }

    // A column narrower than its two insets, 12 pixels together, gets a text width of 0 and not a
    // negative one.
    const auto textWidth = [this] (int column) { return juce::jmax (0, columnWidths[static_cast<size_t> (column)] - 2 * textInset); };
    g.setColour (palette.primaryText);
    g.setFont (EmbeddedTypefaces::atSansSize (nameFontHeight, rowIsSelected));
    g.drawText (entry.name, presetColumnStart (nameColumn) + textInset, 0, textWidth (nameColumn), height, juce::Justification::centredLeft, true);

    constexpr int maxRating = 5;
    constexpr float dotSize = 5.0f;
    // The rating is limited for drawing only and the entry keeps its value: a stored 9 fills five
    // dots, a stored -1 none.
    const int rating = juce::jlimit (0, maxRating, entry.rating);
    const auto dotY = static_cast<float> (height / 2) - dotSize / 2.0f;
    for (int k = 0; k < maxRating; ++k)
    {
        const juce::Rectangle<float> dot (static_cast<float> (ratingDotsX() + 10 * k), dotY, dotSize, dotSize);
        if (k < rating)
        {
            g.setColour (palette.primaryText);
            g.fillEllipse (dot);
        }
        else
        {
            g.setColour (palette.emptyDot());
            g.drawEllipse (dot, 1.0f);
        }
    }

    // The last dot may have left the colour of an empty dot behind, so the text colour is set
    // again.
    g.setColour (palette.primaryText);
    g.setFont (EmbeddedTypefaces::atSansSize (detailFontHeight));
    g.drawText (entry.tags, presetColumnStart (tagsColumn) + textInset, 0, textWidth (tagsColumn), height, juce::Justification::centredLeft, true);
    g.drawText (entry.author, presetColumnStart (authorColumn) + textInset, 0, textWidth (authorColumn), height, juce::Justification::centredLeft, true);
}

// Goes from a row to an index in presetEntries in two checked steps, and gives -1 when either the
// row or the index it holds is out of range. Callers test for a negative result before they use
// it.
int PresetBrowser::entryIndexOfRow (int row) const
{
    if (! juce::isPositiveAndBelow (row, visiblePresets.size()))
        return -1;
    const int index = visiblePresets[row];
    return juce::isPositiveAndBelow (index, presetEntries.size()) ? index : -1;
}

void PresetBrowser::clickBankRow (int row)
{
    if (! juce::isPositiveAndBelow (row, bankRows.size()))
        return;
    selectedBank = bankRows.getReference (row).name;
    // The category was chosen within the previous bank, so it is dropped along with it.
    selectedCategory.clear();
    refreshLists();
}

void PresetBrowser::clickCategoryRow (int row)
{
    if (! juce::isPositiveAndBelow (row, categoryRows.size()))
        return;
    // The reference into categoryRows is last read before refreshLists(), so it need not outlive a
    // change to the rows. Clicking the category that is already selected lifts the filter.
    const auto& name = categoryRows.getReference (row).name;
    if (selectedCategory == name)
        selectedCategory.clear();
    else
        selectedCategory = name;
    refreshLists();
}

// The column decides the action: the star toggles the favourite, the rating column sets the
// rating, and tags or author make the preset current without loading it. The name and the space
// past the last column fall to the default case and load it.
void PresetBrowser::clickPresetRow (int row, int x)
{
    const int index = entryIndexOfRow (row);
    if (index < 0)
        return;

    switch (presetColumnAt (x))
    {
        case starColumn:
        {
            auto& entry = presetEntries.getReference (index);
            entry.favourite = ! entry.favourite;
            if (entry.favourite)
                addFavourite (entry.key);
            else
                removeFavourite (entry.key);
            // A successful save sets the flags of the entries again from the merged favourites. A
            // failed one shows its own message and leaves the change pending for the next save.
            saveFavourites();
            refreshLists();
            break;
        }
        case ratingColumn:
            // The rating is toggled only once the gesture has been prepared, and written only if
            // the toggle reports success. The index is looked up again for the write, so it fits
            // whatever entry the row holds after those two calls.
            if (prepareRatingGesture (row) && toggleRating (row, static_cast<float> (x)))
                writeEntryMetadata (entryIndexOfRow (row));
            break;
        case tagsColumn:
        case authorColumn:
            setCurrentPresetFile (presetEntries.getReference (index).file);
            selectedPresetRow = row;
            presetList.selectRow (row);
            break;
        default:
            loadPresetRow (row);
            break;
    }
}

// The row must belong to an existing entry, because the index is used here without a check;
// clickPresetRow makes sure of it first.
void PresetBrowser::loadPresetRow (int row)
{
    // This is a copy of the file, so it stays valid even if presetEntries changes during the calls
    // below.
    const auto file = presetEntries.getReference (entryIndexOfRow (row)).file;
    currentPresetFile = file.getFullPathName();
    currentPresetName = file.getFileNameWithoutExtension();
    showCurrentPreset();
    selectedPresetRow = row;
    presetList.selectRow (row);
    // The callback comes last, when the current preset and the selected row are already up to date
    // for whoever it reaches.
    callPresetLoaded();
}

// Opens an inline edit on the name, tags or author cell. The row is checked before an open edit is
// committed, so a double-click that hits no entry leaves that edit open.
void PresetBrowser::doubleClickPresetRow (int row, int x)
{
    const int column = presetColumnAt (x);
    if (column != nameColumn && column != tagsColumn && column != authorColumn)
        return;
    if (entryIndexOfRow (row) < 0)
        return;
    commitInlineEdit (true);
    // Committing runs a hook that may change the entries, so the index found before it cannot be
    // relied on and is looked up again.
    const int index = entryIndexOfRow (row);
    if (index < 0)
        return;

    if (! presetEntries.getReference (index).editable)
    {
        showMessage ("Factory presets cannot be edited");
        return;
    }
    // Both fields are set after the commit, which resets them to -1, and before placeCellEditor,
    // which reads the index to fill the editor.
    inlineEditIndex = index;
    inlineEditKind = column;
    placeCellEditor (row, column);
}

// The editor's position is the list's own position plus that of the row inside the list, so it
// lies over the cell. It keeps four pixels free above and below: a row of 28 gives an editor 20
// high.
void PresetBrowser::placeCellEditor (int row, int kind)
{
    const auto rowBounds = presetList.getRowPosition (row, true);
    constexpr int nameEditorX = 33;
    constexpr int cellInset = 3;
    const int x = presetList.getX() + (kind == nameColumn ? nameEditorX : presetColumnStart (kind) + cellInset);
    cellEditor.setBounds (x,
                          presetList.getY() + rowBounds.getY() + 4,
                          juce::jmax (0, columnWidths[static_cast<size_t> (kind)] - 2 * cellInset),
                          juce::jmax (0, presetList.getRowHeight() - 8));

    const auto& entry = presetEntries.getReference (inlineEditIndex);
    // A maximum of 0 means no limit on the length in JUCE.
    cellEditor.setInputRestrictions (0, {});
    // The text is set without a change notification, so filling the editor does not look like
    // typing to its listeners.
    cellEditor.setText (kind == nameColumn ? entry.name : kind == tagsColumn ? entry.tags
                                                                             : entry.author,
                        false);
    cellEditor.setVisible (true);
    cellEditor.toFront (true);
    cellEditor.grabKeyboardFocus();
    cellEditor.selectAll();
}

// Return, Escape, loss of focus and the start of another edit all end here, and the first of them
// closes the edit. Later calls find the kind at -1 and do nothing.
void PresetBrowser::commitInlineEdit (bool apply)
{
    if (inlineEditKind == -1)
        return;
    const auto text = cellEditor.getText();
    // Both fields are cleared before the editor is hidden. Hiding a focused editor can report a
    // loss of focus, which calls this method again with apply set; without the early reset, Escape
    // would save the text it is meant to discard.
    const int kind = std::exchange (inlineEditKind, -1);
    const int index = std::exchange (inlineEditIndex, -1);
    cellEditor.setVisible (false);
    if (apply && juce::isPositiveAndBelow (index, presetEntries.size()) && inlineEditCommitHook)
        inlineEditCommitHook (index, kind, text);
}

void PresetBrowser::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &cellEditor)
        commitInlineEdit (true);
    else if (&editor == &locationNameField)
        commitLocationEdit (true);
}

// Escape discards an open cell or location edit. In the search box it clears the text with a
// notification, so the box's listeners learn of the change.
void PresetBrowser::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &cellEditor)
        commitInlineEdit (false);
    else if (&editor == &locationNameField)
        commitLocationEdit (false);
    else if (&editor == &searchBox)
        searchBox.setText ({}, true);
}

// Clicking elsewhere keeps what was typed, as Return does; only Escape throws it away.
void PresetBrowser::textEditorFocusLost (juce::TextEditor& editor)
{
    if (&editor == &cellEditor)
        commitInlineEdit (true);
    else if (&editor == &locationNameField)
        commitLocationEdit (true);
}

void PresetBrowser::BankModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    owner.paintBankRow (g, row, width, height, rowIsSelected);
}

void PresetBrowser::BankModel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    owner.clickBankRow (row);
}

void PresetBrowser::CategoryModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    owner.paintCategoryRow (g, row, width, height, rowIsSelected);
}

void PresetBrowser::CategoryModel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    owner.clickCategoryRow (row);
}

void PresetBrowser::PresetModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    owner.paintPresetRow (g, row, width, height, rowIsSelected);
}

// JUCE hands over the row's earlier component and expects either that one or a replacement back,
// with the old one deleted here. The cast also gives null when there was none, and deleting null
// does nothing.
juce::Component* PresetBrowser::PresetModel::refreshComponentForRow (int row, bool, juce::Component* existingComponentToUpdate)
{
    auto* hit = dynamic_cast<PresetRatingHitComponent*> (existingComponentToUpdate);
    if (hit == nullptr)
    {
        delete existingComponentToUpdate;
        hit = new PresetRatingHitComponent (owner);
    }
    // The list reuses components for other rows as it scrolls, so the row number is set on each
    // call and not just on creation.
    hit->row = row;
    return hit;
}

void PresetBrowser::PresetModel::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    owner.clickPresetRow (row, event.x);
}

void PresetBrowser::PresetModel::listBoxItemDoubleClicked (int row, const juce::MouseEvent& event)
{
    owner.doubleClickPresetRow (row, event.x);
}
} // namespace torvel
