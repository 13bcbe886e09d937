/*
 * Converts between display positions, value indices, menu ids and slider values from the lists and
 * currentPosition. Every method is const, so the owner moves currentPosition itself after a
 * choice.
 */
#include "SelectorItems.h"

namespace torvel
{
namespace
{
/** An itemIds entry that numbers its position by the position itself. */
constexpr int ownIndex = -1;
} // namespace

int SelectorItems::menuIdAt (int position) const
{
    if (! itemIds.isEmpty() && itemIds.getFirst() == ownIndex)
        return position + 1;
    if (juce::isPositiveAndBelow (position, itemIds.size()))
        return itemIds[position] + 1;
    return 1;
}

int SelectorItems::positionOf (int valueIndex) const
{
    if (valueIndex < 0)
        return -1;
    // The index's own entry decides here, not the first one. With itemIds {2, 0, 1}, index 2 is
    // looked up and found at position 0.
    if (juce::isPositiveAndBelow (valueIndex, itemIds.size()) && itemIds[valueIndex] == ownIndex)
        return valueIndex;
    return itemIds.indexOf (valueIndex);
}

int SelectorItems::valueIndexForResult (int result) const noexcept
{
    // A dismissed menu's 0 becomes -1, for which positionOf finds no position.
    return juce::jmin (result - 1, numValues() - 1);
}

float SelectorItems::sliderValueAt (int position) const noexcept
{
    const int n = numValues();
    if (n < 2)
        return 1.0f;
    // With five values, position 1 sits at 0.75, and valueIndexAt turns 0.75 back into 1.
    return 1.0f - static_cast<float> (position) / static_cast<float> (n - 1);
}

int SelectorItems::valueIndexAt (double sliderValue) const noexcept
{
    return static_cast<int> ((1.0 - sliderValue) * static_cast<double> (numValues() - 1));
}

bool SelectorItems::wheelSelects (int valueIndex, bool isResting) const
{
    if (valueIndex != currentPosition && ! isResting)
        return true;
    if (juce::isPositiveAndBelow (valueIndex, itemIds.size()) && itemIds[valueIndex] == ownIndex)
        return false;
    // With itemIds {2, 0, 1} and currentPosition 1, index 1 belongs to position 2, so it still
    // selects.
    return positionOf (valueIndex) != currentPosition && ! isResting;
}

void SelectorItems::fillMenu (juce::PopupMenu& menu, const juce::Array<int>* separatorPositions) const
{
    menu.clear();
    if (itemIds.isEmpty())
        return;

    int nextSeparator = 0;
    for (int position = 0; position < itemNames.size(); ++position)
    {
        // nextSeparator carries over between positions; a position listed twice gets two
        // separators.
        if (separatorPositions != nullptr)
            for (; nextSeparator < separatorPositions->size() && (*separatorPositions)[nextSeparator] == position; ++nextSeparator)
                menu.addSeparator();

        menu.addItem (menuIdAt (position), itemNames[position], true, position == currentPosition);
    }
}
} // namespace torvel
