// cantiflora-assetgen: draws the skin, writes the icons and renders the sounds that the build
// embeds. Every output is a pure function of the sources and the two Open Sans files.
//
//   cantiflora-assetgen --regular-font <ttf> --bold-font <ttf> --out <folder> [--preview <folder>]
//
// Files whose bytes are unchanged are not rewritten, so a rebuild recompiles only what changed.
#include "AssetCatalogue.h"
#include "PanelPreview.h"
#include "SkinCanvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <iostream>
#include <thread>
#include <vector>

namespace
{
juce::String argumentAfter (const juce::StringArray& arguments, const juce::String& flag)
{
    const auto index = arguments.indexOf (flag);
    return index >= 0 && index + 1 < arguments.size() ? arguments[index + 1] : juce::String();
}

bool writeIfChanged (const juce::File& file, const juce::MemoryBlock& bytes)
{
    juce::MemoryBlock existing;
    if (file.existsAsFile() && file.loadFileAsData (existing) && existing == bytes)
        return true;

    return file.replaceWithData (bytes.getData(), bytes.getSize());
}

/** Renders every recipe on a few worker threads; returns false when any file failed. */
bool renderAll (const juce::File& folder)
{
    const auto& recipes = assets::recipes();
    std::atomic<std::size_t> next { 0 };
    std::atomic<bool> isOk { true };

    const auto worker = [&] {
        for (auto index = next++; index < recipes.size(); index = next++)
        {
            const auto& recipe = recipes[index];
            const auto bytes = recipe.render();
            if (bytes.getSize() == 0 || ! writeIfChanged (folder.getChildFile (recipe.fileName), bytes))
            {
                std::cerr << "cantiflora-assetgen: could not make " << recipe.fileName << "\n";
                isOk = false;
            }
        }
    };

    const auto numThreads = juce::jlimit (1u, 8u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (unsigned int i = 1; i < numThreads; ++i)
        threads.emplace_back (worker);
    worker();
    for (auto& thread : threads)
        thread.join();

    return isOk;
}
} // namespace

int main (int argc, char* argv[])
{
    // Fonts and glyph caches are JUCE singletons that its shutdown releases.
    const juce::ScopedJuceInitialiser_GUI juceLifetime;
    const juce::ScopeGuard typefaces { [] { skin::releaseTypefaces(); } };

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto regularFont = argumentAfter (arguments, "--regular-font");
    const auto boldFont = argumentAfter (arguments, "--bold-font");
    const auto outFolder = argumentAfter (arguments, "--out");
    const auto previewFolder = argumentAfter (arguments, "--preview");

    if (regularFont.isEmpty() || boldFont.isEmpty() || outFolder.isEmpty())
    {
        std::cerr << "usage: cantiflora-assetgen --regular-font <ttf> --bold-font <ttf> --out <folder> [--preview <folder>]\n";
        return 2;
    }

    if (! skin::loadTypefaces (juce::File (regularFont), juce::File (boldFont)))
    {
        std::cerr << "cantiflora-assetgen: cannot read the Open Sans fonts\n";
        return 1;
    }

    const juce::File folder (outFolder);
    if (! folder.createDirectory() || ! renderAll (folder))
        return 1;

    if (previewFolder.isNotEmpty())
    {
        const juce::File previews (previewFolder);
        previews.createDirectory();
        const auto save = [&previews] (const juce::String& name, const juce::Image& picture) {
            const auto bytes = skin::encodePng (picture);
            previews.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
        };

        save ("contact-sheet.png", skin::renderContactSheet (folder));

        for (const auto page : { 0, 1, 2 })
        {
            const auto picture = skin::renderPanelPreview (folder, page);
            save ("panel-page" + juce::String (page) + ".png", picture);

            // Details at full resolution: the top left of the panel, the bottom of the window.
            save ("panel-page" + juce::String (page) + "-top.png", picture.getClippedImage ({ 0, 0, 900, 640 }));
            save ("panel-page" + juce::String (page) + "-bottom.png", picture.getClippedImage ({ 0, 820, 1000, 432 }));
            save ("panel-page" + juce::String (page) + "-knobs.png", picture.getClippedImage ({ 100, 520, 1000, 360 }));
        }
    }

    return 0;
}
