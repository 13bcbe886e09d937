// The host's reset through the CLAP deliverable, measured on rendered audio: a key pressed at the
// first sample of the block after it sounds (CLAP note events and MIDI alike), the sustain pedal
// it met is let go, so a key pressed and released after it ends, and the reverb's tail of what
// sounded before it is not heard after it.
#include "ClapHost.h"
#include "OrganHostFixture.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace hosttest::resetsound
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr float sounding = 0.01f;
constexpr float silent = 1.0e-5f;

using Blocks = std::vector<std::vector<float>>;

float peakFrom (const Blocks& channels, int fromBlock, int toBlock)
{
    float result = 0.0f;
    for (const auto& channel : channels)
        for (auto i = static_cast<size_t> (fromBlock * blockSize); i < std::min (channel.size(), static_cast<size_t> (toBlock * blockSize)); ++i)
            result = std::max (result, std::abs (channel[i]));
    return result;
}

class ClapResetSoundHostTest : public OrganHostTest
{
protected:
    ClapInstance& clap() { return dynamic_cast<ClapInstance&> (*instance); }

    /** A prepared plain organ with a 12.5 ms release (5000 ms x 0.05^2), its ramps settled. */
    void preparePlainOrgan()
    {
        ASSERT_TRUE (instance->prepare (sampleRate, blockSize));
        plainOrgan();
        set ("Release", 0.05);
        render (4, blockSize);
    }

    /** One block with a note-on of key at sample offset at, as a CLAP note event or as MIDI. */
    void pressInOneBlock (int key, std::uint32_t at, bool asMidi)
    {
        std::deque<clapabi::clap_event_note> notes;
        std::deque<clapabi::clap_event_midi> midis;
        const clapabi::clap_event_header* event = nullptr;
        if (asMidi)
        {
            auto& midi = midis.emplace_back();
            midi.header = { sizeof (midi), at, clapabi::CLAP_CORE_EVENT_SPACE_ID, clapabi::CLAP_EVENT_MIDI, 0 };
            midi.port_index = 0;
            midi.data[0] = 0x90;
            midi.data[1] = static_cast<std::uint8_t> (key);
            midi.data[2] = 100;
            event = &midi.header;
        }
        else
        {
            auto& note = notes.emplace_back();
            note.header = { sizeof (note), at, clapabi::CLAP_CORE_EVENT_SPACE_ID, clapabi::CLAP_EVENT_NOTE_ON, 0 };
            note.note_id = -1;
            note.port_index = 0;
            note.channel = 0;
            note.key = static_cast<std::int16_t> (key);
            note.velocity = 0.8;
            event = &note.header;
        }
        std::vector<std::vector<float>> outputs (2);
        ASSERT_EQ (clap().processEvents (outputs, blockSize, { event }), clapabi::CLAP_PROCESS_CONTINUE);
    }
};

TEST_P (ClapResetSoundHostTest, AKeyPressedInTheFirstBlockAfterAResetSounds)
{
    struct Case
    {
        const char* name;
        bool asMidi;
        std::uint32_t at;
    };
    const Case cases[] = {
        { "a note event at the first sample", false, 0 },
        { "a MIDI note-on at the first sample", true, 0 },
        { "a note event at the second sample", false, 1 },
        { "a MIDI note-on at the second sample", true, 1 },
    };

    preparePlainOrgan();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        clap().resetPlugin();
        pressInOneBlock (60, c.at, c.asMidi);
        const auto held = render (20, blockSize);
        EXPECT_GT (peakFrom (held, 10, 20), sounding) << "the key pressed after the reset is missing";

        const auto released = render (20, blockSize, { noteOff (60) });
        EXPECT_LT (peakFrom (released, 10, 20), silent) << "the key sounds on after its note-off";
    }
}

TEST_P (ClapResetSoundHostTest, AResetLetsTheSustainPedalUp)
{
    // Whatever channel held the pedal down, a key pressed and released after the reset ends.
    for (const int channel : { 0, 9 })
    {
        SCOPED_TRACE (channel);
        freshInstance();
        preparePlainOrgan();
        render (2, blockSize, { { 0, static_cast<std::uint8_t> (0xb0 | channel), 64, 127 } });
        clap().resetPlugin();
        render (2, blockSize);

        const auto held = render (10, blockSize, { noteOn (64) });
        ASSERT_GT (peakFrom (held, 5, 10), sounding);
        const auto released = render (40, blockSize, { noteOff (64) });
        EXPECT_LT (peakFrom (released, 20, 40), silent) << "the key released after the reset sounds on: the pedal holds it";
    }
}

TEST_P (ClapResetSoundHostTest, TheReverbsTailOfWhatSoundedBeforeIsNotHeardAfterIt)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> switchedOn;
    };
    const Case cases[] = {
        { "the reverb", { "Reverb" } },
        { "the reverb through the speaker cabinet", { "Reverb", "Speakers" } },
    };
    // 0.1 to 0.4 s after the reset (or where it would have been).
    constexpr int tailFrom = 19;
    constexpr int tailTo = 75;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto tailAfter = [&] (bool withReset) {
            freshInstance();
            preparePlainOrgan();
            for (const char* name : c.switchedOn)
                set (name, 1.0);
            render (4, blockSize);
            render (40, blockSize, { noteOn (48), noteOn (55), noteOn (60) });
            // The keys have died away (12.5 ms) when the reset comes: only the tail sounds.
            render (10, blockSize, { noteOff (48), noteOff (55), noteOff (60) });
            if (withReset)
                clap().resetPlugin();
            return peakFrom (render (tailTo, blockSize), tailFrom, tailTo);
        };

        ASSERT_GT (tailAfter (false), sounding) << "no reverb tail to end";
        EXPECT_LT (tailAfter (true), silent) << "the reverb's tail sounds on after the reset";
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, ClapResetSoundHostTest, testing::Values (Format::clap), formatLabel);
} // namespace
} // namespace hosttest::resetsound
