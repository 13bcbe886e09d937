#pragma once

/** What a test program knows about the build it runs in. The sanitizers run the code many times
    slower and check every access as it happens, so long randomised and stress tests repeat less
    there; the ordinary build always runs them in full. */
namespace sanitizerbuild
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool active = true;
#else
inline constexpr bool active = false;
#endif

/** ordinary repetitions in an ordinary build; under a sanitizer that number divided by divisor,
    and at least 1. */
constexpr int repetitions (int ordinary, int divisor = 8) noexcept
{
    if (! active)
        return ordinary;
    const int reduced = ordinary / divisor;
    return reduced > 0 ? reduced : 1;
}
} // namespace sanitizerbuild
