// A host on a machine that gives the organ no threads: every start the organ asks for is refused
// (pthread_create fails with EAGAIN, as when the process may have no more threads or no memory for
// another stack), either those of the skin cache's own thread alone or every one the deliverable
// makes. The organ is made, activated and played, and it is destroyed and its library unloaded
// within a bound: nothing of it waits for a thread that never started.
#include "HostFixture.h"
#include "ScopedDataHome.h"
#include "support/ThreadStarts.h"
#include "support/Watchdog.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace hosttest
{
namespace
{
struct Shortage
{
    const char* label;
    threadstarts::Refused refused;
};

const Shortage shortages[] = {
    { "SkinCacheHelpers", threadstarts::Refused::startsByThreadNamed },
    { "EveryThread", threadstarts::Refused::startsFromLibrary },
};

struct Case
{
    Format format;
    Shortage shortage;
};

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const auto format : allFormats())
        for (const auto& shortage : shortages)
            cases.push_back ({ format, shortage });
    return cases;
}

std::string caseName (const Case& c)
{
    return std::string (formatName (c.format)) + "_" + c.shortage.label;
}

std::string caseLabel (const testing::TestParamInfo<Case>& info)
{
    return caseName (info.param);
}

/** How a case shows in the test's listing. */
[[maybe_unused]] void PrintTo (const Case& c, std::ostream* out)
{
    *out << caseName (c);
}

class ThreadShortageHostTest : public testing::TestWithParam<Case>
{
protected:
    ScopedDataHome dataHome { "thread-shortage" };
};
} // namespace

TEST_P (ThreadShortageHostTest, AnOrganGivenNoThreadsPlaysAndIsDestroyedAndUnloaded)
{
    const auto format = GetParam().format;
    const Watchdog watchdog ("the organ given no threads to be made, played, destroyed and unloaded");

    std::string error;
    auto library = loadLibrary (format, deliverablePath (format), error);
    ASSERT_NE (library, nullptr) << error;

    auto refusal = std::make_unique<threadstarts::Refusal> (GetParam().shortage.refused,
                                                            GetParam().shortage.refused == threadstarts::Refused::startsFromLibrary ? deliverablePath (format) : "CantifloraGraph");
    auto instance = library->createInstance();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->prepare (48000.0, 512));

    std::vector<std::vector<float>> block (2, std::vector<float> (512));
    float peak = 0.0f;
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_TRUE (instance->process (block, 512, i == 0 ? std::vector<MidiEvent> { noteOn (60) } : std::vector<MidiEvent> {}));
        for (const auto& channel : block)
            for (const float sample : channel)
                peak = std::max (peak, std::abs (sample));
    }
    EXPECT_GT (peak, 0.01f);

    // The skin's pass begins once no organ has been made or prepared for a moment; its threads
    // are asked for then.
    while (refusal->refused() == 0)
        instance->idle (10);

    instance.reset();
    library.reset();
    EXPECT_GT (refusal->refused(), 0u);
}

INSTANTIATE_TEST_SUITE_P (Shortages, ThreadShortageHostTest, testing::ValuesIn (allCases()), caseLabel);
} // namespace hosttest
