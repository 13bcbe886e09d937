/*
 * Turns a favourites document into a list of keys and back. Both read and update take their keys
 * through keysOf, so they agree on what counts as a favourite, and format writes the form that
 * keysOf understands. For a change, StoreFileWriter hands the document on disk to a callback and
 * gets the new text back. Nothing is remembered between calls.
 */
#include "PresetFavouritesFile.h"

#include "../core/GuardedXmlReader.h"

namespace torvel
{
namespace
{
// A favourite key is a short relative path (or a full one); 4 MiB holds tens of thousands.
constexpr GuardedXmlReader::Limits favouritesLimits { 4 << 20, 16 };
// Used only for writing; keysOf looks at the children and not at the root's name.
constexpr const char* rootTag = "QuillmoorePresetFavorites";

/** The keys of a favourites document in order: every child "Preset" (any letter case) with a
    non-empty "path", each key once. */
juce::StringArray keysOf (const juce::XmlElement& document)
{
    juce::StringArray keys;
    for (auto* child : document.getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("Preset"))
            continue;
        const auto key = child->getStringAttribute ("path");
        // The comparison is case-sensitive, so "A.xml" and "a.xml" are two keys.
        if (key.isNotEmpty() && ! keys.contains (key))
            keys.add (key);
    }
    return keys;
}
} // namespace

juce::StringArray PresetFavouritesFile::read (const juce::File& file)
{
    juce::String notice;
    return read (file, notice);
}

juce::StringArray PresetFavouritesFile::read (const juce::File& file, juce::String& refusalNotice)
{
    const auto reading = StoreFileWriter::read (file, favouritesLimits);
    refusalNotice = StoreFileWriter::describe (reading, file);
    return reading.document != nullptr ? keysOf (*reading.document) : juce::StringArray();
}

juce::String PresetFavouritesFile::format (const juce::StringArray& keys)
{
    juce::XmlElement root (rootTag);
    for (const auto& key : keys)
        root.createNewChildElement ("Preset")->setAttribute ("path", key);
    return root.toString();
}

juce::Result PresetFavouritesFile::update (const juce::File& file, const juce::StringArray& added, const juce::StringArray& removed, juce::StringArray& keys, StoreFileWriter::Outcome& outcome)
{
    const auto failure = juce::Result::fail ("Could not save favourites");
    // The folder has to exist first, because the lock file and the hidden sibling are created
    // beside the file.
    if (! file.getParentDirectory().isDirectory() && ! file.getParentDirectory().createDirectory())
        return failure;

    juce::StringArray merged;
    outcome = StoreFileWriter::write (file, favouritesLimits, [&] (const juce::XmlElement* onDisk) {
        if (onDisk != nullptr)
            merged = keysOf (*onDisk);
        // Removals come before additions, so a key in both lists ends up present, at the end: a, b
        // on disk with a removed and a, c added gives b, a, c.
        for (const auto& key : removed)
            merged.removeString (key);
        for (const auto& key : added)
            if (key.isNotEmpty() && ! merged.contains (key))
                merged.add (key);
        return format (merged);
    });
    if (! outcome.isWritten)
        return failure;

    // Handed over only after a successful write, so the caller's list never shows a change that
    // was not saved.
    keys = merged;
    return juce::Result::ok();
}
} // namespace torvel
