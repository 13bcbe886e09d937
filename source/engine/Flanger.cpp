/*
 * Mixes a signal with a copy of itself from a clocked delay line whose clock is swept by an LFO.
 * process copies each chunk into wetBuffer, processWet flangers it between a pre-emphasis and a
 * de-emphasis shelf, and the result is blended back under the mix and enable ramps. processWet
 * normally computes a whole block of clocks per channel, tunes the delay line for them and then
 * runs the audio; otherwise it falls back to wetSample, which does the same work one sample at a
 * time. Both paths share the LFO, ramp, compander and noise state, so they must advance it alike.
 * prepare has to run before audio is processed.
 */
#include "Flanger.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace torvel
{
namespace
{
constexpr int delayCapacitySamples = 44100;
constexpr float emphasisCutoffHz = 410.0f;
constexpr float emphasisQ = 0.70710677f;
constexpr double rampSeconds = 0.05;

// Delay setting 0..1 maps onto a centre of 0.1..6.0 ms; the sweep never goes below 0.1 ms.
constexpr double shortestDelaySeconds = 0.0001;
constexpr double delaySpanSeconds = 0.0059;

// Drive 0..1 spans -20..+20 dB of emphasis.
constexpr float emphasisRangeDb = 40.0f;
constexpr float emphasisFloorDb = -100.0f;

constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr double halfPi = juce::MathConstants<double>::halfPi;

double wrapPhase (double phase) noexcept
{
    // fmod keeps the sign of its input, so a negative remainder is lifted by one turn: -pi/2
    // becomes 3 pi/2.
    const double wrapped = std::fmod (phase, twoPi);
    return wrapped < 0.0 ? wrapped + twoPi : wrapped;
}
} // namespace

Flanger::Flanger()
    : bbd (delayCapacitySamples)
{
    lfo.setSkew (0.5f);
    lfo.setShape (MultiChannelLfo<float>::triangle);

    // Both shelves share corner, Q and type, so opposite gains undo each other around the delay.
    for (auto* emphasis : { &preEmphasis, &deEmphasis })
    {
        emphasis->setCutoff (emphasisCutoffHz);
        emphasis->setResonance (emphasisQ);
        emphasis->setType (MultiModeSvf<float>::highShelf);
    }

    // The two smoothing times differ, 50 ms against 1 ms, until setCompanderSmoothing gives both
    // the same value.
    compressor.setSmoothingTime (0.05);
    compressor.setAttackTime (0.02);
    compressor.setReleaseTime (0.05);
    expander.setSmoothingTime (0.001);
    expander.setAttackTime (0.02);
    expander.setReleaseTime (0.05);

    lfo.setDepth (0.0f);
    delayTime.setTargetValue (-1, 0.5f);
    setBbdMode (true);
    preEmphasis.setGain (1.0f);
    deEmphasis.setGain (1.0f);
    noiseLevel.setTargetValue (-1, 0.0f);
}

void Flanger::setStereoPhase (float quarterPeriods) noexcept
{
    stereoPhase = quarterPeriods;
    // Before prepare the value is just stored, and the reset at the end of prepare applies it.
    // Afterwards the odd channels are placed relative to channel 0's present phase, so the sweep
    // goes on without a restart.
    if (numChannels > 0)
    {
        const double first = lfo.getPhase (0);
        for (int c = 1; c < lfo.getNumChannels(); c += 2)
            lfo.setPhase (c, wrapPhase (first + static_cast<double> (quarterPeriods) * halfPi));
    }
}

void Flanger::setDrive (float drive) noexcept
{
    // Drive 0.5 is flat; 0.75 gives 40 x 0.75 - 20 = +10 dB before the delay and -10 dB after it.
    const float boostDb = emphasisRangeDb * drive - 0.5f * emphasisRangeDb;
    preEmphasis.setGain (juce::Decibels::decibelsToGain (boostDb, emphasisFloorDb));
    deEmphasis.setGain (juce::Decibels::decibelsToGain (-boostDb, emphasisFloorDb));
}

void Flanger::setCompanderAttack (float seconds) noexcept
{
    compressor.setAttackTime (static_cast<double> (seconds));
    expander.setAttackTime (static_cast<double> (seconds));
}

void Flanger::setCompanderRelease (float seconds) noexcept
{
    compressor.setReleaseTime (static_cast<double> (seconds));
    expander.setReleaseTime (static_cast<double> (seconds));
}

void Flanger::setCompanderSmoothing (float seconds) noexcept
{
    compressor.setSmoothingTime (static_cast<double> (seconds));
    expander.setSmoothingTime (static_cast<double> (seconds));
}

void Flanger::setNumStages (int stages) noexcept
{
    numStages = stages;
    bbd.setNumStages (stages);
}

void Flanger::setBbdMode (bool mode) noexcept
{
    // Filtering and shelf are on in both modes; the modes differ in hold amount and cutoff factor.
    bbd.setFilteringEnabled (true);
    bbd.setHoldAmount (mode ? 0.5f : 0.25f);
    bbd.setShelfEnabled (true);
    bbd.setCutoffFactor (mode ? 1.1f : 0.75f);
}

void Flanger::prepare (int maxBlockSize, int newNumChannels, double newSampleRate)
{
    numChannels = newNumChannels;
    sampleRate = newSampleRate;

    lfo.prepare (maxBlockSize, numChannels, sampleRate);
    bbd.prepare (static_cast<juce::uint32> (std::max (1, maxBlockSize)), numChannels, sampleRate);
    preEmphasis.prepare (maxBlockSize, numChannels, sampleRate);
    deEmphasis.prepare (maxBlockSize, numChannels, sampleRate);
    compressor.prepare (maxBlockSize, numChannels, sampleRate);
    expander.prepare (maxBlockSize, numChannels, sampleRate);

    // The stereo work buffer; kept when the size is unchanged so a repeated prepare never allocates.
    wetBuffer.setSize (2, std::max (1, maxBlockSize), false, false, true);
    const auto workSize = static_cast<size_t> (std::max (1, maxBlockSize));
    // These sizes decide which path processWet takes: a block longer than clockBuffer cannot use
    // the tuned path.
    clockBuffer.resize (workSize);
    leadTuning.resize (workSize);
    ownTuning.resize (workSize);
    noiseBuffer.resize (workSize);

    // Comes last because reset sizes the ramps from the channel count and sample rate stored
    // above.
    reset();
}

void Flanger::applyStereoPhase() noexcept
{
    // The offset is absolute, which is right only while channel 0 stands at phase 0; reset
    // therefore calls this after lfo.reset (0.0).
    const double offset = wrapPhase (static_cast<double> (stereoPhase) * halfPi);
    for (int c = 1; c < lfo.getNumChannels(); c += 2)
        lfo.setPhase (c, offset);
}

void Flanger::reset() noexcept
{
    bbd.reset();
    lfo.reset (0.0);
    preEmphasis.reset();
    deEmphasis.reset();
    compressor.reset();
    expander.reset();
    applyStereoPhase();

    // Before the first prepare there is no channel count to size the ramps for; their targets wait.
    if (sampleRate > 0.0 && numChannels > 0)
    {
        feedback.reset (numChannels, sampleRate, rampSeconds);
        delayTime.reset (numChannels, sampleRate, rampSeconds);
        noiseLevel.reset (numChannels, sampleRate, rampSeconds);
    }
}

Flanger::Sweep Flanger::sweepFor (float setting) const noexcept
{
    Sweep sweep;
    sweep.centreSeconds = shortestDelaySeconds + delaySpanSeconds * static_cast<double> (setting);
    // The half width reaches down to exactly the shortest delay, so the fast end of the sweep
    // stays at 0.1 ms. Setting 0.5 gives a centre of 3.05 ms and a sweep of 0.1 to 6.0 ms; setting
    // 0 has no width and stands still.
    sweep.halfWidthSeconds = sweep.centreSeconds - shortestDelaySeconds;

    const double stages = static_cast<double> (numStages);
    // The delay is stages / (2 x clock), so the longest delay has the lowest clock: 1024 stages at
    // 6.0 ms need about 85.3 kHz, and at 0.1 ms 5.12 MHz.
    sweep.longestClockHz = stages / (2.0 * (sweep.centreSeconds + sweep.halfWidthSeconds));
    sweep.shortestClockHz = stages / (2.0 * (sweep.centreSeconds - sweep.halfWidthSeconds));
    // The logarithms only serve the curved sweeps.
    if (modulationCurve > 0.0f)
    {
        sweep.logLongest = std::log10 (sweep.longestClockHz);
        sweep.logShortest = std::log10 (sweep.shortestClockHz);
    }
    return sweep;
}

// Three sweep laws, all with the longest delay at t = +1 and the shortest at t = -1 so that the
// curve blends between them without cancelling the sweep: linear in delay (the clock follows
// N / (2 (D + W t))), logarithmic in clock, and linear in clock.
double Flanger::clockFor (const Sweep& sweep, double t) const noexcept
{
    const double stages = static_cast<double> (numStages);
    const double curve = static_cast<double> (modulationCurve);
    // Moves t from -1..1 to 0..1, so u = 0 is the shortest delay and u = 1 the longest.
    const double u = 0.5 * t + 0.5;

    const double linearDelayClock = stages / (2.0 * (sweep.centreSeconds + sweep.halfWidthSeconds * t));
    if (curve <= 0.0)
        return linearDelayClock;

    // Halfway through that same 1024-stage sweep (t = 0), the linear-delay law gives about 168
    // kHz, this one the geometric mean of the end clocks, about 661 kHz, and the linear-clock law
    // about 2.6 MHz.
    const double logClock = std::pow (10.0, sweep.logShortest + u * (sweep.logLongest - sweep.logShortest));
    // Curve 0.25 lies halfway between the first two laws and 0.75 halfway between the last two. At
    // 0.5 both formulas yield logClock, so there is no jump where they meet.
    if (curve <= 0.5)
        return linearDelayClock + 2.0 * curve * (logClock - linearDelayClock);

    const double linearClock = sweep.shortestClockHz + u * (sweep.longestClockHz - sweep.shortestClockHz);
    return logClock + 2.0 * (curve - 0.5) * (linearClock - logClock);
}

float Flanger::wetSample (int channel, float x, const Sweep& sweep) noexcept
{
    // The clock is set before the read, and the read comes before the write because this sample's
    // feedback needs the delayed value.
    const double t = static_cast<double> (lfo.getNextValue (channel));
    bbd.setClockRate (clockFor (sweep, t));
    bbd.updateClock (channel);
    const float delayed = bbd.read (channel);

    // Drawn even when the noise level is 0, as in fillNoise, so both paths use up one random
    // number per sample.
    const float noise = 2.0f * random.nextFloat() - 1.0f;
    const float noiseGain = noiseLevel.getNextValue (channel);
    const float feedbackGain = feedback.getNextValue (channel);

    if (companderEnabled)
    {
        // Noise and feedback join after the compressor, and the feedback takes the delayed signal
        // before expansion, so the loop stays in the compressed domain. The expander acts on the
        // output alone.
        bbd.write (channel, compressor.compress (channel, x) + noise * noiseGain + feedbackGain * delayed);
        return x + expander.expand (channel, delayed);
    }

    bbd.write (channel, x + noise * noiseGain + feedbackGain * delayed);
    return x + delayed;
}

void Flanger::processWet (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto channels = std::min (block.getNumChannels(), static_cast<size_t> (std::max (0, numChannels)));
    if (channels == 0)
        return;

    auto wet = block.getSubsetChannelBlock (0, channels);
    // Channel 0's target sets the sweep for all channels while the delay ramp rests; while it
    // moves, each channel recomputes the sweep from its own ramp.
    const Sweep sweep = sweepFor (delayTime.getTargetValue (0));
    const bool delayMoving = delayTime.isSmoothing (-1);
    const auto numSamples = wet.getNumSamples();

    if (numSamples > clockBuffer.size() || ! bbd.canRunTuned())
    {
        processWetPerSample (wet, sweep, delayMoving);
        return;
    }

    // A channel whose LFO (and moving delay ramp) stands where channel 0's does runs the very same
    // clocks: the organ's two channels sweep in step, so the delay line is tuned once per block.
    constexpr size_t maxFollowers = 64;
    // One bit per channel. Bit 0 stays clear, so channel 0 computes its own clocks, and channels
    // from 64 up do so as well.
    std::uint64_t follows = 0;
    for (size_t c = 1; c < std::min (channels, maxFollowers); ++c)
    {
        const auto channel = static_cast<int> (c);
        if (lfo.channelsInStep (0, channel) && (! delayMoving || delayTime.sameState (channel, delayTime, 0)))
            follows |= std::uint64_t { 1 } << c;
    }

    preEmphasis.process (wet);

    const auto n = static_cast<int> (numSamples);
    for (size_t c = 0; c < channels; ++c)
    {
        const auto channel = static_cast<int> (c);
        const BbdDelayLine::Tuning* tuning = &leadTuning;
        if (((follows >> c) & 1u) != 0)
        {
            // A follower skips fillClocks, so its LFO and moving delay ramp are brought forward by
            // copying channel 0's state. That state is already at the end of the block, because
            // channel 0 runs first.
            lfo.copyChannel (0, channel);
            if (delayMoving)
                delayTime.copyState (channel, delayTime, 0);
        }
        else
        {
            // Other channels tune into ownTuning; writing to leadTuning would spoil it for
            // followers still to come.
            auto& own = c == 0 ? leadTuning : ownTuning;
            fillClocks (channel, n, sweep, delayMoving);
            bbd.tune (clockBuffer.data(), n, own);
            tuning = &own;
        }

        runTunedChannel (channel, wet.getChannelPointer (c), n, *tuning);
        // Hands the channel the tuning of the block's last sample, the point its sweep has
        // reached.
        bbd.applyTuning (*tuning, numSamples - 1, channel);
    }

    deEmphasis.process (wet);
}

void Flanger::fillClocks (int channel, int numSamples, Sweep sweep, bool delayMoving) noexcept
{
    for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
    {
        // The LFO steps once per sample here, so runTunedChannel must not step it again.
        const double t = static_cast<double> (lfo.getNextValue (channel));
        if (delayMoving)
            sweep = sweepFor (delayTime.getNextValue (channel));
        clockBuffer[i] = clockFor (sweep, t);
    }
}

// The noise of one channel's block, drawn from the generator in processing order: juce::Random's
// 48-bit congruential step and its float conversion, inline.
void Flanger::fillNoise (int numSamples) noexcept
{
    // The largest 32-bit integer already rounds to 2^32 as a float, and adding 1 leaves it there,
    // so the division maps onto 0..1.
    constexpr float scale = static_cast<float> (std::numeric_limits<juce::uint32>::max()) + 1.0f;
    constexpr float belowOne = 1.0f - std::numeric_limits<float>::epsilon();
    auto seed = static_cast<juce::uint64> (random.getSeed());
    for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
    {
        seed = (seed * 0x5deece66dull + 11u) & 0xffffffffffffull;
        const float uniform = static_cast<float> (static_cast<juce::uint32> (seed >> 16)) / scale;
        // Integers close to 2^32 round up and would yield exactly 1, so they are replaced by the
        // value just below it.
        noiseBuffer[i] = 2.0f * (uniform == 1.0f ? belowOne : uniform) - 1.0f;
    }
    // Writing the seed back lets the next channel, or a later nextFloat in wetSample, continue the
    // same sequence.
    random.setSeed (static_cast<juce::int64> (seed));
}

void Flanger::runTunedChannel (int channel, float* samples, int numSamples, const BbdDelayLine::Tuning& tuning) noexcept
{
    fillNoise (numSamples);

    // Delay line and envelopes run on local copies. The endRun and storeEnvelope calls after the
    // loop must give them back, or the next block would resume from the old state.
    auto run = bbd.beginRun (channel);
    auto compressed = compressor.loadEnvelope (channel);
    auto expanded = expander.loadEnvelope (channel);
    // Checked once per block: a ramp at rest costs no call per sample, while one that lands inside
    // the block is still stepped to the block's end.
    const bool noiseMoving = noiseLevel.isSmoothing (channel);
    const bool feedbackMoving = feedback.isSmoothing (channel);
    const float noiseTarget = noiseLevel.getTargetValue (channel);
    const float feedbackTarget = feedback.getTargetValue (channel);
    const float* noise = noiseBuffer.data();

    for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
    {
        const float x = samples[i];
        const float delayed = bbd.readTuned (run, tuning, i);
        const float noiseGain = noiseMoving ? noiseLevel.getNextValue (channel) : noiseTarget;
        const float feedbackGain = feedbackMoving ? feedback.getNextValue (channel) : feedbackTarget;

        if (companderEnabled)
        {
            // The same signal flow as in wetSample; a change to one has to be made in the other,
            // or the sound would depend on block length.
            BbdDelayLine::writeTuned (run, compressor.compress (compressed, x) + noise[i] * noiseGain + feedbackGain * delayed);
            samples[i] = x + expander.expand (expanded, delayed);
        }
        else
        {
            BbdDelayLine::writeTuned (run, x + noise[i] * noiseGain + feedbackGain * delayed);
            samples[i] = x + delayed;
        }
    }

    bbd.endRun (channel, run);
    compressor.storeEnvelope (channel, compressed);
    expander.storeEnvelope (channel, expanded);
}

// Sample by sample through the delay line's own interface: blocks longer than the work space, and
// voicings the block path does not cover.
void Flanger::processWetPerSample (juce::dsp::AudioBlock<float> wet, Sweep sweep, bool delayMoving) noexcept
{
    preEmphasis.process (wet);

    for (size_t c = 0; c < wet.getNumChannels(); ++c)
    {
        const auto channel = static_cast<int> (c);
        auto* samples = wet.getChannelPointer (c);
        for (size_t i = 0; i < wet.getNumSamples(); ++i)
        {
            if (delayMoving)
                sweep = sweepFor (delayTime.getNextValue (channel));
            // The noise is drawn channel by channel, the same order in which the block path fills
            // it.
            samples[i] = wetSample (channel, samples[i], sweep);
        }
    }

    deEmphasis.process (wet);
}

float Flanger::processSample (int channel, float x) noexcept
{
    if (channel < 0 || channel >= numChannels)
        return x;

    // Reads the delay target directly and does not step the ramp, so through this call a new delay
    // setting takes effect at once.
    const Sweep sweep = sweepFor (delayTime.getTargetValue (0));
    const float emphasised = preEmphasis.processSample (channel, x);
    return deEmphasis.processSample (channel, wetSample (channel, emphasised, sweep));
}

void Flanger::process (float* left, float* right, int numSamples, LinearRamp& mixRamp, LinearRamp& enableRamp) noexcept
{
    // Off and settled: the audio passes bit for bit and the flanger's state stays where it was.
    if (! enableRamp.isRunning() && enableRamp.current <= 0.0f)
        return;

    // Before prepare the buffer is empty; a capacity of 0 would also keep the loop below from
    // advancing.
    const int capacity = wetBuffer.getNumSamples();
    if (capacity == 0 || numChannels < 1)
        return;

    // Whether the switch was moving is decided once per call: once the ramp lands, its target keeps
    // being applied for the rest of the call, so a switch-off ends on the dry signal.
    const bool enableMoving = enableRamp.isRunning();
    float* const sides[] { left, right };
    // With one prepared channel only the left side is processed. The right side of wetBuffer then
    // still holds the dry copy, so its blend gives back the dry signal.
    const auto wetChannels = static_cast<size_t> (std::min (2, numChannels));

    for (int start = 0; start < numSamples; start += capacity)
    {
        // Longer calls are cut to the work buffer: 1200 samples with a capacity of 512 run as 512,
        // 512 and 176.
        const int count = std::min (capacity, numSamples - start);
        for (int side = 0; side < 2; ++side)
            wetBuffer.copyFrom (side, 0, sides[side] + start, count);

        processWet (juce::dsp::AudioBlock<float> (wetBuffer).getSubsetChannelBlock (0, wetChannels).getSubBlock (0, static_cast<size_t> (count)));

        const float* wetLeft = wetBuffer.getReadPointer (0);
        const float* wetRight = wetBuffer.getReadPointer (1);
        float* dryLeft = left + start;
        float* dryRight = right + start;
        for (int i = 0; i < count; ++i)
        {
            const float m = mixRamp.getNextValue();
            // The wet signal already contains the direct one (x plus the delayed copy), so m = 1
            // is the full flanger sound and not the bare delay.
            float outLeft = m * wetLeft[i] + (1.0f - m) * dryLeft[i];
            float outRight = m * wetRight[i] + (1.0f - m) * dryRight[i];
            if (enableMoving)
            {
                const float e = enableRamp.getNextValue();
                outLeft = e * outLeft + (1.0f - e) * dryLeft[i];
                outRight = e * outRight + (1.0f - e) * dryRight[i];
            }
            dryLeft[i] = outLeft;
            dryRight[i] = outRight;
        }
    }
}
} // namespace torvel
