#pragma once

#include "KnobTestSupport.h"
#include "controls/SharedData.h"
#include "controls/TorvelLookAndFeel.h"
#include "core/TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace controlstest
{
/** One knob on a shown 400 by 300 panel in the organ's look and feel, with a window stand-in as
    its listener and the recording organ's parameters to bind it to; the data folder is a temporary
    one. Message thread. */
struct KnobOnPanel
{
    explicit KnobOnPanel (const juce::String& knobName)
        : knob (knobName)
    {
        panel.setLookAndFeel (&lookAndFeel);
        panel.setBounds (0, 0, 400, 300);
        panel.setVisible (true);
        panel.addAndMakeVisible (knob);
    }
    ~KnobOnPanel() { panel.setLookAndFeel (nullptr); }

    KnobOnPanel (const KnobOnPanel&) = delete;
    KnobOnPanel& operator= (const KnobOnPanel&) = delete;

    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    KnobProcessor processor;
    WindowStandIn window;
    std::shared_ptr<SharedData> skin = SharedData::acquire();
    torvel::TorvelLookAndFeel lookAndFeel;
    SolidPanel panel { juce::Colour (0xff2a2a2a) };
    torvel::TorvelKnob knob;
};
} // namespace controlstest
