// The FX page of the organ's editor through both deliverables on a virtual X display: a click on
// the FX page button and a real drag of the FLANGER tile to the front (xdotool) reach the render
// at once and the state chunk keeps the page and the new pedal order.
#include "EditorOrganHostFixture.h"
#include "HostChunkAttributes.h"
#include "ScopedDataHome.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace hosttest
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
/** Blocks of silence before the chord: the pedals' ramps settle, their sweeps run on alike. */
constexpr int settleBlocks = 16;
constexpr int chordBlocks = 60;

/** The chunk with the pedal order put back to echo, phaser, flanger. */
std::vector<std::uint8_t> withFirstOrder (std::vector<std::uint8_t> chunk)
{
    std::string text (chunk.begin(), chunk.end());
    for (const char position : { '0', '1', '2' })
    {
        const auto at = text.find (std::string (" Module") + position + "=\"");
        if (at == std::string::npos)
            return {};
        text[at + 10] = position;
    }
    return { text.begin(), text.end() };
}

double largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    double largest = 0.0;
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        largest = std::max (largest, std::abs (static_cast<double> (a[i] - b[i])));
    return largest;
}

class PedalOrderEditorHostTest : public EditorOrganHostTest
{
protected:
    /** The phaser and the flanger on and plainly heard; the echo, whose delay wanders at random,
        off. Their order decides whether the flanger sweeps the phaser's notches or the other way. */
    void pedalsOn()
    {
        plainOrgan();
        for (const char* name : { "Phaser Enable", "Flanger Enable" })
            set (name, 1.0);
        for (const char* name : { "Phaser Mix", "Flanger Mix", "Flanger Regen" })
            set (name, 0.5);
        set ("Phaser Feedback", 0.9);
    }

    std::vector<float> playChord()
    {
        render (settleBlocks, blockSize);
        return render (chordBlocks, blockSize, { noteOn (48), noteOn (55), noteOn (60) })[0];
    }

    std::vector<std::string> moveTo (int x, int y) const { return { "mousemove", "--window", std::to_string (editorWindow), std::to_string (x), std::to_string (y) }; }

    ScopedDataHome dataHome { "pedal-order" };
};

TEST_P (PedalOrderEditorHostTest, ATileDraggedToTheFrontIsHeardAtOnceAndKeptInTheChunk)
{
    // The pedals set up once; every instance below starts from this state.
    pedalsOn();
    const auto pedalsState = instance->saveState();
    ASSERT_EQ (attribute (pedalsState, "Module0") + attribute (pedalsState, "Module1") + attribute (pedalsState, "Module2"), "012");

    freshInstance();
    ASSERT_TRUE (instance->prepare (sampleRate, blockSize));
    instance->loadState (pedalsState);
    render (settleBlocks, blockSize);

    openEditor();
    ASSERT_EQ (instance->editorSize(), (std::pair<int, int> (900, 626)));
    HostEdits told = instance->takeHostEdits();

    // The FX page button, then the FLANGER tile (the third, at 563, 465 in the window) taken by
    // the picture below its knobs and dragged left until its left edge is past half the first slot.
    auto commands = moveTo (18, 597);
    commands.insert (commands.end(), { "click", "1" });
    ASSERT_TRUE (play (commands));
    ASSERT_TRUE (idleUntil ([this] { return attribute (instance->saveState(), "Page") == "2"; })) << "the FX page does not open";
    const int x = 678, y = 600;
    commands = moveTo (x, y);
    commands.insert (commands.end(), { "mousedown", "1", "sleep", "0.1" });
    constexpr int steps = 12;
    for (int step = 1; step <= steps; ++step)
    {
        const auto move = moveTo (x - 480 * step / steps, y);
        commands.insert (commands.end(), move.begin(), move.end());
        commands.insert (commands.end(), { "sleep", "0.05" });
    }
    commands.insert (commands.end(), { "sleep", "0.1", "mouseup", "1" });
    ASSERT_TRUE (play (commands));
    const auto order = [this] {
        const auto chunk = instance->saveState();
        return attribute (chunk, "Module0") + attribute (chunk, "Module1") + attribute (chunk, "Module2");
    };
    EXPECT_TRUE (idleUntil ([&] { return order() == "201"; })) << order();

    // The new order is a change of the project, which the host hears of once (CLAP: a dirty mark,
    // VST2: a display update); the page shown is none.
    const auto stateReports = [&] {
        told += instance->takeHostEdits();
        return told.dirtyMarks + told.displayUpdates;
    };
    EXPECT_TRUE (idleUntil ([&] { return stateReports() > 0; })) << "the host never heard of the new order";
    instance->idle (200);
    EXPECT_EQ (stateReports(), 1);

    if (const char* folder = std::getenv ("CANTIFLORA_SNAPSHOT_DIR"); folder != nullptr)
    {
        EXPECT_TRUE (probe.savePng (instance->editorHostWindow(), std::string (folder) + "/editor-flanger-first-" + formatName (GetParam()) + ".png"));
    }

    const auto chunk = instance->saveState();
    EXPECT_EQ (attribute (chunk, "Page"), "2");
    EXPECT_EQ (attribute (chunk, "Module0") + attribute (chunk, "Module1") + attribute (chunk, "Module2"), "201");
    const auto dragged = playChord();
    instance->closeEditorWindow();
    ASSERT_GT (peak (dragged), 0.01f);

    // Fresh instances from the same state, one with the dragged order, one with the first.
    std::vector<std::vector<float>> renders;
    for (const auto& state : { chunk, withFirstOrder (chunk) })
    {
        ASSERT_FALSE (state.empty());
        freshInstance();
        ASSERT_TRUE (instance->prepare (sampleRate, blockSize));
        instance->loadState (state);
        render (settleBlocks, blockSize);
        renders.push_back (playChord());
    }
    const double toSameOrder = largestDifference (dragged, renders[0]);
    const double toFirstOrder = largestDifference (dragged, renders[1]);
    // Only the flanger's noise (a few 1e-4 at most) tells the dragged instance from a fresh one
    // with its order; the other order is heard plainly.
    EXPECT_LT (toSameOrder, 2.0e-3) << "against the first order: " << toFirstOrder;
    EXPECT_GT (toFirstOrder, 4.0e-3) << "against the same order: " << toSameOrder;
}

INSTANTIATE_TEST_SUITE_P (Formats, PedalOrderEditorHostTest, testing::ValuesIn (editorFormats()), formatLabel);
} // namespace
} // namespace hosttest
