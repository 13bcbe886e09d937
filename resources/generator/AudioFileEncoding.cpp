#include "AudioFileEncoding.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>
#include <mutex>

namespace audioassets
{
juce::MemoryBlock encodeFloatWav (const std::vector<std::vector<float>>& channels, int sampleRate)
{
    const auto numChannels = static_cast<int> (channels.size());
    const auto frames = channels.empty() ? 0 : static_cast<int> (channels.front().size());
    const auto dataBytes = frames * numChannels * 4;

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt (36 + dataBytes);
    out.write ("WAVE", 4);
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (3); // WAVE_FORMAT_IEEE_FLOAT
    out.writeShort (static_cast<short> (numChannels));
    out.writeInt (sampleRate);
    out.writeInt (sampleRate * numChannels * 4);
    out.writeShort (static_cast<short> (numChannels * 4));
    out.writeShort (32);
    out.write ("data", 4);
    out.writeInt (dataBytes);

    for (int frame = 0; frame < frames; ++frame)
        for (const auto& channel : channels)
            out.writeFloat (channel[static_cast<std::size_t> (frame)]);

    return out.getMemoryBlock();
}

bool renumberOggStream (juce::MemoryBlock& file, std::uint32_t serialNumber)
{
    // Ogg page header (RFC 3533): "OggS", version, flags, granule position (8 bytes), serial
    // number at 14, page sequence, CRC at 22, segment count at 26, then the segment table.
    auto* bytes = static_cast<std::uint8_t*> (file.getData());
    const auto size = file.getSize();
    std::size_t page = 0;

    while (page < size)
    {
        if (page + 27 > size || std::memcmp (bytes + page, "OggS", 4) != 0)
            return false;

        const std::size_t segments = bytes[page + 26];
        std::size_t bodySize = 0;
        for (std::size_t i = 0; i < segments && page + 27 + i < size; ++i)
            bodySize += bytes[page + 27 + i];

        const auto pageSize = 27 + segments + bodySize;
        if (page + pageSize > size)
            return false;

        for (int i = 0; i < 4; ++i)
        {
            bytes[page + 14 + static_cast<std::size_t> (i)] = static_cast<std::uint8_t> (serialNumber >> (8 * i));
            bytes[page + 22 + static_cast<std::size_t> (i)] = 0;
        }

        // CRC-32 with polynomial 0x04c11db7, no reflection, initial value 0, over the whole page.
        std::uint32_t crc = 0;
        for (std::size_t i = 0; i < pageSize; ++i)
        {
            crc ^= static_cast<std::uint32_t> (bytes[page + i]) << 24;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04c11db7u : crc << 1;
        }

        for (int i = 0; i < 4; ++i)
            bytes[page + 22 + static_cast<std::size_t> (i)] = static_cast<std::uint8_t> (crc >> (8 * i));

        page += pageSize;
    }

    return true;
}

juce::MemoryBlock encodeOggVorbis (const std::vector<float>& samples, int sampleRate)
{
    juce::MemoryBlock encoded;
    {
        auto stream = std::make_unique<juce::MemoryOutputStream> (encoded, false);
        juce::OggVorbisAudioFormat format;
        constexpr int qualityIndex = 4;

        // JUCE's Ogg writer seeds its stream serial number from the process-wide random generator,
        // which is not safe to use from several threads at once; the knocks are encoded in parallel.
        static std::mutex writerCreation;
        std::unique_ptr<juce::AudioFormatWriter> writer;
        {
            const std::lock_guard<std::mutex> lock (writerCreation);
            writer.reset (format.createWriterFor (stream.get(), sampleRate, 1, 16, {}, qualityIndex));
        }
        if (writer == nullptr)
            return {};

        stream.release(); // the writer owns and flushes it now
        const float* channels[] = { samples.data() };
        writer->writeFromFloatArrays (channels, 1, static_cast<int> (samples.size()));
    }

    // JUCE's writer gives each stream a random serial number; a fixed one makes the file repeat.
    constexpr std::uint32_t serialNumber = 0x436e7446;
    if (! renumberOggStream (encoded, serialNumber))
        return {};

    return encoded;
}
} // namespace audioassets
