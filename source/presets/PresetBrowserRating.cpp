// Rating a preset in the browser's list: the component over each row's RATING column, the gesture
// of press, drag and release, and the metadata write at its end.
#include "PresetBrowser.h"

#include <utility>

namespace torvel
{
namespace
{
constexpr const char* notEditableText = "Factory presets cannot be edited";
} // namespace

PresetBrowser::PresetRatingHitComponent::PresetRatingHitComponent (PresetBrowser& ownerBrowser)
    : owner (ownerBrowser)
{
    // Lets JUCE skip clipping for this component, which holds only while it paints nothing outside
    // its bounds.
    setPaintingIsUnclipped (true);
}

// Where this returns false, JUCE passes the mouse to whatever lies beneath, so the row's other
// columns stay clickable.
bool PresetBrowser::PresetRatingHitComponent::hitTest (int x, int)
{
    return owner.entryIndexOfRow (row) >= 0 && x >= starAreaWidth && owner.presetColumnAt (x) == ratingColumn;
}

void PresetBrowser::PresetRatingHitComponent::mouseDown (const juce::MouseEvent& event)
{
    const int index = owner.entryIndexOfRow (row);
    if (index < 0 || owner.presetColumnAt (event.x) != ratingColumn)
        return;
    // Checked before the gesture state is set, so the release after a refused press has nothing
    // new to write.
    if (! owner.presetEntries.getReference (index).editable)
    {
        owner.showMessage (notEditableText);
        return;
    }
    // The gesture's row is kept in the owner because a list box may give its row components to
    // other rows; drag and release rely on this value, not on the component's own row.
    owner.ratingEditRow = row;
    owner.ratingChanged = false;
    if (owner.prepareRatingGesture (row))
        owner.toggleRating (row, event.position.x);
}

void PresetBrowser::PresetRatingHitComponent::mouseDrag (const juce::MouseEvent& event)
{
    const int editRow = owner.ratingEditRow;
    if (owner.entryIndexOfRow (editRow) < 0 || ! owner.prepareRatingGesture (editRow))
        return;
    // The index is looked up again after prepareRatingGesture, so the entry is the one the row
    // stands for at that point.
    auto& entry = owner.presetEntries.getReference (owner.entryIndexOfRow (editRow));
    // A drag sets the value under the pointer directly. Unlike a press, it does not toggle, so
    // staying on the same dot cannot clear the rating.
    const int target = owner.ratingAt (event.position.x);
    if (target != entry.rating)
    {
        entry.rating = target;
        owner.presetList.repaintRow (editRow);
        owner.ratingChanged = true;
    }
}

void PresetBrowser::PresetRatingHitComponent::mouseUp (const juce::MouseEvent&)
{
    owner.finishRatingGesture();
}

// Commits an open inline edit before looking up the row, then makes the row's preset current and
// selected. On false the selection has not been moved here, and the caller must not change a
// rating.
bool PresetBrowser::prepareRatingGesture (int row)
{
    commitInlineEdit (true);
    const int index = entryIndexOfRow (row);
    if (index < 0)
        return false;
    if (! presetEntries.getReference (index).editable)
    {
        showMessage (notEditableText);
        return false;
    }
    setCurrentPresetFile (presetEntries.getReference (index).file);
    selectedPresetRow = row;
    presetList.selectRow (row);
    return true;
}

// The row must have an entry, since the index is not checked here; mouseDown ensures this through
// prepareRatingGesture.
bool PresetBrowser::toggleRating (int row, float x)
{
    auto& entry = presetEntries.getReference (entryIndexOfRow (row));
    const int target = ratingAt (x);
    // Left of the dots clears a rating; on an unrated preset it does nothing.
    if (target == 0 && entry.rating == 0)
        return false;
    // With a rating of 3, pressing the third dot clears it to 0 and pressing the fourth makes it
    // 4.
    entry.rating = target == entry.rating ? 0 : target;
    presetList.repaintRow (row);
    ratingChanged = true;
    return true;
}

void PresetBrowser::finishRatingGesture()
{
    // Ratings change only in memory during the gesture, and this is where they reach the file, in
    // one write however many values the drag passed through. Both fields are reset first, so a
    // second release does nothing.
    const int row = std::exchange (ratingEditRow, -1);
    const bool changed = std::exchange (ratingChanged, false);
    if (row == -1 || ! changed)
        return;
    const int index = entryIndexOfRow (row);
    if (index >= 0)
        writeEntryMetadata (index);
    else
        refreshLists();
}

juce::Result PresetBrowser::writeEntryMetadata (int entryIndex)
{
    if (! juce::isPositiveAndBelow (entryIndex, presetEntries.size()))
        return juce::Result::fail ("No such preset");

    auto& entry = presetEntries.getReference (entryIndex);
    // Rating, tags and author are written together, so the entry must hold current values for all
    // three.
    const auto result = writePresetMetadata (entry.file, { entry.rating, entry.tags, entry.author });
    if (result.wasOk() && hasCompleteScan)
    {
        // The rewritten file is the library's own change: the next scan need not read it again.
        const auto key = "preset:" + favouriteKey (entry.file);
        for (auto& stamp : lastStamps)
        {
            if (stamp.key == key)
            {
                constexpr juce::int64 msPerSecond = 1000;
                // Cuts the time down to a whole second, 12345 ms becoming 12000; code that
                // compares stamps must round the same way.
                stamp.modificationTime = (entry.file.getLastModificationTime().toMilliseconds() / msPerSecond) * msPerSecond;
                stamp.size = entry.file.getSize();
                break;
            }
        }
    }

    if (result.failed())
    {
        // The row goes back to what the file holds, and the user hears why.
        const auto onDisk = readPresetMetadata (entry.file);
        entry.rating = onDisk.rating;
        entry.tags = onDisk.tags;
        entry.author = onDisk.author;
    }
    refreshLists();
    // The caller gets the same failure in the result, so it need not show the message again.
    if (result.failed())
        showMessage (result.getErrorMessage());
    return result;
}
} // namespace torvel
