// A VST2 host whose own program lies in a folder named in Latin-1. JUCE's client reads that path
// unchecked when the host switches an effect on (to tell which host it runs in), which overruns
// its strings, so the library makes such a host no effect at all; the same host in a folder of
// UTF-8 switches its effect on. The probe host (Vst2ExitProbe) is copied to each place and run
// there.
#include "ScopedDataHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/wait.h>

namespace hosttest
{
namespace
{
struct ProbeRun
{
    std::string output;
    int exitStatus = -1;
};

/** Copies the probe host into folder and runs its switch-on scene there. */
ProbeRun runProbeIn (const std::filesystem::path& folder)
{
    std::filesystem::create_directories (folder);
    const auto copy = folder / "cantiflora-vst2-probe";
    std::filesystem::copy_file (CANTIFLORA_VST2_EXIT_PROBE, copy, std::filesystem::copy_options::overwrite_existing);

    ProbeRun run;
    FILE* probe = ::popen (("'" + copy.string() + "' switch-on 2>&1").c_str(), "r");
    if (probe == nullptr)
        return run;
    char buffer[256];
    while (std::fgets (buffer, sizeof (buffer), probe) != nullptr)
        run.output += buffer;
    const int status = ::pclose (probe);
    run.exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    return run;
}

TEST (Vst2ProgramPath, AHostWhoseProgramPathIsNotUtf8GetsNoEffectAndNothingOverruns)
{
    const ScopedDataHome dataHome ("program-path");

    const auto inUtf8 = runProbeIn (dataHome.path() / "H\xc3\xb4te \xc3\xa0 essai");
    EXPECT_EQ (inUtf8.exitStatus, 0) << inUtf8.output;
    EXPECT_NE (inUtf8.output.find ("switched on"), std::string::npos) << inUtf8.output;

    // "ô" and "à" as the single bytes of Latin-1 (0xF4, 0xE0).
    const auto inLatin1 = runProbeIn (dataHome.path() / "H\xf4te \xe0 essai");
    EXPECT_EQ (inLatin1.exitStatus, 0) << inLatin1.output;
    EXPECT_NE (inLatin1.output.find ("no effect"), std::string::npos) << inLatin1.output;
}
} // namespace
} // namespace hosttest
