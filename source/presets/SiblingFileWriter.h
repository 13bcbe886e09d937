#pragma once

#include <juce_core/juce_core.h>

namespace torvel
{
/** Replaces a file of the preset library without ever showing a half-written one: the new bytes
    go into a fresh hidden sibling (PresetPathRules::temporarySiblingFile with ".writing"), created
    exclusively and never through a link, flushed to disk and then renamed over the target in one
    step. A reader sees the old file or the new one; a failure leaves the old file as it was and
    no sibling behind. A link at the target's place is replaced, never written through. Any
    thread; touches nothing but the two files. */
class SiblingFileWriter
{
public:
    SiblingFileWriter() = delete;

    /** Writes text as UTF-8; false when any step failed. */
    static bool replaceWithText (const juce::File& target, const juce::String& text);

    /** Writes numBytes bytes; false when any step failed. */
    static bool replaceWithBytes (const juce::File& target, const void* bytes, std::size_t numBytes);
};
} // namespace torvel
