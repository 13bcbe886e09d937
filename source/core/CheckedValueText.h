#pragma once

#include <juce_core/juce_core.h>

namespace torvel
{
/** A parameter that tells whether a text reads as one of its values, the one written. Its
    getValueForText reads every text as some value (a text without a number as the number 0, a
    text that is no choice as the first choice), which the editor's typed value and a stored state
    rely on; a host's value field (CLAP's params.text_to_value, VST2's effString2Parameter) looks
    for this interface on the parameter and refuses a text for which it answers false, changing
    nothing. */
class CheckedValueText
{
public:
    virtual ~CheckedValueText() = default;

    /** True when text reads as a value of the parameter: it starts with a number the parameter
        reads as written, or it is a text the parameter shows (or, for a switch, one of its on and
        off words). Any thread; pure. */
    virtual bool readsAsValue (const juce::String& text) const = 0;
};
} // namespace torvel
