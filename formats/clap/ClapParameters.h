#pragma once

#include "ClapAbiExtensions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace clapadapter
{
/** The processor's parameters as a CLAP host sees them.

    Each parameter's CLAP id is a 31-bit FNV-1a hash of its text ID, so ids stay the same across
    versions that add, remove or reorder parameters (projects store automation by id). A parameter
    without a text ID is identified by its index. Continuous parameters are shown to the host in
    their normalised range 0 to 1; discrete ones (choices, switches) as stepped integer values
    0 to steps - 1. Built on the main thread after the processor; read from any thread. */
class ClapParameters
{
public:
    explicit ClapParameters (juce::AudioProcessor& processorToUse);

    /** The stable id of a parameter's text ID. */
    static clapabi::clap_id idForParameterId (const juce::String& parameterId) noexcept;

    std::uint32_t count() const noexcept { return static_cast<std::uint32_t> (entries.size()); }

    /** Main thread. */
    bool getInfo (std::uint32_t index, clapabi::clap_param_info& info) const;
    bool getValue (clapabi::clap_id id, double& value) const noexcept;
    bool valueToText (clapabi::clap_id id, double value, char* buffer, std::uint32_t capacity) const;
    /** False, changing nothing, for a text that is not UTF-8 (torvel::OutsideText) or that the
        parameter reads as no value (see torvel::CheckedValueText). */
    bool textToValue (clapabi::clap_id id, const char* text, double& value) const;

    /** Applies a host value event (a change of the parameter without notifying the host back).
        Audio thread, or main thread in a flush while inactive. */
    void applyValueEvent (const clapabi::clap_event_param_value& event) const noexcept;

    /** Index of a parameter, or -1. */
    int indexOf (clapabi::clap_id id) const noexcept;
    clapabi::clap_id idAt (int index) const noexcept { return entries[static_cast<std::size_t> (index)].id; }

    /** The host's value (plain) of a parameter's normalised value and back; NaN-safe. */
    double plainFromNormalised (int index, double normalised) const noexcept;
    double normalisedFromPlain (int index, double plain) const noexcept;
    double currentPlainValue (int index) const noexcept;

private:
    struct Entry
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        clapabi::clap_id id = clapabi::CLAP_INVALID_ID;
        int numSteps = 0; // 0 for a continuous parameter
    };

    static int steppedCount (const juce::AudioProcessorParameter& parameter) noexcept;
    double maxPlain (const Entry& entry) const noexcept;

    juce::AudioProcessor& processor;
    std::vector<Entry> entries;
    std::vector<std::pair<clapabi::clap_id, int>> idToIndex; // sorted by id
};
} // namespace clapadapter
