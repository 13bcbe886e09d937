#pragma once

#include "Buffer.h"

#include <cstddef>

namespace torvel
{
/** One half spectrum in split form: the real parts and the imaginary parts of `size` bins, each
    in its own 16-byte-aligned array. */
struct ComplexBuffer
{
    ComplexBuffer() = default;
    ComplexBuffer (const ComplexBuffer&) = delete;
    ComplexBuffer& operator= (const ComplexBuffer&) = delete;

    /** Sizes both parts to n zeros. Throws std::bad_alloc; the buffer is then empty. */
    void allocate (std::size_t n);
    void fillZero() noexcept;
    /** Copies both parts of other; the lengths are those of this buffer. */
    void copyFrom (const ComplexBuffer& other) noexcept;
    void release() noexcept;

    std::size_t size = 0;
    Buffer<float> re;
    Buffer<float> im;
};
} // namespace torvel
