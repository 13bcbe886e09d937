#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The skin-image cache that every plug-in instance of the process shares through a shared pointer.
    Its thread re-renders the images when the brightness or contrast option changes. */
class SharedData : private juce::Thread
{
public:
    SharedData();
    ~SharedData() override;

    /** The process's one cache: the living one, or a new one when there is none. Any thread. */
    static std::shared_ptr<SharedData> acquire();

private:
    void run() override;

    std::function<void()> completion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedData)
};
