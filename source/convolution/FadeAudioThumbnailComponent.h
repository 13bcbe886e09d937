#pragma once

#include "InternalFadeAudioThumbnailComponent.h"

#include <atomic>
#include <memory>

namespace torvel
{
/** A view of an impulse response (or any short buffer): its waveform with the fade-in and fade-out
    curves of the fade envelope drawn over it, zoomable about the mouse with the wheel while Ctrl or
    Alt is held (1 to 2000 times), scrollable horizontally, with a thin position marker that the
    owner moves with setPosition and places on its timer. Message thread. */
class FadeAudioThumbnailComponent final : public juce::Component, public juce::Timer
{
public:
    static constexpr float maximumZoom = 2000.0f;

    explicit FadeAudioThumbnailComponent (int samplesPerThumbnailSample);
    ~FadeAudioThumbnailComponent() override;

    void setBuffer (const juce::AudioBuffer<float>& buffer, bool notify, double rate, float gain);
    /** Shows 500 samples of silence. */
    void showSilence();
    void setFadeParameters (float fadeIn, float fadeInCurve, float fadeOut, float fadeOutCurve, float rangeDb);
    /** Marker position in samples of the shown buffer; placed on the next timer tick. */
    void setPosition (double samples) noexcept { position.store (samples); }

    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void resized() override;
    void timerCallback() override;

    float getZoom() const noexcept { return zoom.load(); }
    float getScrollPosition() const noexcept { return scrollPosition.load(); }
    InternalFadeAudioThumbnailComponent& getInner() noexcept { return *inner; }
    juce::Viewport& getViewport() noexcept { return *viewport; }
    const juce::DrawableRectangle& getPositionMarker() const noexcept { return positionMarker; }

private:
    void storeZoom (float value) noexcept;
    void storeScrollPosition (float value) noexcept;

    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<InternalFadeAudioThumbnailComponent> inner;
    std::atomic<float> zoom { 1.0f };
    std::atomic<float> scrollPosition { 0.0f };
    juce::DrawableRectangle positionMarker;
    std::atomic<double> position { 1.0e-10 };
    double sampleRate = 44100.0;
    double lengthInSamples = 1.0;

    JUCE_DECLARE_NON_COPYABLE (FadeAudioThumbnailComponent)
};
} // namespace torvel
