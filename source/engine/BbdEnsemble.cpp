/*
 * Runs a stereo chorus by summing pairs of clock-swept delay lines, in blocks or one sample at a
 * time. In either entry point a wet sample is band-limited, given noise and written to all four
 * lines just after readLines has advanced the LFOs, turned them into clock rates and read the
 * lines. Block processing drives everything from channel 0 with the mean of the inputs and blends
 * through the mixer; processSample keeps separate states per side and switches by the enabled
 * flag. Both end in the same high-pass and tone filters. prepare must come first, since processing
 * is refused while the block size is below one.
 */
#include "BbdEnsemble.h"

#include "IirCoefficients.h"

#include <algorithm>
#include <cmath>

namespace torvel
{
namespace
{
// Entries 0 and 2 are the slow triangles, with periods of 6.7 s and 5.5 s; entries 1 and 3 are the
// fast sines, at 0.21 s and 0.17 s. readLines relies on this order when it combines them.
constexpr float lfoRatesHz[] { 0.14925374f, 4.7619047f, 0.18181819f, 5.882353f };
constexpr int lfoShapes[] { MultiChannelLfo<float>::triangle, MultiChannelLfo<float>::sine, MultiChannelLfo<float>::triangle, MultiChannelLfo<float>::sine };

// Share of the fast sine in the second line of each pair.
constexpr float fastShareMode1 = 0.34545454f;
constexpr float fastShareMode2 = 0.17272727f;

// The sweep is designed at 512 stages: a clock period of 18 us down to 3.2 us between v = -1 and 1.
constexpr double referenceStages = 512.0;
constexpr double slowestPeriodSeconds = 0.000018;
constexpr double fastestPeriodSeconds = 0.0000032;

constexpr float bypassLowPassHz = 2192.2168f;
constexpr float outputHighPassHz = 60.0f;
constexpr float butterworthQ = 0.70710677f;
constexpr double rampSeconds = 0.05;
constexpr int sides = 2;

// Logarithmic taper of the tone potentiometer: 0, 0.3 and 1 at tone 0, 0.5 and 1.
constexpr double taperBase = 5.444444444444445;
constexpr double potentiometerOhms = 100000.0;

// The source denominator omits its leading coefficient, so a[k] comes from index k - 1 and a[0] is
// set to 1 here. The design runs in double and is rounded only at this point.
IirCoefficients<float> toSinglePrecision (const IirCoefficients<double>& set)
{
    const auto order = static_cast<size_t> (set.order());
    std::vector<float> b (order + 1), a (order + 1);
    a[0] = 1.0f;
    for (size_t k = 0; k <= order; ++k)
    {
        b[k] = static_cast<float> (set.numerator[k]);
        if (k > 0)
            a[k] = static_cast<float> (set.denominator[k - 1]);
    }
    return IirCoefficients<float> (b.data(), a.data(), static_cast<int> (order));
}
} // namespace

BbdEnsemble::BbdEnsemble()
{
    for (size_t i = 0; i < lfos.size(); ++i)
    {
        lfos[i].setSkew (0.5f);
        lfos[i].setShape (lfoShapes[i]);
        lfos[i].setRate (lfoRatesHz[i]);
    }

    mixer.setWetLatency (0.0f);
    mixer.setMixingRule (juce::dsp::DryWetMixingRule::linear);
    mixer.setWetMixProportion (1.0f);

    dryLowPass.setType (OnePoleTptFilter<float>::lowPass);
    dryLowPass.setCutoff (bypassLowPassHz);
    outputHighPass.setType (TptSvfFilter<float>::highPass);
    outputHighPass.setCutoff (outputHighPassHz);
    outputHighPass.setResonance (butterworthQ);

    // Designed at the default 44.1 kHz so that the filters have coefficients from the start;
    // prepare repeats both designs at the real rate.
    designToneFilters();
    designInputFilters();
    noiseLevel.setTargetValue (-1, 0.0f);
}

void BbdEnsemble::setNumStages (int newStages) noexcept
{
    stages = newStages;
    for (auto& line : lines)
        line.setNumStages (newStages);
}

// The two processing paths react differently: process follows the mixer proportion and keeps the
// lines running even when off, whereas processSample tests the flag and changes over at the next
// sample.
void BbdEnsemble::setEnabled (bool on) noexcept
{
    enabled = on;
    mixer.setWetMixProportion (on ? 1.0f : 0.0f);
}

void BbdEnsemble::setTone (float newTone)
{
    tone = newTone;
    designToneFilters();
}

// Both voicings force the filter and shelf on and differ only in hold and cut-off. With a clock of
// 30488 Hz the factor 1.1 puts the cut-off near 16.8 kHz and 0.75 near 11.4 kHz.
void BbdEnsemble::setBbdVoicing (bool voicing) noexcept
{
    for (auto& line : lines)
    {
        line.setFilteringEnabled (true);
        line.setShelfEnabled (true);
        line.setHoldAmount (voicing ? 0.5f : 0.25f);
        line.setCutoffFactor (voicing ? 1.1f : 0.75f);
    }
}

// Tone network: an inverting first-order stage and a second-order stage whose resistances the
// potentiometer splits into Ra and Rb; mapped without prewarping.
void BbdEnsemble::designToneFilters()
{
    // At tone 0.5 the power is 2.3333, so the taper is 1.3333 / 4.4444 = 0.3, giving Ra = 70 kOhm
    // and Rb = 30 kOhm. The two always add up to the whole potentiometer, which keeps the squared
    // term of the second stage above zero at both ends.
    const double taper = (std::pow (taperBase, static_cast<double> (tone)) - 1.0) / (taperBase - 1.0);
    const double ra = (1.0 - taper) * potentiometerOhms;
    const double rb = taper * potentiometerOhms;

    // The constant terms do not depend on the potentiometer, so the gain at DC stays at -47/33
    // times 100/147, about -0.97, for every tone. The minus sign inverts the whole output, wet or
    // dry.
    const auto first = IirCoefficients<double>::fromAnalog (-47000.0, -0.00047 * rb, 33000.0, 0.495, sampleRate);
    const auto second = IirCoefficients<double>::fromAnalog (100000.0,
                                                             0.000025 * (100000.0 + ra),
                                                             0.0,
                                                             147000.0,
                                                             48.175 + 0.00003675 * ra + 0.00147 * rb,
                                                             2.5e-18 * (4.7e9 * (ra + rb) + 147000.0 * ra * rb),
                                                             sampleRate);
    toneFilters[0].setCoefficients (toSinglePrecision (first));
    toneFilters[1].setCoefficients (toSinglePrecision (second));
}

// Input band-limiting: a first-order high-pass and a second-order low-pass. The low-pass is kept
// at its own order: padded to third order its extra pole sits on z = -1 and single-precision
// rounding can leave it outside the unit circle.
void BbdEnsemble::designInputFilters()
{
    // The two sections only make sense together: the high-pass still rises up to about 11.4 kHz,
    // while the low-pass already falls from a pole near 159 Hz. The slopes cancel in between and
    // leave a mid-band gain of about 0.69.
    const auto highPass = IirCoefficients<double>::fromAnalog (0.0, 1.88e11, 2.70204e14, 3.78488e9, sampleRate);
    const auto lowPass = IirCoefficients<double>::fromAnalog (1.0, 0.0, 0.0, 1.0, 0.00101782, 1.5031104e-8, sampleRate);
    inputFilters[0].setCoefficients (toSinglePrecision (highPass));
    inputFilters[1].setCoefficients (toSinglePrecision (lowPass));
}

void BbdEnsemble::prepare (int maxBlockSize, int numChannels, double newSampleRate)
{
    preparedChannels = numChannels;
    sampleRate = newSampleRate;
    // At least one, because process advances by this amount and would never finish with zero. A
    // value of one or more also marks the ensemble as prepared.
    blockSize = std::max (1, maxBlockSize);

    // States are made for two sides whatever numChannels says, so processSample can serve side 1
    // even after a mono prepare.
    for (auto& lfo : lfos)
        lfo.prepare (blockSize, sides, sampleRate);
    for (auto& line : lines)
        line.prepare (static_cast<juce::uint32> (blockSize), sides, sampleRate);

    for (auto* buffer : { &inputBuffer, &dryBuffer, &wetBuffer })
        buffer->setSize (sides, blockSize, false, false, true);

    mixer.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), static_cast<juce::uint32> (sides) });
    dryLowPass.prepare (blockSize, sides, sampleRate);
    outputHighPass.prepare (blockSize, sides, sampleRate);
    designToneFilters();
    designInputFilters();
    for (auto& filter : toneFilters)
        filter.prepare (blockSize, sides, sampleRate);
    for (auto& filter : inputFilters)
        filter.prepare (blockSize, sides, sampleRate);

    reset();
}

// Restarts the LFOs at phase zero on both sides, so renders that begin with a reset repeat the
// same sweep.
void BbdEnsemble::reset() noexcept
{
    for (auto& line : lines)
        line.reset();
    for (auto& lfo : lfos)
        lfo.reset (0.0);
    mixer.reset();
    dryLowPass.reset();
    outputHighPass.reset();
    for (auto& filter : toneFilters)
        filter.reset();
    for (auto& filter : inputFilters)
        filter.reset();
    if (sampleRate > 0.0)
        noiseLevel.reset (sides, sampleRate, rampSeconds);
}

// delay = stages / (2 clock) = 256 k ((0.5 v - 0.5) w + u) with k = 512 / stages: independent of
// the stage count.
double BbdEnsemble::clockFor (double modulation) const noexcept
{
    // With 512 stages and modulation 0 the period is 0.5 * 14.8 + 18 = 25.4 us, a clock of about
    // 39.4 kHz and a delay of 6.5 ms. Since w is negative, a higher modulation shortens the
    // period; it stays positive for modulation below about 3.43, which the division needs.
    const double k = referenceStages / static_cast<double> (stages);
    const double u = slowestPeriodSeconds * k;
    const double w = fastestPeriodSeconds * k - u;
    return 1.0 / ((0.5 * modulation - 0.5) * w + u);
}

// Call it once per sample and channel, since each call moves all four LFOs on by one step.
std::array<float, 4> BbdEnsemble::readLines (int channel) noexcept
{
    const double l0 = static_cast<double> (lfos[0].getNextValue (channel));
    const double l1 = static_cast<double> (lfos[1].getNextValue (channel));
    const double l2 = static_cast<double> (lfos[2].getNextValue (channel));
    const double l3 = static_cast<double> (lfos[3].getNextValue (channel));
    const double share = static_cast<double> (mode == 2 ? fastShareMode2 : fastShareMode1);
    // The second line of a pair takes the slow sweep with opposite sign, so one delay grows as the
    // other shrinks. In mode 1 with l0 = 0.5 and l1 = 1 the values are 0.5 and -0.155, or delays
    // of about 5.56 ms and 6.80 ms.
    const double modulation[] { l0, share * l1 - l0, l2, share * l3 - l2 };

    std::array<float, 4> delayed {};
    for (size_t i = 0; i < lines.size(); ++i)
    {
        lines[i].setClockRate (clockFor (modulation[i]));
        // A line holds one delay setting for all its channels, so it must be set again right
        // before this channel's read.
        lines[i].updateClock (channel);
        delayed[i] = lines[i].read (channel);
    }
    return delayed;
}

float BbdEnsemble::wetInput (int channel, float x) noexcept
{
    const float filtered = inputFilters[1].processSample (channel, inputFilters[0].processSample (channel, x));
    // Uniform noise in -1..1, scaled by the ramped level. It is added after the input filters, so
    // they do not colour it.
    const float noise = (2.0f * random.nextFloat() - 1.0f) * noiseLevel.getNextValue (channel);
    return filtered + noise;
}

void BbdEnsemble::process (juce::dsp::AudioBlock<float> block) noexcept
{
    if (blockSize < 1)
        return;

    const auto inputChannels = block.getNumChannels();
    const auto n = std::min (inputChannels, static_cast<size_t> (sides));
    if (n == 0)
        return;

    // Blocks longer than the prepared size are cut into slices that fit the work buffers; the last
    // slice may be shorter.
    for (size_t start = 0; start < block.getNumSamples(); start += static_cast<size_t> (blockSize))
    {
        const auto count = std::min (static_cast<size_t> (blockSize), block.getNumSamples() - start);
        auto slice = block.getSubBlock (start, count);

        // 1. Input: the channels as they are, or their mean on every work channel.
        for (size_t c = 0; c < n; ++c)
        {
            auto* work = inputBuffer.getWritePointer (static_cast<int> (c));
            if (stereoInput)
            {
                std::copy (slice.getChannelPointer (c), slice.getChannelPointer (c) + count, work);
                continue;
            }
            for (size_t i = 0; i < count; ++i)
            {
                float sum = 0.0f;
                // The mean covers every input channel, even those beyond the two that are
                // processed.
                for (size_t source = 0; source < inputChannels; ++source)
                    sum += slice.getSample (static_cast<int> (source), static_cast<int> (i));
                work[i] = sum / static_cast<float> (inputChannels);
            }
        }

        auto input = juce::dsp::AudioBlock<float> (inputBuffer).getSubsetChannelBlock (0, n).getSubBlock (0, count);
        auto dry = juce::dsp::AudioBlock<float> (dryBuffer).getSubsetChannelBlock (0, n).getSubBlock (0, count);
        auto wet = juce::dsp::AudioBlock<float> (wetBuffer).getSubsetChannelBlock (0, n).getSubBlock (0, count);

        // 2. Dry path through the bypass low-pass into the mixer.
        dry.copyFrom (input);
        dryLowPass.process (dry);
        // The mixer must hold the dry slice before mixWetSamples runs on the wet slice of the same
        // length.
        mixer.pushDrySamples (dry);

        // 3. Wet path: all lines and LFOs on channel 0, fed with the mean of the work channels.
        for (size_t i = 0; i < count; ++i)
        {
            float x = input.getSample (0, static_cast<int> (i));
            // With one or two input channels the wet input is thus the same in both input modes,
            // and the stereo setting is heard only in the dry path.
            if (n == 2)
                x = 0.5f * (x + input.getSample (1, static_cast<int> (i)));

            const float written = wetInput (0, x);
            const auto delayed = readLines (0);
            for (auto& line : lines)
                line.write (0, written);

            wet.setSample (0, static_cast<int> (i), delayed[0] + delayed[1]);
            // A mono block carries only the first pair, though the second pair is still clocked
            // and fed.
            if (n == 2)
                wet.setSample (1, static_cast<int> (i), delayed[2] + delayed[3]);
        }

        // 4.-5. Mix, output high-pass and tone network, back into the block.
        mixer.mixWetSamples (wet);
        outputHighPass.process (wet);
        for (auto& filter : toneFilters)
            filter.process (wet);
        // Channels beyond the second keep their input.
        slice.getSubsetChannelBlock (0, n).copyFrom (wet);
    }
}

float BbdEnsemble::processSample (int channel, float input) noexcept
{
    if (blockSize < 1 || channel < 0 || channel >= sides)
        return input;

    float y = 0.0f;
    if (enabled)
    {
        // Each side feeds the lines with its own input, without averaging, and the stereo setting
        // plays no part. All four lines advance on this channel although only one pair is heard.
        const float written = wetInput (channel, input);
        const auto delayed = readLines (channel);
        for (auto& line : lines)
            line.write (channel, written);
        y = channel == 0 ? delayed[0] + delayed[1] : delayed[2] + delayed[3];
    }
    else
    {
        // Lines, LFOs and noise ramp stand still here, so re-enabling resumes from the memory as
        // it was left.
        y = dryLowPass.processSample (channel, input);
    }

    y = outputHighPass.processSample (channel, y);
    y = toneFilters[0].processSample (channel, y);
    return toneFilters[1].processSample (channel, y);
}
} // namespace torvel
