/*
 * Samples are isolated by re-executing the running program: the parent side forks, execs itself
 * with a flag that carries the task and a pipe descriptor, and parses what comes back. The child
 * side recognises that flag in argv, measures and answers through the descriptor. A program must
 * therefore make the child check before it registers or runs benchmarks, or each child would start
 * the whole suite again.
 */
#include "ChildSamples.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace editorbench
{
ChildSamples::ChildSamples (std::string name, std::string flag)
    : programName (std::move (name))
    , childFlag (std::move (flag))
{
}

bool ChildSamples::runChildIfAsked (int argc, char** argv, const Measure& measure, int& status) const
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp (argv[i], childFlag.c_str(), childFlag.size()) == 0)
        {
            // "<task>,<fd>"
            const std::string spec = argv[i] + childFlag.size();
            // The task may hold commas itself, so the split is at the last one: "vst2,off,pass,5"
            // gives task "vst2,off,pass" and descriptor 5.
            const auto lastComma = spec.rfind (',');
            const auto task = spec.substr (0, lastComma);
            const int resultFd = std::atoi (spec.c_str() + lastComma + 1);

            std::ostringstream out;
            const bool measured = measure (task, out);
            const auto text = out.str();
            // A failed measurement writes nothing, and a short write counts as failure too.
            status = ! measured || write (resultFd, text.data(), text.size()) != static_cast<ssize_t> (text.size()) ? 1 : 0;
            return true;
        }
    return false;
}

ChildSamples::Values ChildSamples::run (const std::string& task) const
{
    int fds[2];
    if (pipe (fds) != 0)
        return {};

    const pid_t child = fork();
    if (child == 0)
    {
        close (fds[0]);
        const auto flag = childFlag + task + "," + std::to_string (fds[1]);
        // The pipe's write end stays open across exec, so its number in the flag is still valid in
        // the new program.
        execl ("/proc/self/exe", programName.c_str(), flag.c_str(), static_cast<char*> (nullptr));
        // Reached only when exec fails; _exit keeps the forked copy from running the parent's exit
        // handlers or flushing its buffered output.
        _exit (127);
    }
    // While the parent held this end open, the read loop would never see end of file.
    close (fds[1]);

    std::string text;
    char chunk[256];
    ssize_t got = 0;
    // Draining comes before waitpid, since a child blocked on a full pipe would never exit.
    while ((got = read (fds[0], chunk, sizeof (chunk))) > 0)
        text.append (chunk, static_cast<std::size_t> (got));
    close (fds[0]);

    int status = 0;
    waitpid (child, &status, 0);
    // After a failed fork status is still 0, so child needs its own test.
    if (child < 0 || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return {};

    Values values;
    std::istringstream lines (text);
    std::string name;
    double value = 0.0;
    while (lines >> name >> value)
        values.emplace_back (name, value);
    return values;
}

void ChildSamples::registerSample (const std::string& name, const std::string& task, const std::string& timeName, IsCounter isCounter) const
{
    // The lambda holds a copy of this object because it runs after registerSample has returned.
    benchmark::RegisterBenchmark (name.c_str(),
                                  [samples = *this, task, timeName, isCounter] (benchmark::State& state) {
                                      for (auto _ : state)
                                      {
                                          const auto values = samples.run (task);
                                          if (values.empty())
                                          {
                                              state.SkipWithError ("the child process failed");
                                              return;
                                          }
                                          for (const auto& [key, value] : values)
                                          {
                                              // Manual time is in seconds, so 150 ms is passed as
                                              // 0.15.
                                              if (key == timeName)
                                                  state.SetIterationTime (value / 1000.0);
                                              else if (isCounter (key))
                                                  state.counters[key] += value;
                                          }
                                      }
                                      for (auto& [key, counter] : state.counters)
                                          counter = counter.value / static_cast<double> (state.iterations());
                                  })
        ->UseManualTime()
        ->Unit (benchmark::kMillisecond)
        ->Iterations (1)
        ->Repetitions (repetitions())
        ->ReportAggregatesOnly (true);
}

int ChildSamples::repetitions()
{
    const char* text = std::getenv ("CANTIFLORA_BENCH_SAMPLES");
    // Text that is not a number gives 0 and, like a negative count, falls back to the default.
    const int samples = text != nullptr ? std::atoi (text) : 0;
    return samples > 0 ? samples : 7;
}
} // namespace editorbench
