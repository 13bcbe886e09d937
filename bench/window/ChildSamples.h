#pragma once

// Benchmarks whose every sample runs in a child process of its own, so that nothing of an earlier
// sample is warm but the disk cache: the program is started again with a flag of its own,
// "<flag><task>,<fd>", and that child measures the task and writes "name value" lines to the
// pipe fd.
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace editorbench
{
/** A benchmark program that measures each sample in a fresh child of its own. */
class ChildSamples
{
public:
    /** A child's figures, as "name value" lines in the order written. */
    using Values = std::vector<std::pair<std::string, double>>;
    /** Measures task in the child, writing "name value" lines to out; false when it failed. */
    using Measure = std::function<bool (const std::string& task, std::ostream& out)>;
    /** Whether a figure of a child becomes a counter of the benchmark. */
    using IsCounter = std::function<bool (const std::string& name)>;

    /** programName is the child's argv[0]; childFlag begins the argument that makes the program a
        child ("--instance-ready-child="). */
    ChildSamples (std::string programName, std::string childFlag);

    /** When argv asks for a child: measures its task, writes the lines to the parent and returns
        true with the child's exit status (0 once the lines are written, 1 otherwise). */
    bool runChildIfAsked (int argc, char** argv, const Measure& measure, int& status) const;

    /** Runs this program again as a child for task and returns its figures; empty when the child
        failed. */
    Values run (const std::string& task) const;

    /** One benchmark: per iteration one child for task; timeName is the figure timed (ms), and the
        figures isCounter accepts become counters (averaged over the iterations). */
    void registerSample (const std::string& name, const std::string& task, const std::string& timeName, IsCounter isCounter) const;

    /** Samples per figure: CANTIFLORA_BENCH_SAMPLES, 7 unless set. */
    static int repetitions();

private:
    std::string programName;
    std::string childFlag;
};
} // namespace editorbench
