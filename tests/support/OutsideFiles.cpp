/*
 * Puts things that are awkward to read where a program expects an XML file. make clears the path,
 * creates the missing parent folders and then builds the kind asked for: a special file, a link to
 * a device, a folder, or text assembled in memory and written in one go. Failures to create
 * something throw, so a test does not go on without its file, while remove ignores errors.
 */
#include "OutsideFiles.h"

#include <fstream>
#include <random>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace outsidefiles
{
namespace
{
constexpr const char* declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// Deep enough to exhaust a thread's stack if a parser recursed this far.
constexpr int stackBreakingDepth = 200000;
// 3,221,225,472 bytes, more than a signed 32-bit size can hold.
constexpr std::uintmax_t sparseBytes = 3ull << 30;
constexpr int garbageBytes = 4096;
// Values that would show if the document were taken in: a settings store's smallest window, a
// MIDI-learn binding to controller 0, a silent preset.
constexpr const char* telltaleAttributes = " WindowSize=\"0\" VibratoAmount=\"0\" Volume=\"0\"";

std::string repeated (const std::string& piece, int times)
{
    std::string text;
    text.reserve (piece.size() * static_cast<size_t> (times));
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

void writeText (const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out << text;
    if (! out)
        throw std::runtime_error ("cannot write " + path.string());
}

// Each entity names the one below it ten times: l1 expands to 20 characters, l2 to 200 and l9 to
// 2,000,000,000, from a file of about a kilobyte. The root's attributes use l9, so reading them
// asks for the full expansion.
std::string billionLaughsText (const std::string& rootTag)
{
    std::string declarations = "<!ENTITY l0 \"ha\">";
    for (int level = 1; level < 10; ++level)
        declarations += "<!ENTITY l" + std::to_string (level) + " \"" + repeated ("&l" + std::to_string (level - 1) + ";", 10) + "\">";
    return std::string (declaration) + "<!DOCTYPE " + rootTag + " [" + declarations + "]>\n<" + rootTag + " WindowSize=\"&l9;\" VibratoAmount=\"&l9;\"/>\n";
}
} // namespace

// Listed by hand: a new Kind has to be added here as well as in nameOf and make, or tables of
// cases leave it out.
std::vector<Kind> allKinds()
{
    return { Kind::fifo, Kind::linkToDevZero, Kind::linkToDevUrandom, Kind::hugeSparseFile, Kind::folder, Kind::deepNesting, Kind::selfReferencingEntity, Kind::billionLaughs, Kind::garbage, Kind::latin1Text };
}

std::string nameOf (Kind kind)
{
    switch (kind)
    {
        case Kind::fifo:
            return "Fifo";
        case Kind::linkToDevZero:
            return "LinkToDevZero";
        case Kind::linkToDevUrandom:
            return "LinkToDevUrandom";
        case Kind::hugeSparseFile:
            return "HugeSparseFile";
        case Kind::folder:
            return "Folder";
        case Kind::deepNesting:
            return "DeepNesting";
        case Kind::selfReferencingEntity:
            return "SelfReferencingEntity";
        case Kind::billionLaughs:
            return "BillionLaughs";
        case Kind::garbage:
            return "Garbage";
        case Kind::latin1Text:
            return "Latin1Text";
    }
    return "Unknown";
}

void remove (const std::filesystem::path& path)
{
    // remove_all takes away a link itself and not the device it points to, and a path with nothing
    // there is no error.
    std::error_code ignored;
    std::filesystem::remove_all (path, ignored);
}

void make (Kind kind, const std::filesystem::path& path, const std::string& rootTag)
{
    // Qualified because std::filesystem::remove would also match a path argument and make the call
    // ambiguous. The path must be free, as mkfifo and create_symlink fail on an existing name.
    outsidefiles::remove (path);
    std::filesystem::create_directories (path.parent_path());

    switch (kind)
    {
        case Kind::fifo:
            // An ordinary open for reading waits on a fifo until something opens it for writing.
            if (::mkfifo (path.c_str(), 0600) != 0)
                throw std::runtime_error ("mkfifo failed");
            break;
        case Kind::linkToDevZero:
            std::filesystem::create_symlink ("/dev/zero", path);
            break;
        case Kind::linkToDevUrandom:
            std::filesystem::create_symlink ("/dev/urandom", path);
            break;
        case Kind::hugeSparseFile:
            writeText (path, std::string (declaration) + "<" + rootTag + " ");
            // Growing the file leaves a hole that reads as zero bytes, so the root's tag is never
            // closed.
            std::filesystem::resize_file (path, sparseBytes);
            break;
        case Kind::folder:
            // Creates path itself on the way; the inner folder keeps it from being empty.
            std::filesystem::create_directories (path / "inside");
            break;
        case Kind::deepNesting:
            writeText (path, std::string (declaration) + "<" + rootTag + telltaleAttributes + ">" + repeated ("<a>", stackBreakingDepth) + repeated ("</a>", stackBreakingDepth) + "</" + rootTag + ">\n");
            break;
        case Kind::selfReferencingEntity:
            writeText (path, std::string (declaration) + "<!DOCTYPE " + rootTag + " [<!ENTITY a \"&a;\">]>\n<" + rootTag + " WindowSize=\"&a;\" VibratoAmount=\"&a;\" Volume=\"&a;\"/>\n");
            break;
        case Kind::billionLaughs:
            writeText (path, billionLaughsText (rootTag));
            break;
        case Kind::garbage:
        {
            // The fixed seed gives the same bytes on every run.
            std::mt19937 random (1214);
            std::string bytes (declaration);
            for (int i = 0; i < garbageBytes; ++i)
                bytes += static_cast<char> (random());
            writeText (path, bytes);
            break;
        }
        case Kind::latin1Text:
            // The byte E0 is a letter in Latin-1, but in UTF-8, which the declaration promises, it
            // opens a three-byte sequence that the space after it breaks.
            writeText (path, std::string (declaration) + "<" + rootTag + telltaleAttributes + " Name=\"Orgue \xe0 tirettes" + std::string (2000, 'A') + "\"/>\n");
            break;
    }
}
} // namespace outsidefiles
