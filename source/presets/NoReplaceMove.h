#pragma once

#include <juce_core/juce_core.h>

namespace torvel
{
/** Renames a file or folder within one file system without ever replacing what lies at the new
    path: unlike a plain rename, which silently replaces a file or an empty folder there, this
    fails when anything (a dangling link included) has the new name, even one that appeared a
    moment ago. Any thread. */
class NoReplaceMove
{
public:
    NoReplaceMove() = delete;

    enum class Outcome
    {
        moved,
        /** Something lies at the new path; nothing was moved. */
        targetExists,
        failed
    };

    static Outcome move (const juce::File& from, const juce::File& to);
};
} // namespace torvel
