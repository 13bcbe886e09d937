#include "core/ParameterRamp.h"
#include "support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using torvel::ParameterRamp;

TEST (ParameterRamp, TargetSetElsewhereStartsItsGlideAtTheNextRead)
{
    ParameterRamp ramp;
    ramp.reset (1000.0, 0.01); // 10 steps, stopped at 0.01

    std::thread setter ([&ramp] { ramp.setTarget (1.01f); });
    setter.join();

    // The glide starts from the value reached so far and lands on the target after 10 reads.
    float last = 0.0f;
    for (int i = 1; i <= 10; ++i)
    {
        last = ramp.getNextValue();
        EXPECT_NEAR (last, 0.01f + 0.1f * static_cast<float> (i), 1.0e-5f);
    }
    EXPECT_EQ (last, 1.01f);
    EXPECT_FALSE (ramp.isRunning());
}

TEST (ParameterRamp, ResetAdoptsTheNewestTargetAndStops)
{
    ParameterRamp ramp;
    ramp.setTarget (0.6f);
    ramp.reset (48000.0, 0.01);

    EXPECT_FALSE (ramp.isRunning());
    EXPECT_EQ (ramp.getCurrentValue(), 0.6f);
    EXPECT_EQ (ramp.getStepsToTarget(), 480);
}

TEST (ParameterRamp, ConcurrentRetargetingKeepsEveryValueBetweenTheTargetsAndEndsOnTheLast)
{
    // One thread retargets as fast as it can while the reader advances the ramp, as host
    // automation does against the render. Every value read must lie within the span of the
    // targets, and once the setter stops the ramp must settle exactly on its last target.
    ParameterRamp ramp;
    ramp.reset (44100.0, 0.001); // 44 steps
    ramp.setTarget (0.0f);
    ramp.reset (44100.0, 0.001);

    std::atomic<bool> setterDone { false };
    constexpr int numTargets = sanitizerbuild::repetitions (200000);
    std::thread setter ([&] {
        for (int i = 0; i < numTargets; ++i)
            ramp.setTarget (static_cast<float> (i % 1000) / 999.0f);
        ramp.setTarget (0.25f);
        setterDone.store (true);
    });

    float lowest = 1.0f;
    float highest = 0.0f;
    while (! setterDone.load())
    {
        const float value = ramp.getNextValue();
        lowest = std::min (lowest, value);
        highest = std::max (highest, value);
        ASSERT_GE (value, -1.0e-6f);
        ASSERT_LE (value, 1.0f + 1.0e-6f);
    }
    setter.join();

    for (int i = 0; i < 100; ++i)
        ramp.getNextValue();

    EXPECT_EQ (ramp.getNextValue(), 0.25f);
    EXPECT_FALSE (ramp.isRunning());
}
TEST (ParameterRamp, DspBlocksStepTheSameRampThroughItsAudioSide)
{
    ParameterRamp ramp;
    ramp.reset (1000.0, 0.01); // 10 steps
    ramp.setTarget (1.01f);

    // A block steps the ramp half way; the parameter's own reads go on from there.
    auto& inner = ramp.audioRamp();
    EXPECT_TRUE (inner.isRunning());
    for (int i = 0; i < 5; ++i)
        inner.getNextValue();
    EXPECT_NEAR (ramp.getNextValue(), 0.01f + 0.6f, 1.0e-5f);

    // A target published while the block runs reaches the block at its next call.
    ramp.setTarget (0.0f);
    EXPECT_EQ (ramp.audioRamp().target, 0.0f);
}
} // namespace
