// The adapter's embedded editor with the probe's editor behind it (under a virtual X server):
// the editor's own size changes reach the host as resize requests.
#include "ClapAdapterFixture.h"

namespace
{
TEST_F (ClapAdapterFixture, AsksTheHostToResizeWhenTheEditorResizesItself)
{
    ASSERT_TRUE (instance->openEditor());
    const auto* gui = instance->extension<clapabi::clap_plugin_gui> (clapabi::CLAP_EXT_GUI);

    clapabi::clap_gui_resize_hints hints{};
    ASSERT_TRUE (gui->get_resize_hints (plugin, &hints));
    EXPECT_EQ (std::make_pair (hints.aspect_ratio_width, hints.aspect_ratio_height), std::make_pair (4u, 3u));

    auto* editor = probe->getActiveEditor();
    ASSERT_NE (editor, nullptr);
    editor->setSize (600, 450);
    EXPECT_EQ (instance->notices().resizeRequests, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{ { 600, 450 } }));

    // Sizes the host sets are not echoed back as requests.
    ASSERT_TRUE (gui->set_size (plugin, 800, 600));
    EXPECT_EQ (editor->getWidth(), 800);
    EXPECT_EQ (instance->notices().resizeRequests.size(), 1u);
    instance->closeEditor();
    EXPECT_EQ (probe->getActiveEditor(), nullptr);
}
} // namespace
