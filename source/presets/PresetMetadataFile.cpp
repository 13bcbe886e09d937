/*
 * Reads preset files under one set of limits and gets at the rating, tags and author in their
 * metadata element. The two reading functions share an atomic counter, and describeRefusal opens
 * the file afresh to find out why it was refused. The remaining functions work on text or elements
 * already in memory. storeMetadata looks up its element through findMetadataElement, so reading
 * and writing settle on the same child.
 */
#include "PresetMetadataFile.h"

#include "../core/GuardedXmlReader.h"
#include "../core/PresetFileCheck.h"
#include "../core/RegularFileReader.h"

#include <cerrno>
#include <cstdlib>

namespace torvel
{
std::atomic<int> PresetMetadataFile::readCount { 0 };

namespace
{
constexpr int maxRating = 5;
} // namespace

std::unique_ptr<juce::XmlElement> PresetMetadataFile::readDocument (const juce::File& file)
{
    // Counted before the attempt, so missing and refused files count too.
    ++readCount;
    return GuardedXmlReader::readFile (file, GuardedXmlReader::presetFile);
}

std::optional<std::string> PresetMetadataFile::readText (const juce::File& file)
{
    ++readCount;
    const auto bytes = readRegularFile (file, GuardedXmlReader::presetFile.maxBytes);
    if (! bytes.has_value())
        return std::nullopt;
    return GuardedXmlReader::readableText (bytes->getData(), bytes->getSize(), GuardedXmlReader::presetFile);
}

bool PresetMetadataFile::isMetadataTag (const juce::String& tag)
{
    return tag.equalsIgnoreCase ("QuillmoorePresetMetadata") || tag.equalsIgnoreCase ("PresetMetadata") || tag.equalsIgnoreCase ("Metadata");
}

juce::String PresetMetadataFile::describeRefusal (const juce::File& file)
{
    // Tested first so that UTF-16 text gets its own message. When no bytes come back, checkFile
    // below decides.
    if (const auto bytes = readRegularFile (file, GuardedXmlReader::presetFile.maxBytes); bytes.has_value() && isUtf16Text (*bytes))
        return "Preset is written in UTF-16, which cannot be read";
    // 1 << 20 bytes is 1 MiB; changing either limit stops the build until the messages are changed
    // too.
    static_assert (GuardedXmlReader::presetFile.maxBytes == 1 << 20 && GuardedXmlReader::presetFile.maxDepth == 16, "the texts name the preset reader's limits");
    switch (GuardedXmlReader::checkFile (file, GuardedXmlReader::presetFile))
    {
        case GuardedXmlReader::Refusal::tooLarge:
            return "Preset is larger than 1 MiB";
        case GuardedXmlReader::Refusal::tooDeep:
            return "Preset is nested deeper than 16 levels";
        // The file may have changed since it was refused, so a check that now finds nothing wrong
        // also ends in the general message.
        case GuardedXmlReader::Refusal::none:
        case GuardedXmlReader::Refusal::notPlainXml:
            break;
    }
    return "Preset is not valid XML";
}

juce::XmlElement* PresetMetadataFile::findMetadataElement (const juce::XmlElement& root)
{
    for (auto* child : root.getChildIterator())
        if (isMetadataTag (child->getTagName()))
            return child;
    return nullptr;
}

juce::String PresetMetadataFile::findAttributeValue (const juce::XmlElement& element, const juce::String& name)
{
    // The exact name goes first: with Rating="2" rating="4", asking for "rating" gives "4"
    // although the other stands earlier.
    if (element.hasAttribute (name))
        return element.getStringAttribute (name);

    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (element.getAttributeName (i).equalsIgnoreCase (name))
            return element.getAttributeValue (i);
    return {};
}

int PresetMetadataFile::parseRating (const juce::String& text)
{
    if (text.isEmpty())
        return 0;

    errno = 0;
    const long value = std::strtol (text.toRawUTF8(), nullptr, 10);
    // A value beyond 32 bits keeps its low 32 bits, as a 32-bit field would hold it.
    const auto asInt32 = static_cast<juce::int32> (static_cast<juce::uint32> (static_cast<unsigned long> (value)));
    // "9" gives 5 and "-1" gives 0. Where long has 64 bits, "4294967299" (2^32 + 3) keeps its low
    // 32 bits and gives 3.
    return juce::jlimit (0, maxRating, static_cast<int> (asInt32));
}

void PresetMetadataFile::storeMetadata (juce::XmlElement& root, int rating, const juce::String& tags, const juce::String& author)
{
    auto* element = findMetadataElement (root);
    // The new tag is one that isMetadataTag accepts, so the next call finds this element and does
    // not append a second.
    if (element == nullptr)
        element = root.createNewChildElement (newElementName);

    // Clamped here as well, because the caller's rating need not have come through parseRating.
    element->setAttribute ("rating", juce::jlimit (0, maxRating, rating));
    element->setAttribute ("tags", tags);
    element->setAttribute ("author", author);
}
} // namespace torvel
