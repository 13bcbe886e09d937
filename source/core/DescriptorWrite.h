#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace torvel
{
/** Writes every one of numBytes bytes to the open file descriptor fd, going on after a write that
    a signal interrupted or that took only some of them. False when a write fails (errno tells
    why; EIO for a write that took nothing). */
bool writeEveryByte (int fd, const void* bytes, std::size_t numBytes) noexcept;

/** Replaces target without ever showing a half-written file: the bytes go into a new file at
    siblingPath (created exclusively, never through a link), which is flushed to disk and then
    renamed over target in one step. 0 when done; otherwise the errno of the step that failed
    (EEXIST: something is at siblingPath already), with target as it was and no file left at
    siblingPath that this call made. */
int replaceThroughSibling (const juce::String& siblingPath, const juce::File& target, const void* bytes, std::size_t numBytes);
} // namespace torvel
