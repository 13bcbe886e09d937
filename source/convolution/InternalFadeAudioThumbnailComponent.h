#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>

namespace torvel
{
/** The drawing surface of FadeAudioThumbnailComponent: a waveform thumbnail of a copy of the shown
    buffer with the fade-in and fade-out outlines of the fade envelope over it. Fed directly with
    samples (it never reads files). Message thread; the fade values may be stored from any thread. */
class InternalFadeAudioThumbnailComponent final : public juce::Component, public juce::AsyncUpdater
{
public:
    explicit InternalFadeAudioThumbnailComponent (int samplesPerThumbnailSample);
    ~InternalFadeAudioThumbnailComponent() override;

    /** Copies the buffer, applies the gain (0 clears, 1 leaves it), and rebuilds the thumbnail;
        a buffer shorter than 2 samples leaves the thumbnail empty. With notify, repaints
        asynchronously. */
    void setBuffer (const juce::AudioBuffer<float>& source, bool notify, double sampleRate, float gain);

    /** Stores the five fade values (each with a full fence). */
    void setFades (float newFadeIn, float newFadeInCurve, float newFadeOut, float newFadeOutCurve, float newRangeDb) noexcept;

    void paint (juce::Graphics& g) override;
    void handleAsyncUpdate() override;

    const juce::AudioThumbnail& getThumbnail() const noexcept { return thumbnail; }
    const juce::AudioBuffer<float>& getShownBuffer() const noexcept { return buffer; }

    std::atomic<float> fadeIn { 0.0f };
    std::atomic<float> fadeOut { 1.0f };
    std::atomic<float> fadeInCurve { 0.5f };
    std::atomic<float> fadeOutCurve { 0.5f };
    std::atomic<float> rangeDb { 80.0f };
    bool showFades = true;
    juce::Colour fadeColour { juce::Colour (0xffbe5a22).darker (0.2f) };

    static constexpr juce::uint32 waveformColour = 0xff828486;

private:
    // The format manager goes first: the thumbnail keeps a reference to it.
    juce::AudioFormatManager formatManager;
    juce::AudioThumbnailCache thumbnailCache { 5 };
    juce::AudioThumbnail thumbnail;
    juce::AudioBuffer<float> buffer;

    JUCE_DECLARE_NON_COPYABLE (InternalFadeAudioThumbnailComponent)
};
} // namespace torvel
