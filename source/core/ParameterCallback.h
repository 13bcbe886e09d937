#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace torvel
{
/** Called by a parameter's value setter, on the setter's thread, with the parameter's display name
    (at most 50 characters) and its new normalised value, when the value changed: a value set to the
    one the parameter has calls nothing. It must not allocate or block: it also runs on the audio
    thread. */
using ParameterChangeCallback = std::function<void (const juce::String&, float)>;

/** Longest display name handed to the change callback and written to state. */
constexpr int maxParameterNameLength = 50;

/** The parameter ID of a display name: every space removed, every other character kept. */
inline juce::String parameterIdFromName (const juce::String& displayName)
{
    return displayName.removeCharacters (" ");
}
} // namespace torvel
