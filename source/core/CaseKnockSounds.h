#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <memory>

/** The six case-knock sounds (embedded Slap1_ogg .. Slap6_ogg) decoded to floats, with their readers
    and rates. They are the same for every organ, so the process decodes them once and every
    processor holds the same immutable set through a std::shared_ptr<const CaseKnockSounds>; the
    last processor to let go of it frees it (on the thread that destroys that processor). */
struct CaseKnockSounds
{
    static constexpr int numSounds = 6;

    /** One channel each (the file's left channel) at the file's own rate; a sound that could not be
        decoded has 0 samples and never sounds. */
    std::array<juce::AudioBuffer<float>, numSounds> samples;
    /** The reader each sound was decoded through (reading the embedded bytes in place); null for
        one that did not open. */
    std::array<std::unique_ptr<juce::AudioFormatReader>, numSounds> readers;
    /** Rate in Hz each sound was recorded at (44100 when unknown). */
    std::array<double, numSounds> sampleRates {};

    /** The process's set: the one in use, or a new one decoded on the calling thread (the six
        sounds side by side, one thread each). Processors asking at once get one decode.
        Construction thread (any but the audio thread). */
    static std::shared_ptr<const CaseKnockSounds> shared();

    /** Opens encoded audio in place with format and reads the whole file into sample: 1 channel
        (the file's left channel) at the file's own rate. Data that cannot be opened or read leaves
        reader empty and sample with 1 channel of 0 samples, which never sounds. */
    static void decode (juce::AudioFormat& format, const void* data, int sizeInBytes, std::unique_ptr<juce::AudioFormatReader>& reader, juce::AudioBuffer<float>& sample);

private:
    /** Decodes the six embedded sounds. */
    static std::shared_ptr<const CaseKnockSounds> decodeEmbedded();
};
