// Hosts load, scan and unload plug-ins many times in one process, and run several at once.
#include "HostFixture.h"
#include "ProcessThreads.h"
#include "support/SanitizerBuild.h"

namespace hosttest
{
namespace
{
class LifecycleTest : public testing::TestWithParam<Format>
{
};

TEST_P (LifecycleTest, LoadsRunsAndUnloadsManyTimesWithoutLeavingThreads)
{
    // Twenty rounds; five under a sanitizer, where a round takes seconds.
    const int threadsBefore = threadCount();
    for (int round = 0; round < sanitizerbuild::repetitions (20, 4); ++round)
    {
        std::string error;
        auto library = loadLibrary (GetParam(), deliverablePath (GetParam()), error);
        ASSERT_NE (library, nullptr) << error;
        {
            auto instance = library->createInstance();
            ASSERT_NE (instance, nullptr);
            ASSERT_GT (instance->numParameters(), -1);
            ASSERT_TRUE (instance->prepare (48000.0, 256));
            std::vector<std::vector<float>> block (2, std::vector<float> (256));
            for (int i = 0; i < 10; ++i)
                ASSERT_TRUE (instance->process (block, 256, { noteOn (60 + i) }));
            const auto state = instance->saveState();
            instance->loadState (state);
            instance->idle (20);
        }
        library.reset();
        EXPECT_EQ (threadCountSettlingAt (threadsBefore), threadsBefore) << "round " << round;
    }
}

TEST_P (LifecycleTest, RunsSeveralInstancesAtOnce)
{
    std::string error;
    auto library = loadLibrary (GetParam(), deliverablePath (GetParam()), error);
    ASSERT_NE (library, nullptr) << error;

    std::vector<std::unique_ptr<PluginInstance>> instances;
    for (int i = 0; i < 4; ++i)
    {
        instances.push_back (library->createInstance());
        ASSERT_NE (instances.back(), nullptr);
        ASSERT_TRUE (instances.back()->prepare (44100.0 + 3900.0 * i, 128 << i));
    }

    for (int round = 0; round < 8; ++round)
        for (size_t i = 0; i < instances.size(); ++i)
        {
            std::vector<std::vector<float>> block (2, std::vector<float> (128u << i));
            ASSERT_TRUE (instances[i]->process (block, 128 << i, { noteOn (40 + round) }));
        }

    // Destroy in an order other than creation.
    instances.erase (instances.begin() + 1);
    instances.pop_back();
    instances.clear();
}

INSTANTIATE_TEST_SUITE_P (Formats, LifecycleTest, testing::ValuesIn (allFormats()), formatLabel);

// In a host's debugger and in the system's thread list, the VST2 window's message thread goes by a
// name of its own, not by the name of the host thread that made the first effect.
TEST (Vst2LifecycleTest, TheWindowThreadGoesByANameOfItsOwnWhileAnEffectLives)
{
    const std::string loopName = "Cantiflora VST2";
    ASSERT_TRUE (threadIdsNamed (loopName).empty());

    std::string error;
    auto library = loadLibrary (Format::vst2, deliverablePath (Format::vst2), error);
    ASSERT_NE (library, nullptr) << error;
    auto instance = library->createInstance();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (threadIdsNamedSettlingAt (loopName, 1).size(), 1u);

    instance.reset();
    EXPECT_EQ (threadIdsNamedSettlingAt (loopName, 0).size(), 0u);
}
} // namespace
} // namespace hosttest
