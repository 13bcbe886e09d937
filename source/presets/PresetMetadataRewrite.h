#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace torvel
{
/** A preset document with new metadata, changed where the metadata stands and nowhere else: the
    start tag of the root's metadata element (PresetMetadataFile::findMetadataElement) is written
    anew with the rating, tags and author that PresetMetadataFile::storeMetadata gives it, or,
    where there is none, a new "PresetMetadata" element becomes the root's last child. Every other
    byte stays as it was: the state, the layout, comments, the metadata element's own children
    and its other attributes (written again in the start tag, in their places). A document
    without an XML declaration gets one naming UTF-8, as the organ's load looks for it. Characters
    beyond ASCII are written in UTF-8 (Utf8XmlWriter). Any thread. */
class PresetMetadataRewrite
{
public:
    PresetMetadataRewrite() = delete;

    /** text is a document as GuardedXmlReader::readableText gives it (UTF-8, checked); nothing
        when it cannot be parsed. */
    static std::optional<std::string> withMetadata (const std::string& text, int rating, const juce::String& tags, const juce::String& author);
};
} // namespace torvel
