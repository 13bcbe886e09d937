#include "CaseKnockSounds.h"

#include "EmbeddedResources.h"
#include "engine/KeptForTheProcess.h"

#include <limits>
#include <mutex>
#include <thread>
#include <utility>

namespace
{
constexpr double unknownKnockRateHz = 44100.0;
} // namespace

std::shared_ptr<const CaseKnockSounds> CaseKnockSounds::shared()
{
    // Never destroyed: a processor may let go of its share during the process's exit.
    static auto* const lock = torvel::keptForTheProcess (new std::mutex());
    static auto* const inUse = torvel::keptForTheProcess (new std::weak_ptr<const CaseKnockSounds>());

    const std::lock_guard<std::mutex> guard (*lock);
    if (auto sounds = inUse->lock())
        return sounds;

    auto sounds = decodeEmbedded();
    *inUse = sounds;
    return sounds;
}

std::shared_ptr<const CaseKnockSounds> CaseKnockSounds::decodeEmbedded()
{
    const std::array<std::pair<const char*, int>, numSounds> knocks { { { EmbeddedResources::Slap1_ogg, EmbeddedResources::Slap1_oggSize },
                                                                        { EmbeddedResources::Slap2_ogg, EmbeddedResources::Slap2_oggSize },
                                                                        { EmbeddedResources::Slap3_ogg, EmbeddedResources::Slap3_oggSize },
                                                                        { EmbeddedResources::Slap4_ogg, EmbeddedResources::Slap4_oggSize },
                                                                        { EmbeddedResources::Slap5_ogg, EmbeddedResources::Slap5_oggSize },
                                                                        { EmbeddedResources::Slap6_ogg, EmbeddedResources::Slap6_oggSize } } };

    auto sounds = std::make_shared<CaseKnockSounds>();
    const auto decodeOne = [&sounds, &knocks] (std::size_t i) {
        // A format object per sound: each decode stands alone on its thread.
        juce::OggVorbisAudioFormat format;
        decode (format, knocks[i].first, knocks[i].second, sounds->readers[i], sounds->samples[i]);
        const double fileRate = sounds->readers[i] != nullptr ? sounds->readers[i]->sampleRate : 0.0;
        sounds->sampleRates[i] = fileRate > 0.0 ? fileRate : unknownKnockRateHz;
    };

    // The six decodes are independent: one thread each (the first on this thread), so that the
    // set is ready in the time of the longest sound. A thread that cannot be started leaves its
    // sound to this thread.
    std::array<std::thread, numSounds> workers;
    for (std::size_t i = 1; i < knocks.size(); ++i)
    {
        try
        {
            workers[i] = std::thread (decodeOne, i);
        }
        catch (const std::system_error&)
        {
        }
    }
    decodeOne (0);
    for (std::size_t i = 1; i < knocks.size(); ++i)
    {
        if (workers[i].joinable())
            workers[i].join();
        else
            decodeOne (i);
    }
    return sounds;
}

void CaseKnockSounds::decode (juce::AudioFormat& format, const void* data, int sizeInBytes, std::unique_ptr<juce::AudioFormatReader>& reader, juce::AudioBuffer<float>& sample)
{
    reader.reset();
    if (data != nullptr && sizeInBytes > 0)
    {
        // The stream reads the embedded bytes in place; the reader owns it, or deletes it when the
        // data does not open.
        auto stream = std::make_unique<juce::MemoryInputStream> (data, static_cast<size_t> (sizeInBytes), false);
        reader.reset (format.createReaderFor (stream.release(), true));
    }

    const auto length = reader != nullptr ? reader->lengthInSamples : 0;
    if (length <= 0 || length > std::numeric_limits<int>::max())
    {
        sample.setSize (1, 0);
        return;
    }

    const auto numSamples = static_cast<int> (length);
    sample.setSize (1, numSamples);
    sample.clear();
    if (! reader->read (&sample, 0, numSamples, 0, true, false))
        sample.setSize (1, 0);
}
