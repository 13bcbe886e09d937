// The organ's editor embedded in a host's X11 window through the gui extension (under a virtual
// X server): creation, sizes in physical pixels, resizing at the editor's aspect ratio, and
// repeated open and close.
#include "ClapHost.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <tuple>

namespace
{
using hosttest::ClapInstance;

// Each test starts with a freshly loaded library and one instance, but no editor yet. A fatal
// failure in SetUp skips the test body, though TearDown still runs and so must cope with a null
// instance.
struct EditorFixture : testing::Test
{
    void SetUp() override { open ({}); }

    // Called by SetUp, and again by a test that needs other host options. The old instance goes
    // before its library, and gui and plugin are fetched anew because the previous pointers die
    // with them.
    void open (const hosttest::ClapHostOptions& options)
    {
        instance.reset();
        library.reset();
        std::string error;
        library = hosttest::loadClapLibrary (CANTIFLORA_CLAP_PATH, error, options);
        ASSERT_NE (library, nullptr) << error;
        instance = library->createClapInstance();
        ASSERT_NE (instance, nullptr);
        gui = instance->extension<clapabi::clap_plugin_gui> (clapabi::CLAP_EXT_GUI);
        ASSERT_NE (gui, nullptr);
        plugin = &instance->clapPlugin();
    }

    void TearDown() override
    {
        if (instance != nullptr)
        {
            // Violations are read while the instance still exists, which covers what the whole
            // test did except its destruction.
            const auto violations = instance->notices().violations;
            EXPECT_TRUE (violations.empty()) << violations.front();
        }
        instance.reset();
        library.reset();
    }

    std::pair<std::uint32_t, std::uint32_t> size() const
    {
        std::uint32_t width = 0, height = 0;
        EXPECT_TRUE (gui->get_size (plugin, &width, &height));
        return { width, height };
    }

    // Keep the library above the instance: members are destroyed in reverse order, so the instance
    // goes first even without TearDown.
    std::unique_ptr<hosttest::ClapLibrary> library;
    std::unique_ptr<ClapInstance> instance;
    const clapabi::clap_plugin_gui* gui = nullptr;
    const clapabi::clap_plugin* plugin = nullptr;
};

TEST_F (EditorFixture, SupportsOnlyEmbeddedX11)
{
    const char* api = nullptr;
    // Starts as true, so the false expected below must have been written by the plug-in.
    bool isFloating = true;
    ASSERT_TRUE (gui->get_preferred_api (plugin, &api, &isFloating));
    EXPECT_STREQ (api, "x11");
    EXPECT_FALSE (isFloating);

    EXPECT_TRUE (gui->is_api_supported (plugin, "x11", false));
    EXPECT_FALSE (gui->is_api_supported (plugin, "x11", true));
    EXPECT_FALSE (gui->is_api_supported (plugin, "wayland", false));
    EXPECT_FALSE (gui->create (plugin, "wayland", false));
    EXPECT_FALSE (gui->create (plugin, "x11", true));
}

TEST_F (EditorFixture, CreatesShowsHidesAndDestroysInAHostWindow)
{
    // Counted before opening, since the editor's own descriptor can only be seen as an increase
    // over those already registered.
    const auto fdsBefore = instance->registeredFds().size();
    ASSERT_TRUE (instance->openEditor());
    // The editor's X11 connection is watched by the host as well.
    EXPECT_GT (instance->registeredFds().size(), fdsBefore);
    EXPECT_EQ (size(), std::make_pair (900u, 626u));

    // The editor's window is now a child of the host's window.
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int numChildren = 0;
    // Idling gives the plug-in time to handle its window events before the tree is read.
    instance->idle (100);
    ASSERT_TRUE (XQueryTree (display, instance->editorParentWindow(), &root, &parent, &children, &numChildren));
    EXPECT_EQ (numChildren, 1u);
    // Xlib allocates the child list and leaves the pointer null when there are no children; the
    // caller has to free it.
    if (children != nullptr)
        XFree (children);
    XCloseDisplay (display);

    EXPECT_TRUE (gui->hide (plugin));
    instance->idle (40);
    EXPECT_TRUE (gui->show (plugin));
    instance->idle (40);
    instance->closeEditor();

    // A second editor after the first is gone.
    ASSERT_TRUE (instance->openEditor());
    instance->idle (40);
    instance->closeEditor();
}

TEST_F (EditorFixture, ResizesWithinItsLimitsAtItsAspectRatio)
{
    // The editor is created without being given a parent window, and its sizes must work already
    // at this stage.
    ASSERT_TRUE (gui->create (plugin, "x11", false));
    ASSERT_TRUE (gui->set_scale (plugin, 1.0));
    EXPECT_TRUE (gui->can_resize (plugin));

    clapabi::clap_gui_resize_hints hints {};
    ASSERT_TRUE (gui->get_resize_hints (plugin, &hints));
    EXPECT_TRUE (hints.can_resize_horizontally);
    EXPECT_TRUE (hints.can_resize_vertically);
    EXPECT_TRUE (hints.preserve_aspect_ratio);
    // 450 : 313 is 900 : 626 divided by 2, the lowest whole numbers for that ratio.
    EXPECT_EQ (hints.aspect_ratio_width, 450u);
    EXPECT_EQ (hints.aspect_ratio_height, 313u);

    struct Case
    {
        std::uint32_t width, height, expectedWidth, expectedHeight;
    };
    // The editor allows 450 by 313 up to 1800 by 1252 at 900 : 626.
    const Case cases[] = {
        { 900, 626, 900, 626 },
        { 100, 100, 450, 313 },
        { 5000, 5000, 1800, 1252 },
        { 1350, 939, 1350, 939 },
        { 1350, 626, 900, 626 },
    };
    for (const auto& c : cases)
    {
        auto width = c.width;
        auto height = c.height;
        ASSERT_TRUE (gui->adjust_size (plugin, &width, &height));
        EXPECT_EQ (std::make_pair (width, height), std::make_pair (c.expectedWidth, c.expectedHeight)) << c.width << " x " << c.height;
    }

    ASSERT_TRUE (gui->set_size (plugin, 1350, 939));
    EXPECT_EQ (size(), std::make_pair (1350u, 939u));

    // A host scale of 2 doubles the physical size of the same editor.
    ASSERT_TRUE (gui->set_scale (plugin, 2.0));
    EXPECT_EQ (size(), std::make_pair (2700u, 1878u));
    EXPECT_FALSE (gui->set_scale (plugin, 0.0));

    gui->destroy (plugin);
    // With both pointers null, the call must notice that there is no editor before it writes a
    // size.
    EXPECT_FALSE (gui->get_size (plugin, nullptr, nullptr));
}
TEST_F (EditorFixture, ReopensAtTheSizeTheHostLeftItAt)
{
    // Sizes whose scale (width / 900) is not exact in binary: 1000 / 900 times 900 falls just
    // short of 1000, and 626 times it is 695.6.
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = { { 1000, 696 }, { 1100, 765 }, { 700, 487 }, { 1350, 939 } };
    for (const auto& [width, height] : sizes)
    {
        ASSERT_TRUE (gui->create (plugin, "x11", false));
        ASSERT_TRUE (gui->set_scale (plugin, 1.0));
        // adjust_size writes its answer over its arguments, so it gets copies and the originals
        // remain to compare with. A size that already fits must come back unchanged.
        auto adjustedWidth = width;
        auto adjustedHeight = height;
        ASSERT_TRUE (gui->adjust_size (plugin, &adjustedWidth, &adjustedHeight));
        ASSERT_EQ (std::make_pair (adjustedWidth, adjustedHeight), std::make_pair (width, height));
        ASSERT_TRUE (gui->set_size (plugin, width, height));
        EXPECT_EQ (size(), std::make_pair (width, height));
        gui->destroy (plugin);

        // The second editor belongs to the same plug-in instance and gets no set_size, so its size
        // can only come from what was kept when the first was destroyed. Setting the scale to 1.0
        // again must not alter it.
        ASSERT_TRUE (gui->create (plugin, "x11", false));
        ASSERT_TRUE (gui->set_scale (plugin, 1.0));
        EXPECT_EQ (size(), std::make_pair (width, height)) << "left at " << width << " x " << height;
        gui->destroy (plugin);
    }
}

TEST_F (EditorFixture, OpensAndClosesWithoutAHostTimer)
{
    hosttest::ClapHostOptions options;
    options.offerTimerSupport = false;
    options.offerPosixFdSupport = false;
    // SetUp has already loaded the library with the default host, so it is replaced here by one
    // without timer and descriptor support.
    open (options);

    // JUCE's queue runs on the plug-in's own thread; the host only waits.
    EXPECT_TRUE (instance->openAndCloseEditor (150));
    // A second round shows that closing the first editor left the plug-in's message thread able to
    // serve another.
    EXPECT_TRUE (instance->openAndCloseEditor (50));
}
} // namespace
