#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** The item list of a value or image selector (ValueBox, ImageBox): the names in display order,
    the values they stand for, and how display positions, menu ids and the hidden slider's value
    meet.

    - Display position p shows itemNames[p]. Its menu id is p + 1 when the first entry of itemIds
      is -1, else itemIds[p] + 1 (1 for a position past the end of itemIds).
    - A menu id less one is a value index k; its display position is k itself when itemIds[k] is
      -1, else the first position whose itemIds entry is k, else none (-1).
    - With n = itemValues.size(), position p sits at slider value 1 - p / (n - 1): the first item
      at 1.0, the last at 0.0; the only item of a one-value list sits at 1.0.

    The owner fills the lists; the box keeps currentPosition. Message thread. */
class SelectorItems
{
public:
    /** Item texts in display order. */
    juce::StringArray itemNames;
    /** One entry per selectable value; only the count n is used, as the size of the value grid. */
    juce::Array<int> itemValues;
    /** Per display position the value index it stands for, or -1 for the position's own index. */
    juce::Array<int> itemIds;
    /** Display position of the current item, -1 for none. */
    int currentPosition = -1;

    /** n, the number of values. */
    int numValues() const noexcept { return itemValues.size(); }

    /** The menu id of display position. */
    int menuIdAt (int position) const;

    /** The display position of valueIndex, or -1 for none. A negative index has no position (an
        itemIds entry of -1 marks a position numbered by itself, not the value -1). */
    int positionOf (int valueIndex) const;

    /** The value index that a menu result selects: result - 1, at most n - 1. */
    int valueIndexForResult (int result) const noexcept;

    /** The hidden slider's value for position: 1 - position / (n - 1) in single precision, 1.0
        for a list of fewer than two values (nothing to divide). */
    float sliderValueAt (int position) const noexcept;

    /** The value index under a slider value: the integer part of (1 - value) * (n - 1). */
    int valueIndexAt (double sliderValue) const noexcept;

    /** Whether a wheel movement that leaves the slider over valueIndex selects it: never while
        the box rests after a menu result; otherwise unless valueIndex is the current position and
        names itself there, or its own position is the current one. */
    bool wheelSelects (int valueIndex, bool isResting) const;

    /** Fills menu afresh with one enabled item per name, the current one ticked; nothing when
        itemIds is empty. With separatorPositions, a separator goes before each listed position
        (ascending; the list is read in order and stops at the first entry that does not match). */
    void fillMenu (juce::PopupMenu& menu, const juce::Array<int>* separatorPositions = nullptr) const;
};
} // namespace torvel
