/*
 * Reads the presets out of a zip archive without unpacking anything to disk itself. The
 * constructor does all the checking: readDirectory() finds the end record and copies the central
 * directory into RawEntry values, then classify() turns the acceptable ones into presets or
 * refuses the archive as a whole. copyPreset() later reopens the file for one preset and checks
 * the unpacked bytes against the size and checksum the directory declared. Problems with a
 * user-facing explanation are left in refusal; a file that is no zip archive just stays
 * unreadable.
 */
#include "PresetArchiveReader.h"

#include "PresetPathRules.h"
#include "ZipEntryName.h"

#include <array>
#include <cstring>

namespace torvel
{
namespace
{
constexpr juce::uint32 endOfDirectorySignature = 0x06054b50;
constexpr juce::uint32 directoryEntrySignature = 0x02014b50;
constexpr juce::uint32 localHeaderSignature = 0x04034b50;
constexpr juce::uint32 zip64LocatorSignature = 0x07064b50;
constexpr int zip64LocatorBytes = 20;
// A field holding its largest value says that the true value stands in a zip64 record.
constexpr juce::uint16 zip64Marker16 = 0xffff;
constexpr juce::uint32 zip64Marker32 = 0xffffffffu;
constexpr int endOfDirectoryBytes = 22;
constexpr int directoryEntryBytes = 46;
constexpr int localHeaderBytes = 30;
// The end record sits within its maximal comment length of the file's end.
constexpr juce::int64 maxCommentBytes = 65535;
constexpr juce::uint16 storedMethod = 0;
constexpr juce::uint16 deflatedMethod = 8;
constexpr juce::uint16 encryptedFlag = 1;
constexpr juce::uint32 msDosFolderAttribute = 0x10;
constexpr int unixHost = 3;
constexpr juce::uint32 unixTypeMask = 0xf000;
constexpr juce::uint32 unixRegularFile = 0x8000;
constexpr juce::uint32 unixFolder = 0x4000;
constexpr juce::uint32 unixLink = 0xa000;
constexpr size_t copyBufferBytes = 32768;
static_assert (GuardedXmlReader::presetFile.maxBytes == 1 << 20 && GuardedXmlReader::presetFile.maxDepth == 16, "the refusal texts name the preset reader's limits");

// Zip fields are little-endian, so the bytes 0x34 0x12 give 0x1234. Reading byte by byte works at
// any alignment, which matters because records start at arbitrary offsets.
juce::uint16 read16 (const juce::uint8* bytes)
{
    return static_cast<juce::uint16> (bytes[0] | (bytes[1] << 8));
}

juce::uint32 read32 (const juce::uint8* bytes)
{
    // Each byte is widened to unsigned before its shift; otherwise a top byte of 0x80 or more
    // would be shifted into the sign bit of an int.
    return static_cast<juce::uint32> (bytes[0]) | (static_cast<juce::uint32> (bytes[1]) << 8) | (static_cast<juce::uint32> (bytes[2]) << 16) | (static_cast<juce::uint32> (bytes[3]) << 24);
}

/** CRC-32 as zip archives use it (reflected polynomial 0xedb88320). */
class Crc32
{
public:
    // The running value is kept between calls, so feeding a preset in blocks gives the same
    // checksum as feeding it at once.
    void update (const void* data, size_t numBytes) noexcept
    {
        static const auto table = makeTable();
        const auto* bytes = static_cast<const juce::uint8*> (data);
        for (size_t i = 0; i < numBytes; ++i)
            value = table[(value ^ bytes[i]) & 0xffu] ^ (value >> 8);
    }

    juce::uint32 get() const noexcept { return value ^ 0xffffffffu; }

private:
    static std::array<juce::uint32, 256> makeTable()
    {
        constexpr juce::uint32 polynomial = 0xedb88320u;
        std::array<juce::uint32, 256> table {};
        for (juce::uint32 n = 0; n < table.size(); ++n)
        {
            // Each table entry is the effect of one byte value on the checksum, worked out bit by
            // bit, so that update() needs one lookup per byte.
            auto c = n;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1u) != 0 ? polynomial ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return table;
    }

    juce::uint32 value = 0xffffffffu;
};
/** The time of an entry's MS-DOS time and date fields, in local time. */
juce::Time dosTime (juce::uint16 time, juce::uint16 date)
{
    constexpr int dosEpochYear = 1980;
    // The date packs year, month and day into 7, 4 and 5 bits: 0x5865 gives 1980 + 44, month 3 and
    // day 5, so 5 March 2024. juce::Time counts months from 0, hence the - 1. Seconds are stored
    // halved, hence the shift to the left.
    return { dosEpochYear + (date >> 9), ((date >> 5) & 15) - 1, date & 31, time >> 11, (time >> 5) & 63, (time & 31) << 1 };
}
} // namespace

// One central directory entry as stored, before any judgement on it. The 32-bit sizes and offset
// are held in 64 bits, so later sums with them cannot wrap.
struct PresetArchiveReader::RawEntry
{
    std::string name;
    juce::uint16 madeBy = 0, flags = 0, method = 0, time = 0, date = 0;
    juce::uint32 checksum = 0, externalAttributes = 0;
    juce::int64 compressedSize = 0, size = 0, headerOffset = 0;
};

PresetArchiveReader::PresetArchiveReader (const juce::File& archive)
    : archiveFile (archive)
{
    if (! archive.existsAsFile())
        return;
    if (archive.getSize() > maxArchiveBytes)
    {
        refusal = tooLargeText;
        return;
    }

    std::vector<RawEntry> entries;
    // Without a refusal text, false here means that no zip end record could be read.
    if (! readDirectory (entries))
        return;
    // In this case readDirectory() returned early and entries is empty, so the count must be
    // checked before classify() runs.
    if (numEntries > maxEntries)
    {
        refusal = tooManyEntriesText;
        return;
    }

    // Set before classify(), so an archive refused there still counts as readable but offers no
    // presets.
    readable = true;
    classify (entries);
}

PresetArchiveReader::~PresetArchiveReader() = default;

bool PresetArchiveReader::readDirectory (std::vector<RawEntry>& entries)
{
    juce::FileInputStream in (archiveFile);
    const auto fileSize = in.openedOk() ? in.getTotalLength() : 0;
    if (fileSize < endOfDirectoryBytes)
        return false;

    // At most 65557 bytes are read: the 22 of the record and the longest comment. A shorter file
    // is read whole.
    const auto tailStart = juce::jmax<juce::int64> (0, fileSize - endOfDirectoryBytes - maxCommentBytes);
    juce::MemoryBlock tail;
    if (! in.setPosition (tailStart) || in.readIntoMemoryBlock (tail, static_cast<ssize_t> (fileSize - tailStart)) != static_cast<size_t> (fileSize - tailStart))
        return false;

    const auto* tailBytes = static_cast<const juce::uint8*> (tail.getData());
    // The search runs backwards from the last place where a whole record fits, so the signature
    // nearest the end of the file wins. It ends at -1 when there is none.
    auto end = static_cast<juce::int64> (tail.getSize()) - endOfDirectoryBytes;
    while (end >= 0 && read32 (tailBytes + end) != endOfDirectorySignature)
        --end;
    if (end < 0)
        return false;

    const auto* record = tailBytes + end;
    // Turns the place within the tail into a place in the file, to compare with the directory's
    // offset.
    const auto endPosition = tailStart + end;
    numEntries = read16 (record + 10);
    auto directoryStart = static_cast<juce::int64> (read32 (record + 16));
    // A zip64 archive keeps a locator of its own end record just before this one, and marks the
    // fields whose values only that record holds.
    const bool hasZip64Locator = end >= zip64LocatorBytes && read32 (record - zip64LocatorBytes) == zip64LocatorSignature;
    // Both signs are needed: a marker value alone could be a genuine count of 65535, and a locator
    // without marked fields leaves the ordinary values valid.
    if (hasZip64Locator && (read16 (record + 8) == zip64Marker16 || numEntries == zip64Marker16 || read32 (record + 12) == zip64Marker32 || read32 (record + 16) == zip64Marker32))
    {
        refusal = zip64Text;
        return false;
    }
    // Returns true so that the constructor gives its own refusal, before memory is spent on the
    // directory.
    if (numEntries > maxEntries)
        return true;

    const auto damaged = [this] (const char* text) {
        refusal = text;
        return false;
    };
    // The directory lies before the end record; this also keeps the length of the read below from
    // becoming negative.
    if (directoryStart > endPosition)
        return damaged (damagedDirectoryText);

    juce::MemoryBlock directory;
    // Four bytes before the stated start are read as well, to be able to step back over a
    // signature. With a stated start of 1004, reading begins at 1000 and position is 4; if the
    // signature stands at 1000, position becomes 0.
    const auto readFrom = juce::jmax<juce::int64> (0, directoryStart - 4);
    if (! in.setPosition (readFrom) || in.readIntoMemoryBlock (directory, static_cast<ssize_t> (endPosition - readFrom)) != static_cast<size_t> (endPosition - readFrom))
        return damaged (damagedDirectoryText);
    const auto* bytes = static_cast<const juce::uint8*> (directory.getData());
    auto position = static_cast<size_t> (directoryStart - readFrom);
    // Some writers store the offset just past the first entry's signature; zip readers accept
    // that, so this one does too.
    if (numEntries > 0 && (position + 4 > directory.getSize() || read32 (bytes + position) != directoryEntrySignature) && position >= 4 && read32 (bytes + position - 4) == directoryEntrySignature)
        position -= 4;
    // The bounds test comes first, so the signature is read only where a whole fixed part of 46
    // bytes fits.
    const auto isEntryAt = [&] (size_t at) { return at + directoryEntryBytes <= directory.getSize() && read32 (bytes + at) == directoryEntrySignature; };

    for (int i = 0; i < numEntries; ++i)
    {
        // No first entry where the end record places the directory: that place is wrong. The
        // directory ending before the declared count: the count is.
        if (! isEntryAt (position))
            return damaged (i == 0 ? damagedDirectoryText : entryCountMismatchText);
        const auto* entry = bytes + position;
        const size_t nameBytes = read16 (entry + 28);
        // The name, extra field and comment follow the fixed part. A 12-byte name with neither of
        // the others makes an entry of 58 bytes. The check below must come before the name is
        // copied, as these lengths come from the file.
        const size_t entryBytes = directoryEntryBytes + nameBytes + read16 (entry + 30) + read16 (entry + 32);
        if (position + entryBytes > directory.getSize())
            return damaged (damagedDirectoryText);

        RawEntry raw;
        raw.madeBy = read16 (entry + 4);
        raw.flags = read16 (entry + 8);
        raw.method = read16 (entry + 10);
        raw.time = read16 (entry + 12);
        raw.date = read16 (entry + 14);
        raw.checksum = read32 (entry + 16);
        raw.compressedSize = read32 (entry + 20);
        raw.size = read32 (entry + 24);
        raw.externalAttributes = read32 (entry + 38);
        raw.headerOffset = read32 (entry + 42);
        // Kept as raw bytes: the text encoding is settled in classify(), together with the flags
        // and the making system.
        raw.name.assign (reinterpret_cast<const char*> (entry + directoryEntryBytes), nameBytes);
        entries.push_back (std::move (raw));
        position += entryBytes;
    }
    // Entries beyond the declared count would be seen by other zip tools and not by this reader.
    if (isEntryAt (position))
        return damaged (entryCountMismatchText);
    return true;
}

// The type and path checks come before the filter for preset files, so one unsafe entry refuses
// the archive even if it is no preset. Encrypted presets and unknown methods are merely counted
// and passed over. The loop stops at the first refusal.
void PresetArchiveReader::classify (const std::vector<RawEntry>& entries)
{
    juce::int64 totalBytes = 0;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& raw = entries[i];
        if (raw.name.empty())
            continue;

        // For entries made on Unix the upper 16 attribute bits hold the file mode: 0x81a40000
        // gives 0x81a4, and the mask leaves 0x8000, a regular file. Other systems give 0, which
        // passes as no type stated.
        const auto unixType = (raw.madeBy >> 8) == unixHost ? (raw.externalAttributes >> 16) & unixTypeMask : 0u;
        // Some readers (the framework's among them) take the top four attribute bits as the type
        // whatever the system that made the entry: such a link is refused too.
        const bool linkToSomeReader = ((raw.externalAttributes >> 28) & 0xfu) == (unixLink >> 12);
        const bool plainType = unixType == 0 || unixType == unixRegularFile || unixType == unixFolder;
        const auto readName = ZipEntryName::read (raw.name, raw.flags, raw.madeBy);
        if (linkToSomeReader || ! plainType || ! readName.has_value())
        {
            refusal = unsafeEntriesText;
            break;
        }

        // Backslashes become separators before the checks, so that a\b.qmp is judged as the two
        // parts a and b.qmp rather than as one odd name.
        const auto name = readName->replaceCharacter ('\\', '/');
        // A name such as C:x.qmp has no leading slash but still names a drive.
        const bool driveLetter = name.length() >= 2 && name[1] == ':' && juce::CharacterFunctions::isLetter (name[0]);
        if (name.startsWithChar ('/') || driveLetter)
        {
            refusal = unsafeEntriesText;
            break;
        }

        juce::StringArray parts;
        parts.addTokens (name, "/", {});
        // Runs from the back because removing a part moves the later ones. A name like a//b.qmp
        // keeps the parts a and b.qmp.
        for (int p = parts.size(); --p >= 0;)
            if (parts[p].trim().isEmpty())
                parts.remove (p);
        bool safe = true;
        for (const auto& part : parts)
            safe = safe && PresetPathRules::isSinglePathComponent (part);
        if (! safe)
        {
            refusal = unsafeEntriesText;
            break;
        }

        // A folder may itself be called Bass.qmp, so the extension alone does not make an entry a
        // preset. A trailing slash, the Unix type or the MS-DOS attribute each suffice.
        const bool isFolder = name.endsWithChar ('/') || unixType == unixFolder || (raw.externalAttributes & msDosFolderAttribute) != 0;
        if (isFolder || parts.isEmpty() || ! parts[parts.size() - 1].endsWithIgnoreCase (".qmp") || parts[0] == "__MACOSX")
            continue;
        // Tested before the method, so a preset that is both encrypted and oddly compressed is
        // counted once.
        if ((raw.flags & encryptedFlag) != 0)
        {
            ++numEncrypted;
            continue;
        }
        if (raw.method != storedMethod && raw.method != deflatedMethod)
        {
            ++numUnsupportedMethod;
            continue;
        }
        // Its true sizes or place stand in a zip64 extra field; the marker is no size.
        if (raw.size == zip64Marker32 || raw.compressedSize == zip64Marker32 || raw.headerOffset == zip64Marker32)
        {
            refusal = zip64Text;
            break;
        }

        if (raw.size > maxPresetBytes)
        {
            refusal = presetTooLargeText;
            break;
        }
        // Adds up declared unpacked sizes, and only of presets that would be offered; copyPreset()
        // later holds each one to its declared size.
        totalBytes += raw.size;
        if (totalBytes > maxTotalPresetBytes)
        {
            refusal = tooLargeText;
            break;
        }

        Preset preset;
        // The position in the whole directory, skipped entries included, not the position in
        // presets.
        preset.index = static_cast<int> (i);
        preset.parts = parts;
        preset.size = raw.size;
        preset.checksum = raw.checksum;
        preset.modificationTime = dosTime (raw.time, raw.date);
        preset.headerOffset = raw.headerOffset;
        preset.storedSize = raw.compressedSize;
        preset.isDeflated = raw.method == deflatedMethod;
        presets.push_back (std::move (preset));
    }

    // Drops the presets accepted before the refusal, so that a refused archive is never offered in
    // part.
    if (refusal.isNotEmpty())
        presets.clear();
}

// One encrypted preset and two with an unknown method give "1 encrypted preset and 2 presets
// compressed by an unsupported method were skipped". The result is empty when nothing was skipped.
juce::String PresetArchiveReader::describeSkipped() const
{
    const auto presetsOf = [] (int count, const char* kind) { return juce::String (count) + kind + (count == 1 ? "preset" : "presets"); };
    juce::StringArray kinds;
    if (numEncrypted > 0)
        kinds.add (presetsOf (numEncrypted, " encrypted "));
    if (numUnsupportedMethod > 0)
        kinds.add (presetsOf (numUnsupportedMethod, " ") + " compressed by an unsupported method");
    if (kinds.isEmpty())
        return {};
    // The verb follows the number of presets, not of kinds: one of each kind makes two, so "were".
    return kinds.joinIntoString (" and ") + (numEncrypted + numUnsupportedMethod == 1 ? " was skipped" : " were skipped");
}

// Puts the number before the extension: Lead/Pad.qmp with 2 becomes Lead/Pad2.qmp. After a digit
// an underscore keeps the numbers apart, so Pad1.qmp becomes Pad1_2.qmp and not Pad12.qmp.
juce::String PresetArchiveReader::numberedName (const juce::String& name, int number)
{
    // Without a slash lastIndexOfChar() gives -1, so the file name starts at 0. Dots in folder
    // names are thereby left out of the search for the extension.
    const auto fileStart = name.lastIndexOfChar ('/') + 1;
    const auto fileName = name.substring (fileStart);
    const auto dot = fileName.lastIndexOfChar ('.');
    // A dot at the very start belongs to the stem, so .qmp with 2 becomes .qmp2.
    const auto stem = dot > 0 ? fileName.substring (0, dot) : fileName;
    const auto extension = dot > 0 ? fileName.substring (dot) : juce::String();
    const auto separator = (stem.isNotEmpty() && juce::CharacterFunctions::isDigit (stem.getLastCharacter())) ? "_" : "";
    return name.substring (0, fileStart) + stem + separator + juce::String (number) + extension;
}

std::unique_ptr<juce::InputStream> PresetArchiveReader::openPreset (const Preset& preset) const
{
    // Each call opens the archive anew, and the returned stream owns that file. The signature test
    // catches a directory offset that does not lead to a local header.
    auto file = std::make_unique<juce::FileInputStream> (archiveFile);
    std::array<juce::uint8, localHeaderBytes> header {};
    if (! file->openedOk() || ! file->setPosition (preset.headerOffset) || file->read (header.data(), localHeaderBytes) != localHeaderBytes || read32 (header.data()) != localHeaderSignature)
        return {};

    // The data follows the local header's own name and extra field, whose lengths may differ
    // from the directory's.
    const auto dataStart = preset.headerOffset + localHeaderBytes + read16 (header.data() + 26) + read16 (header.data() + 28);
    // Limits reading to the preset's stored bytes, so the decompressor cannot run on into the next
    // entry. Ownership passes along with release(): the outer stream deletes the inner ones.
    auto stored = std::make_unique<juce::SubregionStream> (file.release(), dataStart, preset.storedSize, true);
    if (! preset.isDeflated)
        return stored;
    // Zip entries hold bare deflate data without a zlib or gzip header, so the format must be
    // named.
    return std::make_unique<juce::GZIPDecompressorInputStream> (stored.release(), true, juce::GZIPDecompressorInputStream::deflateFormat);
}

// Bytes go to out before the checksum can be known, so after false the caller must discard what
// was written.
bool PresetArchiveReader::copyPreset (const Preset& preset, juce::OutputStream& out)
{
    if (! readable)
        return false;
    const auto in = openPreset (preset);
    if (in == nullptr)
        return false;

    std::vector<char> buffer (copyBufferBytes);
    Crc32 crc;
    juce::int64 copied = 0;
    // One byte more than declared is asked for, so that an entry that unpacks to more is caught.
    for (;;)
    {
        // For a preset of 100 bytes the first request is for 101. If 100 arrive, one more is asked
        // for, and getting none ends the loop normally.
        const auto wanted = juce::jmin (static_cast<juce::int64> (buffer.size()), preset.size + 1 - copied);
        if (wanted <= 0)
            break;
        const auto got = in->read (buffer.data(), static_cast<int> (wanted));
        if (got <= 0)
            break;
        copied += got;
        // Tested before the write, so the block that exceeds the declared size never reaches out.
        if (copied > preset.size)
            return false;
        crc.update (buffer.data(), static_cast<size_t> (got));
        if (! out.write (buffer.data(), static_cast<size_t> (got)))
            return false;
    }
    // Data that ends early or a failed read also leaves the loop above; the size comparison is
    // what tells a short preset from a complete one.
    return copied == preset.size && crc.get() == preset.checksum;
}
} // namespace torvel
