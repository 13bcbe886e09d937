// JUCE's leak detector on the deliverables (a build configured with -DCANTIFLORA_LEAK_CHECK=ON):
// editors opened and closed many times while audio runs, and several at once, leave nothing
// behind that the detector reports when the library is unloaded.
#include "HostFixture.h"
#include "StderrCapture.h"

#include <atomic>
#include <thread>

namespace hosttest
{
namespace
{
class EditorLeaks : public testing::TestWithParam<Format>
{
};

TEST_P (EditorLeaks, NoneAfterManyEditorsWhileAudioRunsAndSeveralAtOnce)
{
#if ! CANTIFLORA_LEAK_CHECK
    GTEST_SKIP() << "JUCE's leak detector is compiled in only with -DCANTIFLORA_LEAK_CHECK=ON";
#endif
    StderrCapture capture;
    {
        std::string error;
        auto library = loadLibrary (GetParam(), deliverablePath (GetParam()), error);
        ASSERT_NE (library, nullptr) << error;
        auto instance = library->createInstance();
        ASSERT_NE (instance, nullptr);
        ASSERT_TRUE (instance->prepare (44100.0, 128));

        std::atomic<bool> running { true };
        std::thread audio ([&] {
            std::vector<std::vector<float>> block (2, std::vector<float> (128));
            for (int note = 0; running && instance->process (block, 128, { noteOn (40 + note % 30) }); ++note)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        });
        for (int round = 0; round < 12; ++round)
        {
            EXPECT_TRUE (instance->openEditorWindow());
            instance->idle (round % 4 == 0 ? 150 : 20);
            instance->closeEditorWindow();
        }
        running = false;
        audio.join();

        std::vector<std::unique_ptr<PluginInstance>> others;
        for (int i = 0; i < 3; ++i)
        {
            others.push_back (library->createInstance());
            ASSERT_NE (others.back(), nullptr);
            EXPECT_TRUE (others.back()->openEditorWindow());
            others.back()->idle (30);
        }
        instance->idle (30);
        others[2]->closeEditorWindow();
        others.clear(); // the others close their editors as they go
        instance.reset();
        library.reset();
    }
    const auto reports = capture.finish();
    EXPECT_EQ (reports.find ("LeakedObjectDetector"), std::string::npos) << reports;
}

INSTANTIATE_TEST_SUITE_P (Formats, EditorLeaks, testing::ValuesIn (editorFormats()), formatLabel);
} // namespace
} // namespace hosttest
