/*
 * Puts three convolution libraries behind one blockwise call, so that they can be timed alike.
 * Each constructor loads the mono response, prepares for the given block size and throws
 * std::runtime_error when the library does not take it, so a contender that exists is ready to
 * run. After that process() carries one block through: in place on the output, by way of the
 * library's own buffers, or through wrapped pointers.
 */
#include "ReverbContenders.h"

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <sched.h>

namespace reverbbench
{
namespace
{
// Encodes the samples as a mono 32-bit WAV in memory, the form in which CantifloraEngine loads its
// response.
juce::MemoryBlock floatWav (const std::vector<float>& samples)
{
    juce::MemoryBlock block;
    auto stream = std::make_unique<juce::MemoryOutputStream> (block, false);
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate, 1, 32, {}, 0));
    if (writer == nullptr)
        throw std::runtime_error ("cannot write the response as WAV data");
    // The writer owns the stream from here on; without the release both would delete it. When no
    // writer was created, the unique_ptr still frees it.
    stream.release();

    const float* channel = samples.data();
    const juce::AudioBuffer<float> buffer (const_cast<float* const*> (&channel), 1, static_cast<int> (samples.size()));
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    // Destroying the writer completes the WAV header and closes the stream, which trims the block
    // to the bytes written, so this has to come before the return.
    writer.reset();
    return block;
}

/** The largest partition zita-convolver allows, and what a long reverb asks of it. */
constexpr unsigned int zitaLargestPartition = Convproc::MAXPART;
constexpr int juceHeadSize = 8192;
} // namespace

CantifloraEngine::CantifloraEngine (const std::vector<float>& response, int blockSize)
    : wav (floatWav (response))
{
    engine.loadImpulseResponseFromMemory (wav.getData(), wav.getSize(), 0, false, false, sampleRate, blockSize, 1.0f, 1.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.5f, false, false, 0, 20000.0f, 0.707f, false, 100, 20000.0f);
    if (! engine.isReady())
        throw std::runtime_error ("the engine did not load the response");
    engine.outputGain.setCurrentAndTarget (1.0f);
}

void CantifloraEngine::process (const float* in, float* out, int n)
{
    // The engine works in place, so the input goes to out first and out itself is wrapped as the
    // buffer.
    std::memcpy (out, in, static_cast<std::size_t> (n) * sizeof (float));
    juce::AudioBuffer<float> block (&out, 1, n);
    engine.processReplacing (block, n);
}

ZitaConvolver::ZitaConvolver (const std::vector<float>& response, int blockSize)
    : responseCopy (response)
{
    const auto length = static_cast<unsigned int> (response.size());
    const auto block = static_cast<unsigned int> (blockSize);
    // Quantum and smallest partition are both the block size, which keeps the convolver from
    // adding latency.
    if (convolver.configure (1, 1, length, block, block, zitaLargestPartition, 0.0f) != 0)
        throw std::runtime_error ("zita-convolver refused the configuration");
    if (convolver.impdata_create (0, 0, 1, responseCopy.data(), 0, static_cast<int> (length)) != 0)
        throw std::runtime_error ("zita-convolver refused the response");
    if (convolver.start_process (0, SCHED_OTHER) != 0)
        throw std::runtime_error ("zita-convolver did not start");
}

ZitaConvolver::~ZitaConvolver()
{
    convolver.stop_process();
    // Stopping is asynchronous: workers may still be busy with a partition, and cleanup frees the
    // buffers they use.
    while (! convolver.check_stop())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    convolver.cleanup();
}

void ZitaConvolver::process (const float* in, float* out, int n)
{
    std::memcpy (convolver.inpdata (0), in, static_cast<std::size_t> (n) * sizeof (float));
    // FL_LATE is a mask over the returned flags; a call counts once, however many partition sizes
    // were late.
    if ((convolver.process (waitForWorkers) & Convproc::FL_LATE) != 0)
        ++late;
    std::memcpy (out, convolver.outdata (0), static_cast<std::size_t> (n) * sizeof (float));
}

JuceConvolution::JuceConvolution (const std::vector<float>& response, int blockSize)
    : convolution (juce::dsp::Convolution::NonUniform { juceHeadSize })
{
    juce::AudioBuffer<float> buffer (1, static_cast<int> (response.size()));
    buffer.copyFrom (0, 0, response.data(), buffer.getNumSamples());
    convolution.loadImpulseResponse (std::move (buffer), sampleRate, juce::dsp::Convolution::Stereo::no, juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
    // Loading before prepare makes the response active from the first block.
    convolution.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 1 });
    // The sizes can be compared exactly because trimming is off and loading and prepare() use one
    // sample rate, so no resampling changes the length.
    if (convolution.getCurrentIRSize() != static_cast<int> (response.size()))
        throw std::runtime_error ("juce::dsp::Convolution did not take the response");
}

void JuceConvolution::process (const float* in, float* out, int n)
{
    const float* inputs[] = { in };
    float* outputs[] = { out };
    const juce::dsp::AudioBlock<const float> input (inputs, 1, static_cast<std::size_t> (n));
    juce::dsp::AudioBlock<float> output (outputs, 1, static_cast<std::size_t> (n));
    convolution.process (juce::dsp::ProcessContextNonReplacing<float> (input, output));
}

std::unique_ptr<Contender> makeContender (int index, const std::vector<float>& response, int blockSize)
{
    switch (index)
    {
        case 0:
            return std::make_unique<CantifloraEngine> (response, blockSize);
        case 1:
            return std::make_unique<ZitaConvolver> (response, blockSize);
        default:
            return std::make_unique<JuceConvolution> (response, blockSize);
    }
}
} // namespace reverbbench
