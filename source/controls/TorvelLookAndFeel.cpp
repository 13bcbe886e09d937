#include "TorvelLookAndFeel.h"

namespace torvel
{
TorvelLookAndFeel::TorvelLookAndFeel()
    : juce::LookAndFeel_V4 (juce::LookAndFeel_V4::getDarkColourScheme())
{
}
} // namespace torvel
