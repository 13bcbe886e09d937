// Decoding the skin: the 33 images of the skin cache (about 18 million pixels) one after another
// through JUCE's PNG reader (how the cache decoded them before), through libpng with its checksums
// off, and through SkinImageDecoder on one core; the cache's whole first decode on every core; and
// the first organ of a process, made and deleted (its skin cache goes with it each time), without
// and with waiting for its whole skin. Settings live in a temporary data folder.
#include "../window/BenchDataFolder.h"
#include "controls/SharedData.h"
#include "controls/SkinImageDecoder.h"
#include "core/EmbeddedResources.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <memory>
#include <vector>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
struct Png
{
    const char* data;
    size_t size;
};

/** The 33 embedded images of the skin cache. */
std::vector<Png> skinPngs()
{
    std::vector<Png> pngs;
    for (const char* name : { "background_png", "knob_big_png", "knob_small_png", "small_knob3_png", "knob_bare_png", "button_red_on_png", "button_red_off_png", "button_bottom_on_png", "button_top_on_png", "switch_on_png", "switch_off_png", "button_on_png", "button_off_png", "screw1_png", "screw2_png", "screw3_png", "screw4_png", "flange_png", "phaser_png", "echo_png", "flange_knob_png", "phase_knob_png", "echo_knob_png", "stomp_on_png", "stomp_off_png", "fx_on_png", "fx_off_png", "indent_png", "sync_on_png", "sync_off_png", "keys_on_png", "keys_off_png", "logo_embossed_png" })
    {
        int size = 0;
        const char* data = EmbeddedResources::findResource (name, size);
        pngs.push_back ({ data, static_cast<size_t> (size) });
    }
    return pngs;
}

int64_t skinPixels()
{
    int64_t pixels = 0;
    for (const auto& png : skinPngs())
    {
        const auto image = juce::ImageFileFormat::loadFrom (png.data, png.size);
        pixels += static_cast<int64_t> (image.getWidth()) * image.getHeight();
    }
    return pixels;
}

void juceReader (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto pngs = skinPngs();
    for (auto _ : state)
        for (const auto& png : pngs)
            benchmark::DoNotOptimize (juce::ImageFileFormat::loadFrom (png.data, png.size));
    state.SetItemsProcessed (state.iterations() * skinPixels());
}

/** libpng reading 8-bit RGBA rows with chunk CRCs and the Adler-32 ignored; no conversion into a
    juce::Image, so it is a lower bound for that route. */
void libpngWithoutChecksums (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto pngs = skinPngs();
    struct Reader
    {
        const Png* png;
        size_t at = 0;
    };
    std::vector<png_byte> pixels;
    std::vector<png_bytep> rows;

    for (auto _ : state)
    {
        for (const auto& png : pngs)
        {
            auto* read = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
            auto* info = png_create_info_struct (read);
            if (setjmp (png_jmpbuf (read)) == 0)
            {
                Reader reader { &png };
                png_set_read_fn (read, &reader, [] (png_structp p, png_bytep out, png_size_t length) {
                    auto& r = *static_cast<Reader*> (png_get_io_ptr (p));
                    std::memcpy (out, r.png->data + r.at, length);
                    r.at += length;
                });
                png_set_crc_action (read, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
                png_set_option (read, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
                png_read_info (read, info);
                png_set_add_alpha (read, 0xff, PNG_FILLER_AFTER);
                const auto width = png_get_image_width (read, info);
                const auto height = png_get_image_height (read, info);
                pixels.resize (static_cast<size_t> (width) * height * 4);
                rows.resize (height);
                for (png_uint_32 y = 0; y < height; ++y)
                    rows[y] = pixels.data() + static_cast<size_t> (y) * width * 4;
                png_read_image (read, rows.data());
                benchmark::DoNotOptimize (pixels.data());
            }
            png_destroy_read_struct (&read, &info, nullptr);
        }
    }
    state.SetItemsProcessed (state.iterations() * skinPixels());
}

void fastDecoderOnOneCore (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto pngs = skinPngs();
    for (auto _ : state)
        for (const auto& png : pngs)
            benchmark::DoNotOptimize (SkinImageDecoder::decode (png.data, png.size));
    state.SetItemsProcessed (state.iterations() * skinPixels());
}

/** The largest image alone: the floor of a pass on every core. */
void fastDecoderLargestImage (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    for (auto _ : state)
        benchmark::DoNotOptimize (SkinImageDecoder::decode (EmbeddedResources::knob_big_png, static_cast<size_t> (EmbeddedResources::knob_big_pngSize)));
}

/** A new cache until its last image can be read: the first decode, on every core. */
void cacheUntilWhole (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    for (auto _ : state)
    {
        SharedData cache;
        benchmark::DoNotOptimize (cache.holdsImagesFor (0.0f, 0.0f));
    }
    state.SetItemsProcessed (state.iterations() * skinPixels());
}

/** The first organ of the process made and deleted; with range 1, reading its whole skin first,
    as an editor opened at once does. */
void firstOrgan (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const BenchDataFolder dataFolder;
    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessor> organ (createPluginFilter());
        if (state.range (0) != 0)
            benchmark::DoNotOptimize (SharedData::acquire()->holdsImagesFor (0.0f, 0.0f));
        state.PauseTiming();
        organ.reset();
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK (juceReader)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (libpngWithoutChecksums)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (fastDecoderOnOneCore)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (fastDecoderLargestImage)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (cacheUntilWhole)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (firstOrgan)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
