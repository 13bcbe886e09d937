#include "SettingsStore.h"

#include "GuardedXmlReader.h"
#include "KeptFileNotices.h"
#include "StoreFileWriter.h"

#include <algorithm>
#include <vector>

namespace torvel
{
SettingsStore::SettingsStore (std::function<juce::String()> fileLocator, juce::String root)
    : locateFile (std::move (fileLocator))
    , rootName (std::move (root))
{
}

SettingsStore::~SettingsStore() = default;

juce::XmlElement& SettingsStore::load (bool sortAttributes)
{
    const juce::File file (locateFile());
    if (! file.existsAsFile())
        file.create();

    // A FIFO, a device, a file above the limit or a refused document reads as no document.
    element = GuardedXmlReader::readFile (file, GuardedXmlReader::settingsStore);
    if (element == nullptr)
        element = std::make_unique<juce::XmlElement> (rootName);

    if (sortAttributes)
    {
        struct Attribute
        {
            juce::String name;
            juce::String value;
        };

        std::vector<Attribute> attributes;
        for (int i = 0; i < element->getNumAttributes(); ++i)
            attributes.push_back ({ element->getAttributeName (i), element->getAttributeValue (i) });

        std::stable_sort (attributes.begin(), attributes.end(), [] (const Attribute& a, const Attribute& b) {
            return a.name.compareIgnoreCase (b.name) < 0;
        });

        auto sorted = std::make_unique<juce::XmlElement> (element->getTagName());
        for (const auto& attribute : attributes)
            sorted->setAttribute (attribute.name, attribute.value);

        element = std::move (sorted);
    }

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
    const auto& root = loaded();
    const juce::File file (locateFile());
    // A file that was refused on loading is kept, never replaced by the defaults held since.
    const auto outcome = StoreFileWriter::write (file, GuardedXmlReader::settingsStore, [&root, &file] (const juce::XmlElement*) {
        return root.writeTo (file);
    });
    KeptFileNotices::postOutcome (outcome, file, "settings file");
    return outcome.isWritten;
}

void SettingsStore::stored (bool saveNow)
{
    if (saveNow)
        save();
}

bool SettingsStore::getBool (const juce::String& key, bool defaultValue)
{
    return loaded().getBoolAttribute (key, defaultValue);
}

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
