#pragma once

#include <cstddef>

namespace torvel
{
/** Writes every one of numBytes bytes to the open file descriptor fd, going on after a write that
    a signal interrupted or that took only some of them. False when a write fails (errno tells
    why; EIO for a write that took nothing). */
bool writeEveryByte (int fd, const void* bytes, std::size_t numBytes) noexcept;
} // namespace torvel
