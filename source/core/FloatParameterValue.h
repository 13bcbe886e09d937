#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace torvel
{
/** The value of a float parameter: its plain value together with the normalised value it was set
    to, in one 64-bit atomic, so that a reader racing a writer gets one pair or the other, never the
    new half of one with the old half of the other. load and store read and write the plain value
    as std::atomic<float> does (the DSP mapping reads it so); a plain value stored on its own has no
    normalised value beside it. Any thread; lock-free, one 64-bit load or store each. */
class FloatParameterValue
{
public:
    /** A plain value and the normalised value it was set to (NaN when it was stored on its own). */
    struct Pair
    {
        float plain;
        float normalised;
    };

    FloatParameterValue() noexcept = default;
    FloatParameterValue (const FloatParameterValue&) = delete;
    FloatParameterValue& operator= (const FloatParameterValue&) = delete;

    /** The plain value. Audio thread included. */
    float load() const noexcept { return loadPair().plain; }

    /** Sets the plain value on its own, without a normalised value. */
    void store (float plain) noexcept { storePair ({ plain, std::numeric_limits<float>::quiet_NaN() }); }

    Pair loadPair() const noexcept { return unpack (bits.load()); }
    void storePair (Pair pair) noexcept { bits.store (pack (pair)); }
    /** Stores pair; true when it differs from the pair it replaced, bit for bit, as one atomic step:
        of two threads that store the same new pair at once, only one hears that it changed. */
    bool storePairIfChanged (Pair pair) noexcept
    {
        const auto packed = pack (pair);
        return bits.exchange (packed) != packed;
    }

private:
    static std::uint64_t pack (Pair pair) noexcept
    {
        std::uint32_t plain = 0, normalised = 0;
        std::memcpy (&plain, &pair.plain, sizeof (plain));
        std::memcpy (&normalised, &pair.normalised, sizeof (normalised));
        return (static_cast<std::uint64_t> (plain) << 32) | normalised;
    }

    static Pair unpack (std::uint64_t packed) noexcept
    {
        const auto plainBits = static_cast<std::uint32_t> (packed >> 32);
        const auto normalisedBits = static_cast<std::uint32_t> (packed);
        Pair pair {};
        std::memcpy (&pair.plain, &plainBits, sizeof (plainBits));
        std::memcpy (&pair.normalised, &normalisedBits, sizeof (normalisedBits));
        return pair;
    }

    std::atomic<std::uint64_t> bits { 0 };

    static_assert (std::atomic<std::uint64_t>::is_always_lock_free, "a parameter's value must be lock-free");
};
} // namespace torvel
