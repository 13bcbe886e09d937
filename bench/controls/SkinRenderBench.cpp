// The skin re-render: the brightness and contrast pass over all 33 decoded skin images (about 18
// million pixels), row by row through SkinAdjustment, beside the same transform read and written
// pixel by pixel through colour objects; and a whole pass of the cache, decoding included.
#include "controls/SharedData.h"
#include "controls/SkinAdjustment.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
/** The skin as the cache holds it after construction. */
std::vector<juce::Image> decodedSkin()
{
    const SharedData cache;
    std::vector<juce::Image> images;
    for (int slot = 0; slot < SharedData::numPanelSlots; ++slot)
        images.push_back (cache.getPanelImage (slot));
    for (int slot = 0; slot < SharedData::numExtraSlots; ++slot)
        images.push_back (cache.getExtraImage (slot));
    return images;
}

int64_t countPixels (const std::vector<juce::Image>& images)
{
    int64_t pixels = 0;
    for (const auto& image : images)
        pixels += static_cast<int64_t> (image.getWidth()) * image.getHeight();
    return pixels;
}

std::vector<juce::Image> copies (const std::vector<juce::Image>& images)
{
    std::vector<juce::Image> result;
    for (const auto& image : images)
        result.push_back (image.createCopy());
    return result;
}

/** Settings in hundredths: the options menu's +30 % and -30 %. */
float setting (int64_t hundredths)
{
    return static_cast<float> (hundredths) / 100.0f;
}

void rowByRow (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto skin = decodedSkin();
    const SkinAdjustment adjustment (setting (state.range (0)), setting (state.range (1)));

    for (auto _ : state)
    {
        state.PauseTiming();
        auto images = copies (skin);
        state.ResumeTiming();

        for (auto& image : images)
            adjustment.apply (image);
        benchmark::DoNotOptimize (images.data());
    }
    state.SetItemsProcessed (state.iterations() * countPixels (skin));
}

/** The same transform through Image::BitmapData's colour accessors: the baseline. */
void pixelByPixel (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto skin = decodedSkin();
    const SkinAdjustment adjustment (setting (state.range (0)), setting (state.range (1)));

    for (auto _ : state)
    {
        state.PauseTiming();
        auto images = copies (skin);
        state.ResumeTiming();

        for (auto& image : images)
        {
            const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
            for (int y = 0; y < data.height; ++y)
                for (int x = 0; x < data.width; ++x)
                {
                    const auto colour = data.getPixelColour (x, y);
                    data.setPixelColour (x, y, juce::Colour (adjustment (colour.getRed()), adjustment (colour.getGreen()), adjustment (colour.getBlue()), colour.getAlpha()));
                }
        }
        benchmark::DoNotOptimize (images.data());
    }
    state.SetItemsProcessed (state.iterations() * countPixels (skin));
}

/** What the options menu waits for: decoding the 33 images again and adjusting them. */
void wholeCachePass (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    SharedData cache;
    const auto skin = decodedSkin();

    for (auto _ : state)
        cache.updateImages (setting (state.range (0)), setting (state.range (1)));
    state.SetItemsProcessed (state.iterations() * countPixels (skin));
}
} // namespace

BENCHMARK (rowByRow)->Args ({ 30, 30 })->Args ({ -30, -30 })->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (pixelByPixel)->Args ({ 30, 30 })->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (wholeCachePass)->Args ({ 30, 30 })->Args ({ 0, 0 })->Unit (benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
