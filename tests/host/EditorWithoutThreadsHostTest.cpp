// An organ on a machine that gives it no threads, opened with its editor: every thread start the
// deliverable makes is refused (pthread_create fails with EAGAIN), the VST2 plug-in's message thread,
// JUCE's timer thread, the skin cache's threads and the convolvers' among them. The editor still
// opens and closes (JUCE paints nothing without its timer thread, and the VST2 client shows no
// window), and once threads can be had
// again the editor opened next shows the skin, though the VST2 plug-in's message thread is still
// missing (the host's idle calls run the window instead). The organ is then closed and its library
// unloaded within a bound: nothing waits for a thread that never started.
#include "EditorOnScreen.h"
#include "HostFixture.h"
#include "ScopedDataHome.h"
#include "ScreenPixels.h"
#include "X11EditorProbe.h"
#include "X11ScreenReader.h"
#include "support/ThreadStarts.h"
#include "support/Watchdog.h"

#include <optional>
#include <string>
#include <vector>

namespace hosttest
{
namespace
{
class EditorWithoutThreadsHostTest : public testing::TestWithParam<Format>
{
protected:
    /** Opens the editor and runs the host until it shows the same painted picture twice in a row;
        that picture, or nothing when it never settled. */
    std::vector<std::uint32_t> settledEditorPicture (PluginInstance& instance)
    {
        const auto window = openEditorOnScreen (instance, probe);
        if (window == 0)
            return {};
        const auto [width, height] = instance.editorSize();
        std::vector<std::uint32_t> previous;
        std::vector<std::uint32_t> now;
        const bool settled = idleUntil (instance, [&] {
            now = screen.pixels (window, 0, 0, width, height);
            const bool same = isPainted (now) && now == previous;
            previous = now;
            return same;
        });
        return settled ? now : std::vector<std::uint32_t> {};
    }

    ScopedDataHome dataHome { "editor-without-threads" };
    X11EditorProbe probe;
    X11ScreenReader screen;
};
} // namespace

TEST_P (EditorWithoutThreadsHostTest, TheEditorOfAnOrganGivenNoThreadsShowsItsWholeSkinAndTheOrganGoes)
{
    ASSERT_TRUE (probe.isValid() && screen.isValid()) << "needs an X display";
    const Watchdog watchdog ("the organ given no threads to show its editor, close and unload");

    std::string error;
    auto library = loadLibrary (GetParam(), deliverablePath (GetParam()), error);
    ASSERT_NE (library, nullptr) << error;
    std::optional<threadstarts::Refusal> refusal;
    refusal.emplace (threadstarts::Refused::startsFromLibrary, deliverablePath (GetParam()));

    auto instance = library->createInstance();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->prepare (48000.0, 512));
    std::vector<std::vector<float>> block (2, std::vector<float> (512));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE (instance->process (block, 512, i == 0 ? std::vector<MidiEvent> { noteOn (60) } : std::vector<MidiEvent> {}));

    // Without JUCE's timer thread JUCE neither paints nor (VST2) shows the window: the editor is
    // opened and closed, and nothing may hang.
    instance->openEditorWindow();
    instance->idle (100);
    instance->closeEditorWindow();
    EXPECT_GT (refusal->refused(), 0u);

    refusal.reset();
    EXPECT_TRUE (isPainted (settledEditorPicture (*instance))) << "the editor's picture never settled";
    instance->closeEditorWindow();

    EXPECT_EQ (instance->hostContractBreaches(), "");
    instance.reset();
    library.reset();
}

INSTANTIATE_TEST_SUITE_P (Formats, EditorWithoutThreadsHostTest, testing::ValuesIn (editorFormats()), formatLabel);
} // namespace hosttest
