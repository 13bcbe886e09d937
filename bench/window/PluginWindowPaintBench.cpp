// One full paint of the plug-in window (the KEYS page: panel, knobs, switches, labels and the
// on-screen keyboard) into an image, at the editor's scale 1 (900 x 626 pixels) and 2 (1800 x 1252),
// as the processor the plug-in factory makes shows it. Its settings go to a temporary data folder.
#include "core/CantifloraProcessor.h"
#include "window/CantifloraEditor.h"
#include "window/CantifloraPluginWindow.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
void paintWindow (benchmark::State& state)
{
    const auto dataFolder = juce::File::createTempFile ("cantiflora-bench");
    dataFolder.createDirectory();
    setenv ("XDG_DATA_HOME", dataFolder.getFullPathName().toRawUTF8(), 1);
    {
        juce::ScopedJuceInitialiser_GUI juce;
        std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        auto& window = dynamic_cast<CantifloraEditor&> (*editor).getPluginWindow();

        const auto scale = static_cast<int> (state.range (0));
        juce::Image image (juce::Image::ARGB, window.getWidth() * scale, window.getHeight() * scale, true);
        for (auto _ : state)
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
            window.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelAt (450, 313));
        }
        state.SetItemsProcessed (state.iterations());
        editor.reset();
        processor.reset();
    }
    dataFolder.deleteRecursively();
}

BENCHMARK (paintWindow)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond)->Repetitions (9)->ReportAggregatesOnly (true);
} // namespace
