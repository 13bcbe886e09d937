// Starting the desktop's file dialog program from a host that holds touched memory (the argument,
// in MiB; 2048 is a large sampler's host): the fork and exec the dialog used before, as the
// baseline, against DesktopFileDialog::launch, which starts it with posix_spawn. Timed is what the
// message thread waits for, the start call; the program ("zenity", /bin/true on a temporary
// $PATH) is ended and reaped outside the timing. launch also looks the program up on $PATH and
// builds its arguments and environment, a few microseconds the baseline leaves out. The memory is
// in small pages, as a host's heap is where the kernel gives huge pages only on request.
#include "controls/DesktopFileDialog.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr int couldNotRunStatus = 127;

/** Anonymous memory of megabytes, every page written. */
class TouchedMemory
{
public:
    explicit TouchedMemory (std::size_t megabytesToHold)
        : megabytes (megabytesToHold)
        , numBytes (megabytesToHold << 20)
    {
        if (numBytes == 0)
            return;
        data = ::mmap (nullptr, numBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (data == MAP_FAILED)
        {
            data = nullptr;
            return;
        }
        ::madvise (data, numBytes, MADV_NOHUGEPAGE);
        std::memset (data, 1, numBytes);
    }

    ~TouchedMemory()
    {
        if (data != nullptr)
            ::munmap (data, numBytes);
    }

    const std::size_t megabytes;

private:
    std::size_t numBytes;
    void* data = nullptr;
};

/** Holds megabytes of touched memory until another amount is asked for. */
void holdTouchedMemory (std::size_t megabytes)
{
    static std::unique_ptr<TouchedMemory> held;
    if (held == nullptr || held->megabytes != megabytes)
    {
        held.reset();
        held = std::make_unique<TouchedMemory> (megabytes);
    }
}

/** A temporary folder holding "zenity" (/bin/true), first on $PATH while it lives. */
struct DialogProgramFolder
{
    DialogProgramFolder()
    {
        if (::mkdtemp (folder.data()) == nullptr)
            std::abort();
        program = folder + "/zenity";
        if (::symlink ("/bin/true", program.c_str()) != 0)
            std::abort();
        ::setenv ("PATH", folder.c_str(), 1);
    }

    ~DialogProgramFolder()
    {
        ::unlink (program.c_str());
        ::rmdir (folder.c_str());
    }

    std::string folder = "/tmp/cantiflora-dialog-bench-XXXXXX";
    std::string program;
};

/** The program's file, its folder made at the first call. */
const std::string& dialogProgram()
{
    static const DialogProgramFolder folder;
    return folder.program;
}

void forkThenExec (benchmark::State& state)
{
    holdTouchedMemory (static_cast<std::size_t> (state.range (0)));
    std::string program = dialogProgram();
    std::string option = "--file-selection";
    char* argv[] = { program.data(), option.data(), nullptr };

    for (auto _ : state)
    {
        int ends[2] = { -1, -1 };
        if (::pipe2 (ends, O_CLOEXEC) != 0)
            std::abort();
        const pid_t child = ::fork();
        if (child == 0)
        {
            ::dup2 (ends[1], STDOUT_FILENO);
            if (const int nothing = ::open ("/dev/null", O_RDWR); nothing >= 0)
            {
                ::dup2 (nothing, STDIN_FILENO);
                ::dup2 (nothing, STDERR_FILENO);
            }
            ::close_range (STDERR_FILENO + 1, ~0u, 0);
            ::execve (argv[0], argv, environ);
            ::_exit (couldNotRunStatus);
        }
        ::close (ends[1]);

        state.PauseTiming();
        ::close (ends[0]);
        ::waitpid (child, nullptr, 0);
        state.ResumeTiming();
    }
}

void dialogLaunch (benchmark::State& state)
{
    holdTouchedMemory (static_cast<std::size_t> (state.range (0)));
    dialogProgram();
    const juce::ScopedJuceInitialiser_GUI juce;
    const torvel::DesktopFileDialog::Options options { "Import Presets", juce::File ("/tmp"), "*.zip", false, nullptr };

    for (auto _ : state)
    {
        auto dialog = torvel::DesktopFileDialog::launch (options, nullptr);

        state.PauseTiming();
        dialog.reset();
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK (forkThenExec)->Arg (0)->Arg (2048)->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (9)->ReportAggregatesOnly (true);
BENCHMARK (dialogLaunch)->Arg (0)->Arg (2048)->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (9)->ReportAggregatesOnly (true);

BENCHMARK_MAIN();
