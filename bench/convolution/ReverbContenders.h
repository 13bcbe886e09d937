#pragma once

#include "convolution/ConvolverEngine.h"

#include <juce_dsp/juce_dsp.h>
#include <zita-convolver.h>

#include <memory>
#include <string>
#include <vector>

/** The three convolvers the reverb benchmark compares, behind one small interface: each is set up
    (not timed) with the same normalised response at 48 kHz and one host block size, and then
    convolves mono blocks of at most that size. */
namespace reverbbench
{
constexpr double sampleRate = 48000.0;

class Contender
{
public:
    virtual ~Contender() = default;
    /** Convolves n samples of in into out (distinct arrays). */
    virtual void process (const float* in, float* out, int n) = 0;
    /** For the accuracy run: wait for background work where the contender has a choice. */
    virtual void setWaitForBackgroundWork (bool) {}
    virtual std::string name() const = 0;
    /** Blocks whose background work came too late (dropped or flagged), where it can tell. */
    virtual int lateBlocks() const { return 0; }
};

/** Our engine, loaded as the organ loads the reverb (normalisation left out: the response is
    already normalised), output gain 1. */
class CantifloraEngine final : public Contender
{
public:
    CantifloraEngine (const std::vector<float>& response, int blockSize);
    void process (const float* in, float* out, int n) override;
    std::string name() const override { return "cantiflora"; }
    int lateBlocks() const override { return engine.getMissedTailBlocks(); }

private:
    juce::MemoryBlock wav; // read in place by the engine: declared first, destroyed last
    torvel::ConvolverEngine engine;
};

/** zita-convolver (non-uniform partitions from the block size up to its largest, worker
    threads at normal priority), run in its real-time mode; the accuracy run waits for its workers. */
class ZitaConvolver final : public Contender
{
public:
    ZitaConvolver (const std::vector<float>& response, int blockSize);
    ~ZitaConvolver() override;
    void process (const float* in, float* out, int n) override;
    void setWaitForBackgroundWork (bool shouldWait) override { waitForWorkers = shouldWait; }
    std::string name() const override { return "zita-convolver"; }
    int lateBlocks() const override { return late; }

private:
    std::vector<float> responseCopy;
    Convproc convolver;
    bool waitForWorkers = false;
    int late = 0;
};

/** JUCE's dsp::Convolution, zero latency, non-uniform with a head of 8192 samples (the split our
    engine uses between its head and its background tail). */
class JuceConvolution final : public Contender
{
public:
    JuceConvolution (const std::vector<float>& response, int blockSize);
    void process (const float* in, float* out, int n) override;
    std::string name() const override { return "juce::dsp::Convolution"; }

private:
    juce::dsp::Convolution convolution;
};

std::unique_ptr<Contender> makeContender (int index, const std::vector<float>& response, int blockSize);
constexpr int numContenders = 3;
} // namespace reverbbench
