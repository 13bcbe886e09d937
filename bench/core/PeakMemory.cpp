/*
 * Measures the peak resident memory of a number of processors in a process of their own. The
 * parent forks and executes the same program again; the child builds, prepares and plays the
 * processors, reads the kernel's high-water mark before and after, and prints both on one marked
 * line, which the parent collects through a pipe. The separate process matters because VmHWM does
 * not fall when memory is freed, so an earlier peak would hide a smaller later one. Child and
 * parent share the marker text and must change together.
 */
#include "PeakMemory.h"

#include "InstrumentRender.h"

#include "core/CantifloraProcessor.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace instrumentbench
{
namespace
{
/** A field of /proc/self/status in KiB ("VmHWM:   12345 kB"); -1 when it is missing. */
long statusKiB (const std::string& field)
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    // The colon is part of the match, so a longer field name with the same beginning is passed
    // over. std::stol skips the blanks and stops before "kB".
    while (std::getline (status, line))
        if (line.rfind (field + ":", 0) == 0)
            return std::stol (line.substr (field.size() + 1));
    return -1;
}
} // namespace

int runMemoryChild (int numInstances, bool everything)
{
    // The message manager belongs to the host, so it exists before the measurement starts.
    const juce::ScopedJuceInitialiser_GUI juce;
    const long before = statusKiB ("VmHWM");

    Scenario scenario = scenarios().front();
    if (everything)
        for (const auto& candidate : scenarios())
            if (candidate.isEverything)
                scenario = candidate;
    scenario.numKeys = 10;

    constexpr int blockSize = 512;
    // Keeps every instance alive until the second reading, so the peak covers them together.
    std::vector<std::unique_ptr<CantifloraProcessor>> instances;
    for (int i = 0; i < numInstances; ++i)
    {
        instances.push_back (std::make_unique<CantifloraProcessor>());
        auto& processor = *instances.back();
        applyScenario (processor, scenario);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    juce::AudioBuffer<float> buffer (2, blockSize);
    for (auto& processor : instances)
    {
        juce::MidiBuffer midi;
        for (const int note : heldNotes (scenario.numKeys))
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);
        // Whole blocks only: 48000 / 512 gives 93 blocks, or 47616 samples.
        for (int block = 0; block < static_cast<int> (sampleRate) / blockSize; ++block)
            processor->processBlock (buffer, midi);
    }

    const long after = statusKiB ("VmHWM");
    std::printf ("VmHWM-KiB %ld %ld\n", before, after);
    return before > 0 && after > 0 ? 0 : 1;
}

std::optional<PeakMemory> measureInChild (int numInstances, bool everything)
{
    int pipeEnds[2];
    if (pipe (pipeEnds) != 0)
        return std::nullopt;

    const std::string count = std::to_string (numInstances);
    const char* sound = everything ? "everything" : "default";
    std::fflush (stdout);
    const pid_t child = fork();
    if (child < 0)
    {
        close (pipeEnds[0]);
        close (pipeEnds[1]);
        return std::nullopt;
    }

    if (child == 0)
    {
        // This program again, run directly (no shell), its standard output into the pipe.
        dup2 (pipeEnds[1], STDOUT_FILENO);
        close (pipeEnds[0]);
        close (pipeEnds[1]);
        const char* arguments[] = { "/proc/self/exe", memoryChildArgument, count.c_str(), sound, nullptr };
        execv (arguments[0], const_cast<char* const*> (arguments));
        // Reached only when execv fails; the non-zero code makes the parent return nothing.
        _exit (127);
    }

    // While the parent held this write end open, the read loop below would never see the end of
    // the output.
    close (pipeEnds[1]);
    std::string output;
    char chunk[256];
    ssize_t length = 0;
    while ((length = read (pipeEnds[0], chunk, sizeof (chunk))) > 0)
        output.append (chunk, static_cast<size_t> (length));
    close (pipeEnds[0]);

    int status = 0;
    waitpid (child, &status, 0);
    if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return std::nullopt;

    // Anything the framework printed before the result line is skipped.
    const auto marker = output.rfind ("VmHWM-KiB ");
    PeakMemory result;
    if (marker == std::string::npos || std::sscanf (output.c_str() + marker, "VmHWM-KiB %ld %ld", &result.beforeKiB, &result.afterKiB) != 2)
        return std::nullopt;
    return result;
}
} // namespace instrumentbench
