// The selectors' item model: menu ids by display position, the position of a value index, and
// the hidden slider's value of each position and the position under a slider value.
#include "controls/SelectorItems.h"

#include "SelectorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Builds values items and then replaces their ids. The id list may be shorter than the names or
// empty, which is how the tests reach positions without an id.
torvel::SelectorItems itemsWithIds (std::initializer_list<int> ids, int values)
{
    torvel::SelectorItems items;
    controlstest::fillItems (items, values);
    items.itemIds = juce::Array<int> (ids);
    return items;
}

TEST (SelectorItems, MenuIdsFollowTheIdListOrThePositionWhenItStartsWithMinusOne)
{
    // A leading -1 switches the whole list to position + 1, so in { -1, 7 } position 1 gives 2 and
    // the 7 is ignored. Otherwise the result is the id plus 1: { 2, 0, 1 } gives 3 at position 0.
    // A position without an id gives 1, the same as value 0.
    struct Case
    {
        std::initializer_list<int> ids;
        int position, menuId;
    } const cases[] = {
        { { -1, -1, -1, -1, -1 }, 0, 1 },
        { { -1, -1, -1, -1, -1 }, 4, 5 },
        { { -1 }, 3, 4 },
        { { -1, 7 }, 1, 2 },
        { { 2, 0, 1 }, 0, 3 },
        { { 2, 0, 1 }, 1, 1 },
        { { 2, 0, 1 }, 2, 2 },
        { { 2, 0, 1 }, 3, 1 }, // past the end of the list
        { {}, 2, 1 },
    };
    for (const auto& c : cases)
    {
        const auto items = itemsWithIds (c.ids, 5);
        EXPECT_EQ (items.menuIdAt (c.position), c.menuId) << items.itemIds.size() << " ids, position " << c.position;
    }
}

TEST (SelectorItems, AValueIndexFindsItsOwnPositionOrTheFirstThatNamesIt)
{
    // A position matches when it names the value, or when it holds -1 and its own index is the
    // value. In { 1, 1, -1 } value 1 is found at 0, the first of two, and value 2 at 2 through the
    // placeholder. In a list of one -1, value 2 has no entry and gives -1.
    struct Case
    {
        std::initializer_list<int> ids;
        int valueIndex, position;
    } const cases[] = {
        { { -1, -1, -1, -1, -1 }, 2, 2 },
        { { 2, 0, 1 }, 0, 1 },
        { { 2, 0, 1 }, 1, 2 },
        { { 2, 0, 1 }, 2, 0 },
        { { 2, 0, 1 }, 3, -1 },
        { { 1, 1, -1 }, 1, 0 },
        { { 1, 1, -1 }, 2, 2 },
        { { -1 }, 0, 0 },
        { { -1 }, 2, -1 },
        { { -1, -1 }, -1, -1 }, // a placeholder is not the value -1
        { {}, 0, -1 },
    };
    for (const auto& c : cases)
    {
        const auto items = itemsWithIds (c.ids, 5);
        EXPECT_EQ (items.positionOf (c.valueIndex), c.position) << items.itemIds.size() << " ids, value " << c.valueIndex;
    }
}

// Results count from 1, so the value index is the result minus 1, held at the last index: 9 would
// give 8 and becomes 4.
TEST (SelectorItems, AMenuResultPastTheLastValueSelectsTheLast)
{
    const auto items = itemsWithIds ({ -1 }, 5);
    EXPECT_EQ (items.valueIndexForResult (1), 0);
    EXPECT_EQ (items.valueIndexForResult (5), 4);
    EXPECT_EQ (items.valueIndexForResult (9), 4);
}

TEST (SelectorItems, EachPositionHasItsSliderValueAndBack)
{
    struct Case
    {
        int values;
        std::vector<float> sliderValues; // per position
    } const cases[] = {
        { 1, { 1.0f } }, // nothing to divide: the only item is the first
        { 2, { 1.0f, 0.0f } },
        { 5, { 1.0f, 0.75f, 0.5f, 0.25f, 0.0f } },
    };
    for (const auto& c : cases)
    {
        torvel::SelectorItems items;
        controlstest::fillItems (items, c.values);
        for (int position = 0; position < c.values; ++position)
        {
            const auto value = items.sliderValueAt (position);
            // Compared exactly, which works because quarters have an exact binary form. A count
            // such as 4 would give thirds and need a tolerance.
            EXPECT_EQ (value, c.sliderValues[size_t (position)]) << c.values << " values, position " << position;
            // The way back depends on an item owning its exact value: 0.75 must give position 1
            // and not the item above.
            EXPECT_EQ (items.valueIndexAt (value), position) << c.values << " values, position " << position;
        }
    }
}

TEST (SelectorItems, ASliderValueBetweenItemsBelongsToTheItemAboveIt)
{
    // The index is the whole part of (1 - value) * (count - 1). With five items 0.74 gives 1.04
    // and so 1, and 0.26 gives 2.96 and so 2. The last item is reached at exactly 0.0, which is
    // why 0.01 still belongs to the one before it.
    struct Case
    {
        int values;
        double sliderValue;
        int valueIndex;
    } const cases[] = {
        { 1, 1.0, 0 },
        { 1, 0.3, 0 },
        { 1, 0.0, 0 },
        { 2, 0.99, 0 },
        { 2, 0.01, 0 },
        { 2, 0.0, 1 },
        { 5, 0.8, 0 },
        { 5, 0.76, 0 },
        { 5, 0.74, 1 },
        { 5, 0.26, 2 },
        { 5, 0.25, 3 },
        { 5, 0.01, 3 },
    };
    for (const auto& c : cases)
    {
        torvel::SelectorItems items;
        controlstest::fillItems (items, c.values);
        EXPECT_EQ (items.valueIndexAt (c.sliderValue), c.valueIndex) << c.values << " values at " << c.sliderValue;
    }
}

TEST (SelectorItems, TheWheelSelectsAnotherItemUnlessTheBoxRests)
{
    // Nothing is selected while the box rests. Otherwise the wheel is ignored just when the value
    // index equals the current position and that value also sits there. Either condition alone is
    // not enough: in { 2, 0, 1 } value 0 does sit at current position 1, but the indices differ,
    // so it is selected again.
    struct Case
    {
        std::initializer_list<int> ids;
        int current, valueIndex;
        bool resting, selects;
    } const cases[] = {
        { { -1, -1, -1 }, 0, 1, false, true },
        { { -1, -1, -1 }, 1, 1, false, false }, // the current item
        { { -1, -1, -1 }, 0, 1, true, false },  // resting after a menu result
        { { -1, -1, -1 }, -1, 0, false, true },
        { { 2, 0, 1 }, 1, 0, false, true },  // value 0 sits at the current position: selected again
        { { 2, 0, 1 }, 1, 1, false, true },  // index 1 is current, but value 1 sits at position 2
        { { 2, 0, 1 }, 0, 0, false, true },  // index 0 is current, but value 0 sits at position 1
        { { 0, 2, 1 }, 0, 0, false, false }, // index 0 is current and value 0 sits there
        { { 2, 0, 1 }, 1, 2, true, false },
        { { -1 }, -1, 3, false, true },
        { { -1 }, -1, 3, true, false },
    };
    for (const auto& c : cases)
    {
        auto items = itemsWithIds (c.ids, 3);
        items.currentPosition = c.current;
        EXPECT_EQ (items.wheelSelects (c.valueIndex, c.resting), c.selects) << items.itemIds.size() << " ids, current " << c.current << ", value " << c.valueIndex << (c.resting ? ", resting" : "");
    }
}

TEST (SelectorItems, TheMenuListsEveryNameWithSeparatorsAndTicksTheCurrentOne)
{
    // A separator goes before the position it names. The list is read with one forward pass, so in
    // { 3, 1 } the 1 comes too late and is skipped, and a repeated 2 gives one separator. The tick
    // follows the position and not the id: with { 2, 0, 1 } three entries share id 1 and just B is
    // ticked. Without ids the menu stays empty.
    struct Case
    {
        std::initializer_list<int> ids;
        std::initializer_list<int> separators;
        int current;
        const char* menu;
    } const cases[] = {
        { { -1, -1, -1, -1, -1 }, {}, 2, "1:A 2:B 3:C[ticked] 4:D 5:E" },
        { { -1, -1, -1, -1, -1 }, { 2 }, -1, "1:A 2:B -- 3:C 4:D 5:E" },
        { { -1, -1, -1, -1, -1 }, { 0, 2, 2 }, 0, "1:A[ticked] 2:B -- 3:C 4:D 5:E" }, // none before the first
        { { -1, -1, -1, -1, -1 }, { 3, 1 }, -1, "1:A 2:B 3:C -- 4:D 5:E" },           // read in order only
        { { 2, 0, 1 }, {}, 1, "3:A 1:B[ticked] 2:C 1:D 1:E" },
        { {}, { 2 }, 0, "" },
    };
    for (const auto& c : cases)
    {
        auto items = itemsWithIds (c.ids, 5);
        items.currentPosition = c.current;
        const juce::Array<int> separators (c.separators);
        juce::PopupMenu menu;
        // An entry left from an earlier fill. It appears in none of the expected menus, so
        // fillMenu has to clear the menu first, even when it adds nothing.
        menu.addItem (99, "stale");
        items.fillMenu (menu, &separators);
        EXPECT_EQ (controlstest::describeMenu (menu), c.menu);
    }
}
} // namespace
