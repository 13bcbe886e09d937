/*
 * Sizes, clears, copies and frees the two arrays together, setting size only once both are held.
 */
#include "ComplexBuffer.h"

#include <cstring>

namespace torvel
{
void ComplexBuffer::allocate (std::size_t n)
{
    release();
    try
    {
        re.allocate (n);
        im.allocate (n);
    }
    catch (...)
    {
        // If im fails after re succeeded, re must go too; size is already 0.
        re.release();
        im.release();
        throw;
    }
    size = n;
}

void ComplexBuffer::fillZero() noexcept
{
    if (size == 0)
        return;

    re.fillZero();
    im.fillZero();
}

void ComplexBuffer::copyFrom (const ComplexBuffer& other) noexcept
{
    // A shorter source part leaves this one unchanged; a longer one is cut off.
    if (re.size > 0 && other.re.size >= re.size)
        std::memcpy (re.data, other.re.data, re.size * sizeof (float));

    if (im.size > 0 && other.im.size >= im.size)
        std::memcpy (im.data, other.im.data, im.size * sizeof (float));
}

void ComplexBuffer::release() noexcept
{
    re.release();
    im.release();
    size = 0;
}
} // namespace torvel
