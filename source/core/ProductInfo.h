#pragma once

#include "SettingsStore.h"

#include <juce_core/juce_core.h>

/** Identity of the product and its maker, where their files lie on disk, and the two XML settings
    stores: the product store (this product's options) and the shared store (the maker's "QM-" keys).

    The data folder is $XDG_DATA_HOME/<company> when that variable holds an absolute path, else
    $HOME/.local/share/<company>, else the account's home folder + /.local/share/<company>
    (torvel::OutsideEnvironment: a variable that is not UTF-8 counts as unset); a folder that is a
    symbolic link is replaced by its target. Folders are created when asked for.

    Every holder owns its record and its own in-memory copies of the stores; records are never
    copied. No lock: each record is used from its holder's threads one at a time. */
class ProductInfo
{
public:
    /** The organ's record: product "Cantiflora", maker "Quillmoore". */
    ProductInfo();
    /** A record for other names; spaces are removed from both. */
    ProductInfo (const juce::String& product, const juce::String& company);
    ~ProductInfo();

    // Folders; each is created (with its parents) when missing, failures unreported.
    juce::File getDataFolder() const;
    juce::File getPresetsFolder() const;
    juce::File getPatternsFolder() const;
    static juce::File getRecordingsFolder();
    /** Path of the default samples folder; the disk is not touched. */
    juce::String getDefaultSamplesFolder() const;
    juce::File getSamplesFolder();
    juce::File getSettingsFolder() const;
    juce::File getLanguagesFolder (bool shared) const;
    juce::File getTempFolder() const;
    juce::File getNewsFolder() const;
    static juce::File getPluginBinaryFile();

    // Files, as full paths; the file itself is not touched.
    juce::String getProductSettingsFile() const;
    juce::String getGlobalSettingsFile() const;
    juce::String getMidiLearnFile() const;
    juce::String getFrameworkSettingsFile() const;
    juce::String getNotificationsFile() const;

    /** The "CustomSamplesPath" option, cut before a "||" (the cut value is saved back). */
    juce::String getCustomSamplesPath();

    // Product store: <settings>/<product>.qms, root <product>_GLOBAL_SETTINGS.
    juce::XmlElement& loadProductSettings (bool sortAttributes) { return productSettings.load (sortAttributes); }
    bool saveProductSettings() { return productSettings.save(); }
    bool getProductBool (const juce::String& key, bool defaultValue) { return productSettings.getBool (key, defaultValue); }
    int getProductInt (const juce::String& key, int defaultValue) { return productSettings.getInt (key, defaultValue); }
    double getProductDouble (const juce::String& key, double defaultValue) { return productSettings.getDouble (key, defaultValue); }
    juce::String getProductString (const juce::String& key, const juce::String& defaultValue) { return productSettings.getString (key, defaultValue); }
    void setProductInt (const juce::String& key, int value, bool saveNow) { productSettings.setInt (key, value, saveNow); }
    void setProductDouble (const juce::String& key, double value, bool saveNow) { productSettings.setDouble (key, value, saveNow); }
    void setProductString (const juce::String& key, const juce::String& value, bool saveNow) { productSettings.setString (key, value, saveNow); }

    // Shared store: <settings>/Quillmoore.qms, root QUILLMOORE_GLOBAL_SETTINGS.
    juce::XmlElement& loadGlobalSettings (bool sortAttributes) { return globalSettings.load (sortAttributes); }
    void saveGlobalSettings() { globalSettings.save(); }
    bool getGlobalBool (const juce::String& key, bool defaultValue) { return globalSettings.getBool (key, defaultValue); }
    int getGlobalInt (const juce::String& key, int defaultValue) { return globalSettings.getInt (key, defaultValue); }
    double getGlobalDouble (const juce::String& key, double defaultValue) { return globalSettings.getDouble (key, defaultValue); }
    juce::String getGlobalString (const juce::String& key, const juce::String& defaultValue) { return globalSettings.getString (key, defaultValue); }
    void setGlobalInt (const juce::String& key, int value, bool saveNow) { globalSettings.setInt (key, value, saveNow); }
    void setGlobalDouble (const juce::String& key, double value, bool saveNow) { globalSettings.setDouble (key, value, saveNow); }
    void setGlobalString (const juce::String& key, const juce::String& value, bool saveNow) { globalSettings.setString (key, value, saveNow); }

    const juce::String productName;
    const juce::String companyName;

private:
    torvel::SettingsStore productSettings;
    torvel::SettingsStore globalSettings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductInfo)
};
