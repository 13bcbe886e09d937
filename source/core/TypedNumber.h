#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace torvel
{
/* The one reader of a number typed for a parameter: in a host's value field (CLAP text_to_value,
   VST2 string-to-parameter) and in a knob's edit bubble or label. Its grammar:

       text     = space* sign? digits exponent? space* unit? space*
       space    = " " | tab | line feed | carriage return | vertical tab | form feed
       sign     = "+" | "-"
       digits   = run (mark run)*  |  mark run
       run      = one or more of "0".."9"
       mark     = "." | ","
       exponent = ("e" | "E") sign? run
       unit     = one of the parameter's own units, in any case

   Marks. One mark is the decimal mark, a point or a comma: "1,5" and "1.5" are 1.5, "1,000" is 1.
   With more, all but the last are one and the same mark and group the whole digits in threes
   after a first group of one to three; a last mark of the other kind is the decimal mark
   ("1,000.5" and "1.000,5" are 1000.5), a last mark of the same kind groups too ("1.000.000").
   A mark before the first run is the decimal mark (".5", ",5").

   Size. The exponent's size is checked before it is applied, so no exponent wraps: a number
   whose size, exponent applied, lies beyond the float range (3.4e38), as written or in the
   parameter's base unit, is refused, however many digits or exponent digits it has. One too small
   for a float reads as 0.

   Units. A parameter names its units, each with its factor to the parameter's base unit: "Hz" and
   "kHz" (1000) for a frequency, "ms" and "s" or "sec" (1000) for a time, "%" for a percentage; a
   number alone is in the base unit.

   Everything else is refused: other digits or marks (an Arabic decimal mark, a space, no-break
   space, apostrophe or underscore between digits), other bases ("0x10"), a mark with no digit
   after it ("5."), a unit the parameter does not name ("5 sec" for a percentage, "1/8"), anything
   after the unit. Words ("off", a note value, a switch's "on") are the parameter's own; a switch
   or a choice takes, besides its words, a whole number alone (readWhole). */
class TypedNumber
{
public:
    /** A unit a number may carry: its spelling (compared in any case) and the factor that takes a
        number in it to the parameter's base unit. */
    struct Unit
    {
        const char* spelling;
        double factor;
    };

    /** The units a parameter names; none by default. */
    struct Units
    {
        const Unit* first = nullptr;
        std::size_t count = 0;
    };

    template <std::size_t count>
    static constexpr Units unitsOf (const Unit (&units)[count]) noexcept
    {
        return { units, count };
    }

    /** A number read by the grammar. */
    struct Reading
    {
        /** In the parameter's base unit (the unit's factor applied); finite, within the float range. */
        double value = 0.0;
        /** The sign written before the digits, '+' or '-', or 0: tells "+0" and "-0" from "0". */
        char sign = 0;
        /** Its whole digits are grouped ("1,000.5", "1.000.000"). */
        bool isGrouped = false;
    };

    /** The number a text stands for, alone or with one of the units; none when the text is
        anything else. Any thread; allocation-free; time proportional to the text's length. */
    static std::optional<Reading> read (const juce::String& text, Units units) noexcept;
    /** A number alone, without a unit. */
    static std::optional<Reading> read (const juce::String& text) noexcept;

    /** A whole number alone, with white space around it: digits only (no sign, no mark), 0 to
        2147483647; none for any other text. Any thread; allocation-free. */
    static std::optional<int> readWhole (const juce::String& text) noexcept;

    /** The text without the grammar's white space around it. */
    static juce::String trimmed (const juce::String& text);

    /** True when the text is the word, in any case, with white space around it. */
    static bool isWord (const juce::String& text, const juce::String& word);
};
} // namespace torvel
