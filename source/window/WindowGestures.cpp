#include "WindowGestures.h"

#include <algorithm>

WindowGestures::~WindowGestures()
{
    endAll();
}

void WindowGestures::dragStarted (torvel::TorvelKnob& knob)
{
    if (knob.parameter == nullptr)
        return;

    const auto isThisKnob = [&knob] (const Open& entry) { return entry.source == &knob; };
    if (std::any_of (open.begin(), open.end(), isThisKnob))
        return;

    open.push_back ({ &knob, &knob, knob.parameter });
    knob.parameter->beginChangeGesture();
}

void WindowGestures::dragEnded (torvel::TorvelKnob& knob)
{
    for (size_t i = 0; i < open.size(); ++i)
    {
        if (open[i].source == &knob)
        {
            endAt (i);
            return;
        }
    }
}

void WindowGestures::endLostDrags()
{
    if (open.empty())
        return;

    // The pointer's buttons as the display has them now, not as the last event the window saw
    // said: a release that went to another window never reaches the knob.
    const bool isButtonHeld = juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown();

    for (const auto& entry : std::vector<Open> (open))
    {
        if (auto* knob = entry.knob.getComponent(); knob != nullptr && (! isButtonHeld || ! knob->isShowing()))
            knob->abandonDrag(); // ends the drag, and with it the gesture, as a release would

        // A knob that is gone, or whose drag ended no gesture, leaves its gesture to be ended here.
        const auto stillOpen = std::find_if (open.begin(), open.end(), [&entry] (const Open& e) { return e.source == entry.source; });
        if (stillOpen != open.end() && (stillOpen->knob == nullptr || ! isButtonHeld || ! stillOpen->knob->isShowing()))
            endAt (static_cast<size_t> (stillOpen - open.begin()));
    }
}

void WindowGestures::endAll()
{
    while (! open.empty())
        endAt (open.size() - 1);
}

void WindowGestures::endAt (size_t i)
{
    auto* parameter = open[i].parameter;
    open.erase (open.begin() + static_cast<std::ptrdiff_t> (i));
    parameter->endChangeGesture();
}
