#pragma once

#include "TorvelParameterBool.h"
#include "TorvelParameterChoice.h"
#include "TorvelParameterFloat.h"

#include <memory>

namespace torvel
{
/** An on/off parameter whose display name is the ID text as given (spaces kept). */
std::unique_ptr<TorvelParameterBool> makeSwitchParameter (const juce::ParameterID& id,
                                                          bool defaultOn,
                                                          ParameterChangeCallback changeCallback,
                                                          const juce::StringArray& texts);

/** A float parameter with the range and value texts of a range kind (makeParameterRange), not meta,
    set to normalised 0.5. */
std::unique_ptr<TorvelParameterFloat> makeRangeKindParameter (const juce::ParameterID& id,
                                                              ParameterChangeCallback changeCallback,
                                                              int kind,
                                                              float lower,
                                                              float upper);

/** As above with a meta flag and a normalised default (limited to 0..1). */
std::unique_ptr<TorvelParameterFloat> makeRangeKindParameter (const juce::ParameterID& id,
                                                              ParameterChangeCallback changeCallback,
                                                              int kind,
                                                              bool meta,
                                                              float normalisedDefault,
                                                              float lower,
                                                              float upper);

/** A float parameter over an explicit range with its own value texts, not meta, set to
    normalised 0.5. */
std::unique_ptr<TorvelParameterFloat> makeTextParameter (const juce::ParameterID& id,
                                                         juce::NormalisableRange<float> range,
                                                         ValueToText valueToText,
                                                         TextToValue textToValue,
                                                         ParameterChangeCallback changeCallback);
} // namespace torvel
