#include "CantifloraEditor.h"

#include "../core/CantifloraProcessor.h"
#include "CantifloraWindowHalf.h"

CantifloraEditor::CantifloraEditor (CantifloraProcessor& owner, CantifloraWindowHalf& ownerWindowHalf)
    : juce::AudioProcessorEditor (owner)
    , processor (owner)
    , windowHalf (ownerWindowHalf)
{
    setLookAndFeel (&windowHalf.lookAndFeel);

    const double scale = juce::jlimit (0.5, 2.0, processor.windowScale);
    setResizable (true, true);
    setResizeLimits (designWidth / 2, designHeight / 2, designWidth * 2, designHeight * 2);
    getConstrainer()->setFixedAspectRatio (static_cast<double> (designWidth) / designHeight);
    setSize (juce::roundToInt (designWidth * scale), juce::roundToInt (designHeight * scale));
}

CantifloraEditor::~CantifloraEditor()
{
    setLookAndFeel (nullptr);
}

void CantifloraEditor::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}

void CantifloraEditor::resized()
{
    processor.windowScale = getWidth() / static_cast<double> (designWidth);
}
