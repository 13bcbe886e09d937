#pragma once

#include "engine/HugePageBlock.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace torvel
{
/** An owned array of samples whose storage is aligned to at least 16 bytes, so that four-wide vector
    loads and stores may be used on it; arrays of 2 MiB and more lie in huge pages (HugePageBlock),
    which makes a long convolution history quick to fill. Sizing fills it with zeros; two buffers
    are exchanged by swapping their storage, never their contents. Not thread-safe; allocation only
    in allocate(). */
template <typename Sample>
class Buffer
{
public:
    Buffer() = default;
    virtual ~Buffer() { release(); }

    Buffer (const Buffer&) = delete;
    Buffer& operator= (const Buffer&) = delete;

    /** Leaves the buffer holding n zeros. The storage is kept when n equals the current size.
        Throws std::bad_alloc when storage cannot be had; the buffer is then empty, never a null
        pointer with a non-zero size. */
    void allocate (std::size_t n)
    {
        if (n != size)
        {
            release();

            if (n > 0)
            {
                if (n > std::numeric_limits<std::size_t>::max() / sizeof (Sample))
                    throw std::bad_alloc();

                storage = HugePageBlock (n * sizeof (Sample));
                data = static_cast<Sample*> (storage.data());
                size = n;
            }
        }

        fillZero();
    }

    void fillZero() noexcept
    {
        if (size > 0)
            std::memset (data, 0, size * sizeof (Sample));
    }

    void release() noexcept
    {
        storage = HugePageBlock();
        data = nullptr;
        size = 0;
    }

    /** Exchanges storage and size with another buffer; no sample is copied. */
    void swapWith (Buffer& other) noexcept
    {
        std::swap (storage, other.storage);
        std::swap (data, other.data);
        std::swap (size, other.size);
    }

    bool isEmpty() const noexcept { return size == 0; }

    Sample* data = nullptr;
    std::size_t size = 0;

private:
    HugePageBlock storage;
};
} // namespace torvel
