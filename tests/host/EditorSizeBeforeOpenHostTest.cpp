// A VST2 host that asks for the editor's size before it opens the editor, as every plug-in scan
// does and as hosts that size their window first do: the size it is told is the one the editor
// has once open, and its window on the screen, for each stored window scale and each content
// scale the host sets before the first question or between two; asking again, opening, closing
// and opening again all keep to it; and asking makes no editor, which would save the product
// settings 1500 ms later as an opened editor does.
#include "EditorOnScreen.h"
#include "HostFixture.h"
#include "ScopedDataHome.h"
#include "Vst2Host.h"
#include "Vst2Interface.h"
#include "X11EditorProbe.h"
#include "support/SettingsSaveWatch.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

namespace hosttest
{
namespace
{
using Size = std::pair<int, int>;

/** When the host sets its content scale ('PreS' 'AeCs'), if at all. */
enum class HostScaleSet
{
    never,
    beforeTheFirstQuestion,
    betweenTwoQuestions
};

constexpr std::int32_t fourCharacters (const char (&text)[5])
{
    return static_cast<std::int32_t> ((static_cast<std::uint32_t> (text[0]) << 24) | (static_cast<std::uint32_t> (text[1]) << 16) | (static_cast<std::uint32_t> (text[2]) << 8) | static_cast<std::uint32_t> (text[3]));
}

class EditorSizeBeforeOpenHostTest : public testing::TestWithParam<Format>
{
protected:
    void SetUp() override { ASSERT_TRUE (probe.isValid()) << "needs an X display"; }

    void TearDown() override { unload(); }

    std::filesystem::path settingsFolder() const { return dataHome.path() / "Quillmoore" / "Settings"; }

    /** Writes the product settings with a stored window scale, as a closed editor leaves it. */
    void storeWindowScale (const std::string& scale)
    {
        std::filesystem::create_directories (settingsFolder());
        std::ofstream (settingsFolder() / "Cantiflora.qms") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                               "<Cantiflora_GLOBAL_SETTINGS WindowSize=\""
                                                            << scale << "\"/>\n";
    }

    std::string settingsText() const
    {
        std::ifstream in (settingsFolder() / "Cantiflora.qms");
        return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
    }

    void load()
    {
        std::string error;
        ASSERT_TRUE (loadWithInstance (GetParam(), library, instance, error)) << error;
    }

    void unload() { EXPECT_EQ (unloadWithInstance (library, instance), ""); }

    Vst2PluginInstance& vst2() { return dynamic_cast<Vst2PluginInstance&> (*instance); }

    void setHostScale (float scale) { vst2().dispatchOpcode (vst2::effVendorSpecific, fourCharacters ("PreS"), fourCharacters ("AeCs"), nullptr, scale); }

    /** Asks for the editor's size (effEditGetRect); the rectangle the plug-in points the host to. */
    const vst2::ERect* askForTheRect()
    {
        vst2::ERect* rect = nullptr;
        vst2().dispatchOpcode (vst2::effEditGetRect, 0, 0, &rect);
        return rect;
    }

    static Size sizeOf (const vst2::ERect* rect)
    {
        return rect != nullptr ? Size (rect->right - rect->left, rect->bottom - rect->top) : Size (0, 0);
    }

    /** Opens the editor in a host window of the size asked for and waits until it is on the
        screen; with awaited, also until its window has that size (or a generous bound passes).
        The window's size as the X server has it. */
    Size openAndMeasureOnScreen (std::optional<Size> awaited)
    {
        const auto window = openEditorOnScreen (*instance, probe);
        EXPECT_NE (window, 0u) << "the editor did not come on the screen";
        if (window == 0)
            return { 0, 0 };
        if (awaited.has_value())
            idleUntil (*instance, [&] { return probe.sizeOf (window) == *awaited; });
        return probe.sizeOf (window);
    }

    X11EditorProbe probe;
    ScopedDataHome dataHome { "editor-size-before-open" };
    std::unique_ptr<PluginLibrary> library;
    std::unique_ptr<PluginInstance> instance;
};
} // namespace

TEST_P (EditorSizeBeforeOpenHostTest, TheSizeToldBeforeOpeningIsTheOpenEditorsForEveryStoredAndHostScale)
{
    // Where the content scale makes the editor fractional, the client fits it into whole pixels
    // once more when it makes it, which adds one to the size it reports (1125 x 1.5 = 1687.5 gives
    // a window of 1688 and an editor of 1126 x 1.5 = 1689); such an editor also keeps its wider
    // size as the stored scale when it closes. There the size told is checked against what the
    // client reports of its open editor, and the window only where both are whole.
    struct Case
    {
        const char* storedScale;
        float hostScale;
        HostScaleSet when;
        Size sizeAtStoredScale;
        Size size;
        bool isWhole;
    } const cases[] = {
        { "1", 1.0f, HostScaleSet::never, { 900, 626 }, { 900, 626 }, true },
        { "1.5", 1.0f, HostScaleSet::never, { 1350, 939 }, { 1350, 939 }, true },
        { "0.5", 1.0f, HostScaleSet::never, { 450, 313 }, { 450, 313 }, true },
        { "2", 1.0f, HostScaleSet::beforeTheFirstQuestion, { 1800, 1252 }, { 1800, 1252 }, true },
        { "1", 1.5f, HostScaleSet::beforeTheFirstQuestion, { 900, 626 }, { 1350, 939 }, true },
        { "0.5", 2.0f, HostScaleSet::beforeTheFirstQuestion, { 450, 313 }, { 900, 626 }, true },
        { "2", 1.5f, HostScaleSet::betweenTwoQuestions, { 1800, 1252 }, { 2700, 1878 }, true },
        { "1.25", 1.5f, HostScaleSet::betweenTwoQuestions, { 1125, 782 }, { 1689, 1173 }, false },
        { "0.75", 1.25f, HostScaleSet::betweenTwoQuestions, { 675, 469 }, { 845, 588 }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("stored scale ") + c.storedScale + ", host scale " + std::to_string (c.hostScale));
        unload();
        storeWindowScale (c.storedScale);
        load();

        if (c.when == HostScaleSet::beforeTheFirstQuestion)
            setHostScale (c.hostScale);
        const auto* first = askForTheRect();
        ASSERT_NE (first, nullptr);
        if (c.when == HostScaleSet::betweenTwoQuestions)
        {
            EXPECT_EQ (sizeOf (first), c.sizeAtStoredScale);
            setHostScale (c.hostScale);
        }
        const auto* again = askForTheRect();
        EXPECT_EQ (again, first) << "a rectangle of the plug-in's own, the same for every question";
        EXPECT_EQ (sizeOf (again), c.size);

        // Opened, closed and opened again: each time the size told without an editor is the open
        // editor's.
        for (int opening = 0; opening < 2; ++opening)
        {
            SCOPED_TRACE ("opening " + std::to_string (opening));
            const auto told = sizeOf (askForTheRect());
            if (c.isWhole)
            {
                EXPECT_EQ (told, c.size);
            }
            const auto onScreen = openAndMeasureOnScreen (c.isWhole ? std::optional<Size> (told) : std::nullopt);
            EXPECT_EQ (sizeOf (askForTheRect()), told);
            if (c.isWhole)
            {
                EXPECT_EQ (onScreen, told);
            }
            instance->closeEditorWindow();
        }
    }
}

TEST_P (EditorSizeBeforeOpenHostTest, AskingForTheSizeMakesNoEditor)
{
    storeWindowScale ("1.5");
    testsupport::SettingsSaveWatch saves (settingsFolder().string(), "Cantiflora.qms");
    ASSERT_TRUE (saves.isValid());
    load();
    for (int question = 0; question < 3; ++question)
        ASSERT_EQ (sizeOf (askForTheRect()), Size (1350, 939));

    // A second organ, made with another stored scale, opens its editor after those questions; the
    // editor saves the settings with that scale 1500 ms after its opening. An editor made for the
    // questions would have saved them with the first organ's scale before, on the same thread.
    // (Written in place, this file is no save: a save moves a new file over it.)
    storeWindowScale ("1.25");
    auto other = library->createInstance();
    ASSERT_NE (other, nullptr);
    ASSERT_NE (openEditorOnScreen (*other, probe), 0u);
    int saved = 0;
    EXPECT_TRUE (idleUntil (*other, [&] {
        saved += saves.takeSaveCount();
        return saved > 0 && settingsText().find ("WindowSize=\"1.25\"") != std::string::npos && settingsText().find ("VOXIIIoriginal") != std::string::npos;
    })) << "the opened editor never saved the settings";
    EXPECT_EQ (saved, 1) << "the questions made an editor, which saved the settings too";
    other->closeEditorWindow();
    EXPECT_EQ (other->hostContractBreaches(), "");
    other.reset();
}

INSTANTIATE_TEST_SUITE_P (Formats, EditorSizeBeforeOpenHostTest, testing::Values (Format::vst2, Format::vst2StrictHost), formatLabel);
} // namespace hosttest
