// A host's plug-in scan loads the deliverable, makes an instance, reads its identity, parameters,
// editor size and state, closes it and unloads the library: it never prepares the organ nor makes
// an editor, so nothing of the skin may be decoded. The skin's pass runs on the cache's thread
// ("CantifloraGraph", as the kernel keeps it) and its decoding threads ("CantifloraSkin"), which
// live from the pass's start to its end; none of them may appear at any step of the scan, nor end
// between two steps, and so the close has no pass to wait for.
#include "HostFixture.h"
#include "ProcessThreads.h"
#include "ScopedDataHome.h"
#include "support/ThreadStarts.h"

#include <string>

namespace hosttest
{
namespace
{
/** The names, as the kernel keeps them (15 characters at most), of the threads a skin pass runs on. */
const char* const skinPassThreads[] = { "CantifloraGraph", "CantifloraSkin" };

class ScanDecodesNoSkinHostTest : public testing::TestWithParam<Format>
{
protected:
    /** The skin-pass threads living now, by name and kernel id, and those that ended since the
        test began, by name; empty when there are none. */
    std::string skinPassThreadsNow() const
    {
        std::string found;
        for (const auto* name : skinPassThreads)
            for (const auto& id : threadIdsNamed (name))
                found += std::string (name) + " " + id + "; ";
        for (const auto& name : ended.names())
            for (const auto* passThread : skinPassThreads)
                if (name == passThread)
                    found += name + " (ended); ";
        return found;
    }

    ScopedDataHome dataHome { "scan-decodes-no-skin" };
    threadstarts::EndedThreads ended;
};
} // namespace

TEST_P (ScanDecodesNoSkinHostTest, AScanStartsNoSkinPassAtAnyStepAndItsCloseHasNoneToWaitFor)
{
    std::unique_ptr<PluginLibrary> library;
    std::unique_ptr<PluginInstance> instance;
    std::string error;
    ASSERT_TRUE (loadWithInstance (GetParam(), library, instance, error)) << error;
    EXPECT_EQ (skinPassThreadsNow(), "") << "after the instance was made";

    EXPECT_FALSE (instance->identity().name.empty());
    EXPECT_EQ (skinPassThreadsNow(), "") << "after the identity was read";

    ASSERT_GT (instance->numParameters(), 0);
    for (int i = 0; i < instance->numParameters(); ++i)
        instance->parameterInfo (i);
    EXPECT_EQ (skinPassThreadsNow(), "") << "after the parameters were read";

    // A CLAP plug-in knows no size before its GUI is made; asking is what a scan does all the same.
    instance->editorSize();
    EXPECT_EQ (skinPassThreadsNow(), "") << "after the editor's size was read";

    EXPECT_FALSE (instance->saveState().empty());
    // Nothing of a pass lives just before the close, so the close has none to stop or wait for.
    EXPECT_EQ (skinPassThreadsNow(), "") << "after the state was read, before the close";

    EXPECT_EQ (unloadWithInstance (library, instance), "");
    EXPECT_EQ (skinPassThreadsNow(), "") << "after the close and the unload";
}

INSTANTIATE_TEST_SUITE_P (Formats, ScanDecodesNoSkinHostTest, testing::ValuesIn (allFormats()), formatLabel);
} // namespace hosttest
