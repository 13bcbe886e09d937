// The calls a VST2 host may make from its audio thread or a worker never wait for the plug-in's
// window. While a host call on another thread holds the window's message loop (the host making a
// second effect of the library, held inside the callback that the plug-in makes from its entry
// point, which holds the loop throughout), each such call on the first effect returns.
#include "HostFixture.h"
#include "Vst2Fixture.h"
#include "Vst2Interface.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace hosttest
{
namespace
{
constexpr int blockSize = 128;

struct AudioThreadCall
{
    const char* name;
    std::function<void (Vst2PluginInstance&)> make;
};

/** Names the case in the test's listing. */
void PrintTo (const AudioThreadCall& value, std::ostream* out)
{
    *out << value.name;
}

std::string callLabel (const testing::TestParamInfo<AudioThreadCall>& info)
{
    return info.param.name;
}

const AudioThreadCall audioThreadCalls[] = {
    { "SetProgram", [] (Vst2PluginInstance& plugin) { plugin.dispatchOpcode (vst2::effSetProgram); } },
    { "SetProgramName",
      [] (Vst2PluginInstance& plugin) {
          char name[32] = "Live";
          plugin.dispatchOpcode (vst2::effSetProgramName, 0, 0, name);
      } },
    { "GetProgram", [] (Vst2PluginInstance& plugin) { plugin.dispatchOpcode (vst2::effGetProgram); } },
    { "GetProgramName",
      [] (Vst2PluginInstance& plugin) {
          char name[64] = {};
          plugin.dispatchOpcode (vst2::effGetProgramName, 0, 0, name);
      } },
    { "GetParameter", [] (Vst2PluginInstance& plugin) { plugin.parameterNormalised (0); } },
    { "SetParameter", [] (Vst2PluginInstance& plugin) { plugin.setParameterNormalised (1, 0.25); } },
    { "GetParameterDisplay",
      [] (Vst2PluginInstance& plugin) {
          char text[64] = {};
          plugin.dispatchOpcode (vst2::effGetParamDisplay, 1, 0, text);
      } },
    { "ProcessEventsAndBlock",
      [] (Vst2PluginInstance& plugin) {
          std::vector<std::vector<float>> block (2, std::vector<float> (blockSize));
          plugin.process (block, blockSize, { noteOn (60) });
      } },
    { "SetBypass", [] (Vst2PluginInstance& plugin) { plugin.dispatchOpcode (vst2::effSetBypass, 0, 0); } },
    { "CanDo", [] (Vst2PluginInstance& plugin) { plugin.canDo ("receiveVstMidiEvent"); } },
    { "GetTailSize", [] (Vst2PluginInstance& plugin) { plugin.tailSizeSamples(); } },
    { "Idle", [] (Vst2PluginInstance& plugin) { plugin.dispatchOpcode (vst2::effIdle); } },
};

class Vst2AudioThreadHostTest : public Vst2Fixture<testing::TestWithParam<AudioThreadCall>>
{
protected:
    void SetUp() override
    {
        Vst2Fixture::SetUp();
        ASSERT_FALSE (HasFatalFailure());
        ASSERT_TRUE (instance->prepare (44100.0, blockSize));
    }

    /** Waits until done holds or a generous bound passes; true when it held. */
    template <typename Condition>
    static bool waitFor (Condition done)
    {
        for (int i = 0; i < 2000 && ! done(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        return done();
    }
};

TEST_P (Vst2AudioThreadHostTest, ReturnsWhileAnotherHostCallHoldsTheWindow)
{
    std::atomic<bool> isHolding { false };
    std::atomic<bool> mayGo { false };
    std::thread maker ([&] {
        auto second = createVst2InstanceCalling (*library, [&] {
            isHolding = true;
            while (! mayGo)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        });
        second.reset();
    });
    const bool held = waitFor ([&] { return isHolding.load(); });

    std::atomic<bool> returned { false };
    std::thread audio ([&] {
        GetParam().make (*vst2);
        returned = true;
    });
    const bool returnedWhileHeld = held && waitFor ([&] { return returned.load(); });

    mayGo = true;
    audio.join();
    maker.join();
    ASSERT_TRUE (held) << "the second effect's entry point never called the host";
    EXPECT_TRUE (returnedWhileHeld) << GetParam().name << " waited for the window's message loop";
}

INSTANTIATE_TEST_SUITE_P (Vst2, Vst2AudioThreadHostTest, testing::ValuesIn (audioThreadCalls), callLabel);
} // namespace
} // namespace hosttest
