#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

/** The pedal order, one pedal id per position (0 echo, 1 phaser, 2 flanger; anything else leaves
    the position empty), held as one packed word so that the render always takes a whole order:
    the state reader or the routing window stores three ids in one go, the render loads them once
    per block. Lock-free on every thread. */
class EffectOrder
{
public:
    using Ids = std::array<int, 3>;

    EffectOrder() noexcept = default;
    EffectOrder (const EffectOrder&) = delete;
    EffectOrder& operator= (const EffectOrder&) = delete;

    /** Publishes a whole order. Any thread. */
    EffectOrder& operator= (const Ids& ids) noexcept
    {
        store (ids);
        return *this;
    }

    void store (const Ids& ids) noexcept { packed.store (pack (ids), std::memory_order_release); }

    /** The whole order as last published. Any thread. */
    Ids load() const noexcept { return unpack (packed.load (std::memory_order_acquire)); }

    /** The id at one position (0 to 2) of the order as last published. */
    int operator[] (std::size_t position) const noexcept { return load()[position]; }

    friend bool operator== (const EffectOrder& order, const Ids& ids) noexcept { return order.load() == ids; }
    friend bool operator== (const EffectOrder& a, const EffectOrder& b) noexcept { return a.load() == b.load(); }
    friend bool operator!= (const EffectOrder& order, const Ids& ids) noexcept { return ! (order == ids); }

private:
    // One byte per position; ids outside 0 .. 254 are stored as "no pedal".
    static constexpr std::uint32_t noPedal = 0xff;

    static std::uint32_t pack (const Ids& ids) noexcept
    {
        std::uint32_t word = 0;
        for (std::size_t i = 0; i < ids.size(); ++i)
        {
            const auto id = ids[i] >= 0 && ids[i] < static_cast<int> (noPedal) ? static_cast<std::uint32_t> (ids[i]) : noPedal;
            word |= id << (8 * i);
        }
        return word;
    }

    static Ids unpack (std::uint32_t word) noexcept
    {
        Ids ids {};
        for (std::size_t i = 0; i < ids.size(); ++i)
        {
            const auto id = (word >> (8 * i)) & 0xffu;
            ids[i] = id == noPedal ? -1 : static_cast<int> (id);
        }
        return ids;
    }

    std::atomic<std::uint32_t> packed { pack ({ { 0, 1, 2 } }) };
};
