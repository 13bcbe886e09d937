// The installed fonts behind the embedded Open Sans: what the first character Open Sans lacks costs
// a window (fontconfig's configuration loaded, the font matched, its file opened and the glyph
// loaded, in a fresh SystemFontFallback), what a further character costs once the configuration is
// in (matched, glyph loaded), and what a character asked again costs (kept answer, glyph loaded).
// Each typeface asks once per character and keeps the glyph, so the last is rare in practice.
#include "controls/SystemFontFallback.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr juce::juce_wchar sharp = 0x266f;
constexpr float openSansEm = 0.734f;

void FirstCharacter (benchmark::State& state)
{
    for (auto _ : state)
    {
        torvel::SystemFontFallback fallback;
        benchmark::DoNotOptimize (fallback.glyphFor (sharp, false, openSansEm));
    }
}
BENCHMARK (FirstCharacter)->Unit (benchmark::kMillisecond);

void FurtherCharacter (benchmark::State& state)
{
    // A Hebrew letter, a CJK ideograph, ... each new: the range cycles through 4096 code points.
    torvel::SystemFontFallback fallback;
    fallback.glyphFor (sharp, false, openSansEm);
    juce::juce_wchar next = 0x4e00;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (fallback.glyphFor (next, false, openSansEm));
        next = next < 0x4fff ? static_cast<juce::juce_wchar> (next + 1) : static_cast<juce::juce_wchar> (0x4e00);
    }
}
BENCHMARK (FurtherCharacter)->Unit (benchmark::kMicrosecond)->Iterations (4096);

void CharacterAskedAgain (benchmark::State& state)
{
    torvel::SystemFontFallback fallback;
    fallback.glyphFor (sharp, false, openSansEm);
    for (auto _ : state)
        benchmark::DoNotOptimize (fallback.glyphFor (sharp, false, openSansEm));
}
BENCHMARK (CharacterAskedAgain)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
