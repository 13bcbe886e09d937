#pragma once

#include "controls/DesktopRecorder.h"
#include "controls/MessagePump.h"
#include "core/TestSupport.h"
#include "presets/PresetBrowser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace presetstest
{
/** The body of a preset file as the processor writes it, with an optional metadata child. */
inline juce::String presetXml (const juce::String& inner = {}, const juce::String& rootAttributes = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Cantiflora_SETTINGS Volume=\"0.5\"" + rootAttributes + ">" + inner + "</Cantiflora_SETTINGS>\n";
}

/** A symbolic link at link pointing to target. */
inline void makeLink (const juce::File& link, const juce::File& target)
{
    link.getParentDirectory().createDirectory();
    std::error_code ignored;
    std::filesystem::create_symlink (target.getFullPathName().toStdString(), link.getFullPathName().toStdString(), ignored);
}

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

    /** Reloads and dispatches messages until the scan has finished. */
    static void scan (torvel::PresetBrowser& browser)
    {
        browser.reloadLibrary();
        ASSERT_TRUE (messagepump::until ([&] { return browser.isScanComplete(); }));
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
