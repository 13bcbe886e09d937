#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace torvel
{
/** An output stream onto a file that it creates: the file must not exist yet (a dangling link
    counts as existing), is opened exclusively and never through a link, so nothing placed at its
    path can redirect the bytes or make them land in someone else's file. Writes are buffered;
    finish() writes the rest, syncs the file to disk and closes it. A stream that failed once
    stays failed. Any thread; one thread at a time. */
class ExclusiveFileOutputStream final : public juce::OutputStream
{
public:
    explicit ExclusiveFileOutputStream (const juce::File& newFile);
    ~ExclusiveFileOutputStream() override;

    /** True when this stream created the file (so it may delete it again). */
    bool createdFile() const noexcept { return created; }

    /** True when the file could not be created or a write or the finish failed. */
    bool failed() const noexcept { return hasFailed || (fd < 0 && ! isFinished); }

    /** Writes what is buffered, syncs the file and closes it; false when any of it failed. */
    bool finish();

    void flush() override;
    juce::int64 getPosition() override { return position; }
    /** Streams onto a new file only ever append. */
    bool setPosition (juce::int64) override { return false; }
    bool write (const void* data, size_t numBytes) override;

private:
    bool writeOut (const char* bytes, size_t numBytes);

    int fd = -1;
    bool created = false, hasFailed = false, isFinished = false;
    juce::int64 position = 0;
    std::vector<char> buffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExclusiveFileOutputStream)
};
} // namespace torvel
