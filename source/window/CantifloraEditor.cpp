#include "CantifloraEditor.h"

#include "../controls/OpenModals.h"
#include "../core/CantifloraProcessor.h"
#include "CantifloraPluginWindow.h"
#include "CantifloraWindowHalf.h"

#include <cmath>

CantifloraEditor::CantifloraEditor (CantifloraProcessor& owner, CantifloraWindowHalf& ownerWindowHalf)
    : juce::AudioProcessorEditor (owner)
    , processor (owner)
    , windowHalf (ownerWindowHalf)
{
    setLookAndFeel (&windowHalf.lookAndFeel);

    setResizable (true, true);
    setResizeLimits (designWidth / 2, designHeight / 2, designWidth * 2, designHeight * 2);
    getConstrainer()->setFixedAspectRatio (aspectRatio);

    // The loader keeps the stored scale within its range.
    const double scale = processor.windowScale;
    savedScale = scale;
    const auto bounds = boundsAtScale (scale);
    setSize (bounds.getWidth(), bounds.getHeight());
    setOpaque (true);

    window = std::make_unique<CantifloraPluginWindow> (processor, *this);
    addAndMakeVisible (*window);
    applyScale();

    if (resizableCorner != nullptr)
        resizableCorner->addMouseListener (this, true);
    window->addMouseListener (this, true);
}

CantifloraEditor::~CantifloraEditor()
{
    // Menus and message boxes still open close now, while all they may look at still exists; a
    // host may delete the plug-in right after the editor.
    torvel::OpenModals::closeAllOf (*this);
    setLookAndFeel (nullptr);

    // A resize or a reset that is still waiting for its save is saved now: closing the editor
    // right after resizing it must not lose the new size. Opening and closing alone saves nothing.
    if (isTimerRunning())
    {
        if (getTimerInterval() == resetDelayMs)
            processor.windowScale = 1.0;

        if (processor.windowScale != savedScale)
            processor.saveGlobalOptions();
    }
    stopTimer();

    if (resizableCorner != nullptr)
        resizableCorner->removeMouseListener (this);
    window->removeMouseListener (this);
    window.reset();
}

int CantifloraEditor::scaledLength (int designLength, double scale) noexcept
{
    // A scale taken from a width of 1000 gives 999.99... pixels, and the height that went with it
    // is the nearest one to 626 x scale: both reopen at the nearest pixel. An exact half goes down,
    // so the menu's sizes stay 675 x 469 and 1125 x 782.
    return static_cast<int> (std::ceil (static_cast<double> (designLength) * scale - 0.5));
}

juce::Rectangle<int> CantifloraEditor::boundsAtScale (double scale) noexcept
{
    return { scaledLength (designWidth, scale), scaledLength (designHeight, scale) };
}

void CantifloraEditor::mouseDown (const juce::MouseEvent& event)
{
    const auto* grip = resizableCorner.get();
    const bool onGrip = grip != nullptr && (event.eventComponent == grip || grip->isParentOf (event.eventComponent));
    if (onGrip && event.getNumberOfClicks() > 1)
        startTimer (resetDelayMs);
}

void CantifloraEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void CantifloraEditor::resized()
{
    applyScale();
}

void CantifloraEditor::applyScale()
{
    if (window == nullptr)
        return;

    const double scale = juce::jlimit (minScale, maxScale, getWidth() / static_cast<double> (designWidth));
    processor.windowScale = scale;
    window->setTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
    window->setTopLeftPosition (0, 0);

    // A burst of resizes saves once, from its first step on; a pending reset is left alone.
    if (! isTimerRunning())
        startTimer (saveDelayMs);
}

void CantifloraEditor::timerCallback()
{
    if (getTimerInterval() == resetDelayMs)
    {
        processor.windowScale = 1.0;
        setSize (designWidth, designHeight);
        applyScale();
        repaint();
        window->repaint();
    }

    processor.saveGlobalOptions();
    savedScale = processor.windowScale;
    stopTimer();
}
