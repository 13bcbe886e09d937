/*
 * Feeds a level meter from the device manager by polling on a timer: timerCallback stores the
 * level, and paint draws what was stored without asking the manager again.
 */
#include "TorvelSimpleDeviceManagerInputLevelMeter.h"

#include <cmath>

namespace torvel
{
namespace
{
constexpr int pollsPerSecond = 20;
} // namespace

TorvelSimpleDeviceManagerInputLevelMeter::TorvelSimpleDeviceManagerInputLevelMeter (juce::AudioDeviceManager& manager)
    : deviceManager (manager)
    , levelSource (manager.getInputLevelGetter())
{
    startTimerHz (pollsPerSecond);
}

TorvelSimpleDeviceManagerInputLevelMeter::~TorvelSimpleDeviceManagerInputLevelMeter()
{
    stopTimer();
    levelSource = nullptr;
}

void TorvelSimpleDeviceManagerInputLevelMeter::timerCallback()
{
    if (! isShowing())
    {
        level = 0.0f;
        return;
    }

    const auto newLevel = static_cast<float> (levelSource->getCurrentLevel());
    // The comparison is with the stored level, so slow drift adds up until it shows: from 0.200, a
    // reading of 0.204 is ignored and 0.206 is stored and drawn.
    if (std::abs (level - newLevel) > repaintThreshold)
    {
        level = newLevel;
        repaint();
    }
}

void TorvelSimpleDeviceManagerInputLevelMeter::paint (juce::Graphics& g)
{
    // The cube root lifts low levels: -60 dB shows as a fifth of the scale rather than nothing.
    const auto shown = level > 0.0f ? std::cbrt (level) : 0.0f;
    getLookAndFeel().drawLevelMeter (g, getWidth(), getHeight(), shown);
}
} // namespace torvel
