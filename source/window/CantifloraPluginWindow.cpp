#include "CantifloraPluginWindow.h"

#include "CantifloraEditor.h"
#include "CantifloraWindowHalf.h"

CantifloraPluginWindow::CantifloraPluginWindow (CantifloraProcessor& owner, CantifloraEditor& ownerEditor)
    : processor (owner)
    , editor (ownerEditor)
{
    setSize (windowWidth, windowHeight);
    setOpaque (true);
    setLookAndFeel (&editor.getWindowHalf().lookAndFeel);
}

CantifloraPluginWindow::~CantifloraPluginWindow()
{
    setLookAndFeel (nullptr);
}

void CantifloraPluginWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}
