#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace torvel
{
/** One XML settings file: a root element whose attributes are the keys. Keeps an in-memory copy
    that is loaded on first use and written back on save. Each holder owns its own store; no lock
    (each is used from its holder's threads one at a time). */
class SettingsStore
{
public:
    /** fileLocator computes the file's full path (its folder may be created on the way);
        rootName names the root element made when the file holds none. */
    SettingsStore (std::function<juce::String()> fileLocator, juce::String rootName);
    ~SettingsStore();

    /** Rereads the file (creating it empty when missing). A file that is empty, not well-formed,
        not a regular file or refused by GuardedXmlReader gives a fresh root without attributes,
        which is not written. With sortAttributes the
        attributes are put in case-insensitive name order and child elements are dropped. */
    juce::XmlElement& load (bool sortAttributes);

    /** Writes the element as an XML document (loading it first when never loaded) through
        StoreFileWriter: a file there that the load refuses is kept aside (or, when it cannot be, left
        in place and nothing written), and the window's bell is told (KeptFileNotices). True when
        written. */
    bool save();

    bool getBool (const juce::String& key, bool defaultValue);
    int getInt (const juce::String& key, int defaultValue);
    double getDouble (const juce::String& key, double defaultValue);
    juce::String getString (const juce::String& key, const juce::String& defaultValue);

    void setInt (const juce::String& key, int value, bool saveNow);
    void setDouble (const juce::String& key, double value, bool saveNow);
    void setString (const juce::String& key, const juce::String& value, bool saveNow);

    /** The in-memory element, or null before the first load. */
    const juce::XmlElement* getElement() const noexcept { return element.get(); }

private:
    juce::XmlElement& loaded();
    void stored (bool saveNow);

    std::function<juce::String()> locateFile;
    const juce::String rootName;
    std::unique_ptr<juce::XmlElement> element;

    JUCE_DECLARE_NON_COPYABLE (SettingsStore)
};
} // namespace torvel
