#pragma once

#include "../core/GuardedXmlReader.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace torvel
{
/** Reads a zip archive of presets, which is outside input: before anything is unpacked it checks
    the whole archive and refuses it when any entry could reach outside the folder it is unpacked
    into or could be more than a preset.

    Entry names are read by ZipEntryName: UTF-8, or for an entry not flagged as UTF-8 whose name
    is not, code page 437 or Windows-1252 by the system that made it (so an old archive's "é" stays
    an "é"). Refused (getRefusal names why): an entry whose name is absolute, holds a NUL or is
    flagged as UTF-8 without being UTF-8, or has a path part that is not one literal component ("." or "..", starting with "~" or with
    the library's working prefix); a symbolic link or any other entry that is neither a plain file
    nor a folder; more than maxEntries entries; a preset declaring more than maxPresetBytes (the
    preset reader's own limit, so that every imported preset can be read), or presets declaring
    more than maxTotalPresetBytes together; an archive file above maxArchiveBytes; an archive
    whose directory or presets need the zip64 extensions (their sizes or places stand in an extra
    record this reader does not read); an archive whose directory holds more or fewer entries
    than its end record declares, or cannot be read where that record places it. A file without
    an end record is no zip (isZip false, no refusal). The presets are the plain-file entries
    named "*.qmp" (any letter case), stored or deflated and not encrypted, outside a "__MACOSX"
    folder; preset entries that are encrypted or compressed by another method are passed over and
    counted (getNumEncrypted, getNumUnsupportedMethod), everything else (folders, other files)
    is passed over.

    The central directory is read here from the raw bytes (each name is checked before it becomes
    text; the framework's zip reader would make every name a string unchecked), and each preset
    is unpacked from its local header on, stored or through the framework's inflater. Unpacking
    checks each preset's length and checksum as it goes, so an entry can never write more than
    it declared. Message thread or any one thread at a time. */
class PresetArchiveReader
{
public:
    static constexpr int maxEntries = 10000;
    static constexpr juce::int64 maxPresetBytes = static_cast<juce::int64> (GuardedXmlReader::presetFile.maxBytes);
    static constexpr juce::int64 maxTotalPresetBytes = 256 * 1024 * 1024;
    static constexpr juce::int64 maxArchiveBytes = 512 * 1024 * 1024;

    /** One preset entry of the archive. */
    struct Preset
    {
        /** Index in the archive. */
        int index = 0;
        /** The path parts of its name, each one literal path component. */
        juce::StringArray parts;
        /** Declared length when unpacked, bytes. */
        juce::int64 size = 0;
        juce::uint32 checksum = 0;
        juce::Time modificationTime;
        /** Where its local header starts in the archive, and how many bytes it takes there. */
        juce::int64 headerOffset = 0;
        juce::int64 storedSize = 0;
        bool isDeflated = false;
    };

    explicit PresetArchiveReader (const juce::File& archive);
    ~PresetArchiveReader();

    /** True when the file is a readable zip archive (perhaps with no entry at all). */
    bool isZip() const noexcept { return readable; }
    int getNumEntries() const noexcept { return numEntries; }
    /** Empty, or the message telling the user why the whole archive is refused. */
    const juce::String& getRefusal() const noexcept { return refusal; }
    /** The presets, in archive order; empty when the archive is refused or no zip. */
    const std::vector<Preset>& getPresets() const noexcept { return presets; }
    /** Preset entries passed over because they are encrypted, or compressed by a method other
        than stored or deflated (an encrypted one counts as encrypted only). */
    int getNumEncrypted() const noexcept { return numEncrypted; }
    int getNumUnsupportedMethod() const noexcept { return numUnsupportedMethod; }
    /** What the user is told of the preset entries passed over, such as "2 encrypted presets and
        1 preset compressed by an unsupported method were skipped"; empty when there are none. */
    juce::String describeSkipped() const;

    /** Unpacks one preset into out: true when exactly its declared bytes arrived with the right
        checksum and out took them all. */
    bool copyPreset (const Preset& preset, juce::OutputStream& out);

    /** name with number put before its last extension (after "_" when the name part ends in a
        digit), as the library numbers a name that is taken: Warm.qmp, Warm2.qmp, Pad1_2.qmp. */
    static juce::String numberedName (const juce::String& name, int number);

    static constexpr const char* unsafeEntriesText = "Preset archive contains unsafe entries";
    static constexpr const char* tooManyEntriesText = "Preset archive has too many entries";
    static constexpr const char* tooLargeText = "Preset archive is too large";
    /** The preset reader's limits, as an import tells of a preset beyond them. */
    static constexpr const char* presetTooLargeText = "Preset archive holds a preset larger than 1 MiB";
    static constexpr const char* presetTooDeepText = "Preset archive holds a preset nested deeper than 16 levels";
    static constexpr const char* zip64Text = "Preset archive uses the zip64 extensions, which cannot be read";
    static constexpr const char* entryCountMismatchText = "Preset archive is damaged: its directory holds a different number of entries than it declares";
    static constexpr const char* damagedDirectoryText = "Preset archive is damaged: its directory cannot be read";

private:
    struct RawEntry;
    bool readDirectory (std::vector<RawEntry>& entries);
    void classify (const std::vector<RawEntry>& entries);
    /** The preset's unpacked bytes as a stream; null when its local header is not where the
        directory says. */
    std::unique_ptr<juce::InputStream> openPreset (const Preset& preset) const;

    const juce::File archiveFile;
    bool readable = false;
    int numEntries = 0;
    int numEncrypted = 0, numUnsupportedMethod = 0;
    juce::String refusal;
    std::vector<Preset> presets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetArchiveReader)
};
} // namespace torvel
