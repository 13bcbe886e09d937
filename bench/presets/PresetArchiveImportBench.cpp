// Importing a preset archive whose entries all carry one name ("Dup.qmp"), 1,000, 3,000 and 10,000
// of them: the plan and the import the browser's import button runs on the message thread, each
// later entry stored under the next free numbered name. The archive is written before the timing;
// between runs the imported bank is deleted once the library's rescan has finished (not timed).
// One import per repetition; read the medians. Run under an X server (xvfb-run), as the preset
// tests are.
#include "../window/BenchDataFolder.h"
#include "controls/MessagePump.h"
#include "presets/PresetBrowser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
/** An archive at file of count entries, every one named "Dup.qmp" and holding a small preset. */
void writeArchiveOfDuplicates (const juce::File& file, int count)
{
    const juce::String preset ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Cantiflora_SETTINGS Volume=\"0.5\"/>\n");
    juce::ZipFile::Builder builder;
    for (int i = 0; i < count; ++i)
        builder.addEntry (new juce::MemoryInputStream (preset.toRawUTF8(), preset.getNumBytesAsUTF8(), true), 9, "Dup.qmp", juce::Time::getCurrentTime());
    juce::FileOutputStream out (file);
    builder.writeToStream (out, nullptr);
}

void importOfSameNamedEntries (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    BenchDataFolder data;
    const auto work = juce::File::createTempFile ("cantiflora-archive-bench");
    const auto root = work.getChildFile ("Presets");
    root.createDirectory();
    const auto count = static_cast<int> (state.range (0));
    const auto archive = work.getChildFile ("Dups.zip");
    writeArchiveOfDuplicates (archive, count);

    auto browser = std::make_unique<torvel::PresetBrowser>();
    browser->addLibraryRoot (torvel::PresetBrowser::makeDefaultRoot (root));

    for (auto _ : state)
    {
        const auto plan = browser->planPresetImport (archive, root);
        const auto result = browser->importPresetArchive (archive, plan, false);
        state.PauseTiming();
        if (result.failed())
        {
            state.SkipWithError (result.getErrorMessage().toRawUTF8());
            break;
        }
        messagepump::until ([&] { return browser->isScanComplete(); });
        plan.targetFolder.deleteRecursively();
        state.ResumeTiming();
    }
    state.SetItemsProcessed (state.iterations() * count);
    browser.reset();
    work.deleteRecursively();
}

BENCHMARK (importOfSameNamedEntries)->Arg (1000)->Arg (3000)->Arg (10000)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1)->Repetitions (5);
} // namespace

BENCHMARK_MAIN();
