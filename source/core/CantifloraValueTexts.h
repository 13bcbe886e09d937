#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/* Value texts of the organ's own float parameters. Each takes the normalised value (these
   parameters run 0..1 linear, so it is also the plain value). Pure apart from the "Echo Sync" read. */

/** "Attack" and "Release": u * u * 5000 ms, as "800ms", "1.8sec" or "5 sec". */
juce::String envelopeTimeToText (float u);
/** A typed time to the normalised envelope time, limited to 0..1: a number alone is in
    milliseconds, or it carries a unit of milliseconds or seconds ("ms", "msec", "s", "sec",
    "seconds"...), in any case. None for any other text. */
std::optional<float> envelopeTimeFromText (const juce::String& text);

/** "Master Tune": 420..460 Hz, as "440.0Hz". */
juce::String masterTuneToText (float u);
/** A frequency in Hz or kHz (a number alone in Hz). */
std::optional<float> masterTuneFromText (const juce::String& text);

/** "Key Tuning ...": -100..+100 cents, as "-100", "0", "+50". */
juce::String keyTuningToText (float u);
/** Cents, alone or with "cents". */
std::optional<float> keyTuningFromText (const juce::String& text);

/** Number of note values of "Echo Rate" while "Echo Sync" is on. */
constexpr int numEchoNoteValues = 21;

/** The note value texts of "Echo Rate" in order: "2 BAR" (row 0) to "1/64T" (row 20). */
const juce::StringArray& echoNoteTexts();

/** "Echo Rate": a note value while echoSync (may be null) is at least 0.5, else a time from
    1.0sec down to 1ms. */
juce::String echoRateToText (const juce::AudioProcessorParameter* echoSync, float u);

/** A note value text, in any case, while echoSync is on (no number is one), else a typed time as
    envelopeTimeFromText reads it. None for any other text. */
std::optional<float> echoRateFromText (const juce::AudioProcessorParameter* echoSync, const juce::String& text);
