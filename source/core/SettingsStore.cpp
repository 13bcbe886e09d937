/*
 * Holds a settings file in memory as two copies, the element that callers read and change and the
 * baseline it is compared with. Getters and setters load the file on first use. A save works out
 * the difference between the two copies, applies it to what the file holds at that moment and,
 * once written, makes the result both the new element and the new baseline. That is how keys
 * written by other holders survive a save here.
 */
#include "SettingsStore.h"

#include "GuardedXmlReader.h"
#include "KeptFileNotices.h"
#include "StoreFileWriter.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace torvel
{
SettingsStore::SettingsStore (std::function<juce::String()> fileLocator, juce::String root)
    : locateFile (std::move (fileLocator))
    , rootName (std::move (root))
{
}

SettingsStore::~SettingsStore() = default;

namespace
{
/** The element with its attributes in case-insensitive name order, and no children. */
std::unique_ptr<juce::XmlElement> sortedCopy (const juce::XmlElement& element)
{
    struct Attribute
    {
        juce::String name;
        juce::String value;
    };

    std::vector<Attribute> attributes;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        attributes.push_back ({ element.getAttributeName (i), element.getAttributeValue (i) });

    // Stable, so names that differ only in case, such as "Gain" and "gain", keep the order they
    // had in the file.
    std::stable_sort (attributes.begin(), attributes.end(), [] (const Attribute& a, const Attribute& b) {
        return a.name.compareIgnoreCase (b.name) < 0;
    });

    auto sorted = std::make_unique<juce::XmlElement> (element.getTagName());
    for (const auto& attribute : attributes)
        sorted->setAttribute (attribute.name, attribute.value);
    return sorted;
}

/** A key the element set (with its value) or removed (no value) since the baseline. */
struct SettingChange
{
    juce::String key;
    std::optional<juce::String> value;
};

// Compares in both directions: with a=1, b=2 as the baseline and a=1, c=4 now, the changes are c
// set to 4 and b removed.
std::vector<SettingChange> changesSince (const juce::XmlElement& baseline, const juce::XmlElement& element)
{
    std::vector<SettingChange> changes;
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto key = element.getAttributeName (i);
        const auto value = element.getAttributeValue (i);
        // The presence test is needed because a missing key reads as an empty string: without it,
        // a new key set to "" would go unnoticed.
        if (! baseline.hasAttribute (key) || baseline.getStringAttribute (key) != value)
            changes.push_back ({ key, value });
    }
    for (int i = 0; i < baseline.getNumAttributes(); ++i)
        if (! element.hasAttribute (baseline.getAttributeName (i)))
            changes.push_back ({ baseline.getAttributeName (i), std::nullopt });
    return changes;
}
} // namespace

// Replaces the element, so references from an earlier load become invalid here, whereas a save
// keeps them valid.
juce::XmlElement& SettingsStore::load (bool sortAttributes)
{
    const juce::File file (locateFile());
    // A FIFO, a device, a file above the limit or a refused document reads as no document.
    auto reading = StoreFileWriter::read (file, GuardedXmlReader::settingsStore);
    KeptFileNotices::postReading (reading, file, "settings file");
    element = std::move (reading.document);
    if (element == nullptr)
        element = std::make_unique<juce::XmlElement> (rootName);

    isSorted = sortAttributes;
    if (sortAttributes)
        element = sortedCopy (*element);

    // A separate copy, taken after sorting, so that edits made through the returned reference show
    // up as differences.
    baseline = std::make_unique<juce::XmlElement> (*element);
    return *element;
}

juce::XmlElement& SettingsStore::loaded()
{
    if (element == nullptr)
        load (true);

    return *element;
}

bool SettingsStore::save()
{
    // Must come before the comparison: on a store never loaded, this call is what creates the
    // baseline.
    const auto& root = loaded();
    const auto changes = changesSince (*baseline, root);
    const juce::File file (locateFile());
    std::unique_ptr<juce::XmlElement> merged;
    // A file that was refused on loading is kept, never replaced by the defaults held since; a
    // file another holder wrote since this one read it keeps that holder's keys.
    const auto outcome = StoreFileWriter::write (file, GuardedXmlReader::settingsStore, [&] (const juce::XmlElement* onDisk) {
        if (onDisk == nullptr)
        {
            // With no document to merge into, the whole element is written, unchanged keys
            // included.
            merged = std::make_unique<juce::XmlElement> (root);
        }
        else
        {
            // Starts from the file's content, not from the element. If this store changed a from 1
            // to 2 while another holder wrote b=5, the result has a=2 and b=5; for a key that both
            // changed, this save's value wins.
            merged = isSorted ? sortedCopy (*onDisk) : std::make_unique<juce::XmlElement> (*onDisk);
            for (const auto& change : changes)
            {
                if (change.value.has_value())
                    merged->setAttribute (change.key, *change.value);
                else
                    merged->removeAttribute (change.key);
            }
        }
        return merged->toString();
    });
    KeptFileNotices::postOutcome (outcome, file, "settings file");
    // After a failure both copies stay as they were, so the next save finds the same changes
    // again. On success merged has to be set, which relies on the callback having run.
    if (outcome.isWritten)
    {
        // In place: what load returned stays valid.
        *element = *merged;
        // Comes after the copy into the element, since the move leaves merged empty.
        baseline = std::move (merged);
    }
    return outcome.isWritten;
}

// The save's result is dropped here; a setter's caller is not told of a failure, but the value
// stays in memory.
void SettingsStore::stored (bool saveNow)
{
    if (saveNow)
        save();
}

bool SettingsStore::getBool (const juce::String& key, bool defaultValue)
{
    return loaded().getBoolAttribute (key, defaultValue);
}

// The default stands in only for a missing key; text that is not a number reads as 0.
int SettingsStore::getInt (const juce::String& key, int defaultValue)
{
    return loaded().getIntAttribute (key, defaultValue);
}

double SettingsStore::getDouble (const juce::String& key, double defaultValue)
{
    return loaded().getDoubleAttribute (key, defaultValue);
}

juce::String SettingsStore::getString (const juce::String& key, const juce::String& defaultValue)
{
    return loaded().getStringAttribute (key, defaultValue);
}

// Without saveNow the value lives only in memory until a save, and a load before that discards it.
// Setting a key back to its baseline value leaves no change to write.
void SettingsStore::setInt (const juce::String& key, int value, bool saveNow)
{
    loaded().setAttribute (key, value);
    stored (saveNow);
}

void SettingsStore::setDouble (const juce::String& key, double value, bool saveNow)
{
    loaded().setAttribute (key, value);
    stored (saveNow);
}

void SettingsStore::setString (const juce::String& key, const juce::String& value, bool saveNow)
{
    loaded().setAttribute (key, value);
    stored (saveNow);
}
} // namespace torvel
