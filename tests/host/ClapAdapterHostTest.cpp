// The adapter towards its host: parameter ids, ranges and texts, values both ways, state through
// streams, latency changes and JUCE's message loop.
#include "ClapAdapterFixture.h"

#include <ClapParameters.h>

#include <chrono>
#include <thread>

namespace
{
using Outputs = std::vector<std::vector<float>>;

std::vector<std::uint8_t> bytesOf (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const std::uint8_t*> (block.getData());
    return block.getSize() > 0 ? std::vector<std::uint8_t> (data, data + block.getSize()) : std::vector<std::uint8_t> {};
}

TEST (ClapParameterIds, AreTheFnv1aHashOfTheTextIdWithoutItsTopBit)
{
    // Reference values of 32-bit FNV-1a from its authors' test suite, top bit cleared.
    EXPECT_EQ (clapadapter::ClapParameters::idForParameterId (""), 0x811c9dc5u & 0x7fffffffu);
    // 0xe40c292c becomes 0x640c292c. With the top bit cleared an id can never equal CLAP's invalid
    // id, which has all 32 bits set.
    EXPECT_EQ (clapadapter::ClapParameters::idForParameterId ("a"), 0xe40c292cu & 0x7fffffffu);
    EXPECT_EQ (clapadapter::ClapParameters::idForParameterId ("foobar"), 0xbf9cf968u & 0x7fffffffu);
}

TEST_F (ClapAdapterFixture, DescribesEachKindOfParameter)
{
    const auto* params = instance->extension<clapabi::clap_plugin_params> (clapabi::CLAP_EXT_PARAMS);
    ASSERT_EQ (params->count (plugin), 3u);

    struct Expected
    {
        const char* name;
        const char* module;
        double max, defaultValue;
        clapabi::clap_param_info_flags flags;
    };
    // In the order of the parameter indexes. A stepped parameter's plain value is its choice
    // index, so three choices give a maximum of 2 and the switch runs from 0 to 1.
    const Expected expected[] = {
        { "Gain", "Mix", 1.0, 0.5, clapabi::CLAP_PARAM_IS_AUTOMATABLE },
        { "Mode", "", 2.0, 1.0, clapabi::CLAP_PARAM_IS_AUTOMATABLE | clapabi::CLAP_PARAM_IS_STEPPED | clapabi::CLAP_PARAM_IS_ENUM },
        { "Switch", "", 1.0, 0.0, clapabi::CLAP_PARAM_IS_AUTOMATABLE | clapabi::CLAP_PARAM_IS_STEPPED | clapabi::CLAP_PARAM_IS_ENUM },
    };
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        const auto info = parameterInfo (i);
        EXPECT_STREQ (info.name, expected[i].name);
        EXPECT_STREQ (info.module, expected[i].module);
        // The name is hashed in place of the text id, which works because the probe uses the same
        // text for both.
        EXPECT_EQ (info.id, clapadapter::ClapParameters::idForParameterId (expected[i].name));
        EXPECT_EQ (info.min_value, 0.0);
        EXPECT_EQ (info.max_value, expected[i].max);
        EXPECT_DOUBLE_EQ (info.default_value, expected[i].defaultValue);
        EXPECT_EQ (info.flags, expected[i].flags) << info.name;
    }
    clapabi::clap_param_info info {};
    EXPECT_FALSE (params->get_info (plugin, 3, &info));

    double value = 0.0;
    EXPECT_FALSE (params->get_value (plugin, 12345, &value));
}

TEST_F (ClapAdapterFixture, ConvertsValuesToTextAndBack)
{
    const auto* params = instance->extension<clapabi::clap_plugin_params> (clapabi::CLAP_EXT_PARAMS);
    struct Case
    {
        std::uint32_t index;
        double value;
        const char* text;
    };
    const Case cases[] = { { 1, 0.0, "A" }, { 1, 2.0, "C" }, { 2, 1.0, "On" }, { 2, 0.0, "Off" }, { 0, 0.25, "0.25" } };
    for (const auto& c : cases)
    {
        const auto id = parameterInfo (c.index).id;
        char text[64] = {};
        ASSERT_TRUE (params->value_to_text (plugin, id, c.value, text, sizeof (text)));
        EXPECT_STREQ (text, c.text);

        // Starts at a value that no case expects, so a conversion that reports success without
        // writing a result fails.
        double back = -1.0;
        ASSERT_TRUE (params->text_to_value (plugin, id, c.text, &back));
        EXPECT_DOUBLE_EQ (back, c.value) << c.text;
    }

    // A buffer too small for the text still ends in a terminator.
    char tiny[2] = { 'x', 'x' };
    // "Off" needs four bytes with its terminator and gets two. Both start as 'x', so the last one
    // is zero only if the adapter wrote it.
    ASSERT_TRUE (params->value_to_text (plugin, parameterInfo (2).id, 0.0, tiny, sizeof (tiny)));
    EXPECT_EQ (tiny[1], '\0');
}

TEST_F (ClapAdapterFixture, AppliesHostValuesInFlushAndInProcess)
{
    // Inactive: the host flushes on the main thread.
    instance->setParameterNormalised (1, 1.0);
    // Normalised 1.0 is the top of the range 0 to 2, hence index 2 of the three choices.
    EXPECT_EQ (probe->mode->getIndex(), 2);
    EXPECT_DOUBLE_EQ (instance->parameterNormalised (1), 1.0);

    // Active: values arrive with the block.
    ASSERT_TRUE (instance->prepare (44100.0, 64));
    Outputs outputs (2);
    ASSERT_EQ (instance->processEvents (outputs, 64, { parameterValue (10, parameterInfo (0).id, 0.75), parameterValue (20, parameterInfo (2).id, 1.0) }),
               clapabi::CLAP_PROCESS_CONTINUE);
    EXPECT_FLOAT_EQ (probe->gain->get(), 0.75f);
    EXPECT_TRUE (probe->onOff->get());

    // Values out of range are held to it; unknown ids are ignored.
    ASSERT_EQ (instance->processEvents (outputs, 64, { parameterValue (0, parameterInfo (0).id, 7.0), parameterValue (0, 999, 0.0) }), clapabi::CLAP_PROCESS_CONTINUE);
    // 7.0 lies above the maximum of 1.0, and the event with the unknown id 999 must not make the
    // block fail.
    EXPECT_FLOAT_EQ (probe->gain->get(), 1.0f);

    // The host's own changes are not sent back to it.
    EXPECT_TRUE (instance->takeOutputEvents().empty());
}

TEST_F (ClapAdapterFixture, SendsItsOwnChangesToTheHostAsGestureAndValueEvents)
{
    const auto gainId = parameterInfo (0).id;

    probe->gain->beginChangeGesture();
    probe->gain->setValueNotifyingHost (0.25f);
    probe->gain->endChangeGesture();
    // The plug-in is not processing yet, so no block can carry the events and the adapter has to
    // ask for a flush. How many requests it makes for the three calls is left open.
    EXPECT_GE (instance->notices().flushRequests, 1);

    instance->idle (10); // the host answers its flush requests
    const auto events = instance->takeOutputEvents();
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events[0].type, clapabi::CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ (events[1].type, clapabi::CLAP_EVENT_PARAM_VALUE);
    EXPECT_DOUBLE_EQ (events[1].value, 0.25);
    EXPECT_EQ (events[2].type, clapabi::CLAP_EVENT_PARAM_GESTURE_END);
    for (const auto& event : events)
        EXPECT_EQ (event.paramId, gainId);

    // A change made inside process leaves with that very call, without a flush request.
    ASSERT_TRUE (instance->prepare (44100.0, 64));
    // Taken after prepare, so that the comparison at the end sees only requests made during the
    // block.
    const int flushRequests = instance->notices().flushRequests;
    probe->gainToSetInProcess = 0.5f;
    Outputs outputs (2);
    ASSERT_EQ (instance->processEvents (outputs, 64, {}), clapabi::CLAP_PROCESS_CONTINUE);
    const auto fromProcess = instance->takeOutputEvents();
    ASSERT_EQ (fromProcess.size(), 1u);
    EXPECT_EQ (fromProcess[0].type, clapabi::CLAP_EVENT_PARAM_VALUE);
    EXPECT_DOUBLE_EQ (fromProcess[0].value, 0.5);
    EXPECT_EQ (instance->notices().flushRequests, flushRequests);
}

struct ChunkCase
{
    std::size_t bytesPerCall;
    std::size_t stateBytes;
};

class ClapAdapterState : public ClapAdapterFixture, public testing::WithParamInterface<ChunkCase>
{
};

TEST_P (ClapAdapterState, SavesAndLoadsTheWholeChunkThroughPiecemealStreams)
{
    std::vector<std::uint8_t> original (GetParam().stateBytes);
    // The pattern runs 0, 16, 32, 49 and so on, cut to a byte, so neighbours differ and bytes that
    // are shifted by one show up in the comparison.
    for (std::size_t i = 0; i < original.size(); ++i)
        original[i] = static_cast<std::uint8_t> ((i * 131) >> 3);
    probe->setStateInformation (original.data(), static_cast<int> (original.size()));

    instance->setStreamChunkBytes (GetParam().bytesPerCall);
    const auto saved = instance->saveState();
    EXPECT_EQ (saved, original);

    // Emptied so that the comparison after the load cannot pass on the bytes set above.
    probe->state.reset();
    ASSERT_TRUE (instance->loadState (saved));
    EXPECT_EQ (bytesOf (probe->state), original);
    // The host rereads the values after a load.
    EXPECT_EQ (instance->notices().rescans, std::vector<std::uint32_t> { clapabi::CLAP_PARAM_RESCAN_VALUES });
}

// 100000 bytes in pieces of 7 leave a last piece of 5, and 200000 in pieces of 65536 leave 3392,
// so short final pieces are covered. The last case has an empty state, which must save and load
// successfully too.
INSTANTIATE_TEST_SUITE_P (Chunks,
                          ClapAdapterState,
                          testing::Values (ChunkCase { 1, 3000 }, ChunkCase { 7, 100000 }, ChunkCase { 65536, 200000 }, ChunkCase { 0, 0 }));

TEST_F (ClapAdapterFixture, LoadsNothingFromAFailingOrEndlessStream)
{
    const auto* state = instance->extension<clapabi::clap_plugin_state> (clapabi::CLAP_EXT_STATE);
    probe->state.replaceAll ("kept", 4);

    struct Source
    {
        // How many reads succeed before the stream fails; a negative number means that it never
        // fails.
        std::int64_t goodReads;
        std::int64_t reads = 0;
    };
    auto read = [] (const clapabi::clap_istream* stream, void* buffer, std::uint64_t size) -> std::int64_t {
        auto& source = *static_cast<Source*> (stream->ctx);
        // With goodReads at 3 the reads counted 0, 1 and 2 succeed and the fourth returns -1,
        // CLAP's mark for a read error. A negative goodReads skips the count.
        if (source.goodReads >= 0 && source.reads++ >= source.goodReads)
            return -1;
        std::memset (buffer, 'z', static_cast<std::size_t> (size));
        // For a non-empty request this is never 0, CLAP's end of stream, so the loader has to stop
        // by itself.
        return static_cast<std::int64_t> (size);
    };

    Source failing { 3 };
    const clapabi::clap_istream failingStream { &failing, read };
    EXPECT_FALSE (state->load (plugin, &failingStream));

    // A stream that never ends is cut off at the state size limit.
    Source endless { -1 };
    const clapabi::clap_istream endlessStream { &endless, read };
    EXPECT_FALSE (state->load (plugin, &endlessStream));

    // Three good reads came before the failure, yet none of those bytes may reach the processor:
    // the state is handed over only once the stream has been read to its end.
    EXPECT_EQ (bytesOf (probe->state), (std::vector<std::uint8_t> { 'k', 'e', 'p', 't' }));
    EXPECT_TRUE (instance->notices().rescans.empty());

    auto refuse = [] (const clapabi::clap_ostream*, const void*, std::uint64_t) -> std::int64_t { return -1; };
    const clapabi::clap_ostream refusingStream { nullptr, refuse };
    // A failed write has to come back as a failed save; the stream needs no context because the
    // function ignores it.
    EXPECT_FALSE (state->save (plugin, &refusingStream));
}

TEST_F (ClapAdapterFixture, ReportsALatencyChangeThroughARestart)
{
    ASSERT_TRUE (instance->prepare (44100.0, 64));
    EXPECT_FALSE (instance->takeLatencyChangedNotice());
    EXPECT_EQ (instance->latencySamples(), 0);

    probe->latencyToSet = 64;
    Outputs outputs (2);
    ASSERT_TRUE (instance->process (outputs, 64, {}));
    // Until the host activates it again, the host keeps the latency it was told in activate.
    EXPECT_EQ (instance->latencySamples(), 0);

    // The plug-in asks for a restart and tells the new latency while it is activated again.
    EXPECT_TRUE (instance->takeLatencyChangedNotice());
    // Read after takeLatencyChangedNotice, since the host performs the requested restart within
    // that call.
    const auto notices = instance->notices();
    EXPECT_EQ (notices.restartRequests, 1);
    EXPECT_EQ (notices.restartsPerformed, 1);
    EXPECT_EQ (notices.latencyChanged, 1);
    EXPECT_EQ (instance->latencySamples(), 64);

    ASSERT_TRUE (instance->process (outputs, 64, {}));
    // The latency is unchanged, so a further block must not lead to a second restart.
    EXPECT_FALSE (instance->takeLatencyChangedNotice());
}

TEST_F (ClapAdapterFixture, ReportsTheTailAtTheCurrentRate)
{
    probe->tailSeconds = 0.5;
    ASSERT_TRUE (instance->prepare (48000.0, 64));
    const auto* tail = instance->extension<clapabi::clap_plugin_tail> (clapabi::CLAP_EXT_TAIL);
    EXPECT_EQ (tail->get (plugin), 24000u);
    probe->tailSeconds = std::numeric_limits<double>::infinity();
    // An infinite tail has no sample count, so the largest 32-bit value stands for it. There is no
    // new prepare in between: the adapter has to use the processor's current tail on each call.
    EXPECT_EQ (tail->get (plugin), UINT32_MAX);
}

TEST_F (ClapAdapterFixture, RunsJuceMessagesOnTheHostsMainThreadFromItsTimer)
{
    std::atomic<bool> delivered { false };
    std::thread::id deliveredOn;
    juce::MessageManager::callAsync ([&] {
        // Set before delivered, whose atomic store and load make the thread id visible to the test
        // even if another thread ran the message.
        deliveredOn = std::this_thread::get_id();
        delivered = true;
    });

    instance->idle (50);
    EXPECT_TRUE (delivered.load());
    EXPECT_EQ (deliveredOn, std::this_thread::get_id());
}

TEST_F (ClapAdapterFixture, RunsJuceMessagesOnItsOwnThreadWithoutAHostTimer)
{
    hosttest::ClapHostOptions options;
    options.offerTimerSupport = false;
    // SetUp has already opened an instance with the default options; this replaces it, as the
    // options are given on opening.
    open (options);

    std::atomic<bool> delivered { false };
    // Starts as true, so the last check fails if the message is never delivered.
    std::atomic<bool> onMainThread { true };
    const auto mainThread = std::this_thread::get_id();
    juce::MessageManager::callAsync ([&] {
        onMainThread = std::this_thread::get_id() == mainThread;
        delivered = true;
    });

    // No idle call: the adapter's own thread runs the queue.
    for (int waited = 0; waited < 2000 && ! delivered; waited += 5)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    EXPECT_TRUE (delivered.load());
    EXPECT_FALSE (onMainThread.load());
}

} // namespace
