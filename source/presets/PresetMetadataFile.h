#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace torvel
{
/** The metadata element inside a preset file (rating, tags and author of one preset) and the
    reading of preset documents. The body of a preset is the processor's state; this class only
    finds, reads and updates the one metadata child of its root, and the legacy root attributes
    that older files carry instead ("presetRating", "presetTags", "presetAuthor": read, never
    written nor removed). Any thread; the only shared state is the read counter. */
class PresetMetadataFile
{
public:
    PresetMetadataFile() = delete;

    /** Tag of a newly created metadata element. */
    static constexpr const char* newElementName = "PresetMetadata";

    /** Reads a preset file through the guarded reader (a regular file within the preset size
        limit, plain XML); null when it cannot be read or is refused. Every call counts as one
        opened preset file. */
    static std::unique_ptr<juce::XmlElement> readDocument (const juce::File& file);

    /** What the user is told of a preset file that readDocument refuses: "Preset is larger than
        1 MiB" or "Preset is nested deeper than 16 levels" for one beyond the preset reader's
        limits, "Preset is written in UTF-16, which cannot be read" for UTF-16 text, otherwise
        "Preset is not valid XML". */
    static juce::String describeRefusal (const juce::File& file);

    /** How many preset files readDocument has opened in this process. */
    static int documentsRead() noexcept { return readCount.load(); }

    /** Reads a preset file as readDocument does, and gives the UTF-8 text the reader parses
        (GuardedXmlReader::readableText); nothing when it cannot be read or is refused. Counts as
        one opened preset file. */
    static std::optional<std::string> readText (const juce::File& file);

    /** Whether tag names a metadata element: "QuillmoorePresetMetadata", "PresetMetadata" or
        "Metadata" in any letter case. */
    static bool isMetadataTag (const juce::String& tag);

    /** The first child of root, in document order, whose tag is "QuillmoorePresetMetadata",
        "PresetMetadata" or "Metadata" in any letter case; null when there is none. */
    static juce::XmlElement* findMetadataElement (const juce::XmlElement& root);

    /** The attribute of exactly this name, else the first whose name matches ignoring case, else "". */
    static juce::String findAttributeValue (const juce::XmlElement& element, const juce::String& name);

    /** A rating text read like strtol in base 10 (leading space and a sign accepted, reading stops
        at the first non-digit, no digits read 0), taken as a 32-bit value and clamped to 0..5. */
    static int parseRating (const juce::String& text);

    /** Sets rating (clamped to 0..5), tags and author on root's metadata element, appending a new
        "PresetMetadata" child when there is none; existing attributes keep their places and every
        other attribute and child stays as it is. */
    static void storeMetadata (juce::XmlElement& root, int rating, const juce::String& tags, const juce::String& author);

private:
    static std::atomic<int> readCount;
};
} // namespace torvel
