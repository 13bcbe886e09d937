// A host that makes an organ from inside the callback of another organ's entry point (the first
// call the plug-in makes to it, audioMasterVersion) gets it at once: the outer call holds the
// plug-in's message loop until it returns, and the inner one's entry point and effOpen do not wait
// for that loop's thread to settle, which they would wait for in vain until their bound. The
// deliverable counts the waits that gave up (cantifloraVst2SettleWaitsGivenUp); none happens while
// the host is inside the callback. Both organs are then whole.
#include "HostFixture.h"
#include "PluginHost.h"
#include "Vst2Host.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <dlfcn.h>

namespace hosttest
{
namespace
{
constexpr int nestedBlockSize = 256;

/** The deliverable's count of waits for its message loop's thread that gave up at their bound,
    read through the loaded library's export. Empty when the library is not loaded or has no such
    export. */
std::optional<unsigned long> settleWaitsGivenUp()
{
    void* handle = dlopen (deliverablePath (Format::vst2).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return std::nullopt;

    using Counter = unsigned long (*)();
    const auto counter = reinterpret_cast<Counter> (dlsym (handle, "cantifloraVst2SettleWaitsGivenUp"));
    std::optional<unsigned long> count;
    if (counter != nullptr)
        count = counter();
    dlclose (handle);
    return count;
}

/** True when the instance renders a note as sound. */
bool soundsANote (PluginInstance& instance)
{
    if (! instance.prepare (44100.0, nestedBlockSize))
        return false;

    std::vector<std::vector<float>> block (2, std::vector<float> (nestedBlockSize));
    bool isSilent = true;
    for (int i = 0; i < 64 && isSilent; ++i)
    {
        instance.process (block, nestedBlockSize, i == 0 ? std::vector<MidiEvent> { noteOn (60) } : std::vector<MidiEvent> {});
        for (const auto& channel : block)
            for (const float sample : channel)
                isSilent = isSilent && sample == 0.0f;
    }
    instance.release();
    return ! isSilent;
}

struct NestedCreationCase
{
    const char* name;
    /** Organs of the library already open when the host makes the outer one. */
    int organsOpenBefore;
};

void PrintTo (const NestedCreationCase& value, std::ostream* out)
{
    *out << value.name;
}

std::string nestedCreationLabel (const testing::TestParamInfo<NestedCreationCase>& info)
{
    return info.param.name;
}

class Vst2NestedCreationHostTest : public testing::TestWithParam<NestedCreationCase>
{
};

TEST_P (Vst2NestedCreationHostTest, AnOrganMadeInsideAnotherOnesEntryPointWaitsForNothing)
{
    std::string error;
    auto library = loadLibrary (Format::vst2, deliverablePath (Format::vst2), error);
    ASSERT_NE (library, nullptr) << error;
    ASSERT_TRUE (settleWaitsGivenUp().has_value()) << "the deliverable does not export its count of settle waits";

    std::vector<std::unique_ptr<PluginInstance>> openBefore;
    for (int i = 0; i < GetParam().organsOpenBefore; ++i)
    {
        openBefore.push_back (library->createInstance());
        ASSERT_NE (openBefore.back(), nullptr);
    }

    bool wasCalled = false;
    std::optional<unsigned long> givenUpBefore, givenUpAfter;
    std::unique_ptr<PluginInstance> inner;
    auto outer = createVst2InstanceCalling (*library, [&] {
        wasCalled = true;
        givenUpBefore = settleWaitsGivenUp();
        // The entry point and effOpen of a second organ, inside the first one's entry point.
        inner = library->createInstance();
        givenUpAfter = settleWaitsGivenUp();
    });

    ASSERT_TRUE (wasCalled) << "the outer organ's entry point never called the host";
    ASSERT_NE (outer, nullptr);
    ASSERT_NE (inner, nullptr);
    ASSERT_TRUE (givenUpBefore.has_value() && givenUpAfter.has_value());
    EXPECT_EQ (*givenUpAfter - *givenUpBefore, 0u) << "the inner organ waited out the bound for a message loop its host call held";

    EXPECT_TRUE (soundsANote (*outer));
    EXPECT_TRUE (soundsANote (*inner));

    inner.reset();
    outer.reset();
    openBefore.clear();
    library.reset();
}

INSTANTIATE_TEST_SUITE_P (Vst2,
                          Vst2NestedCreationHostTest,
                          testing::Values (NestedCreationCase { "AsTheLibrarysFirstOrgans", 0 }, NestedCreationCase { "BesideAnOpenOrgan", 1 }),
                          nestedCreationLabel);
} // namespace
} // namespace hosttest
