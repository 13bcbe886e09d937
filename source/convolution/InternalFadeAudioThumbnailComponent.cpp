/*
 * Keeps a scaled copy of the samples, feeds it to a JUCE thumbnail and paints that with the fade
 * outlines on top. setBuffer rebuilds the thumbnail and can request a repaint through the async
 * updater, whereas setFades only stores atomics, so its caller has to repaint. paint stretches the
 * whole buffer over the component, which is why widening the component zooms the waveform.
 */
#include "InternalFadeAudioThumbnailComponent.h"

#include "FadeEnvelope.h"
#include "FadeEnvelopePath.h"

namespace torvel
{
namespace
{
constexpr double fallbackSampleRate = 44100.0;
constexpr float fadeStrokeThickness = 1.5f;

void storeWithFence (std::atomic<float>& field, float value) noexcept
{
    field.store (value);
    std::atomic_thread_fence (std::memory_order_seq_cst);
}
} // namespace

InternalFadeAudioThumbnailComponent::InternalFadeAudioThumbnailComponent (int samplesPerThumbnailSample)
    : thumbnail (juce::jmax (1, samplesPerThumbnailSample), formatManager, thumbnailCache)
{
}

InternalFadeAudioThumbnailComponent::~InternalFadeAudioThumbnailComponent()
{
    // A repaint still queued must not reach a destroyed component.
    cancelPendingUpdate();
}

void InternalFadeAudioThumbnailComponent::setBuffer (const juce::AudioBuffer<float>& source, bool notify, double sampleRate, float gain)
{
    buffer.makeCopyOf (source, true);
    buffer.applyGain (gain);

    if (buffer.getNumSamples() < 2 || buffer.getNumChannels() < 1)
    {
        // The cleared thumbnail has a total length of 0, which makes paint skip the waveform.
        thumbnail.clear();
        return;
    }

    // reset discards the old data, so it has to come before addBlock. Zero, negative and NaN rates
    // take the fallback, because the thumbnail's length in seconds is found by dividing by the
    // rate.
    thumbnail.reset (buffer.getNumChannels(), sampleRate > 0.0 ? sampleRate : fallbackSampleRate, buffer.getNumSamples());
    thumbnail.addBlock (0, buffer, 0, buffer.getNumSamples());

    if (notify)
        triggerAsyncUpdate();
}

void InternalFadeAudioThumbnailComponent::setFades (float newFadeIn, float newFadeInCurve, float newFadeOut, float newFadeOutCurve, float newRangeDb) noexcept
{
    // Field by field: the order here differs from the fade envelope's.
    storeWithFence (fadeIn, newFadeIn);
    storeWithFence (fadeInCurve, newFadeInCurve);
    storeWithFence (fadeOut, newFadeOut);
    storeWithFence (fadeOutCurve, newFadeOutCurve);
    storeWithFence (rangeDb, newRangeDb);
}

void InternalFadeAudioThumbnailComponent::paint (juce::Graphics& g)
{
    if (thumbnail.getTotalLength() > 0.0)
    {
        g.setColour (juce::Colour (waveformColour));
        const auto area = getLocalBounds().reduced (1);
        thumbnail.drawChannels (g, area.withWidth (juce::jmax (0, area.getWidth())).withHeight (juce::jmax (0, area.getHeight())), 0.0, thumbnail.getTotalLength(), 1.0f);
    }

    if (showFades)
    {
        const int width = getWidth();
        // The paths put silence at height + 2, so passing 2 less lands it on the bottom edge: a
        // component 100 high passes 98 and silence is at y = 100.
        const int height = getHeight() - 2;
        const auto in = FadeEnvelopePath::createFadeInPath (width, height, fadeIn.load(), fadeInCurve.load(), rangeDb.load());
        const auto out = FadeEnvelopePath::createFadeOutPath (width, height, fadeOut.load(), fadeOutCurve.load(), rangeDb.load());

        const juce::PathStrokeType stroke (fadeStrokeThickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
        g.setColour (fadeColour);
        g.strokePath (in, stroke);
        g.strokePath (out, stroke);
    }
}

void InternalFadeAudioThumbnailComponent::handleAsyncUpdate()
{
    repaint();
}
} // namespace torvel
