#pragma once

#include <juce_core/juce_core.h>

namespace torvel
{
/** An exclusive lock on the hidden sibling lock file ".torvel-<name>.lock" of a store's file, for
    one write (StoreFileWriter). Another writer holds it only for the moment of its own write; one
    that keeps it longer than a few seconds is given up on rather than waited for without end.
    Any thread but the audio thread. */
class StoreWriteLock
{
public:
    explicit StoreWriteLock (const juce::File& storeFile);
    ~StoreWriteLock();

    bool isLocked() const noexcept { return locked; }

    /** Why the lock file could not be opened or made (an errno value); 0 when it was opened. */
    int getOpenError() const noexcept { return openError; }

    /** The lock file of a store's file. */
    static juce::File lockFileOf (const juce::File& storeFile);

private:
    int fd = -1;
    int openError = 0;
    bool locked = false;

    JUCE_DECLARE_NON_COPYABLE (StoreWriteLock)
};
} // namespace torvel
