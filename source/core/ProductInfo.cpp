/*
 * Builds the product's folder and file paths and ties the two settings stores to their files. Most
 * paths grow from the data folder, and each getter works its path out afresh, following links and
 * creating folders on the way; the recordings folder and the plug-in's own file are found without
 * a record. The stores call back into the path getters when they need their file, so constructing
 * a record does not touch the disk.
 */
#include "ProductInfo.h"

#include "DiskPaths.h"
#include "OutsideEnvironment.h"
#include "OutsideText.h"
#include "ScrambledText.h"

#include <dlfcn.h>

namespace
{
/** Follows a symbolic link one step (a relative target is taken from the link's folder) and creates
    the folder when it does not exist. */
juce::File resolvedFolder (const juce::File& folder)
{
    const auto target = torvel::DiskPaths::linkTarget (folder);
    if (! target.exists())
        target.createDirectory();

    return target;
}

juce::File createdFolder (const juce::File& folder)
{
    if (! folder.exists())
        folder.createDirectory();

    return folder;
}

// The slashes at both ends are needed, because callers put this text straight between the data
// folder's path and the product name.
const juce::String& presetsFolderText()
{
    static constexpr torvel::ScrambledText scrambled ("/Presets/");
    static const juce::String text = scrambled.text();
    return text;
}

const juce::String& samplesFolderText()
{
    static constexpr torvel::ScrambledText scrambled ("/Samples/");
    static const juce::String text = scrambled.text();
    return text;
}

const char* const customSamplesKey = "CustomSamplesPath";
} // namespace

ProductInfo::ProductInfo()
    : ProductInfo ("Cantiflora", "Quillmoore")
{
}

// The names are declared before the stores in the class, so they are set when the product store's
// root name is built: "My Organ" gives "MyOrgan_GLOBAL_SETTINGS". Both locators hold this, which
// ties the stores to this very object.
ProductInfo::ProductInfo (const juce::String& product, const juce::String& company)
    : productName (product.removeCharacters (" "))
    , companyName (company.removeCharacters (" "))
    , productSettings ([this] { return getProductSettingsFile(); }, productName + "_GLOBAL_SETTINGS")
    , globalSettings ([this] { return getGlobalSettingsFile(); }, "QUILLMOORE_GLOBAL_SETTINGS")
{
}

ProductInfo::~ProductInfo() = default;

juce::File ProductInfo::getDataFolder() const
{
    return resolvedFolder (juce::File (torvel::OutsideEnvironment::dataHome().getFullPathName() + "/" + companyName));
}

juce::File ProductInfo::getPresetsFolder() const
{
    return resolvedFolder (juce::File (getDataFolder().getFullPathName() + presetsFolderText() + productName));
}

juce::File ProductInfo::getPatternsFolder() const
{
    return createdFolder (getPresetsFolder().getChildFile ("Patterns"));
}

// The path holds no product name, so records for different products get the same folder.
juce::File ProductInfo::getRecordingsFolder()
{
    return createdFolder (torvel::OutsideEnvironment::documentsFolder().getChildFile ("Recordings"));
}

juce::String ProductInfo::getDefaultSamplesFolder() const
{
    // Built from the data folder's path as the other folders are (which creates the data folder).
    return getDataFolder().getFullPathName() + samplesFolderText() + productName;
}

// A custom folder has its link followed but is not created, so the result may not exist. An empty
// or relative custom path falls back to the default folder, which is created.
juce::File ProductInfo::getSamplesFolder()
{
    const auto custom = getCustomSamplesPath();
    if (torvel::DiskPaths::isAbsolute (custom))
        return torvel::DiskPaths::linkTarget (juce::File (custom));

    return resolvedFolder (juce::File (getDefaultSamplesFolder()));
}

// Rereads the product store first, so product settings not yet saved are given up and a reference
// returned earlier by loadProductSettings is no longer valid. The same holds for getSamplesFolder,
// which calls this.
juce::String ProductInfo::getCustomSamplesPath()
{
    loadProductSettings (true);
    auto path = getProductString (customSamplesKey, {});
    if (path.contains ("||"))
    {
        // "/a||/b" becomes "/a"; a value that starts with "||" becomes empty, which leads
        // getSamplesFolder to the default.
        path = path.upToFirstOccurrenceOf ("||", false, false);
        setProductString (customSamplesKey, path, true);
    }

    return path;
}

juce::File ProductInfo::getSettingsFolder() const
{
    return resolvedFolder (juce::File (getDataFolder().getFullPathName() + "/Settings"));
}

juce::File ProductInfo::getLanguagesFolder (bool shared) const
{
    const auto path = getDataFolder().getFullPathName() + "/Languages/";
    return resolvedFolder (juce::File (shared ? path : path + productName));
}

juce::File ProductInfo::getTempFolder() const
{
    return resolvedFolder (juce::File (getDataFolder().getFullPathName() + "/Temp"));
}

juce::File ProductInfo::getNewsFolder() const
{
    return resolvedFolder (juce::File (getTempFolder().getFullPathName() + "/News"));
}

juce::File ProductInfo::getPluginBinaryFile()
{
    // The file that holds this code, as the loader named it.
    Dl_info info {};
    // The address of a function in this binary makes the loader name the plug-in's file rather
    // than the host's. The function has to stay static, since a pointer to a non-static member
    // cannot be cast this way.
    if (::dladdr (reinterpret_cast<void*> (&ProductInfo::getPluginBinaryFile), &info) == 0)
        return {};
    const auto path = torvel::OutsideText::fromUtf8 (info.dli_fname);
    if (! path.has_value() || ! torvel::DiskPaths::isAbsolute (*path))
        return {};
    return torvel::DiskPaths::linkTarget (juce::File (*path));
}

juce::String ProductInfo::getProductSettingsFile() const
{
    return getSettingsFolder().getFullPathName() + "/" + productName + ".qms";
}

// The file name is fixed and does not follow companyName, unlike the folder it lies in.
juce::String ProductInfo::getGlobalSettingsFile() const
{
    return getSettingsFolder().getFullPathName() + "/Quillmoore.qms";
}

juce::String ProductInfo::getMidiLearnFile() const
{
    return getSettingsFolder().getFullPathName() + "/" + productName + ".qma";
}

juce::String ProductInfo::getFrameworkSettingsFile() const
{
    return getSettingsFolder().getFullPathName() + "/" + productName + ".qmc";
}

juce::String ProductInfo::getNotificationsFile() const
{
    return getNewsFolder().getFullPathName() + "/" + productName + ".qmn";
}
