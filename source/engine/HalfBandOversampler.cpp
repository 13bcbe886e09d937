/*
 * Designs two half-band filters once, up and down, and runs them as a cascade in which every stage
 * shares the coefficients but keeps its own states. A block climbs through the stage buffers, each
 * twice as long as the one before, is worked on in the last one, and descends through the same
 * buffers into the caller's output. A fractional delay at the host's rate ends the descent. Filter
 * states and buffers carry over between calls, so up and down calls must pair up block by block,
 * after prepare has sized the buffers for the largest block.
 */
#include "HalfBandOversampler.h"

#include <algorithm>

namespace torvel
{
namespace
{
// These figures decide how many all-pass sections the design yields, so a change here must go with
// upSections and downSections. The deeper stop band of the up filter costs it one section more, 7
// against 6.
constexpr float transitionWidth = 0.05f;
constexpr float upStopBandDecibels = -90.0f;
constexpr float downStopBandDecibels = -80.0f;

using Design = juce::dsp::FilterDesign<float>;
using Structure = Design::IIRPolyphaseAllpassStructure;

/** The first coefficient of every section of the direct path, then of the delayed path after its
    pure delay, as the library's stage lists them. */
template <size_t size>
std::array<float, size> allpassCoefficients (const Structure& structure)
{
    std::array<float, size> result {};
    size_t index = 0;
    for (int i = 0; i < structure.directPath.size() && index < size; ++i)
        result[index++] = structure.directPath.getObjectPointer (i)->coefficients[0];
    // Starts at 1 because entry 0 of the delayed path is the pure delay, which StageUp gets by
    // emitting the odd output second and StageDown by its delay member.
    for (int i = 1; i < structure.delayedPath.size() && index < size; ++i)
        result[index++] = structure.delayedPath.getObjectPointer (i)->coefficients[0];
    // The pure delay is not counted: for the up filter 4 direct and 4 delayed entries less 1 give
    // 7.
    jassert (index == size && structure.directPath.size() + structure.delayedPath.size() - 1 == static_cast<int> (size));
    return result;
}

/** The delay at 0.0001 of the rate of the stage's two paths summed into one transfer function,
    computed as juce::dsp::Oversampling computes it (in single precision). */
float lowFrequencyDelay (const Structure& structure)
{
    using Polynomial = juce::dsp::Polynomial<float>;
    constexpr float one = 1.0f;
    Polynomial numerator1 ({ one }), denominator1 ({ one }), numerator2 ({ one }), denominator2 ({ one });

    const auto multiply = [] (const auto& path, Polynomial& numerator, Polynomial& denominator) {
        for (auto* section : path)
        {
            const auto* c = section->getRawCoefficients();
            if (section->getFilterOrder() == 1)
            {
                numerator = numerator.getProductWith (Polynomial ({ c[0], c[1] }));
                denominator = denominator.getProductWith (Polynomial ({ one, c[2] }));
            }
            else
            {
                numerator = numerator.getProductWith (Polynomial ({ c[0], c[1], c[2] }));
                denominator = denominator.getProductWith (Polynomial ({ one, c[3], c[4] }));
            }
        }
    };
    multiply (structure.directPath, numerator1, denominator1);
    multiply (structure.delayedPath, numerator2, denominator2);

    // Adds the two paths as fractions: N1/D1 + N2/D2 = (N1 D2 + N2 D1) / (D1 D2). The missing
    // factor of one half does not matter, since a positive gain leaves the phase alone.
    auto numerator = numerator1.getProductWith (denominator2).getSumWith (numerator2.getProductWith (denominator1));
    auto denominator = denominator1.getProductWith (denominator2);

    juce::dsp::IIR::Coefficients<float> coefficients;
    coefficients.coefficients.clear();
    const auto inversion = one / denominator[0];
    for (int i = 0; i <= numerator.getOrder(); ++i)
        coefficients.coefficients.add (numerator[i] * inversion);
    // Starts at 1 because the library stores coefficients normalised to a leading denominator term
    // of 1 and leaves that term out.
    for (int i = 1; i <= denominator.getOrder(); ++i)
        coefficients.coefficients.add (denominator[i] * inversion);

    // Delay is minus phase over angular frequency: a phase of -0.0031416 rad at 0.00062832 rad per
    // sample gives 5 samples.
    return static_cast<float> (-(coefficients.getPhaseForFrequency (0.0001, 1.0)) / (0.0001 * juce::MathConstants<double>::twoPi));
}

// Recursive states that fade towards silence can become denormal numbers, which are slow on many
// processors. It runs after a block rather than per sample.
template <size_t size>
void snapToZero (std::array<float, size>& states) noexcept
{
    for (auto& state : states)
        JUCE_SNAP_TO_ZERO (state);
}
} // namespace

// stageLatency must be complete before prepare, which derives the total latency and the fractional
// delay from it.
HalfBandOversampler::HalfBandOversampler (int stages)
    : numStages (std::clamp (stages, 0, maxStages))
{
    const auto up = Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, upStopBandDecibels);
    const auto down = Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, downStopBandDecibels);
    upCoefficients = allpassCoefficients<upSections> (up);
    downCoefficients = allpassCoefficients<downSections> (down);
    stageLatency = lowFrequencyDelay (up);
    stageLatency += lowFrequencyDelay (down);
    prepare (1);
}

void HalfBandOversampler::prepare (int maxBlockSize)
{
    maxBlock = std::max (maxBlockSize, 1);
    // With a block of 64, stage 0 gets 128 samples and stage 1 gets 256. The contents are not
    // kept, and reset clears them below.
    for (int stage = 0; stage < numStages; ++stage)
        stageBuffers[static_cast<size_t> (stage)].setSize (1, maxBlock << (stage + 1), false, false, true);
    passThrough.setSize (1, numStages == 0 ? maxBlock : 0, false, false, true);

    // Must come before setDelay, which takes the fractionalDelay computed here.
    computeLatency();
    delayLine.prepare ({ 0.0, static_cast<juce::uint32> (maxBlock), 1 });
    delayLine.setDelay (fractionalDelay);
    reset();
}

void HalfBandOversampler::computeLatency()
{
    // The stages' latencies summed at the host's rate, then a fractional delay of at least 0.618
    // samples to the next whole sample.
    float uncompensated = 0.0f;
    int order = 1;
    for (int stage = 0; stage < numStages; ++stage)
    {
        // Each stage doubles the rate, so the same delay in samples counts half as much at the
        // host's rate: two stages add stageLatency x (1/2 + 1/4).
        order *= 2;
        uncompensated += stageLatency / static_cast<float> (order);
    }

    // A sum of 3.3 gets a delay of 0.7 and a latency of 4; a sum of 3.6 would get 0.4, so it takes
    // 1.4 and the latency becomes 5. A whole sum, as with no stages, needs no delay. Very short
    // Thiran delays put the filter's pole close to the unit circle, hence the lower bound.
    fractionalDelay = 1.0f - (uncompensated - std::floor (uncompensated));
    if (fractionalDelay == 1.0f)
        fractionalDelay = 0.0f;
    else if (fractionalDelay < 0.618f)
        fractionalDelay += 1.0f;
    latency = uncompensated + fractionalDelay;
}

void HalfBandOversampler::reset() noexcept
{
    for (auto& state : states)
        state = {};
    for (int stage = 0; stage < numStages; ++stage)
        stageBuffers[static_cast<size_t> (stage)].clear();
    passThrough.clear();
    delayLine.reset();
}

// output receives 2 x numSamples and must not overlap input, because the pairs are written ahead
// of the samples still to be read.
void HalfBandOversampler::upStage (int stage, const float* input, float* output, int numSamples) noexcept
{
    auto run = beginUp (stage);
    auto& state = states[static_cast<size_t> (stage)];
    for (int i = 0; i < numSamples; ++i)
        run.process (input[i], output[2 * i], output[2 * i + 1]);
    state.up = run.state;
    snapToZero (state.up);
}

void HalfBandOversampler::downStage (int stage, const float* input, float* output, int numSamples) noexcept
{
    auto run = beginDown (stage);
    auto& state = states[static_cast<size_t> (stage)];
    for (int i = 0; i < numSamples; ++i)
        output[i] = run.process (input[2 * i], input[2 * i + 1]);
    // The delay is stored unsnapped: it only holds the last odd-path output for the next pair and
    // is replaced each time, so nothing decays in it.
    state.down = run.state;
    state.delay = run.delay;
    snapToZero (state.down);
}

// For 64 samples and firstStepped 2, stage 0 turns 64 into 128, stage 1 turns 128 into 256, and
// stage 1's buffer is returned. With firstStepped 0 no stage runs and input comes back.
const float* HalfBandOversampler::upTo (int firstStepped, const float* input, int numSamples) noexcept
{
    jassert (firstStepped >= 0 && firstStepped < numStages && numSamples <= maxBlock);
    const float* data = input;
    for (int stage = 0; stage < firstStepped; ++stage)
    {
        float* output = stageOutput (stage);
        upStage (stage, data, output, numSamples << stage);
        data = output;
    }
    return data;
}

float* HalfBandOversampler::processUpTo (int firstStepped, float* input, int numSamples) noexcept
{
    upTo (firstStepped, input, numSamples);
    return firstStepped == 0 ? input : stageOutput (firstStepped - 1);
}

// Hands out a copy of the state, so the caller must give it back through endUp after the block;
// otherwise the next block resumes from the old state and clicks.
HalfBandOversampler::StageUp HalfBandOversampler::beginUp (int stage) const noexcept
{
    StageUp run;
    run.coefficient = upCoefficients;
    run.state = states[static_cast<size_t> (stage)].up;
    return run;
}

void HalfBandOversampler::endUp (int stage, const StageUp& run) noexcept
{
    auto& state = states[static_cast<size_t> (stage)];
    state.up = run.state;
    snapToZero (state.up);
}

HalfBandOversampler::StageDown HalfBandOversampler::beginDown (int stage) const noexcept
{
    StageDown run;
    run.coefficient = downCoefficients;
    const auto& state = states[static_cast<size_t> (stage)];
    run.state = state.down;
    run.delay = state.delay;
    return run;
}

void HalfBandOversampler::endDown (int stage, const StageDown& run) noexcept
{
    auto& state = states[static_cast<size_t> (stage)];
    state.down = run.state;
    state.delay = run.delay;
    snapToZero (state.down);
}

void HalfBandOversampler::processDownFrom (int firstStepped, float* output, int numSamples) noexcept
{
    // Stage k reads its own output buffer and writes the one before it (the output for stage 0).
    for (int stage = firstStepped - 1; stage >= 0; --stage)
    {
        float* target = stage == 0 ? output : stageOutput (stage - 1);
        downStage (stage, stageOutput (stage), target, numSamples << stage);
    }

    if (fractionalDelay > 0.0f)
    {
        float* channels[] = { output };
        juce::dsp::AudioBlock<float> block (channels, 1, static_cast<size_t> (numSamples));
        juce::dsp::ProcessContextReplacing<float> context (block);
        delayLine.process (context);
    }
}

float* HalfBandOversampler::processUp (const float* input, int numSamples) noexcept
{
    jassert (numSamples <= maxBlock);
    // The copy lets the caller work in place without changing its input, and processDown picks up
    // the result from the same buffer.
    if (numStages == 0)
    {
        float* data = passThrough.getWritePointer (0);
        std::copy (input, input + numSamples, data);
        return data;
    }

    const int last = numStages - 1;
    upStage (last, upTo (last, input, numSamples), stageOutput (last), numSamples << last);
    return stageOutput (last);
}

void HalfBandOversampler::processDown (float* output, int numSamples) noexcept
{
    if (numStages == 0)
    {
        const float* data = passThrough.getReadPointer (0);
        std::copy (data, data + numSamples, output);
        return;
    }

    // The last stage runs here because processDownFrom covers only the stages before it. With a
    // single stage it writes straight to output, and processDownFrom adds just the delay.
    const int last = numStages - 1;
    downStage (last, stageOutput (last), last == 0 ? output : stageOutput (last - 1), numSamples << last);
    processDownFrom (last, output, numSamples);
}
} // namespace torvel
