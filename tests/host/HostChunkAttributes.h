#pragma once

// The attributes of a host chunk (a magic number, the text's length, the state's XML text and a
// closing zero): tests read what the plug-in saved, and make a preset current or change what a
// restore brings by handing the plug-in its own chunk with an attribute replaced.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace hosttest
{
/** The value of attribute name in a host chunk's text; empty when it has none. */
inline std::string attribute (const std::vector<std::uint8_t>& chunk, const std::string& name)
{
    const std::string text (chunk.begin(), chunk.end());
    const auto key = " " + name + "=\"";
    const auto start = text.find (key);
    if (start == std::string::npos)
        return {};
    const auto valueStart = start + key.size();
    return text.substr (valueStart, text.find ('"', valueStart) - valueStart);
}

/** The host chunk with attribute name's value replaced by value. Empty when the chunk has no such
    attribute. */
inline std::vector<std::uint8_t> withAttribute (const std::vector<std::uint8_t>& chunk, const std::string& name, const std::string& value)
{
    constexpr size_t header = 8;
    if (chunk.size() <= header + 1)
        return {};
    std::string text (chunk.begin() + header, chunk.end() - 1);
    const auto key = " " + name + "=\"";
    const auto start = text.find (key);
    if (start == std::string::npos)
        return {};
    const auto valueStart = start + key.size();
    text.replace (valueStart, text.find ('"', valueStart) - valueStart, value);

    std::vector<std::uint8_t> result (chunk.begin(), chunk.begin() + header);
    const auto length = static_cast<std::uint32_t> (text.size());
    std::memcpy (result.data() + 4, &length, sizeof (length));
    result.insert (result.end(), text.begin(), text.end());
    result.push_back (0);
    return result;
}

/** The host chunk naming the preset file at path as the current preset. */
inline std::vector<std::uint8_t> withPreset (const std::vector<std::uint8_t>& chunk, const std::string& path)
{
    return withAttribute (chunk, "Preset", path);
}
} // namespace hosttest
