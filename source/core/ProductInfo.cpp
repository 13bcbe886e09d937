#include "ProductInfo.h"

#include "ScrambledText.h"

#include <pwd.h>
#include <unistd.h>

namespace
{
/** Follows a symbolic link one step (a relative target is taken from the link's folder) and creates
    the folder when it does not exist. */
juce::File resolvedFolder (const juce::File& folder)
{
    const auto target = folder.isSymbolicLink() ? folder.getLinkedTarget() : folder;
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

bool hasVisibleCharacter (const juce::String& text)
{
    return text.trim().isNotEmpty();
}

/** The account's home folder from the password database, independent of $HOME. */
juce::String accountHomeFolder()
{
    if (const auto* entry = getpwuid (getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return juce::String::fromUTF8 (entry->pw_dir);

    return juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName();
}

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
    // XDG base directories must be absolute; a relative XDG_DATA_HOME is ignored.
    const auto xdgDataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    if (hasVisibleCharacter (xdgDataHome) && juce::File::isAbsolutePath (xdgDataHome))
        return resolvedFolder (juce::File (xdgDataHome + "/" + companyName));

    const auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    if (hasVisibleCharacter (home))
        return resolvedFolder (juce::File (home + "/.local/share/" + companyName));

    return resolvedFolder (juce::File (accountHomeFolder() + "/.local/share/" + companyName));
}

juce::File ProductInfo::getPresetsFolder() const
{
    return resolvedFolder (juce::File (getDataFolder().getFullPathName() + presetsFolderText() + productName));
}

juce::File ProductInfo::getPatternsFolder() const
{
    return createdFolder (getPresetsFolder().getChildFile ("Patterns"));
}

juce::File ProductInfo::getRecordingsFolder()
{
    return createdFolder (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Recordings"));
}

juce::String ProductInfo::getDefaultSamplesFolder() const
{
    // Built from the data folder's path as the other folders are (which creates the data folder).
    return getDataFolder().getFullPathName() + samplesFolderText() + productName;
}

juce::File ProductInfo::getSamplesFolder()
{
    const auto custom = getCustomSamplesPath();
    if (custom.isNotEmpty() && juce::File::isAbsolutePath (custom))
    {
        const juce::File folder (custom);
        return folder.isSymbolicLink() ? folder.getLinkedTarget() : folder;
    }

    return resolvedFolder (juce::File (getDefaultSamplesFolder()));
}

juce::String ProductInfo::getCustomSamplesPath()
{
    loadProductSettings (true);
    auto path = getProductString (customSamplesKey, {});
    if (path.contains ("||"))
    {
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
    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    return file.isSymbolicLink() ? file.getLinkedTarget() : file;
}

juce::String ProductInfo::getProductSettingsFile() const
{
    return getSettingsFolder().getFullPathName() + "/" + productName + ".qms";
}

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
