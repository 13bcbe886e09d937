/*
 * Opens the adapter through its CLAP entry for each test and keeps the chain of library, plug-in
 * instance and probe processor that the tests work on. The event builders return pointers into
 * containers owned by the fixture, which a test passes to the instance's process call; what the
 * processor received is then read from the probe. Closing runs from the instance to the library,
 * and the rule violations the host noted are checked before that.
 */
#pragma once

// The CLAP adapter linked into the test with a probe processor behind it, driven through its
// entry by the test host.
#include "ClapHost.h"
#include "ClapProbeProcessor.h"

#include <gtest/gtest.h>

#include <deque>

extern "C" const clapabi::clap_plugin_entry clap_entry;

struct ClapAdapterFixture : testing::Test
{
    void SetUp() override { open ({}); }

    void open (const hosttest::ClapHostOptions& options)
    {
        // A test may call this again with other options, so the earlier instance goes first, and
        // before the library that made it. The probe and plugin pointers are stale from here until
        // they are set again below.
        instance.reset();
        library.reset();
        std::string error;
        library = hosttest::openClapEntry (clap_entry, error, options);
        ASSERT_NE (library, nullptr) << error;
        instance = library->createClapInstance();
        ASSERT_NE (instance, nullptr);
        probe = ClapProbeProcessor::latest;
        ASSERT_NE (probe, nullptr);
        plugin = &instance->clapPlugin();
    }

    void TearDown() override
    {
        if (instance != nullptr)
        {
            const auto violations = instance->notices().violations;
            // The message is built only on failure, so front() is never called on an empty list.
            EXPECT_TRUE (violations.empty()) << violations.front();
        }
        instance.reset();
        library.reset();
    }

    const clapabi::clap_event_header* note (std::uint16_t type, std::uint32_t time, int channel, int key, double velocity)
    {
        auto& event = notes.emplace_back();
        event.header = { sizeof (event), time, clapabi::CLAP_CORE_EVENT_SPACE_ID, type, 0 };
        event.note_id = -1;
        event.port_index = 0;
        event.channel = static_cast<std::int16_t> (channel);
        event.key = static_cast<std::int16_t> (key);
        event.velocity = velocity;
        return &event.header;
    }

    const clapabi::clap_event_header* midi (std::uint32_t time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
    {
        auto& event = midis.emplace_back();
        event.header = { sizeof (event), time, clapabi::CLAP_CORE_EVENT_SPACE_ID, clapabi::CLAP_EVENT_MIDI, 0 };
        event.port_index = 0;
        event.data[0] = status;
        event.data[1] = data1;
        event.data[2] = data2;
        return &event.header;
    }

    const clapabi::clap_event_header* parameterValue (std::uint32_t time, clapabi::clap_id id, double value)
    {
        auto& event = values.emplace_back();
        event.header = { sizeof (event), time, clapabi::CLAP_CORE_EVENT_SPACE_ID, clapabi::CLAP_EVENT_PARAM_VALUE, 0 };
        event.param_id = id;
        // In CLAP -1 is the wildcard: the value is meant for the whole parameter, not for one
        // note, port, channel or key.
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        event.value = value;
        return &event.header;
    }

    /** The MIDI the probe received, as (block, offset, status, data1, data2). */
    std::vector<std::array<int, 5>> receivedMidi() const
    {
        std::vector<std::array<int, 5>> result;
        for (int i = 0; i < probe->numMidi.load(); ++i)
        {
            const auto& record = probe->midi[static_cast<std::size_t> (i)];
            result.push_back ({ record.block, record.sampleOffset, record.bytes[0], record.bytes[1], record.bytes[2] });
        }
        return result;
    }

    clapabi::clap_param_info parameterInfo (std::uint32_t index) const
    {
        const auto* params = instance->extension<clapabi::clap_plugin_params> (clapabi::CLAP_EXT_PARAMS);
        clapabi::clap_param_info info{};
        EXPECT_TRUE (params->get_info (plugin, index, &info));
        return info;
    }

    std::unique_ptr<hosttest::ClapLibrary> library;
    std::unique_ptr<hosttest::ClapInstance> instance;
    ClapProbeProcessor* probe = nullptr;
    const clapabi::clap_plugin* plugin = nullptr;
    // Deques, because adding at the end leaves earlier elements in place: one process call can
    // take the headers of several events built one after another.
    std::deque<clapabi::clap_event_note> notes;
    std::deque<clapabi::clap_event_midi> midis;
    std::deque<clapabi::clap_event_param_value> values;
};
