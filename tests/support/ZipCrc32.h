#pragma once

#include <cstdint>
#include <string>

namespace testsupport
{
/** CRC-32 as zip archives store it (reflected polynomial 0xedb88320), computed bit by bit: the
    tests' archive writers use it rather than the reader's own table, which is under test. */
inline std::uint32_t zipCrc32 (const std::string& bytes)
{
    std::uint32_t crc = 0xffffffffu;
    for (const auto byte : bytes)
    {
        crc ^= static_cast<std::uint8_t> (byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) != 0 ? 0xedb88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xffffffffu;
}
} // namespace testsupport
