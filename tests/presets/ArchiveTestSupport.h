#pragma once

#include "PresetTestSupport.h"
#include "presets/PresetArchiveChooser.h"
#include "support/ZipCrc32.h"

#include <string>
#include <vector>

namespace presetstest
{
/** One entry of a zip archive written byte by byte, for archives the framework's writer cannot
    make: any name bytes (a NUL, "..", an absolute path), any file type in the attributes, and a
    declared length that differs from what the entry unpacks to. */
struct ZipEntryBytes
{
    std::string name;
    std::string data;
    /** Unix file type and mode in the upper half, as zip tools store them. */
    juce::uint32 externalAttributes = 0100644u << 16;
    /** The declared length when unpacked; -1 for the true one. */
    juce::int64 declaredSize = -1;
    bool deflated = false;
    /** The general purpose flag that says the name is UTF-8. */
    bool flaggedUtf8 = true;
    /** The system that made the entry, in the upper byte of "version made by" (3 Unix, 0 MS-DOS). */
    int madeBySystem = 3;
    /** More general purpose flags (1: encrypted), beside the UTF-8 one. */
    int moreFlags = 0;
    /** The compression method written; -1 for stored or deflated as above (the data is written
        that way whatever the method says). */
    int method = -1;
    /** Its sizes and local header's place as zip64 writes them: the 32-bit fields hold the marker
        0xffffffff and a zip64 extra field holds the values. */
    bool zip64Fields = false;
};

/** How the archive's end is written, for directories that disagree with their end record. */
struct ZipEnd
{
    /** Added to the number of entries the end record declares. */
    int extraDeclaredEntries = 0;
    /** Added to the directory's place the end record declares. */
    juce::int64 directoryOffsetShift = 0;
    /** A zip64 end record and its locator are written, and the end record's count and directory
        size and place hold the zip64 markers. */
    bool zip64 = false;
};

/** Writes entries as a zip archive at file (stored or deflated, no data descriptors). */
inline void writeZip (const juce::File& file, const std::vector<ZipEntryBytes>& entries, const ZipEnd& end = {})
{
    juce::MemoryOutputStream out, directory;
    const auto put16 = [] (juce::OutputStream& s, int value) { s.writeShort (static_cast<short> (value)); };
    const auto put32 = [] (juce::OutputStream& s, juce::int64 value) { s.writeInt (static_cast<int> (static_cast<juce::uint32> (value))); };
    constexpr int madeByVersion = 0x1e;
    constexpr int version = 20;
    constexpr int utf8Flag = 1 << 11;
    constexpr int dosTime = 0x6000, dosDate = 0x5a21;

    const auto put64 = [] (juce::OutputStream& s, juce::int64 value) { s.writeInt64 (value); };
    constexpr juce::int64 marker32 = 0xffffffff;
    constexpr int zip64ExtraId = 1;

    for (const auto& entry : entries)
    {
        std::string stored = entry.data;
        if (entry.deflated)
        {
            juce::MemoryOutputStream compressed;
            {
                juce::GZIPCompressorOutputStream zipper (compressed, 9, juce::GZIPCompressorOutputStream::windowBitsRaw);
                zipper.write (entry.data.data(), entry.data.size());
            }
            stored.assign (static_cast<const char*> (compressed.getData()), compressed.getDataSize());
        }
        const auto size = entry.declaredSize >= 0 ? entry.declaredSize : static_cast<juce::int64> (entry.data.size());
        const auto offset = out.getPosition();
        const auto crc = testsupport::zipCrc32 (entry.data);

        // The zip64 extra field: the unpacked and stored sizes, and (in the directory) the local
        // header's place.
        const auto extraBytes = [&] (bool withOffset) { return entry.zip64Fields ? 4 + (withOffset ? 24 : 16) : 0; };
        const auto putExtra = [&] (juce::OutputStream& s, bool withOffset) {
            if (! entry.zip64Fields)
                return;
            put16 (s, zip64ExtraId);
            put16 (s, withOffset ? 24 : 16);
            put64 (s, size);
            put64 (s, static_cast<juce::int64> (stored.size()));
            if (withOffset)
                put64 (s, offset);
        };

        // The fields the local header and the central directory record share, from the version
        // needed to the extra field's length.
        const auto putSharedFields = [&] (juce::OutputStream& s, bool inDirectory) {
            put16 (s, entry.zip64Fields ? 45 : version);
            put16 (s, (entry.flaggedUtf8 ? utf8Flag : 0) | entry.moreFlags);
            put16 (s, entry.method >= 0 ? entry.method : (entry.deflated ? 8 : 0));
            put16 (s, dosTime);
            put16 (s, dosDate);
            put32 (s, crc);
            put32 (s, entry.zip64Fields ? marker32 : static_cast<juce::int64> (stored.size()));
            put32 (s, entry.zip64Fields ? marker32 : size);
            put16 (s, static_cast<int> (entry.name.size()));
            put16 (s, extraBytes (inDirectory));
        };

        put32 (out, 0x04034b50);
        putSharedFields (out, false);
        out.write (entry.name.data(), entry.name.size());
        putExtra (out, false);
        out.write (stored.data(), stored.size());

        put32 (directory, 0x02014b50);
        put16 (directory, (entry.madeBySystem << 8) | madeByVersion);
        putSharedFields (directory, true);
        put16 (directory, 0);
        put16 (directory, 0);
        put16 (directory, 0);
        put32 (directory, entry.externalAttributes);
        put32 (directory, entry.zip64Fields ? marker32 : offset);
        directory.write (entry.name.data(), entry.name.size());
        putExtra (directory, true);
    }

    const auto directoryStart = out.getPosition();
    out.write (directory.getData(), directory.getDataSize());
    const auto declaredEntries = static_cast<int> (entries.size()) + end.extraDeclaredEntries;
    const auto declaredStart = directoryStart + end.directoryOffsetShift;
    if (end.zip64)
    {
        const auto zip64EndStart = out.getPosition();
        put32 (out, 0x06064b50);
        put64 (out, 44); // the record's size after this field
        put16 (out, madeByVersion);
        put16 (out, 45);
        put32 (out, 0);
        put32 (out, 0);
        put64 (out, declaredEntries);
        put64 (out, declaredEntries);
        put64 (out, static_cast<juce::int64> (directory.getDataSize()));
        put64 (out, declaredStart);
        put32 (out, 0x07064b50);
        put32 (out, 0);
        put64 (out, zip64EndStart);
        put32 (out, 1);
    }
    put32 (out, 0x06054b50);
    put16 (out, 0);
    put16 (out, 0);
    put16 (out, end.zip64 ? 0xffff : declaredEntries);
    put16 (out, end.zip64 ? 0xffff : declaredEntries);
    put32 (out, end.zip64 ? marker32 : static_cast<juce::int64> (directory.getDataSize()));
    put32 (out, end.zip64 ? marker32 : declaredStart);
    put16 (out, 0);

    file.getParentDirectory().createDirectory();
    file.replaceWithData (out.getData(), out.getDataSize());
}

/** Stands in for the desktop's file dialogs: records each request and answers when the test says. */
class ChooserRecorder final : public torvel::PresetArchiveChooser::StandIn
{
public:
    struct Open
    {
        torvel::PresetArchiveChooser::Request request;
        torvel::PresetArchiveChooser::Completion completion;
    };

    void choose (const torvel::PresetArchiveChooser::Request& request, torvel::PresetArchiveChooser::Completion completion) override
    {
        open.push_back ({ request, std::move (completion) });
    }

    /** Answers the oldest open dialog with chosen (an empty file: cancelled); the completion goes
        with it, as the real chooser's does. */
    void answer (const juce::File& chosen)
    {
        auto dialog = std::move (open.front());
        open.erase (open.begin());
        if (dialog.completion)
            dialog.completion (chosen);
    }

    std::vector<Open> open;
};

/** A file's bytes as a string (empty when it cannot be read). */
inline std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

/** Every file and folder below folder (links not followed), with each file's bytes, one line each:
    what a test compares before and after an operation that must change nothing. */
inline juce::String treeOf (const juce::File& folder)
{
    juce::StringArray lines;
    for (const auto& item : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
    {
        const auto file = item.getFile();
        auto line = file.getRelativePathFrom (folder);
        if (file.isSymbolicLink())
            line << " -> " << file.getNativeLinkedTarget();
        else if (file.existsAsFile())
            line << " = " << juce::String (file.getSize()) << ":" << juce::String::toHexString (static_cast<juce::int64> (testsupport::zipCrc32 (bytesOf (file))));
        lines.add (line);
    }
    lines.sort (false);
    return lines.joinIntoString ("\n");
}
} // namespace presetstest
