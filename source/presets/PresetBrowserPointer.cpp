// The pointer over the browser's own area: resizing and sorting the preset columns in the header,
// finishing inline edits on a click elsewhere, and closing by a click outside the panel.
#include "PresetBrowser.h"

namespace torvel
{
namespace
{
constexpr int headerRowHeight = 24;
// The grip reaches this far to both sides, so a border can be caught on nine pixel positions.
constexpr int gripHalfWidth = 4;
constexpr int fadeMs = 35;
} // namespace

juce::Rectangle<int> PresetBrowser::getPresetHeaderBounds() const
{
    return { presetList.getX(), presetsLabel.getBottom(), presetList.getWidth(), headerRowHeight };
}

// Returns the index of the column to the left of the border under the position, or -1. Border k
// separates columns k and k + 1, which is why columnWidths needs an entry after the last border.
int PresetBrowser::headerBorderAt (juce::Point<int> position) const
{
    if (! getPresetHeaderBounds().contains (position))
        return -1;
    const int d = position.x - presetList.getX();
    // Borders are running sums: widths of 200, 100 and 80 put them 200, 300 and 380 pixels after
    // the star area.
    int border = starAreaWidth;
    for (int k = 0; k < 3; ++k)
    {
        border += columnWidths[static_cast<size_t> (k)];
        if (d >= border - gripHalfWidth && d <= border + gripHalfWidth)
            return k;
    }
    return -1;
}

void PresetBrowser::mouseMove (const juce::MouseEvent& event)
{
    const bool onGrip = headerBorderAt (event.getEventRelativeTo (this).getPosition()) >= 0;
    setMouseCursor (onGrip ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
}

void PresetBrowser::mouseDown (const juce::MouseEvent& event)
{
    const auto position = event.getEventRelativeTo (this).getPosition();
    if (cellEditor.isVisible() && ! cellEditor.getBounds().contains (position))
        commitInlineEdit (true);
    if (locationNameField.isVisible() && ! locationNameField.getBounds().contains (position))
        commitLocationEdit (true);

    // Tested before sorting because the grips overlap the column titles; the return keeps a resize
    // press from also sorting.
    if (const int border = headerBorderAt (position); border >= 0)
    {
        commitInlineEdit (true);
        dragBorder = border;
        dragStartX = position.x;
        // mouseDrag works from these starting widths, so rounding or clamping in one drag event
        // never carries into the next.
        dragStartLeftWidth = columnWidths[static_cast<size_t> (border)];
        dragStartRightWidth = columnWidths[static_cast<size_t> (border + 1)];
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
        return;
    }

    // The star area is left out, so a press on it does not sort.
    if (getPresetHeaderBounds().contains (position) && position.x - presetList.getX() > starAreaWidth - 1)
    {
        const int column = presetColumnAt (position.x - presetList.getX());
        if (column >= nameColumn && column <= authorColumn)
        {
            sortByColumn (column);
            return;
        }
    }

    // A press inside the panel ends here; what follows is for presses outside it.
    if (panelBounds.contains (position))
        return;

    commitInlineEdit (true);
    if (getAlpha() > 0.0f)
        animator.fadeOut (this, fadeMs);
}

void PresetBrowser::mouseDrag (const juce::MouseEvent& event)
{
    if (dragBorder < 0 || dragBorder > 2)
        return;
    const auto k = static_cast<size_t> (dragBorder);
    const int x = event.getEventRelativeTo (this).getPosition().x;
    // The pair's total stays fixed, so the other columns keep their widths. With 120 and 80 at the
    // start and minimums of 50 and 40, dragging 60 right asks for 180 but gives 160 and 40;
    // dragging 90 left gives 50 and 150.
    int left = dragStartLeftWidth + (x - dragStartX);
    const int total = dragStartLeftWidth + dragStartRightWidth;
    if (left >= minimumColumnWidths[k])
        left = juce::jmin (left, total - minimumColumnWidths[k + 1]);
    else
        left = minimumColumnWidths[k];
    columnWidths[k] = left;
    columnWidths[k + 1] = total - left;
    resized();
    repaint();
}

void PresetBrowser::mouseUp (const juce::MouseEvent&)
{
    if (dragBorder < 0)
        return;
    // From here mouseDrag returns at once, until a press on a border sets dragBorder again.
    dragBorder = -1;
    setMouseCursor (juce::MouseCursor::NormalCursor);
}
} // namespace torvel
