#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

class CantifloraProcessor;

/** The organ's state XML: one element <product>_SETTINGS with one attribute per parameter in
    processor order, "Version", and the effect order as Module0..Module2; the host chunk adds
    "Preset", "ParameterLock" and "Page". The same element is the body of a preset file and the
    clipboard text. Chunks, preset files and clipboard text are outside input: anything malformed
    changes nothing. */
namespace CantifloraState
{
/** Version written into every state. */
inline constexpr const char* version = "1.2.1";

/** Attribute name of a parameter: display name without spaces; "#" written as "_sharp_" for every
    parameter but a choice parameter. */
juce::String attributeNameFor (const juce::AudioProcessorParameter& parameter);

/** True for an element whose tag is <product>_SETTINGS, letter case ignored. */
bool isStateElement (const CantifloraProcessor& processor, const juce::XmlElement* element);

/** Builds the state XML under the processor's callback lock. */
std::unique_ptr<juce::XmlElement> create (CantifloraProcessor& processor);

/** How the host hears of the values a state sets. */
enum class HostReport
{
    /** As the musician's edits, each inside a change gesture: a preset, a paste, the window. */
    asEdits,
    /** Not at all: the host's own restore, whose values the host reads back itself and must not
        record as automation. */
    none
};

/** Applies a state element under the callback lock, with processing suspended inside it (so that
    no block finds the organ suspended: a block that comes meanwhile waits for the lock and then
    plays all its events); returns false (changing nothing) for no element or a foreign root.
    fromPreset skips "Bypass", locked parameters and, with the global tuning option, tuning and
    drift. */
bool apply (CantifloraProcessor& processor, const juce::XmlElement* element, bool fromPreset, HostReport report = HostReport::asEdits);

/** Called by every apply once it holds the audio thread off and has suspended processing, before
    it looks at the element, with the context it was set with. */
using ApplyHold = void (*) (void* context);

/** Tests only: has every apply of the process call hold (null: none, as from the start). Set it
    while no apply runs. The deliverables export it as cantifloraHoldStateApplies, so that a test
    can hold an apply at that point from outside and play a block against it. */
void holdApplies (ApplyHold hold, void* context) noexcept;

/** The effect order of a state: each Module id 0..2 kept once, gaps filled with the smallest id
    not yet used, so the result is always a permutation of 0, 1, 2. */
std::array<int, 3> readEffectOrder (const juce::XmlElement& element);

/** The host's state save: the state XML with Preset, ParameterLock and Page, as a host chunk. */
void writeHostChunk (CantifloraProcessor& processor, juce::MemoryBlock& destination);

/** The host's state restore; true when the state was applied. The new values are not reported to
    the host as edits. A chunk that is refused (see torvel::readXmlChunk) or holds no state element
    changes nothing at all. */
bool readHostChunk (CantifloraProcessor& processor, const void* data, int sizeInBytes);

/** Writes a preset file (through torvel::PresetDocumentWriter, in UTF-8) and verifies it; fails,
    saying why, when the document would be beyond the preset reader's limits or the write or the
    verification fails, and then leaves any file at path as it was. addToDocument, when given,
    adds to the state element before it is written (the preset's metadata, say). */
juce::Result savePreset (CantifloraProcessor& processor, const juce::String& path, const std::function<void (juce::XmlElement&)>& addToDocument = {});

/** Loads a preset file; ok (and currentPreset set to path) only when its state was applied.
    A file that is not a regular file, is above the preset limit, fails the load marker, is
    refused by GuardedXmlReader or holds another root changes nothing at all, and the result says
    why, in words for the user (PresetFileCheck). */
juce::Result loadPreset (CantifloraProcessor& processor, const juce::String& path);

/** Loads <preset root>/Factory/(Init).qmp when present and makes its values every parameter's
    default; without it every parameter is set to its constructed default. */
void loadInitPreset (CantifloraProcessor& processor);
} // namespace CantifloraState
