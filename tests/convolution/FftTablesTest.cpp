// Transforms of one size share the tables that depend on the size alone: made on several threads at
// once, outliving one another in any order, they give what a transform made on its own gives.
#include "convolution/RealFFT.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace
{
struct Spectrum
{
    std::vector<float> re, im;
    bool operator== (const Spectrum& other) const { return re == other.re && im == other.im; }
};

std::vector<float> signalOf (std::size_t size)
{
    std::mt19937 noise (static_cast<unsigned> (size));
    std::uniform_real_distribution<float> level (-1.0f, 1.0f);
    std::vector<float> signal (size);
    for (auto& sample : signal)
        sample = level (noise);
    return signal;
}

Spectrum spectrumOf (torvel::RealFFT& fft, std::size_t size)
{
    const auto signal = signalOf (size);
    Spectrum spectrum { std::vector<float> (size / 2 + 1), std::vector<float> (size / 2 + 1) };
    fft.fft (signal.data(), spectrum.re.data(), spectrum.im.data());
    return spectrum;
}

/** What a transform of size made alone gives. */
Spectrum referenceOf (std::size_t size)
{
    torvel::RealFFT fft;
    EXPECT_TRUE (fft.init (size));
    return spectrumOf (fft, size);
}
} // namespace

TEST (FftTables, TransformsMadeOnSeveralThreadsAtOnceGiveWhatOneMadeAloneGives)
{
    const std::vector<std::size_t> sizes { 256, 1024, 16384, 32768 };
    std::vector<Spectrum> references;
    for (const auto size : sizes)
        references.push_back (referenceOf (size));

    // Every thread makes transforms of every size, in its own order, and lets some go early, so
    // that tables are made, shared and let go of at once.
    constexpr int threads = 6;
    std::vector<std::vector<Spectrum>> results (threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([&, t] {
            std::vector<std::pair<std::size_t, std::unique_ptr<torvel::RealFFT>>> kept;
            for (std::size_t i = 0; i < sizes.size(); ++i)
            {
                const auto size = sizes[(i + static_cast<std::size_t> (t)) % sizes.size()];
                for (int round = 0; round < 3; ++round)
                {
                    auto fft = std::make_unique<torvel::RealFFT>();
                    if (! fft->init (size))
                        return;
                    if (round == 2)
                        kept.emplace_back (size, std::move (fft));
                }
            }
            for (std::size_t i = 0; i < sizes.size(); ++i)
                for (const auto& [size, fft] : kept)
                    if (size == sizes[i])
                        results[static_cast<std::size_t> (t)].push_back (spectrumOf (*fft, size));
        });
    for (auto& worker : workers)
        worker.join();

    for (const auto& result : results)
        EXPECT_EQ (result, references);
}

TEST (FftTables, ATransformOutlivesTheOthersOfItsSizeAndOneMadeAfterThemAll)
{
    const auto reference = referenceOf (4096);
    auto first = std::make_unique<torvel::RealFFT>();
    auto second = std::make_unique<torvel::RealFFT>();
    ASSERT_TRUE (first->init (4096));
    ASSERT_TRUE (second->init (4096));
    first.reset();
    EXPECT_EQ (spectrumOf (*second, 4096), reference);

    // A new size, then the old one again, on the same transform.
    ASSERT_TRUE (second->init (8192));
    ASSERT_TRUE (second->init (4096));
    EXPECT_EQ (spectrumOf (*second, 4096), reference);
    second.reset();
    EXPECT_EQ (referenceOf (4096), reference);
}
