#include "DiskPaths.h"

#include "OutsideText.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <unistd.h>

namespace torvel
{
namespace
{
/** Deletes path, and first everything below it when it is a folder (not a link to one); goes on
    past what cannot be deleted. True when all of it went. */
bool removeBelowAndAt (const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    bool removedAll = true;
    if (fs::symlink_status (path, error).type() == fs::file_type::directory)
    {
        std::vector<fs::path> children;
        for (fs::directory_iterator it (path, error), end; ! error && it != end; it.increment (error))
            children.push_back (it->path());
        removedAll = ! error;
        for (const auto& child : children)
            removedAll = removeBelowAndAt (child) && removedAll;
    }
    fs::remove (path, error);
    return removedAll && ! error;
}
} // namespace

bool DiskPaths::isAbsolute (const juce::String& path)
{
    return path.startsWithChar ('/');
}

juce::String DiskPaths::resolved (const juce::File& file)
{
    char buffer[PATH_MAX];
    if (::realpath (file.getFullPathName().toRawUTF8(), buffer) == nullptr)
        return {};
    return OutsideText::fromUtf8 (buffer).value_or (juce::String());
}

juce::File DiskPaths::linkTarget (const juce::File& file)
{
    std::vector<char> buffer (PATH_MAX);
    const auto numBytes = ::readlink (file.getFullPathName().toRawUTF8(), buffer.data(), buffer.size());
    if (numBytes < 0)
        return file;
    if (static_cast<std::size_t> (numBytes) >= buffer.size())
        return file;

    // A target that is not UTF-8 cannot be held as a path; the link's own path still reaches it.
    const auto target = OutsideText::fromUtf8 (buffer.data(), static_cast<std::size_t> (numBytes));
    if (! target.has_value() || target->isEmpty())
        return file;
    // A relative target is read component by component from the link's folder; "./" keeps a
    // target that starts with "~" a name instead of the home folder.
    return isAbsolute (*target) ? juce::File (*target) : file.getParentDirectory().getChildFile ("./" + *target);
}
bool DiskPaths::removeTree (const juce::File& file)
{
    return removeBelowAndAt (file.getFullPathName().toStdString());
}
} // namespace torvel
