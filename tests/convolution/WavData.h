#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

/** Builds audio files in memory for the engine tests, as the embedded responses are: 32-bit
    float WAV data that the engine reads in place. */
namespace wavdata
{
inline juce::MemoryBlock makeFloatWav (const std::vector<std::vector<float>>& channels, double sampleRate)
{
    juce::MemoryBlock block;
    {
        auto stream = std::make_unique<juce::MemoryOutputStream> (block, false);
        juce::WavAudioFormat format;
        const auto numChannels = static_cast<unsigned int> (channels.size());
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate, numChannels, 32, {}, 0));
        if (writer == nullptr)
            return {};
        stream.release(); // the writer owns the stream now

        const int length = channels.empty() ? 0 : static_cast<int> (channels[0].size());
        std::vector<const float*> pointers;
        for (const auto& channel : channels)
            pointers.push_back (channel.data());

        juce::AudioBuffer<float> buffer (const_cast<float* const*> (pointers.data()), static_cast<int> (numChannels), length);
        writer->writeFromAudioSampleBuffer (buffer, 0, length);
    }
    return block;
}

/** Mono response: one channel. */
inline juce::MemoryBlock makeMonoWav (const std::vector<float>& samples, double sampleRate = 48000.0)
{
    return makeFloatWav ({ samples }, sampleRate);
}
} // namespace wavdata
