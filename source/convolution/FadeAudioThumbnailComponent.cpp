/*
 * Hosts the waveform surface in a horizontally scrolling viewport and keeps the two in step
 * through a zoom factor and a scroll position. The wheel handler computes both, stores them and
 * calls resized, which turns them into bounds: the surface becomes zoom times as wide as this
 * component and the view moves to a fraction of that width. Samples and fade values pass through
 * to the surface, while the length kept here lets the timer callback turn a position in samples
 * into a marker x.
 */
#include "FadeAudioThumbnailComponent.h"

#include <cmath>

namespace torvel
{
namespace
{
constexpr juce::uint32 scrollThumbColour = 0x59abb9c4; // 0xffabb9c4 at alpha 0.35
constexpr juce::uint32 markerColour = 0xa6ffffff;      // white at alpha 0.65
constexpr int scrollBarThickness = 8;
constexpr int silenceSamples = 500;
constexpr double silenceRate = 44100.0;
constexpr float markerWidth = 1.5f;
/** One wheel unit multiplies the zoom by 10^0.1. */
constexpr float zoomPerWheelUnit = 0.1f;
} // namespace

FadeAudioThumbnailComponent::FadeAudioThumbnailComponent (int samplesPerThumbnailSample)
    : inner (std::make_unique<InternalFadeAudioThumbnailComponent> (samplesPerThumbnailSample))
{
    viewport = std::make_unique<juce::Viewport> (juce::String());
    addAndMakeVisible (*viewport);
    viewport->setViewedComponent (inner.get(), false);
    viewport->setScrollBarsShown (false, true);
    viewport->setColour (juce::ScrollBar::thumbColourId, juce::Colour (scrollThumbColour));
    viewport->setScrollBarThickness (scrollBarThickness);

    storeZoom (1.0f);
    storeScrollPosition (0.0f);

    positionMarker.setFill (juce::FillType (juce::Colour (markerColour)));
    addChildComponent (positionMarker);
}

FadeAudioThumbnailComponent::~FadeAudioThumbnailComponent()
{
    stopTimer();
    // The viewport does not own inner, which is declared later and so destroyed first; it lets go
    // of it here, before that happens.
    viewport->setViewedComponent (nullptr, false);
}

void FadeAudioThumbnailComponent::storeZoom (float value) noexcept
{
    zoom.store (value);
    std::atomic_thread_fence (std::memory_order_seq_cst);
}

void FadeAudioThumbnailComponent::storeScrollPosition (float value) noexcept
{
    scrollPosition.store (value);
    std::atomic_thread_fence (std::memory_order_seq_cst);
}

void FadeAudioThumbnailComponent::setBuffer (const juce::AudioBuffer<float>& buffer, bool notify, double rate, float gain)
{
    inner->setBuffer (buffer, notify, rate, gain);
    sampleRate = rate;
    lengthInSamples = buffer.getNumSamples();
}

void FadeAudioThumbnailComponent::showSilence()
{
    juce::AudioBuffer<float> silence (1, silenceSamples);
    silence.clear();
    inner->setBuffer (silence, true, silenceRate, 1.0f);
    sampleRate = silenceRate;
    lengthInSamples = silenceSamples;
}

void FadeAudioThumbnailComponent::setFadeParameters (float fadeIn, float fadeInCurve, float fadeOut, float fadeOutCurve, float rangeDb)
{
    inner->setFades (fadeIn, fadeInCurve, fadeOut, fadeOutCurve, rangeDb);
    inner->repaint();
}

void FadeAudioThumbnailComponent::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (! event.mods.isCtrlDown() && ! event.mods.isAltDown())
        return;

    // Adding in the log domain makes equal wheel movements equal ratios: a deltaY of 1 at zoom 2
    // gives 2 * 10^0.1, about 2.52.
    auto z = std::pow (10.0f, zoomPerWheelUnit * wheel.deltaY + std::log10 (zoom.load()));

    if (z < 1.0f)
    {
        storeZoom (1.0f);
        storeScrollPosition (0.0f);
        resized();
        return;
    }

    z = std::min (z, maximumZoom);
    storeZoom (z);

    if (z == 1.0f)
    {
        storeScrollPosition (0.0f);
        resized();
        return;
    }

    // Keep the sample under the mouse where it is.
    const auto mouseX = static_cast<float> (event.getEventRelativeTo (this).x);
    const auto viewX = static_cast<float> (viewport->getViewPositionX());
    const auto innerWidth = static_cast<float> (juce::jmax (1, inner->getWidth()));
    const auto viewWidth = static_cast<float> (juce::jmax (1, viewport->getWidth()));
    // The fraction of the waveform under the mouse in the old layout, less the mouse's distance
    // from the left edge at the new zoom. Going from zoom 1 to 2 in a 400 pixel view with the
    // mouse at 100 gives 0.25 - 0.125 = 0.125, and resized then scrolls to 0.125 * 800 = 100. This
    // must precede resized, which replaces the old width and view position.
    storeScrollPosition ((viewX + mouseX) / innerWidth - mouseX / (z * viewWidth));
    resized();
}

void FadeAudioThumbnailComponent::resized()
{
    const auto bounds = getLocalBounds();
    // The inner width comes first because the view position below is a fraction of it and the
    // viewport limits it to the content's size.
    inner->setBounds (bounds.withWidth (juce::jmax (0, juce::roundToInt (zoom.load() * static_cast<float> (bounds.getWidth())))));
    viewport->setBounds (bounds);
    viewport->setViewPosition (juce::roundToInt (scrollPosition.load() * static_cast<float> (inner->getWidth())), 0);
}

void FadeAudioThumbnailComponent::timerCallback()
{
    const double at = position.load();
    if (! (at > 0.0))
        return;

    const auto innerX = static_cast<double> (getLocalArea (inner.get(), inner->getLocalBounds()).getX());
    // innerX is negative once scrolled, and 0.75 is half the marker's width, which centres the
    // line: sample 250 of 500 at width 800 and innerX -100 gives 299.25.
    const double d = lengthInSamples > 0.0 ? inner->getWidth() * at / lengthInSamples + innerX - 0.75 : -0.75;

    positionMarker.setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (static_cast<float> (d), 1.0f, markerWidth, static_cast<float> (getHeight() - 3))));
    positionMarker.setVisible (true);
}
} // namespace torvel
