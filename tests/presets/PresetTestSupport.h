#pragma once

#include "controls/DesktopRecorder.h"
#include "controls/MessagePump.h"
#include "core/TestSupport.h"
#include "presets/PresetBrowser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace presetstest
{
/** The body of a preset file as the processor writes it, with an optional metadata child. */
inline juce::String presetXml (const juce::String& inner = {}, const juce::String& rootAttributes = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Cantiflora_SETTINGS Volume=\"0.5\"" + rootAttributes + ">" + inner + "</Cantiflora_SETTINGS>\n";
}

/** A preset of valid XML whose root holds one long attribute, of exactly totalBytes bytes. */
inline std::string presetOfBytes (size_t totalBytes)
{
    const std::string head = "<Cantiflora_SETTINGS Volume=\"0.5\" Pad=\"";
    const std::string tail = "\"/>";
    return head + std::string (totalBytes - head.size() - tail.size(), 'x') + tail;
}

/** A preset of valid XML with elements nested levels deep (the root is level 1). */
inline std::string presetNested (int levels)
{
    std::string text = "<Cantiflora_SETTINGS Volume=\"0.5\">";
    for (int level = 2; level <= levels; ++level)
        text += "<e" + std::to_string (level) + ">";
    for (int level = levels; level >= 2; --level)
        text += "</e" + std::to_string (level) + ">";
    return text + "</Cantiflora_SETTINGS>";
}

/** A symbolic link at link pointing to target. */
inline void makeLink (const juce::File& link, const juce::File& target)
{
    link.getParentDirectory().createDirectory();
    std::error_code ignored;
    std::filesystem::create_symlink (target.getFullPathName().toStdString(), link.getFullPathName().toStdString(), ignored);
}

/** The preset box with a stand-in for the processor that loads whatever it is given and counts
    the loads. */
struct BoundPresetBox
{
    torvel::ComboboxSubmenu box;
    juce::String processorPath = "(Init)";
    int loads = 0;

    /** Binds the box to browser as the top bar does. */
    void bindBox (torvel::PresetBrowser& browser)
    {
        browser.bindPresetBox (
            box,
            [this] { return processorPath; },
            [this, &browser] {
                ++loads;
                processorPath = browser.getCurrentPresetPath();
            });
    }
};

/** A temporary preset library (XDG_DATA_HOME in a fresh folder), the desktop recorder in place of
    real message boxes, and browsers that scan it through their own functions. The test thread is
    the message thread. */
struct PresetLibraryFixture : testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    controlstest::DesktopRecorder desktop;
    juce::File root = data.presetRoot();

    PresetLibraryFixture() { root.createDirectory(); }

    /** Writes a preset (with its folders) at a path relative to the root. */
    juce::File writePreset (const juce::String& relativePath, const juce::String& inner = {})
    {
        const auto file = root.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (presetXml (inner));
        return file;
    }

    /** A browser with the product's root, as the plug-in window hands it over. */
    std::unique_ptr<torvel::PresetBrowser> makeBrowser()
    {
        auto browser = std::make_unique<torvel::PresetBrowser>();
        browser->addLibraryRoot (torvel::PresetBrowser::makeDefaultRoot (root));
        return browser;
    }

    /** Lays the browser out in the plug-in window's panel, as the window sets it before the first
        layout. */
    static void placeInWindowPanel (torvel::PresetBrowser& browser)
    {
        browser.setPanelBounds ({ 25, 63, 850, 500 });
        browser.setSize (900, 626);
    }

    /** Reloads and dispatches messages until the scan has finished. */
    static void scan (torvel::PresetBrowser& browser)
    {
        browser.reloadLibrary();
        waitUntilScanned (browser);
    }

    /** Dispatches messages until the scan the browser started has finished. */
    static void waitUntilScanned (torvel::PresetBrowser& browser)
    {
        ASSERT_TRUE (messagepump::until ([&] { return browser.isScanComplete(); }));
    }

    /** Stars the preset and saves the favourites file. */
    static void addFavourite (torvel::PresetBrowser& browser, const juce::File& file)
    {
        browser.addFavourite (browser.favouriteKey (file));
        ASSERT_TRUE (browser.saveFavourites().wasOk());
    }

    /** The keys in the favourites file, in its order. */
    juce::StringArray favouritesOnDisk() const
    {
        juce::StringArray keys;
        if (const auto xml = juce::parseXML (data.settingsFolder().getChildFile ("Cantiflora.fav")))
            for (const auto* child : xml->getChildIterator())
                keys.add (child->getStringAttribute ("path"));
        return keys;
    }

    /** The entry of the preset whose file name is name. */
    static const torvel::PresetBrowser::PresetEntry* entryNamed (const torvel::PresetBrowser& browser, const juce::String& fileName)
    {
        for (const auto& entry : browser.getPresetEntries())
            if (entry.file.getFileName() == fileName)
                return &entry;
        return nullptr;
    }

    /** The relative paths of the listed presets, in picture order, joined with ",". */
    juce::String listedPresets (const torvel::PresetBrowser& browser) const
    {
        juce::StringArray paths;
        for (const auto& entry : browser.getPresetEntries())
            paths.add (entry.file.getRelativePathFrom (root));
        return paths.joinIntoString (",");
    }
};
} // namespace presetstest
