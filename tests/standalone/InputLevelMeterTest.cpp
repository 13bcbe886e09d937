// The input level meter fed known input levels through a fake device.
#include "StandaloneTestSupport.h"
#include "standalone/TorvelSimpleDeviceManagerInputLevelMeter.h"

#include <cmath>

namespace standalonetest
{
namespace
{
// Keeps the level a meter asks to have drawn instead of drawing it. The starting value of -1 shows
// that nothing was drawn yet.
struct RecordingLookAndFeel : juce::LookAndFeel_V4
{
    float drawnLevel = -1.0f;
    void drawLevelMeter (juce::Graphics&, int, int, float level) override { drawnLevel = level; }
};

struct InputLevelMeter : DeviceSettingsFixture
{
    std::unique_ptr<torvel::TorvelAudioDeviceSelectorComponent> selector;
    // Borrowed, like device below: the meter is reached through the selector's panel and the
    // device belongs to the manager.
    torvel::TorvelSimpleDeviceManagerInputLevelMeter* meter = nullptr;
    FakeAudioDevice* device = nullptr;

    void SetUp() override
    {
        FakeDeviceTraits traits;
        traits.name = "Card A";
        addType ("Fake Audio", { traits });
        // The device has to be open before openFakeDevice() can find it below.
        open (2, 2);
        selector = makeSelector (2);
        meter = dynamic_cast<torvel::TorvelSimpleDeviceManagerInputLevelMeter*> (selector->getSettingsPanel()->getInputLevelMeter());
        device = openFakeDevice (manager);
        // A fatal failure in SetUp() keeps the test body from running, so the tests use both
        // pointers unchecked.
        ASSERT_NE (meter, nullptr);
        ASSERT_NE (device, nullptr);
    }

    void showOnScreen()
    {
        selector->addToDesktop (0);
        selector->setVisible (true);
    }
};
} // namespace

TEST_F (InputLevelMeter, StoresNothingWhileOffScreen)
{
    // The level does reach the manager; without showOnScreen() the meter's timer step leaves its
    // own level at 0.
    device->feedInput (0.5f, 1);
    meter->timerCallback();
    EXPECT_EQ (meter->getLevel(), 0.0f);
}

TEST_F (InputLevelMeter, FollowsTheInputOnlyBeyondItsThresholdAndFallsWithIt)
{
    // One-sample blocks: within a longer block the manager's level already decays after its peak.
    showOnScreen();
    device->feedInput (0.5f, 1);
    meter->timerCallback();
    EXPECT_FLOAT_EQ (meter->getLevel(), 0.5f);

    device->feedInput (0.504f, 1);
    meter->timerCallback();
    EXPECT_FLOAT_EQ (meter->getLevel(), 0.5f) << "a change of 0.004 is below the threshold";

    // The change is measured from the stored 0.5, not from the skipped 0.504: 0.006 passes the
    // threshold, where 0.002 would not.
    device->feedInput (0.506f, 1);
    meter->timerCallback();
    EXPECT_FLOAT_EQ (meter->getLevel(), 0.506f);

    // Silence: the device manager's level falls by its decay per sample, and the meter follows.
    constexpr int silentSamples = 1000;
    constexpr double decayPerSample = 0.99992;
    device->feedInput (0.0f, silentSamples);
    meter->timerCallback();
    // 0.99992 to the power of 1000 is about 0.923, so the level falls from 0.506 to about 0.467,
    // far more than the threshold.
    EXPECT_NEAR (meter->getLevel(), 0.506 * std::pow (decayPerSample, silentSamples), 1.0e-4);
    EXPECT_LT (meter->getLevel(), 0.506f - torvel::TorvelSimpleDeviceManagerInputLevelMeter::repaintThreshold);
}

TEST_F (InputLevelMeter, DrawsTheCubeRootOfTheLevel)
{
    RecordingLookAndFeel lookAndFeel;
    meter->setLookAndFeel (&lookAndFeel);
    showOnScreen();
    // The cube root of 0.125 is 0.5, which the drawn level is compared with below.
    device->feedInput (0.125f, 1);
    meter->timerCallback();

    // At least one pixel each way, so there is a valid image to paint on even if the meter has no
    // size.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, meter->getWidth()), juce::jmax (1, meter->getHeight()), true);
    juce::Graphics g (image);
    meter->paint (g);
    EXPECT_FLOAT_EQ (lookAndFeel.drawnLevel, 0.5f);
    // The local lookAndFeel is destroyed before the fixture's meter, so it must be detached first.
    meter->setLookAndFeel (nullptr);
}
} // namespace standalonetest
