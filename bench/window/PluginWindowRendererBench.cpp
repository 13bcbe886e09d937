// The two renderers the editor can paint with, on the display the program runs on: the framework's
// own (the window painted in software into an image that is put on the screen) and an OpenGL
// context attached to the plug-in window as the "QM-AccelerateGUI" option attaches it (JUCE then
// paints the window into a texture on its render thread and draws that). The editor sits in a
// top-level window, as in a host, at scale 1 (900 x 626). Argument 0 is the framework's
// renderer, 1 OpenGL; per renderer:
// - the time reported: one full paint, from a repaint of the whole plug-in window to its whole
//   area drawn on the screen (X Damage; drawing into the OpenGL context's own window counts);
// - firstPictureMs: from the window put on the screen to its whole area drawn there (for OpenGL,
//   making the context on the display and its first frame);
// - idleCpuMsPerS: the processor time of the whole process (its render thread included) over one
//   second with nothing moving, once the window has settled, and idleDrawings, the drawings that
//   reached the screen meanwhile.
// Under xvfb-run, whose GLX is Mesa's llvmpipe, the OpenGL figures are those of a renderer drawn
// in software. Medians of 7 repetitions (10 paints each) on the 8-core development machine shared
// with other builds, two runs at a load of about 8 and three at 30-40:
//
// |                    | framework, load 8 | OpenGL, load 8 | framework, load 30-40 | OpenGL, load 30-40 |
// |--------------------|------------------:|---------------:|----------------------:|-------------------:|
// | one full paint     |        19.3-20.0 ms |   23.4-31.2 ms |          20.5-21.5 ms |       41.6-51.5 ms |
// | firstPictureMs     |             44-48 |        402-606 |                 70-87 |          1021-1162 |
// | idleCpuMsPerS      |             20-24 |          20-36 |                 28-33 |              29-39 |
// | idleDrawings       |                 0 |              0 |                     0 |                  0 |
//
// So on a software OpenGL the framework's renderer paints the whole window faster, shows the first
// picture an order of magnitude sooner and costs no more while idle.
#include "BenchDataFolder.h"
#include "controls/VirtualDisplay.h"
#include "window/CantifloraEditor.h"
#include "window/CantifloraPluginWindow.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <memory>

// After the framework's headers, which X11's macros ("None", "KeyPress") would break.
#include "ScreenDamage.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using Clock = std::chrono::steady_clock;

constexpr double waitLimitMs = 10000.0;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

double processCpuMs()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto ms = [] (const timeval& t) { return static_cast<double> (t.tv_sec) * 1000.0 + static_cast<double> (t.tv_usec) / 1000.0; };
    return ms (usage.ru_utime) + ms (usage.ru_stime);
}

/** Dispatches the message loop, blocking while nothing is waiting, for milliseconds. */
void runMessageLoopFor (int milliseconds)
{
    bool done = false;
    juce::Timer::callAfterDelay (milliseconds, [&done] { done = true; });
    while (! done)
        juce::dispatchNextMessageOnSystemQueue (false);
}

/** Dispatches what the message loop holds and reads what reached the screen, until damage covers
    width by height pixels (or a generous bound passes); the milliseconds that took. */
double runUntilDrawn (editorbench::ScreenDamage& damage, int width, int height)
{
    const auto start = Clock::now();
    while (! damage.covers (width, height) && millisecondsSince (start) < waitLimitMs)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        damage.take (1);
    }
    return millisecondsSince (start);
}

/** The top-level window holding the editor. */
class HostWindow final : public juce::Component
{
public:
    explicit HostWindow (juce::AudioProcessorEditor& editor)
    {
        setOpaque (true);
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

void paintWithRenderer (benchmark::State& state)
{
    BenchDataFolder data;
    const controlstest::VirtualDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    // A fresh data folder leaves the option off: the window attaches no context of its own.
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    auto& window = dynamic_cast<CantifloraEditor&> (*editor).getPluginWindow();
    HostWindow host (*editor);

    juce::OpenGLContext context;
    const bool isOpenGL = state.range (0) != 0;
    if (isOpenGL)
    {
        context.setMultisamplingEnabled (true);
        context.attachTo (window);
    }

    editorbench::ScreenDamage damage;
    if (! damage.isValid())
    {
        state.SkipWithError ("no X Damage on this display");
        return;
    }
    const auto opened = Clock::now();
    host.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    host.setVisible (true);
    damage.watch (reinterpret_cast<unsigned long> (host.getWindowHandle()));
    runUntilDrawn (damage, host.getWidth(), host.getHeight());
    const double firstPictureMs = millisecondsSince (opened);

    // Let the opening settle: the delayed lock application, the first save.
    runMessageLoopFor (1500);

    for (auto _ : state)
    {
        damage.restart();
        window.repaint();
        state.SetIterationTime (runUntilDrawn (damage, host.getWidth(), host.getHeight()) / 1000.0);
    }

    damage.restart();
    const auto cpuBefore = processCpuMs();
    runMessageLoopFor (1000);
    state.counters["idleCpuMsPerS"] = processCpuMs() - cpuBefore;
    damage.take (0);
    state.counters["idleDrawings"] = damage.drawings();
    state.counters["firstPictureMs"] = firstPictureMs;

    damage.unwatch();
    context.detach();
    host.removeFromDesktop();
    host.removeChildComponent (editor.get());
    editor.reset();
    processor.reset();
}

BENCHMARK (paintWithRenderer)->ArgName ("openGL")->Arg (0)->Arg (1)->UseManualTime()->Iterations (10)->Repetitions (7)->Unit (benchmark::kMillisecond)->ReportAggregatesOnly (true);
} // namespace
