#pragma once

#include "PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace hosttest
{
/** The formats every host-surface test runs against. */
inline std::vector<Format> allFormats()
{
    return { Format::vst2, Format::clap };
}

/** The formats every editor test runs against: both deliverables, and the VST2 one in a strict
    host as well. */
inline std::vector<Format> editorFormats()
{
    return { Format::vst2, Format::vst2StrictHost, Format::clap };
}

inline std::string formatLabel (const testing::TestParamInfo<Format>& info)
{
    return formatName (info.param);
}

/** Loads the deliverable of the test's format and creates one instance of it. */
class HostTest : public testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        std::string error;
        library = loadLibrary (GetParam(), deliverablePath (GetParam()), error);
        ASSERT_NE (library, nullptr) << error;
        instance = library->createInstance();
        ASSERT_NE (instance, nullptr);
    }

    void TearDown() override
    {
        instance.reset();
        library.reset();
    }

    /** Renders numBlocks blocks of blockSize samples and returns the channels joined end to end. */
    std::vector<std::vector<float>> render (int numBlocks, int blockSize, std::vector<MidiEvent> firstBlockEvents = {}, int numChannels = 2)
    {
        std::vector<std::vector<float>> joined (static_cast<size_t> (numChannels));
        std::vector<std::vector<float>> block (static_cast<size_t> (numChannels), std::vector<float> (static_cast<size_t> (blockSize), 1.0f));
        for (int i = 0; i < numBlocks; ++i)
        {
            EXPECT_TRUE (instance->process (block, blockSize, i == 0 ? firstBlockEvents : std::vector<MidiEvent> {}));
            for (size_t c = 0; c < block.size(); ++c)
                joined[c].insert (joined[c].end(), block[c].begin(), block[c].end());
        }
        return joined;
    }

    static float peak (const std::vector<float>& samples)
    {
        float result = 0.0f;
        for (float s : samples)
            result = std::max (result, std::abs (s));
        return result;
    }

    std::unique_ptr<PluginLibrary> library;
    std::unique_ptr<PluginInstance> instance;
};

inline MidiEvent noteOn (int note, int velocity = 100, int offset = 0)
{
    return { offset, 0x90, static_cast<std::uint8_t> (note), static_cast<std::uint8_t> (velocity) };
}

inline MidiEvent noteOff (int note, int offset = 0)
{
    return { offset, 0x80, static_cast<std::uint8_t> (note), 0 };
}
} // namespace hosttest
