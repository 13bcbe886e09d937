#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

/** Files a user's data folder may hold in place of a settings store, the MIDI-learn map or a
    preset: the reader must neither wait on them, nor read them without end, nor take them in. */
namespace outsidefiles
{
enum class Kind
{
    fifo,
    linkToDevZero,
    linkToDevUrandom,
    hugeSparseFile, // 3 GB of which only the start is written
    folder,
    deepNesting,
    selfReferencingEntity,
    billionLaughs,
    garbage,
    latin1Text // plain XML with a value written in Latin-1 (a letter before 2,000 others)
};

/** Every kind, for tables of cases. */
std::vector<Kind> allKinds();

/** A short name of a kind for test names. */
std::string nameOf (Kind kind);

/** Prints a kind by its name (GoogleTest finds this beside the type). */
inline void PrintTo (Kind kind, std::ostream* os)
{
    *os << nameOf (kind);
}

/** Names GoogleTest's parameterised cases by their kind. */
struct KindName
{
    template <typename ParamInfo>
    std::string operator() (const ParamInfo& info) const
    {
        return nameOf (info.param);
    }
};

/** Puts a file of the kind at path (replacing whatever is there); rootTag names the root element
    of the XML kinds, and every XML kind starts with an XML declaration. Taken in, the XML kinds
    would set WindowSize, VibratoAmount and Volume to 0 (or to entity texts). */
void make (Kind kind, const std::filesystem::path& path, const std::string& rootTag);

/** Removes whatever make put at path. */
void remove (const std::filesystem::path& path);
} // namespace outsidefiles
