// CPU per second of audio and worst block time of the reverb convolution at 48 kHz with host
// blocks of 64 to 1024 samples: our engine beside zita-convolver and JUCE's dsp::Convolution, all
// on the same normalised response (the organ's embedded reverb, 624,000 samples), each checked against a
// double-precision reference. The timed runs are paced in real time, as a host would call them,
// so that background workers meet their deadlines as they would live. CPU counts the calling
// thread's CPU time inside the process calls plus all CPU time of every other thread (the
// contenders' workers), over the audio time; the pacing itself is left out. Set
// CANTIFLORA_BENCH_SECONDS to change the 6 s per run, and CANTIFLORA_BENCH_TRIMMED to give every
// contender the response without its trailing samples below 1e-6, as our convolvers keep it.
#include "ReverbContenders.h"
#include "core/EmbeddedResources.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <random>
#include <thread>
#include <vector>

namespace
{
using namespace reverbbench;

constexpr int responseLength = 624000;
/** Reverberation time of the synthetic response: decays 60 dB in this many seconds... */
constexpr double reverbTimeSeconds = 3.0;
/** ...down to a recording's noise floor 60 dB below its start. */
constexpr double noiseFloor = 0.001;
constexpr int blockSizes[] = { 64, 128, 256, 512, 1024 };
constexpr int accuracyImpulses = 24;

struct Measurement
{
    double cpuPercent = 0.0;
    double callingThreadCpuPercent = 0.0;
    double worstBlockMicroseconds = 0.0;
    double meanBlockMicroseconds = 0.0;
    double maxErrorDb = 0.0;
    int latencySamples = 0;
    int lateBlocks = 0;
};

/** Every run of every (block size, contender); repetitions are summarised by their median. */
std::map<std::pair<int, int>, std::vector<Measurement>>& results()
{
    static std::map<std::pair<int, int>, std::vector<Measurement>> table;
    return table;
}

Measurement median (std::vector<Measurement> runs)
{
    const auto middle = [&] (auto field) {
        std::vector<double> values;
        for (const auto& run : runs)
            values.push_back (run.*field);
        std::sort (values.begin(), values.end());
        return values[values.size() / 2];
    };
    Measurement m = runs.front();
    m.cpuPercent = middle (&Measurement::cpuPercent);
    m.callingThreadCpuPercent = middle (&Measurement::callingThreadCpuPercent);
    m.worstBlockMicroseconds = middle (&Measurement::worstBlockMicroseconds);
    m.maxErrorDb = middle (&Measurement::maxErrorDb);
    return m;
}

/** The organ's reverb response as the engine prepares it at 48 kHz (normalised to unit energy),
    handed to every contender; decaying noise of the same length when the embedded response
    cannot be read. */
const std::vector<float>& normalisedResponse()
{
    static const std::vector<float> response = [] {
        torvel::ConvolverEngine engine;
        engine.loadImpulseResponseFromMemory (EmbeddedResources::reverb_wav, static_cast<std::size_t> (EmbeddedResources::reverb_wavSize), 0, false, false, sampleRate, 512, -1.0f, 1.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.5f, false, false, 0, 20000.0f, 0.707f, false, 100, 20000.0f);
        const auto& prepared = engine.getRenderedBuffer();
        if (engine.isReady() && prepared.getNumSamples() == responseLength)
        {
            std::vector<float> samples (prepared.getReadPointer (0), prepared.getReadPointer (0) + responseLength);

            // Our convolvers drop the trailing samples below 1e-6 (-120 dB); with
            // CANTIFLORA_BENCH_TRIMMED set, every contender gets the response without them.
            if (std::getenv ("CANTIFLORA_BENCH_TRIMMED") != nullptr)
                while (! samples.empty() && std::abs (samples.back()) < 1.0e-6f)
                    samples.pop_back();
            return samples;
        }

        std::mt19937 generator (2024u);
        std::normal_distribution<double> noise (0.0, 1.0);
        std::vector<double> h (responseLength);
        double energy = 0.0;
        const double decayPerSample = std::log (1000.0) / (reverbTimeSeconds * sampleRate);
        for (int i = 0; i < responseLength; ++i)
        {
            h[static_cast<std::size_t> (i)] = noise (generator) * std::max (std::exp (-decayPerSample * i), noiseFloor);
            energy += h[static_cast<std::size_t> (i)] * h[static_cast<std::size_t> (i)];
        }
        std::vector<float> normalised (responseLength);
        for (int i = 0; i < responseLength; ++i)
            normalised[static_cast<std::size_t> (i)] = static_cast<float> (h[static_cast<std::size_t> (i)] / std::sqrt (energy));
        return normalised;
    }();
    return response;
}

double runSeconds()
{
    if (const char* text = std::getenv ("CANTIFLORA_BENCH_SECONDS"))
        return std::max (1.0, std::atof (text));
    return 6.0;
}

double cpuSeconds (clockid_t clock)
{
    timespec now {};
    clock_gettime (clock, &now);
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1e-9;
}

/** Sparse input through a fresh contender against y = sum a_k h[n - p_k] in double precision;
    the worst error relative to the reference's peak, in dB, at the lag that fits best. */
void measureAccuracy (int contender, int blockSize, Measurement& m)
{
    const auto& h = normalisedResponse();
    auto convolver = makeContender (contender, h, blockSize);
    convolver->setWaitForBackgroundWork (true);

    const int total = static_cast<int> (h.size()) + 4 * static_cast<int> (sampleRate);
    std::vector<float> input (static_cast<std::size_t> (total), 0.0f), output (input.size(), 0.0f);
    std::mt19937 generator (7u);
    std::uniform_int_distribution<int> place (0, 4 * static_cast<int> (sampleRate) - 1);
    std::uniform_real_distribution<float> height (-1.0f, 1.0f);
    for (int k = 0; k < accuracyImpulses; ++k)
        input[static_cast<std::size_t> (place (generator))] = height (generator);

    for (int start = 0; start < total; start += blockSize)
        convolver->process (input.data() + start, output.data() + start, std::min (blockSize, total - start));

    std::vector<double> reference (input.size(), 0.0);
    for (std::size_t p = 0; p < input.size(); ++p)
        if (input[p] != 0.0f)
            for (std::size_t j = 0; j < h.size() && p + j < reference.size(); ++j)
                reference[p + j] += static_cast<double> (input[p]) * h[j];

    double peak = 0.0;
    for (const double r : reference)
        peak = std::max (peak, std::abs (r));

    double best = 1e30;
    for (const int lag : { 0, blockSize, 2 * blockSize })
    {
        double worst = 0.0;
        for (std::size_t n = 0; n + static_cast<std::size_t> (lag) < output.size(); ++n)
            worst = std::max (worst, std::abs (static_cast<double> (output[n + static_cast<std::size_t> (lag)]) - reference[n]));
        if (worst < best)
        {
            best = worst;
            m.latencySamples = lag;
        }
    }
    m.maxErrorDb = 20.0 * std::log10 (std::max (best / peak, 1e-30));
    m.lateBlocks = convolver->lateBlocks();
}

/** Real-time paced run: each block is handed over at its due time, as a host would. */
void measureSpeed (benchmark::State& state, int contender, int blockSize, Measurement& m)
{
    auto convolver = makeContender (contender, normalisedResponse(), blockSize);

    const int total = static_cast<int> (runSeconds() * sampleRate);
    std::vector<float> input (static_cast<std::size_t> (total)), output (input.size());
    std::mt19937 generator (11u);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    for (auto& sample : input)
        sample = noise (generator);

    using Clock = std::chrono::steady_clock;
    const auto blockDuration = std::chrono::duration<double> (blockSize / sampleRate);
    double worst = 0.0, busy = 0.0, callingThreadCpu = 0.0;
    int blocks = 0;

    const double processBefore = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID);
    const double threadBefore = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
    const auto start = Clock::now();
    for (int position = 0; position < total; position += blockSize, ++blocks)
    {
        const int n = std::min (blockSize, total - position);
        const double cpuAtStart = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
        const auto before = Clock::now();
        convolver->process (input.data() + position, output.data() + position, n);
        const double seconds = std::chrono::duration<double> (Clock::now() - before).count();
        callingThreadCpu += cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - cpuAtStart;
        worst = std::max (worst, seconds);
        busy += seconds;
        std::this_thread::sleep_until (start + std::chrono::duration_cast<Clock::duration> (blockDuration * (blocks + 1)));
    }
    const double otherThreadsCpu = (cpuSeconds (CLOCK_PROCESS_CPUTIME_ID) - processBefore) - (cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - threadBefore);
    const double cpu = callingThreadCpu + otherThreadsCpu;
    benchmark::DoNotOptimize (output.data());

    m.cpuPercent = 100.0 * cpu / (total / sampleRate);
    m.callingThreadCpuPercent = 100.0 * callingThreadCpu / (total / sampleRate);
    m.worstBlockMicroseconds = worst * 1e6;
    m.meanBlockMicroseconds = busy * 1e6 / blocks;
    state.SetIterationTime (busy);
    state.SetItemsProcessed (total);
}

void reverbAtBlockSize (benchmark::State& state, int contender, int blockSize)
{
    Measurement m;
    for (auto _ : state)
    {
        measureAccuracy (contender, blockSize, m);
        measureSpeed (state, contender, blockSize, m);
    }
    state.counters["cpu_%"] = m.cpuPercent;
    state.counters["calling_thread_cpu_%"] = m.callingThreadCpuPercent;
    state.counters["worst_block_us"] = m.worstBlockMicroseconds;
    state.counters["max_err_dB"] = m.maxErrorDb;
    state.counters["latency"] = m.latencySamples;
    state.counters["late_blocks"] = m.lateBlocks;
    results()[{ blockSize, contender }].push_back (m);
}

void printRatios()
{
    const char* names[] = { "cantiflora", "zita", "juce" };
    std::printf ("\nReverb, %zu samples at 48 kHz, paced in real time (CPU: %% of one core, all threads;"
                 " medians of %zu runs)\n",
                 normalisedResponse().size(),
                 results().begin()->second.size());
    std::printf ("%6s | %-28s | %-28s | %-28s | %-17s | %-17s\n", "block", "cpu %  cantiflora/zita/juce", "worst us  cantiflora/zita/juce", "error dB  cantiflora/zita/juce", "cpu ratio c/zita", "cpu ratio c/juce");
    for (const int block : blockSizes)
    {
        const auto get = [&] (int c) { return median (results()[{ block, c }]); };
        const auto a = get (0), z = get (1), j = get (2);
        std::printf ("%6d | %8.2f %8.2f %8.2f    | %8.0f %8.0f %8.0f    | %8.1f %8.1f %8.1f    | %17.2f | %17.2f\n",
                     block,
                     a.cpuPercent,
                     z.cpuPercent,
                     j.cpuPercent,
                     a.worstBlockMicroseconds,
                     z.worstBlockMicroseconds,
                     j.worstBlockMicroseconds,
                     a.maxErrorDb,
                     z.maxErrorDb,
                     j.maxErrorDb,
                     a.cpuPercent / z.cpuPercent,
                     a.cpuPercent / j.cpuPercent);
    }
    std::printf ("calling thread's share of the CPU (%%), cantiflora/zita/juce:");
    for (const int block : blockSizes)
        std::printf ("  %d: %.2f/%.2f/%.2f", block, median (results()[{ block, 0 }]).callingThreadCpuPercent, median (results()[{ block, 1 }]).callingThreadCpuPercent, median (results()[{ block, 2 }]).callingThreadCpuPercent);
    std::printf ("\nlatency found (samples): ");
    for (const int block : blockSizes)
        for (int c = 0; c < numContenders; ++c)
            std::printf ("%s@%d=%d ", names[c], block, results()[{ block, c }].front().latencySamples);
    std::printf ("\n");
}
} // namespace

int main (int argc, char** argv)
{
    const char* labels[] = { "cantiflora", "zita-convolver", "juce-dsp-convolution" };
    for (const int block : blockSizes)
        for (int contender = 0; contender < numContenders; ++contender)
            benchmark::RegisterBenchmark ((std::string ("Reverb48k/") + labels[contender] + "/block:" + std::to_string (block)).c_str(),
                                          [contender, block] (benchmark::State& state) { reverbAtBlockSize (state, contender, block); })
                ->Iterations (1)
                ->UseManualTime()
                ->Unit (benchmark::kMillisecond);

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (results().size() == static_cast<std::size_t> (numContenders) * std::size (blockSizes))
        printRatios();
    benchmark::Shutdown();
    return 0;
}
