#pragma once

#include "controls/MessagePump.h"
#include "controls/RealPointer.h"
#include "controls/VirtualDisplay.h"
#include "core/CantifloraProcessor.h"
#include "core/TestSupport.h"
#include "window/CantifloraEditor.h"
#include "window/CantifloraPluginWindow.h"

#include <gtest/gtest.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace windowtest
{
/** The processor the plug-in factory makes, in a data folder of the test's own, and its editor. */
class PluginWindowTest : public testing::Test
{
protected:
    void open()
    {
        editor.reset (dynamic_cast<CantifloraEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
    }

    CantifloraPluginWindow& window() const { return editor->getPluginWindow(); }

    /** Opens the editor in a window of its own on the display at topLeft, for the real pointer. */
    void showOnDisplay (juce::Point<int> topLeft)
    {
        open();
        editor->setTopLeftPosition (topLeft);
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        ASSERT_TRUE (realpointer::waitUntilViewable (*editor));
        messagepump::drain();
    }

    /** Dispatches messages (the window's timers among them) for a while. */
    static void pumpFor (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
        messagepump::until ([end] { return juce::Time::getMillisecondCounter() >= end; });
    }

    /** The nth label (from 0) of parent whose text is text; null when there is none. */
    static juce::Label* labelIn (juce::Component& parent, const juce::String& text, int nth = 0)
    {
        for (auto* child : parent.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == text && nth-- == 0)
                return label;
        return nullptr;
    }

    controlstest::VirtualDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    std::unique_ptr<juce::AudioProcessor> processor { createPluginFilter() };
    CantifloraProcessor& organ = dynamic_cast<CantifloraProcessor&> (*processor);
    std::unique_ptr<CantifloraEditor> editor;
};

/** Counts one parameter's change gestures and value changes (all on the message thread here). */
class GestureRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureRecorder (juce::AudioProcessorParameter& watched)
        : parameter (watched)
    {
        parameter.addListener (this);
    }

    ~GestureRecorder() override { parameter.removeListener (this); }

    /** "b" for a gesture's start, "e" for its end, "v" for a value. */
    juce::String events;

private:
    void parameterValueChanged (int, float) override
    {
        if (! events.endsWith ("v"))
            events << "v";
    }

    void parameterGestureChanged (int, bool starting) override { events << (starting ? "b" : "e"); }

    juce::AudioProcessorParameter& parameter;
};
} // namespace windowtest
