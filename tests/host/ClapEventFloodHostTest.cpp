// A CLAP host may send far more events in one process call than the adapter's MIDI room holds:
// every one of them is played, so no note sticks and the last events take effect.
#include "ClapHost.h"
#include "OrganHostFixture.h"

namespace hosttest
{
namespace
{
clapabi::clap_event_note noteEvent (bool isOn, int key, std::uint32_t time)
{
    clapabi::clap_event_note note {};
    note.header = { sizeof (note), time, clapabi::CLAP_CORE_EVENT_SPACE_ID, static_cast<std::uint16_t> (isOn ? clapabi::CLAP_EVENT_NOTE_ON : clapabi::CLAP_EVENT_NOTE_OFF), 0 };
    note.note_id = -1;
    note.port_index = 0;
    note.channel = 0;
    note.key = static_cast<std::int16_t> (key);
    note.velocity = 0.8;
    return note;
}

class ClapEventFloodHostTest : public OrganHostTest
{
protected:
    /** Peak of the last of numBlocks blocks of 512 samples, with events in the first. */
    float lastBlockPeak (int numBlocks, const std::vector<clapabi::clap_event_note>& notes)
    {
        auto& clap = dynamic_cast<ClapInstance&> (*instance);
        std::vector<const clapabi::clap_event_header*> events;
        for (const auto& note : notes)
            events.push_back (&note.header);

        std::vector<std::vector<float>> block;
        for (int i = 0; i < numBlocks; ++i)
            EXPECT_EQ (clap.processEvents (block, 512, i == 0 ? events : std::vector<const clapabi::clap_event_header*> {}), clapabi::CLAP_PROCESS_CONTINUE);
        return peak (block[0]);
    }
};

TEST_P (ClapEventFloodHostTest, EveryEventOfAFloodIsPlayed)
{
    ASSERT_TRUE (instance->prepare (44100.0, 512));
    plainOrgan();

    // A chord that starts the block, 20000 notes that start and end at once, the chord's end near
    // the block's end, and last one note that stays down.
    std::vector<clapabi::clap_event_note> notes;
    for (int key = 60; key < 72; ++key)
        notes.push_back (noteEvent (true, key, 0));
    for (int i = 0; i < 10000; ++i)
    {
        const auto time = static_cast<std::uint32_t> (i / 20);
        notes.push_back (noteEvent (true, 48 + i % 24, time));
        notes.push_back (noteEvent (false, 48 + i % 24, time));
    }
    for (int key = 60; key < 72; ++key)
        notes.push_back (noteEvent (false, key, 510));
    notes.push_back (noteEvent (true, 84, 511));

    EXPECT_GT (lastBlockPeak (40, notes), 1.0e-3f) << "the last note-on was lost";
    EXPECT_LT (lastBlockPeak (100, { noteEvent (false, 84, 0) }), 1.0e-4f) << "a note sticks";
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Formats, ClapEventFloodHostTest, testing::Values (Format::clap), formatLabel);
} // namespace hosttest
