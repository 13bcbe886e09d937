// What a host sees of each deliverable: identity, bus layouts, tail, pins, editor and rendering.
#include "HostFixture.h"
#include "Vst2Host.h"

namespace hosttest
{
namespace
{
using SurfaceTest = HostTest;

TEST_P (SurfaceTest, ReportsTheProductIdentity)
{
    const auto id = instance->identity();
    EXPECT_EQ (id.name, "Cantiflora");
    EXPECT_EQ (id.vendor, "Quillmoore");
    EXPECT_EQ (id.version, "1.2.1");
    EXPECT_TRUE (id.isSynth);
    // The identifier is the one field here that depends on the format: a four-character code for
    // VST2, a reverse-domain string otherwise.
    EXPECT_EQ (id.uniqueId, GetParam() == Format::vst2 ? "CfLr" : "com.quillmoore.cantiflora");
    EXPECT_TRUE (instance->hasEditor());
    EXPECT_EQ (instance->tailSeconds(), 0.0);
}

TEST_P (SurfaceTest, RendersSilenceWhileNoSoundEngineIsConnected)
{
    ASSERT_TRUE (instance->prepare (44100.0, 512));
    const auto output = render (20, 512, { noteOn (60), noteOn (64), noteOn (67) });
    // Compared with exactly zero, with no tolerance, so even a faint residue from the three held
    // notes fails.
    for (const auto& channel : output)
        EXPECT_EQ (peak (channel), 0.0f);
}

TEST_P (SurfaceTest, SurvivesBlocksLongerThanPrepared)
{
    ASSERT_TRUE (instance->prepare (48000.0, 64));
    // Each block is nearly 47 times the 64 samples prepared, and all four must still come back
    // whole: 4 * 3000 = 12000 samples per channel.
    const auto output = render (4, 3000, { noteOn (60, 100, 2500) });
    ASSERT_EQ (output[0].size(), 12000u);
    for (const auto& channel : output)
        for (float sample : channel)
            ASSERT_TRUE (std::isfinite (sample));
}

TEST_P (SurfaceTest, ServesAOneChannelOutput)
{
    ASSERT_TRUE (instance->prepare (44100.0, 256, 1));
    const auto output = render (8, 256, { noteOn (60) }, 1);
    ASSERT_EQ (output.size(), 1u);
    EXPECT_EQ (output[0].size(), 8u * 256u);
}

TEST_P (SurfaceTest, PreparesAgainAtOtherRatesAndBlockSizes)
{
    // Block sizes rise and fall between rounds, down to a single sample and then up to 4096, so
    // nothing sized for one round can be relied on in the next.
    const std::vector<std::pair<double, int>> settings { { 44100.0, 512 }, { 48000.0, 128 }, { 96000.0, 1024 }, { 22050.0, 1 }, { 192000.0, 4096 } };
    for (const auto& [rate, block] : settings)
    {
        ASSERT_TRUE (instance->prepare (rate, block)) << rate << " Hz, " << block;
        render (3, block, { noteOn (48) });
        instance->release();
    }
}

TEST_P (SurfaceTest, OpensAndClosesTheEditorInAHostWindow)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display; the CI runs these tests under xvfb-run";

    // Two rounds on one instance: the second shows that closing the editor leaves it able to open
    // again.
    EXPECT_TRUE (instance->openAndCloseEditor (300));
    EXPECT_TRUE (instance->openAndCloseEditor (50));
}

TEST_P (SurfaceTest, TellsTheHostWhenOversamplingChangesTheLatency)
{
    // Looked up by name, so the test does not rest on the parameter's position; -1 means not found
    // and stops the test below.
    int oversampling = -1;
    for (int i = 0; i < instance->numParameters(); ++i)
        if (instance->parameterInfo (i).name == "Oversampling")
            oversampling = i;
    ASSERT_GE (oversampling, 0);

    ASSERT_TRUE (instance->prepare (48000.0, 256));
    render (2, 256);
    EXPECT_EQ (instance->latencySamples(), 0);
    // Taking a notice also clears it. Any left over from preparing is dropped here, so the one
    // expected later can only come from the oversampling change.
    instance->takeLatencyChangedNotice();

    // "4X" is the third of the five choices.
    instance->setParameterNormalised (oversampling, 0.5);
    render (2, 256);
    instance->idle (100); // the notice may travel through the plug-in's message thread
    const int latency4x = instance->latencySamples();
    EXPECT_GT (latency4x, 0);
    EXPECT_TRUE (instance->takeLatencyChangedNotice());

    // The last of the five choices: index 4 of 4 gives 1.0, as index 2 of 4 gave 0.5.
    instance->setParameterNormalised (oversampling, 1.0);
    render (2, 256);
    instance->idle (100);
    EXPECT_GT (instance->latencySamples(), latency4x);
    EXPECT_TRUE (instance->takeLatencyChangedNotice());

    // Nothing has changed since the last notice was taken, so further blocks must not raise
    // another.
    render (2, 256);
    instance->idle (100);
    EXPECT_FALSE (instance->takeLatencyChangedNotice());
}

INSTANTIATE_TEST_SUITE_P (Formats, SurfaceTest, testing::ValuesIn (allFormats()), formatLabel);

// A class of its own, not another alias of HostTest, so that these tests can be instantiated for
// VST2 alone.
class Vst2SurfaceTest : public HostTest
{
protected:
    // The cast to a reference throws std::bad_cast for an instance of another format, so tests
    // using it must run with Format::vst2 only.
    Vst2PluginInstance& vst2() { return dynamic_cast<Vst2PluginInstance&> (*instance); }
};

TEST_P (Vst2SurfaceTest, AcceptsExactlyTheOrganLayouts)
{
    struct Case
    {
        int inputs;
        int outputs;
        bool accepted;
    };
    const Case cases[] = { { 0, 2, true }, { 0, 1, true }, { 1, 2, false }, { 2, 2, false }, { 1, 1, false }, { 0, 3, false } };
    for (const auto& c : cases)
        EXPECT_EQ (vst2().offerLayout (c.inputs, c.outputs), c.accepted) << c.inputs << " in, " << c.outputs << " out";

    // The loop ends on a refused layout (0 in, 3 out), so stereo is offered again before the
    // channel counts are read.
    EXPECT_TRUE (vst2().offerLayout (0, 2));
    EXPECT_EQ (vst2().numOutputs(), 2);
    EXPECT_EQ (vst2().numInputs(), 0);
}

TEST_P (Vst2SurfaceTest, AnswersTheOpcodesThatFstLeavesUnconfirmed)
{
    ASSERT_TRUE (instance->prepare (48000.0, 256));
    EXPECT_EQ (vst2().tailSizeSamples(), 0);

    constexpr int pinIsActive = 1 << 0;
    constexpr int pinIsStereo = 1 << 1;
    for (int pin = 0; pin < 2; ++pin)
    {
        int flags = 0;
        std::string label;
        size_t shortLabelLength = 0;
        // Stops the test on failure, since the checks below read what this call fills in.
        ASSERT_TRUE (vst2().outputPin (pin, flags, label, shortLabelLength));
        EXPECT_NE (flags & pinIsActive, 0) << pin;
        // The stereo flag marks the first pin of a stereo pair.
        EXPECT_EQ ((flags & pinIsStereo) != 0, pin == 0) << pin;
        // The short label, terminator included, fits the host's eight bytes.
        EXPECT_LT (shortLabelLength, 8u) << pin;
    }

    constexpr long long categorySynth = 2;
    EXPECT_EQ (vst2().category(), categorySynth);
    EXPECT_EQ (vst2().canDo ("receiveVstMidiEvent"), 1);
    // Anything but 1 passes, because a VST2 plug-in may answer either "no" (-1) or "don't know"
    // (0).
    EXPECT_NE (vst2().canDo ("sendVstMidiEvent"), 1);
}

INSTANTIATE_TEST_SUITE_P (Formats, Vst2SurfaceTest, testing::Values (Format::vst2), formatLabel);
} // namespace
} // namespace hosttest
