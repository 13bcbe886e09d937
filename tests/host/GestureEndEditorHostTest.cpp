// A knob's drag that the host cuts short, through both deliverables on a virtual X display: the
// pointer (XTest) presses on the Volume knob and drags it, and while the button is still down the
// host closes the editor, hides it, or destroys its own window (the pointer's grab goes with the
// window, and the release goes elsewhere), or, in VST2, closes the effect itself. Whatever the host
// did, every gesture the editor began reaches the host's end: as many ends as begins.
#include "ClapHost.h"
#include "EditorOnScreen.h"
#include "HostFixture.h"
#include "ScopedDataHome.h"
#include "Vst2Host.h"
#include "X11EditorProbe.h"
#include "XTestHand.h"

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <tuple>

namespace hosttest
{
namespace
{
/** The middle of the Volume knob in the editor. */
constexpr int volumeX = 562, volumeY = 336;

/** What the host does while the drag's button is down. */
struct Interruption
{
    const char* name;
    /** The editor is still open after it (the host closes it at the end of the test). */
    bool editorStaysOpen;
    /** Only a VST2 host can do it. */
    bool isVst2Only = false;
};

const Interruption interruptions[] = {
    { "EditorClosed", false },
    // CLAP: gui.hide; the host's window is unmapped in both formats, as a host hides its editor.
    { "EditorHidden", true },
    // The window manager closed the host's window; the editor goes only later.
    { "HostWindowDestroyed", true },
    // effClose with the editor open, as a host that deletes the plug-in; a CLAP host must destroy
    // the GUI first, which the first case covers.
    { "EffectClosed", false, true },
};

using Case = std::tuple<Format, size_t>;

std::string caseName (const testing::TestParamInfo<Case>& info)
{
    return std::string (formatName (std::get<0> (info.param))) + "_" + interruptions[std::get<1> (info.param)].name;
}

class GestureEndEditorHostTest : public testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (probe.isValid()) << "needs an X display";
        std::string error;
        library = loadLibrary (format(), deliverablePath (format()), error);
        ASSERT_NE (library, nullptr) << error;
        instance = library->createInstance();
        ASSERT_NE (instance, nullptr);
    }

    void TearDown() override
    {
        // The button is let go whatever happened.
        if (hand.isValid())
            hand.button (1, false);
        if (instance != nullptr)
        {
            instance->closeEditorWindow();
            EXPECT_EQ (instance->hostContractBreaches(), "");
        }
        instance.reset();
        library.reset();
    }

    template <typename Condition>
    bool idleUntil (Condition ready)
    {
        return hosttest::idleUntil (*instance, ready);
    }

    int indexOf (const std::string& name)
    {
        for (int i = 0; i < instance->numParameters(); ++i)
            if (instance->parameterInfo (i).name == name)
                return i;
        return -1;
    }

    Format format() const { return std::get<0> (GetParam()); }
    const Interruption& interruption() const { return interruptions[std::get<1> (GetParam())]; }

    /** What the host heard so far, added up. */
    HostEdits heard()
    {
        told += instance->takeHostEdits();
        return told;
    }

    /** Hides the editor as the host does: CLAP's gui.hide, and the host's window unmapped. */
    void hideEditor()
    {
        if (auto* clap = dynamic_cast<ClapInstance*> (instance.get()))
        {
            const auto* gui = clap->extension<clapabi::clap_plugin_gui> (clapabi::CLAP_EXT_GUI);
            ASSERT_NE (gui, nullptr);
            EXPECT_TRUE (gui->hide (&clap->clapPlugin()));
        }
        Display* display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);
        XUnmapWindow (display, instance->editorHostWindow());
        XSync (display, False);
        XCloseDisplay (display);
    }

    ScopedDataHome dataHome { "gesture-end" };
    X11EditorProbe probe;
    XTestHand hand;
    std::unique_ptr<PluginLibrary> library;
    std::unique_ptr<PluginInstance> instance;
    unsigned long editorWindow = 0;
    HostEdits told;
};

TEST_P (GestureEndEditorHostTest, EveryGestureTheEditorBeganEndsWhenTheHostCutsADragShort)
{
    ASSERT_TRUE (hand.isValid()) << "needs the XTest extension";
    if (interruption().isVst2Only && ! isVst2 (format()))
        GTEST_SKIP() << "only a VST2 host deletes the plug-in with its editor open";
    const int volume = indexOf ("Volume");
    ASSERT_GE (volume, 0);
    instance->setParameterNormalised (volume, 0.3);
    ASSERT_TRUE (instance->prepare (48000.0, 256));
    editorWindow = openEditorOnScreen (*instance, probe);
    ASSERT_NE (editorWindow, 0u) << "the editor did not come on the screen";
    heard();
    told = {};

    // The button goes down on the knob and drags it upward in steps, as a hand does, and stays
    // down: the host hears the gesture begin and the value move.
    ASSERT_TRUE (hand.moveTo (editorWindow, volumeX, volumeY));
    hand.button (1, true);
    for (int step = 1; step <= 8; ++step)
    {
        ASSERT_TRUE (hand.moveTo (editorWindow, volumeX, volumeY - 5 * step));
        instance->idle (30);
    }
    ASSERT_TRUE (idleUntil ([&] { return instance->parameterNormalised (volume) > 0.35 && heard().gesturesBegun > 0; }))
        << "the drag did not reach the host: " << instance->parameterNormalised (volume) << ", " << told.gesturesBegun << " begun";
    EXPECT_EQ (heard().gesturesEnded, 0) << "the drag ended while the button was down";

    switch (std::get<1> (GetParam()))
    {
        case 0:
            instance->closeEditorWindow();
            break;
        case 1:
            hideEditor();
            break;
        case 2:
            instance->destroyEditorHostWindow();
            break;
        default:
            // Every end is heard by the time effClose returns: nothing of the effect's comes later.
            {
                dynamic_cast<Vst2PluginInstance&> (*instance).closeEffect();
                const auto whenClosed = heard();
                EXPECT_EQ (whenClosed.gesturesEnded, whenClosed.gesturesBegun) << "when effClose returned";
                break;
            }
    }
    // The release comes after, and reaches no window of the editor's.
    hand.button (1, false);

    EXPECT_TRUE (idleUntil ([&] { return heard().gesturesEnded >= heard().gesturesBegun; }))
        << told.gesturesBegun << " gestures begun, " << told.gesturesEnded << " ended";
    if (interruption().editorStaysOpen)
        instance->closeEditorWindow();
    instance->idle (100);
    const auto all = heard();
    EXPECT_GE (all.gesturesBegun, 1);
    EXPECT_EQ (all.gesturesEnded, all.gesturesBegun);
}

INSTANTIATE_TEST_SUITE_P (Interruptions,
                          GestureEndEditorHostTest,
                          testing::Combine (testing::ValuesIn (editorFormats()), testing::Range (size_t { 0 }, std::size (interruptions))),
                          caseName);
} // namespace
} // namespace hosttest
