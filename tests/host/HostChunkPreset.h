#pragma once

// The preset a host chunk names: tests make a preset file current by handing the plug-in its own
// chunk with that path in it.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace hosttest
{
/** The host chunk with its Preset attribute replaced by path (the chunk: a magic number, the
    text's length, the text and a closing zero). Empty when the chunk has no such attribute. */
inline std::vector<std::uint8_t> withPreset (const std::vector<std::uint8_t>& chunk, const std::string& path)
{
    constexpr size_t header = 8;
    if (chunk.size() <= header + 1)
        return {};
    std::string text (chunk.begin() + header, chunk.end() - 1);
    const std::string key = " Preset=\"";
    const auto start = text.find (key);
    if (start == std::string::npos)
        return {};
    const auto valueStart = start + key.size();
    text.replace (valueStart, text.find ('"', valueStart) - valueStart, path);

    std::vector<std::uint8_t> result (chunk.begin(), chunk.begin() + header);
    const auto length = static_cast<std::uint32_t> (text.size());
    std::memcpy (result.data() + 4, &length, sizeof (length));
    result.insert (result.end(), text.begin(), text.end());
    result.push_back (0);
    return result;
}
} // namespace hosttest
