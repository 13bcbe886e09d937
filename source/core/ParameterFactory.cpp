/*
 * Turns an ID, a change callback and a description of a range into parameter objects that the
 * caller owns. The float makers all end in the same TorvelParameterFloat constructor: the short
 * range-kind form forwards to the long one, which derives the range and the value texts from one
 * kind number, while the text form takes both ready-made. Callbacks, texts and explicit ranges
 * arrive by value and are moved on, and nothing is kept here between calls.
 */
#include "ParameterFactory.h"

#include "ParameterRange.h"

namespace torvel
{
std::unique_ptr<TorvelParameterBool> makeSwitchParameter (const juce::ParameterID& id,
                                                          bool defaultOn,
                                                          ParameterChangeCallback changeCallback,
                                                          const juce::StringArray& texts)
{
    // The ID text goes in a second time as the name, without passing through parameterIdFromName,
    // so an ID with spaces keeps them in both places.
    return std::make_unique<TorvelParameterBool> (id, id.getParamID(), defaultOn, std::move (changeCallback), texts);
}

std::unique_ptr<TorvelParameterFloat> makeRangeKindParameter (const juce::ParameterID& id,
                                                              ParameterChangeCallback changeCallback,
                                                              int kind,
                                                              float lower,
                                                              float upper)
{
    // Seven arguments select the longer overload, so this does not call itself. The 0.5 is a
    // position on the range, not a plain value: over 0..10, kind 6 starts at 5 but kind 7 at 2.5.
    return makeRangeKindParameter (id, std::move (changeCallback), kind, false, 0.5f, lower, upper);
}

std::unique_ptr<TorvelParameterFloat> makeRangeKindParameter (const juce::ParameterID& id,
                                                              ParameterChangeCallback changeCallback,
                                                              int kind,
                                                              bool meta,
                                                              float normalisedDefault,
                                                              float lower,
                                                              float upper)
{
    // Texts and range must come from the same kind, or the displayed value would not match the
    // curve. The pair is held in a local so that its two functions can be moved out separately
    // below.
    auto texts = valueTextsForRangeKind (kind);
    return std::make_unique<TorvelParameterFloat> (id,
                                                   limitToUnit (normalisedDefault),
                                                   makeParameterRange (kind, lower, upper),
                                                   std::move (texts.toText),
                                                   std::move (texts.fromText),
                                                   std::move (changeCallback),
                                                   meta);
}

std::unique_ptr<TorvelParameterFloat> makeTextParameter (const juce::ParameterID& id,
                                                         juce::NormalisableRange<float> range,
                                                         ValueToText valueToText,
                                                         TextToValue textToValue,
                                                         ParameterChangeCallback changeCallback)
{
    // The 0.5 is normalised here too, so the plain value it stands for depends on the conversion
    // inside the caller's range. The closing false is the meta flag.
    return std::make_unique<TorvelParameterFloat> (id,
                                                   0.5f,
                                                   std::move (range),
                                                   std::move (valueToText),
                                                   std::move (textToValue),
                                                   std::move (changeCallback),
                                                   false);
}
} // namespace torvel
