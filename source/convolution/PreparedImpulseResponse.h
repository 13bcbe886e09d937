#pragma once

#include "DoubleConvolver.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <tuple>

namespace torvel
{
/** An impulse response as an engine prepared it for one host rate and block size: the decoded and
    normalised response, the same resampled to the host's rate, and the partition spectra of both
    channel convolvers. Built once on a preparing thread and never changed afterwards, so that any
    number of engines (in any number of processors) share it read-only through a
    std::shared_ptr<const PreparedImpulseResponse>; the last engine to let go of it frees it, on the
    thread of its own load or destruction, never the audio thread. */
struct PreparedImpulseResponse
{
    /** What determines the preparation: the bytes (which live as long as the process), the fade-in
        and gain of the load, and the host's rate and block size. Equal keys prepare equal responses. */
    struct Key
    {
        const void* data = nullptr;
        std::size_t size = 0;
        int fadeInSamples = 0;
        float gain = 0.0f;
        double hostRate = 0.0;
        double blockSize = 0.0;

        bool operator<(const Key& other) const noexcept
        {
            const auto tie = [] (const Key& k) { return std::make_tuple (k.data, k.size, k.fadeInSamples, k.gain, k.hostRate, k.blockSize); };
            return tie (*this) < tie (other);
        }
    };

    /** The normalised response at its own rate, as loaded. */
    juce::AudioBuffer<float> source;
    /** The response at the host's rate, as the convolvers hold it. */
    juce::AudioBuffer<float> rendered;
    int numChannels = 0;
    double responseSampleRate = 44100.0;
    double responseGain = 1.0;
    /** The left and right convolvers' responses (the same spectra twice for a mono file). */
    std::array<DoubleConvolver::Response, 2> channels;
};
} // namespace torvel
