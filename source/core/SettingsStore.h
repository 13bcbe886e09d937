#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace torvel
{
/** One XML settings file: a root element whose attributes are the keys. Keeps an in-memory copy
    that is loaded on first use; a save writes back only the keys this copy set or removed since
    it was read, onto what the file holds then, so that holders in this process and in others
    never undo each other's changes. Each holder owns its own store; no lock (each is used from its
    holder's threads one at a time). */
class SettingsStore
{
public:
    /** fileLocator computes the file's full path (its folder may be created on the way);
        rootName names the root element made when the file holds none. */
    SettingsStore (std::function<juce::String()> fileLocator, juce::String rootName);
    ~SettingsStore();

    /** Rereads the file (StoreFileWriter::read; nothing is created, not even through a link). A
        file that is missing, empty, not well-formed, not a regular file or refused by
        GuardedXmlReader gives a fresh root without attributes, which is not written; a refused
        one is told to the window's bell (KeptFileNotices). With sortAttributes the attributes are
        put in case-insensitive name order and child elements are dropped. Changes not saved are
        given up. */
    juce::XmlElement& load (bool sortAttributes);

    /** Saves through StoreFileWriter (loading first when never loaded): under the file's lock the
        keys set or removed in the element since it was last read or saved are applied to what the
        file holds, and the element becomes the result. A file there that the load refuses is kept
        aside (or, when it cannot be, left in place and nothing written); that, and a write that
        failed, are told to the window's bell (KeptFileNotices). A failed save keeps the changes
        for the next. True when written. */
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
    /** The element as last read or saved: what the changes of a save are found against. */
    std::unique_ptr<juce::XmlElement> baseline;
    bool isSorted = false;

    JUCE_DECLARE_NON_COPYABLE (SettingsStore)
};
} // namespace torvel
