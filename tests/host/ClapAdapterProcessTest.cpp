// The adapter's process call: host events to MIDI at their offsets, blocks longer than prepared,
// output ports of other widths, the transport, and no allocation on the audio thread.
#include "AllocationWatch.h"
#include "ClapAdapterFixture.h"

#include <ClapRenderer.h>

namespace
{
using clapadapter::ClapRenderer;
using Midi = std::array<int, 5>;
using Outputs = std::vector<std::vector<float>>;

// Ten events go in and seven messages must come out, so the three dropped ones are checked by
// their absence from the list. An event that is dropped does not fail the call: the status is
// still CONTINUE.
TEST_F (ClapAdapterFixture, NoteAndMidiEventsReachTheProcessorAtTheirOffsets)
{
    ASSERT_TRUE (instance->prepare (48000.0, 512));
    Outputs outputs (2);

    const std::vector<const clapabi::clap_event_header*> events {
        note (clapabi::CLAP_EVENT_NOTE_ON, 0, 0, 60, 0.5),
        note (clapabi::CLAP_EVENT_NOTE_ON, 10, 3, 64, 1.0),
        note (clapabi::CLAP_EVENT_NOTE_ON, 20, 0, 67, 0.0), // softest note-on, never a note-off
        midi (30, 0xb0, 64, 127),                           // sustain pedal
        note (clapabi::CLAP_EVENT_NOTE_OFF, 40, 0, 60, 0.25),
        note (clapabi::CLAP_EVENT_NOTE_CHOKE, 50, 3, 64, 0.0), // a choke ends its note
        midi (60, 0xe0, 0, 64),                                // pitch bend
        midi (70, 0x45, 1, 2),                                 // running status: dropped
        note (clapabi::CLAP_EVENT_NOTE_ON, 80, -1, 60, 1.0),   // note-on needs a channel: dropped
        note (clapabi::CLAP_EVENT_NOTE_ON, 90, 0, 128, 1.0),   // no such key: dropped
    };
    ASSERT_EQ (instance->processEvents (outputs, 512, events), clapabi::CLAP_PROCESS_CONTINUE);

    // An entry is block index, offset in that block, then the three MIDI bytes; the channel sits
    // in the low half of the status byte, so channel 3 gives 0x93 and 0x83. Velocities scale by
    // 127 and round: 0.5 gives 63.5 and so 64, 0.25 gives 31.75 and so 32. A note-on of 0.0 is
    // raised to 1, because MIDI reads a note-on with velocity 0 as a note-off.
    const std::vector<Midi> expected {
        { 0, 0, 0x90, 60, 64 },
        { 0, 10, 0x93, 64, 127 },
        { 0, 20, 0x90, 67, 1 },
        { 0, 30, 0xb0, 64, 127 },
        { 0, 40, 0x80, 60, 32 },
        { 0, 50, 0x83, 64, 0 },
        { 0, 60, 0xe0, 0, 64 },
    };
    EXPECT_EQ (receivedMidi(), expected);
}

// An ending with -1 for key or channel has no MIDI form, so the adapter has to know which notes
// sound and send one note-off for each. The third note starts as raw MIDI on channel 2, which
// shows that such notes are tracked as well.
TEST_F (ClapAdapterFixture, WildcardEndingsEndOnlyTheNotesThatSound)
{
    ASSERT_TRUE (instance->prepare (44100.0, 256));
    Outputs outputs (2);
    ASSERT_EQ (instance->processEvents (outputs, 256, { note (clapabi::CLAP_EVENT_NOTE_ON, 0, 0, 60, 1.0), note (clapabi::CLAP_EVENT_NOTE_ON, 0, 1, 62, 1.0), midi (0, 0x92, 70, 100) }),
               clapabi::CLAP_PROCESS_CONTINUE);
    // Zeroing the count discards the recorded note-ons but not the block index, which is why the
    // endings below are expected in block 1.
    probe->numMidi = 0;

    // Any key on channel 0, then every note anywhere.
    ASSERT_EQ (instance->processEvents (outputs, 256, { note (clapabi::CLAP_EVENT_NOTE_OFF, 5, 0, -1, 0.0), note (clapabi::CLAP_EVENT_NOTE_CHOKE, 9, -1, -1, 0.0) }),
               clapabi::CLAP_PROCESS_CONTINUE);
    // Key 60 is ended at offset 5 and must not be ended again by the choke at 9. That choke finds
    // 62 on channel 1 and 70 on channel 2, expected in channel order at the same offset.
    EXPECT_EQ (receivedMidi(), (std::vector<Midi> { { 1, 5, 0x80, 60, 0 }, { 1, 9, 0x81, 62, 0 }, { 1, 9, 0x82, 70, 0 } }));
}

TEST_F (ClapAdapterFixture, ResetEndsTheSoundingNotesAtTheStartOfTheNextBlock)
{
    ASSERT_TRUE (instance->prepare (44100.0, 128));
    Outputs outputs (2);
    ASSERT_EQ (instance->processEvents (outputs, 128, { note (clapabi::CLAP_EVENT_NOTE_ON, 3, 2, 50, 1.0) }), clapabi::CLAP_PROCESS_CONTINUE);
    probe->numMidi = 0;

    // The reset itself is made outside a process call, where no MIDI can be delivered, so the
    // note-off has to wait for the next block.
    instance->resetPlugin();
    EXPECT_EQ (probe->resets.load(), 1);
    ASSERT_EQ (instance->processEvents (outputs, 128, {}), clapabi::CLAP_PROCESS_CONTINUE);
    // A second empty block shows that the ending is sent once: the list below holds a note-off in
    // block 1 and nothing in block 2.
    ASSERT_EQ (instance->processEvents (outputs, 128, {}), clapabi::CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (receivedMidi(), (std::vector<Midi> { { 1, 0, 0x82, 50, 0 } }));
}

// One block of the given length, sent after preparing for maxBlock frames, with the slice lengths
// the processor should be asked for.
struct SliceCase
{
    int maxBlock;
    int frames;
    std::vector<int> expectedSlices;
};

// The parameter comes in through WithParamInterface rather than TestWithParam, since the fixture
// already brings testing::Test and a second copy of that base would be ambiguous.
class ClapAdapterSlices : public ClapAdapterFixture, public testing::WithParamInterface<SliceCase>
{
};

// The processor's output is a ramp that goes on from slice to slice, positive on the left and
// negative on the right. A slice written to the wrong place, skipped or repeated would therefore
// break the equality at some sample.
TEST_P (ClapAdapterSlices, LongBlocksAreRenderedInSlicesNoLongerThanPrepared)
{
    const auto& c = GetParam();
    ASSERT_TRUE (instance->prepare (44100.0, c.maxBlock));
    Outputs outputs (2);
    // The note-off is set 40 frames after the last frame, outside the block, to force the clamping
    // checked at the end. With 1000 frames the two events are at 999 and 1039.
    const auto lastFrame = static_cast<std::uint32_t> (c.frames - 1);
    ASSERT_EQ (instance->processEvents (outputs, c.frames, { note (clapabi::CLAP_EVENT_NOTE_ON, lastFrame, 0, 72, 1.0), note (clapabi::CLAP_EVENT_NOTE_OFF, lastFrame + 40, 0, 72, 0.0) }),
               clapabi::CLAP_PROCESS_CONTINUE);

    const std::vector<int> slices (probe->blockSizes.begin(), probe->blockSizes.begin() + probe->numBlocks.load());
    EXPECT_EQ (slices, c.expectedSlices);

    // Every host sample was written once, in order, left and right.
    for (int i = 0; i < c.frames; ++i)
    {
        ASSERT_EQ (outputs[0][static_cast<std::size_t> (i)], static_cast<float> (i)) << i;
        ASSERT_EQ (outputs[1][static_cast<std::size_t> (i)], -static_cast<float> (i)) << i;
    }

    // The note lands in the last slice at its place; an event past the block's end in its last sample.
    const int lastSlice = static_cast<int> (slices.size()) - 1;
    // Offsets count from the start of the slice. For 1000 frames in slices of 256, the last slice
    // is number 3 and the offset is 999 - 768 = 231, the last of its 232 frames; for 129 in slices
    // of 64 it is 128 - 128 = 0.
    const int offset = c.frames - 1 - c.maxBlock * lastSlice;
    EXPECT_EQ (receivedMidi(), (std::vector<Midi> { { lastSlice, offset, 0x90, 72, 127 }, { lastSlice, offset, 0x80, 72, 0 } }));
}

// An exact fit must not leave an empty slice behind, 129 frames leave a slice of a single frame,
// and a block shorter than prepared is passed on at its own length.
INSTANTIATE_TEST_SUITE_P (Blocks,
                          ClapAdapterSlices,
                          testing::Values (SliceCase { 256, 256, { 256 } },
                                           SliceCase { 256, 1000, { 256, 256, 256, 232 } },
                                           SliceCase { 64, 129, { 64, 64, 1 } },
                                           SliceCase { 512, 1, { 1 } }));

struct PortCase
{
    int channels;
};

class ClapAdapterPorts : public ClapAdapterFixture, public testing::WithParamInterface<PortCase>
{
};

// A mono port is expected to carry the left channel unchanged. Since right is the negative of
// left, a mix of the two would give 0 and fail here. The 100 frames exceed the 64 prepared, so the
// widths are also checked across a slice boundary.
TEST_P (ClapAdapterPorts, OutputPortsOfOtherWidthsGetTheLeftChannelOrSilenceBeyondStereo)
{
    const int channels = GetParam().channels;
    ASSERT_TRUE (instance->prepare (44100.0, 64, channels));
    Outputs outputs;
    // The outputs start empty and are indexed up to the port's last channel below, so the test
    // relies on this call to size them.
    ASSERT_EQ (instance->processEvents (outputs, 100, {}), clapabi::CLAP_PROCESS_CONTINUE);

    for (int i = 0; i < 100; ++i)
    {
        EXPECT_EQ (outputs[0][static_cast<std::size_t> (i)], static_cast<float> (i));
        if (channels >= 2)
        {
            EXPECT_EQ (outputs[1][static_cast<std::size_t> (i)], -static_cast<float> (i));
        }
        for (int extra = 2; extra < channels; ++extra)
            EXPECT_EQ (outputs[static_cast<std::size_t> (extra)][static_cast<std::size_t> (i)], 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (Widths, ClapAdapterPorts, testing::Values (PortCase { 1 }, PortCase { 2 }, PortCase { 3 }, PortCase { 8 }));

TEST_F (ClapAdapterFixture, PassesTheHostTempoAndNoTempoWithoutTransport)
{
    ASSERT_TRUE (instance->prepare (44100.0, 64));
    Outputs outputs (2);

    instance->setTransport ({ true, 133.5 });
    ASSERT_TRUE (instance->process (outputs, 64, {}));
    EXPECT_EQ (probe->lastBpm, std::optional<double> (133.5));

    // The 90.0 comes with the transport marked absent, so neither it nor the 133.5 of the block
    // before may reach the processor.
    instance->setTransport ({ false, 90.0 });
    ASSERT_TRUE (instance->process (outputs, 64, {}));
    EXPECT_EQ (probe->lastBpm, std::nullopt);
}

// The events mix notes, controllers and parameter changes in rising time order, ending at 900 in a
// block of 1000 frames. With 256 prepared, the block also takes the slicing path.
TEST_F (ClapAdapterFixture, ProcessAllocatesNothingWhateverTheEvents)
{
    ASSERT_TRUE (instance->prepare (44100.0, 256));
    Outputs outputs (2);

    std::vector<const clapabi::clap_event_header*> events;
    for (std::uint32_t i = 0; i < 200; ++i)
    {
        // Channel and key both repeat after 128 steps, so the last 72 note-ons strike notes that
        // already sound. The choke at 900 then has 128 different notes to end in one go.
        events.push_back (note (clapabi::CLAP_EVENT_NOTE_ON, i * 4, static_cast<int> (i % 16), static_cast<int> (i % 128), 0.7));
        events.push_back (midi (i * 4 + 1, 0xb0, 1, static_cast<std::uint8_t> (i % 128)));
        events.push_back (parameterValue (i * 4 + 2, parameterInfo (0).id, (i % 10) / 10.0));
    }
    events.push_back (note (clapabi::CLAP_EVENT_NOTE_CHOKE, 900, -1, -1, 0.0));

    // The watch sees an allocation on the audio thread.
    AllocationWatch::reset();
    // This checks the watch before it is relied on: if it missed a plain new, the count of 0 at
    // the end would prove nothing. The watch is set per thread, hence the switch inside the audio
    // thread's own call.
    instance->runOnAudioThread ([] {
        AllocationWatch::watchThisThread (true);
        int* volatile kept = new int (1); // volatile: the pair may not be optimised away
        delete kept;
        AllocationWatch::watchThisThread (false);
    });
    ASSERT_EQ (AllocationWatch::count(), 1);

    // Warm up, then count: the second call runs the same path with everything already in place.
    ASSERT_EQ (instance->processEvents (outputs, 1000, events), clapabi::CLAP_PROCESS_CONTINUE);
    AllocationWatch::reset();
    instance->runOnAudioThread ([] { AllocationWatch::watchThisThread (true); });
    // The status is kept and checked later, because a failing ASSERT here would leave the test
    // with the watch still on.
    const auto status = instance->processEvents (outputs, 1000, events);
    instance->runOnAudioThread ([] { AllocationWatch::watchThisThread (false); });

    EXPECT_EQ (status, clapabi::CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (AllocationWatch::count(), 0);
}

TEST_F (ClapAdapterFixture, PlaysMidiBeyondItsReservedRoomWithoutAllocating)
{
    ASSERT_TRUE (instance->prepare (44100.0, 64));
    Outputs outputs (2);

    // All the messages are at time 0 of a 64-frame block, so they fall in one slice and exceed its
    // room by 1000. None may be lost, and there is no warm-up call: the first block must already
    // manage without allocating.
    constexpr int sent = ClapRenderer::maxMidiMessagesPerSlice + 1000;
    std::vector<const clapabi::clap_event_header*> events;
    for (int i = 0; i < sent; ++i)
        events.push_back (midi (0, 0xb0, 7, static_cast<std::uint8_t> (i % 128)));

    AllocationWatch::reset();
    instance->runOnAudioThread ([] { AllocationWatch::watchThisThread (true); });
    const auto status = instance->processEvents (outputs, 64, events);
    instance->runOnAudioThread ([] { AllocationWatch::watchThisThread (false); });

    EXPECT_EQ (status, clapabi::CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (AllocationWatch::count(), 0);
    EXPECT_EQ (probe->numMidi.load(), sent);
}

TEST_F (ClapAdapterFixture, RefusesToProcessWhileInactive)
{
    std::vector<float> left (64), right (64);
    float* channels[] = { left.data(), right.data() };
    clapabi::clap_audio_buffer output {};
    output.data32 = channels;
    output.channel_count = 2;
    // The zeroed struct has no event lists and no transport. The active call below must still
    // return CONTINUE, so process has to accept null for them.
    clapabi::clap_process data {};
    data.frames_count = 64;
    data.audio_outputs = &output;
    data.audio_outputs_count = 1;

    // The plug-in's process is called directly, without the fixture's helpers, so that the raw
    // status can be seen in each state. It still runs on the audio thread, as CLAP requires.
    auto processDirectly = [&] {
        clapabi::clap_process_status status = clapabi::CLAP_PROCESS_CONTINUE;
        instance->runOnAudioThread ([&] { status = plugin->process (plugin, &data); });
        return status;
    };

    EXPECT_EQ (processDirectly(), clapabi::CLAP_PROCESS_ERROR);
    ASSERT_TRUE (instance->prepare (44100.0, 64));
    EXPECT_EQ (processDirectly(), clapabi::CLAP_PROCESS_CONTINUE);
    // Releasing must bring back the refusal seen before prepare; having been active once is not
    // enough.
    instance->release();
    EXPECT_EQ (processDirectly(), clapabi::CLAP_PROCESS_ERROR);
}
} // namespace
