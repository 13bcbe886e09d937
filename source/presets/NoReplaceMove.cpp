#include "NoReplaceMove.h"

#include "PresetPathRules.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace torvel
{
NoReplaceMove::Outcome NoReplaceMove::move (const juce::File& from, const juce::File& to)
{
    const auto fromPath = from.getFullPathName();
    const auto toPath = to.getFullPathName();
    if (fromPath.isEmpty() || toPath.isEmpty())
        return Outcome::failed;

    if (::renameat2 (AT_FDCWD, fromPath.toRawUTF8(), AT_FDCWD, toPath.toRawUTF8(), RENAME_NOREPLACE) == 0)
        return Outcome::moved;
    if (errno == EEXIST)
        return Outcome::targetExists;
    if (errno != EINVAL && errno != ENOSYS)
        return Outcome::failed;

    // A file system without the no-replace rename: look, then rename. Only a race with another
    // program in the same moment could still replace something there.
    if (PresetPathRules::somethingExistsAt (to))
        return Outcome::targetExists;
    return std::rename (fromPath.toRawUTF8(), toPath.toRawUTF8()) == 0 ? Outcome::moved : Outcome::failed;
}
} // namespace torvel
