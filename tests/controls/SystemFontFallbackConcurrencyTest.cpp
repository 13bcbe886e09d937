// The installed fonts asked from several threads at once, as the message threads of two
// deliverables loaded in one process ask them (each library has its own SystemFontFallback): every
// answer is the one a single thread gets alone. Run under ThreadSanitizer.
#include "controls/SystemFontFallback.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace
{
using FallbackAnswer = std::optional<torvel::SystemFontFallback::Glyph>;

/** The characters asked for: symbols, Hebrew, Arabic, kana, an ideograph and one no font maps. */
const juce::juce_wchar askedCharacters[] = { 0x266f, 0x266d, 0x2153, 0x2192, 0x2713, 0x05e9, 0x05ea, 0x0633, 0x3042, 0x6f22, 0x0378 };

/** The answers of fallback to every character in turn, from the index start on. */
std::vector<FallbackAnswer> answersOf (torvel::SystemFontFallback& fallback, bool bold, std::size_t start)
{
    constexpr std::size_t count = std::size (askedCharacters);
    std::vector<FallbackAnswer> answers (count);
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto k = (start + i) % count;
        answers[k] = fallback.glyphFor (askedCharacters[k], bold, 0.73f);
    }
    return answers;
}

bool sameAnswers (const std::vector<FallbackAnswer>& a, const std::vector<FallbackAnswer>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].has_value() != b[i].has_value() || (a[i] && (a[i]->outline != b[i]->outline || a[i]->advance != b[i]->advance)))
            return false;
    return true;
}
} // namespace

TEST (SystemFontFallbackConcurrency, TwoLibrariesAskedFromFourThreadsAnswerAsOneThreadAlone)
{
    for (const bool bold : { false, true })
    {
        torvel::SystemFontFallback alone;
        const auto expected = answersOf (alone, bold, 0);

        torvel::SystemFontFallback first, second;
        std::atomic<int> ready { 0 };
        constexpr int threadCount = 4;
        std::vector<std::vector<FallbackAnswer>> answers (threadCount);
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t)
            threads.emplace_back ([&, t] {
                // All four ask at once: each starts when every one has started.
                ready.fetch_add (1);
                while (ready.load() < threadCount)
                    std::this_thread::yield();
                answers[static_cast<std::size_t> (t)] = answersOf (t % 2 == 0 ? first : second, bold, static_cast<std::size_t> (t * 3));
            });
        for (auto& thread : threads)
            thread.join();

        for (int t = 0; t < threadCount; ++t)
            EXPECT_TRUE (sameAnswers (answers[static_cast<std::size_t> (t)], expected)) << "thread " << t << (bold ? ", bold" : "");
    }
}
