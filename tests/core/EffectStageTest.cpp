// The stages after the key clicks inside the processor: the case knock at its own pitch at every
// host rate, and the pedal order taken whole.
#include "TestSupport.h"

#include "core/CantifloraProcessor.h"
#include "support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <thread>
#include <tuple>
#include <vector>

namespace
{
// Renders a whole processor block by block and compares the samples with references worked out
// here or with other renders. The knock and the overdrive are checked against models of their
// arithmetic, the pedal order and the reverb against renders that differ in one setting. Comparing
// renders of separate processors works because the key clicks and the pedals not under test are
// off. Settings are made before prepareToPlay, so tests that change more of them prepare the
// processor a second time.
constexpr int blockSize = 512;

/** A processor at a rate with every effect off and no key down, so that it renders silence. */
struct QuietProcessor
{
    explicit QuietProcessor (double sampleRate)
    {
        for (const char* name : { "Overdrive", "Echo Enable", "Phaser Enable", "Flanger Enable", "Key Click" })
            testsupport::parameterNamed (processor, name).setValue (0.0f);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    // Returns the left channel alone, numBlocks times 512 samples. The messages of firstBlock all
    // fall on sample 0 of the first block; later blocks get no MIDI.
    std::vector<float> render (int numBlocks, std::initializer_list<juce::MidiMessage> firstBlock = {})
    {
        std::vector<float> left;
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int block = 0; block < numBlocks; ++block)
        {
            juce::MidiBuffer midi;
            if (block == 0)
                for (const auto& message : firstBlock)
                    midi.addEvent (message, 0);
            processor.processBlock (buffer, midi);
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }
        return left;
    }

    // Must stay above the reference below: members are initialised in order of declaration, and
    // processor is bound through fixture.
    testsupport::ProcessorFixture fixture;
    CantifloraProcessor& processor = *fixture.processor;
};

struct KnockCase
{
    double hostRate;
    int index;
    // Fraction added to the reading speed: 0.05 reads the file 5 % faster, which also raises its
    // pitch.
    double speedOffset;
};

class CaseKnock : public testing::TestWithParam<KnockCase>
{
};

TEST_P (CaseKnock, PlaysTheSampleAtItsOwnPitchAndLength)
{
    const auto c = GetParam();
    QuietProcessor quiet (c.hostRate);
    auto& processor = quiet.processor;
    const auto& sample = processor.caseKnocks->samples[static_cast<size_t> (c.index)];
    const int length = sample.getNumSamples();
    ASSERT_GT (length, 100);
    const double fileRate = processor.caseKnocks->sampleRates[static_cast<size_t> (c.index)];

    // Exact silence matters here, since anything the organ added would count as an error of the
    // knock.
    ASSERT_EQ (quiet.render (2), std::vector<float> (2 * blockSize, 0.0f)); // the organ alone is silent

    processor.triggerCaseKnock (c.index, c.speedOffset);
    // Leaves about twice the time the knock needs, so that its end and the silence after it are
    // compared too. With 8896 samples and equal rates this is 17792 / 512 = 34, plus 2, so 36
    // blocks.
    const int numBlocks = static_cast<int> (2.0 * length * c.hostRate / fileRate) / blockSize + 2;
    const auto out = quiet.render (numBlocks);
    EXPECT_FALSE (processor.caseKnockPlaying.load());

    // Reference: the file read by linear interpolation at fileRate / hostRate per output sample.
    const double step = (1.0 + c.speedOffset) * fileRate / c.hostRate;
    // A faster knock is also quieter: the gain is 0.49 at offset 0 and 0.465 at offset 0.05.
    const double gain = 0.49 - 0.5 * c.speedOffset;
    const float* data = sample.getReadPointer (0);
    size_t expectedLength = 0;
    double maxError = 0.0;
    for (size_t i = 0; i < out.size(); ++i)
    {
        const double position = static_cast<double> (i) * step;
        double expected = 0.0;
        // Interpolation needs the sample after the position as well. With a length of 100,
        // position 98.5 still reads samples 98 and 99, while position 99 is past the end and
        // expects silence.
        if (position + 1.0 < length)
        {
            const auto j = static_cast<int> (position);
            const double f = position - j;
            expected = gain * (data[j] * (1.0 - f) + data[j + 1] * f);
            // Ends up as the number of output samples until the file runs out, and is turned into
            // seconds below.
            expectedLength = i + 1;
        }
        maxError = std::max (maxError, std::abs (out[i] - expected));
    }
    EXPECT_LT (maxError, 1.0e-4);
    // It lasts as long in seconds as the file does.
    EXPECT_NEAR (static_cast<double> (expectedLength) / c.hostRate, (length - 1) / fileRate / (1.0 + c.speedOffset), 2.0 / c.hostRate);
}

INSTANTIATE_TEST_SUITE_P (HostRates,
                          CaseKnock,
                          testing::Values (KnockCase { 44100.0, 0, 0.0 },
                                           KnockCase { 48000.0, 2, 0.03 },
                                           KnockCase { 96000.0, 5, 0.05 },
                                           KnockCase { 96000.0, 1, 0.0 }));

// One block is shorter than the knock, so the second trigger comes while the first is still
// sounding. Exact equality shows that the position goes back to 0 and that no rest of the first
// knock is mixed in.
TEST (CaseKnockTrigger, ANewTriggerRestartsTheSampleFromItsBeginning)
{
    QuietProcessor quiet (48000.0);
    quiet.processor.triggerCaseKnock (4, 0.02);
    const auto first = quiet.render (1);
    quiet.processor.triggerCaseKnock (4, 0.02);
    const auto again = quiet.render (1);
    EXPECT_EQ (again, first);
    EXPECT_TRUE (quiet.processor.caseKnockPlaying.load());
}

TEST (EffectOrderWord, ReaderOnlyEverSeesWholeOrders)
{
    EffectOrder order;
    const EffectOrder::Ids first { { 0, 1, 2 } };
    // Differs from first in all three places, so a read that mixed the two would equal neither of
    // them.
    const EffectOrder::Ids second { { 2, 2, 7 } };
    std::atomic<bool> done { false };
    std::thread writer ([&] {
        for (int i = 0; i < sanitizerbuild::repetitions (200000); ++i)
            order = (i % 2 == 0) ? second : first;
        done = true;
    });

    int torn = 0;
    // The reader may get here before the first store, so what a fresh EffectOrder holds is
    // compared as well.
    while (! done)
    {
        const auto seen = order.load();
        if (seen != first && seen != second)
            ++torn;
    }
    // Needed before the locals go: the thread uses order and done by reference, and destroying a
    // thread that was not joined ends the program.
    writer.join();
    EXPECT_EQ (torn, 0);
}

TEST (EffectOrderWord, KeepsPedalIdsAndEmptiesOthers)
{
    struct Case
    {
        EffectOrder::Ids stored;
        EffectOrder::Ids read;
    };
    // Repeated ids and the 7, which names no pedal, come back as stored; -1, 300 and -5 all read
    // as -1, the empty place.
    const Case cases[] = {
        { { { 0, 1, 2 } }, { { 0, 1, 2 } } },
        { { { 2, 2, 2 } }, { { 2, 2, 2 } } },
        { { { 0, 7, 1 } }, { { 0, 7, 1 } } },
        { { { -1, 300, -5 } }, { { -1, -1, -1 } } },
    };
    for (const auto& c : cases)
    {
        EffectOrder order;
        order = c.stored;
        EXPECT_EQ (order.load(), c.read);
        EXPECT_EQ (order[1], c.read[1]);
    }
}

TEST (PedalOrder, RenderTakesThePublishedOrderAndSkipsUnknownIds)
{
    // The phaser alone, at full mix, on a held chord; the order decides where, and whether, it runs.
    const auto playWithOrder = [] (EffectOrder::Ids ids) {
        QuietProcessor quiet (48000.0);
        testsupport::parameterNamed (quiet.processor, "Phaser Enable").setValue (1.0f);
        testsupport::parameterNamed (quiet.processor, "Phaser Mix").setValue (1.0f);
        quiet.processor.prepareToPlay (48000.0, blockSize);
        // Set after prepareToPlay and before the first block; the check after rendering shows that
        // the order was taken over whole, unknown ids included.
        quiet.processor.effectOrder = ids;
        const auto out = quiet.render (20, { juce::MidiMessage::noteOn (1, 48, 1.0f), juce::MidiMessage::noteOn (1, 60, 1.0f) });
        EXPECT_EQ (quiet.processor.activeEffectOrder, ids);
        return out;
    };

    // Id 1 is the phaser. Here it runs first, and below it runs last behind two unknown ids; the
    // outputs must match, because unknown ids and switched-off pedals leave the signal as it is.
    const auto first = playWithOrder ({ { 1, 7, 0 } });
    const auto last = playWithOrder ({ { 7, 9, 1 } });
    const auto none = playWithOrder ({ { 7, 7, -1 } });
    EXPECT_EQ (first, last);
    // Shows that the phaser was heard at all; without this, the equality above would also hold if
    // no order had any effect.
    EXPECT_NE (first, none);
}

/** Both channels of a chord on a quiet processor with "Reverb" on or off and the reverb placed in
    both channels or (the "ReverbOriginal" option) on the right only, after the ramps have settled. */
std::array<std::vector<float>, 2> playReverb (bool reverbOn, bool rightOnly)
{
    QuietProcessor quiet (48000.0);
    auto& processor = quiet.processor;
    testsupport::parameterNamed (processor, "Reverb").setValue (reverbOn ? 1.0f : 0.0f);
    testsupport::parameterNamed (processor, "Reverb Amount").setValue (1.0f);
    processor.reverbOriginal = rightOnly;
    processor.prepareToPlay (48000.0, blockSize);
    // Four blocks without notes, about 43 ms at 48 kHz, pass before the chord starts; their output
    // is dropped.
    quiet.render (4);

    std::array<std::vector<float>, 2> out;
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int block = 0; block < 16; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            for (const int note : { 48, 55, 64 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);
        processor.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            out[static_cast<size_t> (c)].insert (out[static_cast<size_t> (c)].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + blockSize);
    }
    return out;
}

TEST (ReverbPlacement, RightOnlyKeepsTheLeftDryAndGivesTheRightTheWetSignal)
{
    // A float on purpose: the exact comparison with reverb off needs the product rounded just as
    // the processor rounds it.
    constexpr float rightGain = 1.026f;
    const auto dry = playReverb (false, false);
    const auto mixed = playReverb (true, false);
    const auto rightOnlyOff = playReverb (false, true);
    const auto rightOnlyOn = playReverb (true, true);

    EXPECT_EQ (dry[0], dry[1]);
    EXPECT_EQ (mixed[0], mixed[1]);
    EXPECT_NE (mixed[0], dry[0]);
    EXPECT_EQ (rightOnlyOff[0], dry[0]);
    // With right-only placement the left channel must equal the dry render exactly, whether the
    // reverb is on or off.
    EXPECT_EQ (rightOnlyOn[0], dry[0]);

    double worstOff = 0.0;
    double worstOn = 0.0;
    double wetPeak = 0.0;
    for (size_t i = 0; i < dry[0].size(); ++i)
    {
        // Reverb off: the dry signal, lifted; on: the wet signal alone, lifted.
        worstOff = std::max (worstOff, static_cast<double> (std::abs (rightOnlyOff[1][i] - rightGain * dry[0][i])));
        // Both renders hold the same dry signal, so their difference is the reverb's share. The
        // subtraction brings rounding of its own, hence a small tolerance for worstOn while
        // worstOff must be 0.
        const double wet = static_cast<double> (mixed[0][i]) - dry[0][i];
        worstOn = std::max (worstOn, std::abs (rightOnlyOn[1][i] - rightGain * wet));
        wetPeak = std::max (wetPeak, std::abs (wet));
    }
    EXPECT_EQ (worstOff, 0.0);
    // Makes sure there is a wet signal to compare; a silent reverb would pass the tolerance below.
    EXPECT_GT (wetPeak, 0.01);
    EXPECT_LT (worstOn, 1.0e-5);
}
} // namespace

namespace
{
/** The overdrive as one sample at a time runs it: the library's shelves through
    processSingleSampleRaw and the clipper's processSample, at the oversampled rate, with its own
    copies of the two ramps. */
struct SampleBySampleOverdrive
{
    SampleBySampleOverdrive (int stages, double hostRate, int maxBlock)
        : oversampler (1)
    {
        // Each stage doubles the rate: 2 stages at 48000 Hz give 192000 Hz. The filters and the
        // clipper are set up for this rate, not the host's.
        const double rate = hostRate * (1 << stages);
        if (stages > 0)
        {
            // The one-argument constructor leaves a stage that passes the signal through. With 0
            // stages it stays, so process needs no special case; otherwise it must go before the
            // real ones are added.
            oversampler.clearOversamplingStages();
            for (int stage = 0; stage < stages; ++stage)
                oversampler.addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, 0.05f, -90.0f, 0.05f, -80.0f);
            // Adds a fractional delay that rounds the latency to whole samples, so it changes the
            // output and has to match the processor's setting.
            oversampler.setUsingIntegerLatency (true);
        }
        oversampler.initProcessing (static_cast<size_t> (maxBlock));
        oversampler.reset();

        // The clipper sees the oversampled block: 37 host samples at 4 stages are 592.
        clipper.prepare (maxBlock << stages, 1, rate);
        clipper.setDiodeType (3);
        clipper.setTemperature (2.8);
        clipper.setResistanceAndCutoff (10000.0, 19088.04);
        clipper.reset();
        constexpr double q = 0.70710678118654746;
        pre.setCoefficients (juce::IIRCoefficients::makeHighShelf (rate, 700.0, q, 1.690908f));
        post.setCoefficients (juce::IIRCoefficients::makeHighShelf (rate, 500.0, q, 1.1868614f));
        // The gain is the inverse of the one in pre (1.690908 x 0.59139824 is about 1), so the
        // highs are raised before clipping and lowered by as much after it.
        deEmphasis.setCoefficients (juce::IIRCoefficients::makeHighShelf (rate, 700.0, q, 0.59139824f));
    }

    void process (float* channel, int numSamples)
    {
        float* channels[] = { channel };
        juce::dsp::AudioBlock<float> block (channels, 1, static_cast<size_t> (numSamples));
        auto up = oversampler.processSamplesUp (block);
        // Points into the oversampler's own buffer; what the loop writes here is what
        // processSamplesDown reads afterwards.
        float* data = up.getChannelPointer (0);
        for (size_t i = 0; i < up.getNumSamples(); ++i)
        {
            // Both ramps move on once per oversampled sample, whether or not the result is used,
            // so they keep in step with the sample count.
            const float amount = amountRamp.getNextValue();
            const float m = onRamp.getNextValue() * amount;
            const float x = data[i];
            float y = pre.processSingleSampleRaw (x * 2.818383f);
            // Soft limit with slope 1 around zero and bounds of -2 and 2: an input of 1 gives
            // about 0.848.
            y = 2.0f * std::atan (y * 0.5f * 1.5707964f) / 1.5707964f;
            y = clipper.processSample (0, y);
            y = deEmphasis.processSingleSampleRaw (post.processSingleSampleRaw (y));
            // At 0 the sample stays untouched, but the filters and the clipper have already run,
            // so their state is current when the overdrive comes back. At 0.8 the result is 0.8 of
            // the scaled wet signal plus 0.2 of the dry one.
            if (m != 0.0f)
                data[i] = y * 0.9179098f * m + (1.0f - m) * x;
        }
        oversampler.processSamplesDown (block);
    }

    juce::dsp::Oversampling<float> oversampler;
    torvel::DiodeClipper clipper;
    juce::IIRFilter pre, post, deEmphasis;
    // Not set up by the constructor: the test copies the processor's ramps in before the first
    // block.
    torvel::LinearRamp amountRamp, onRamp;
};

/** Oversampling stages and host block size. */
class OverdriveStage : public testing::TestWithParam<std::tuple<int, int>>
{
};
} // namespace

TEST_P (OverdriveStage, EqualsTheChainRunSampleBySampleWhileItsRampsMoveAndRest)
{
    const int stages = std::get<0> (GetParam());
    constexpr double rate = 48000.0;
    // 128 samples make whole pieces of the chain's loop at every factor; 37 leave a part piece.
    const int block = std::get<1> (GetParam());
    QuietProcessor quiet (rate);
    auto& processor = quiet.processor;
    auto& overdrive = testsupport::parameterNamed (processor, "Overdrive");
    auto& amount = testsupport::parameterNamed (processor, "Overdrive Amount");
    overdrive.setValue (1.0f);
    amount.setValue (0.8f);
    // The parameter takes 0 to 1, so 0 to 4 stages become steps of 0.25; 3 stages give 0.75 and a
    // factor of 8, which the assertion below confirms.
    testsupport::parameterNamed (processor, "Oversampling").setValue (static_cast<float> (stages) / 4.0f);
    processor.prepareToPlay (rate, block);
    ASSERT_EQ (processor.oversamplingFactor, 1 << stages);

    SampleBySampleOverdrive reference (stages, rate, block);
    // Copied after prepareToPlay and before any rendering, so that both sides start from the same
    // ramp state and then advance on their own.
    reference.amountRamp = processor.params.overdriveAmount->valueRamp.audioRamp();
    reference.onRamp = processor.params.overdrive->valueRamp.audioRamp();

    // Switch changes between blocks: the amount glides, the overdrive goes off (its chain keeps
    // running) and on again, and the amount glides to full.
    const std::vector<std::pair<int, std::pair<juce::AudioProcessorParameter*, float>>> changes {
        { 20, { &amount, 0.3f } },
        { 45, { &overdrive, 0.0f } },
        { 70, { &overdrive, 1.0f } },
        { 95, { &amount, 1.0f } }
    };
    std::vector<float> expected, actual;
    juce::Random random (11);
    double phase = 0.0;
    for (int b = 0; b < 120; ++b)
    {
        for (const auto& change : changes)
            if (change.first == b)
            {
                change.second.first->setValue (change.second.second);
                // Read after setValue, so that the reference heads for the same target as the
                // processor from this block on.
                reference.amountRamp.setTarget (processor.params.overdriveAmount->valueRamp.getTargetValue());
                reference.onRamp.setTarget (processor.params.overdrive->valueRamp.getTargetValue());
            }

        std::vector<float> input (static_cast<size_t> (block));
        for (auto& sample : input)
        {
            phase += 2.0 * juce::MathConstants<double>::pi * 330.0 / rate;
            // Peaks near 1.5 before the chain's own gain push the signal well into the curved part
            // of the clipping; the fixed seed keeps the noise the same from run to run.
            sample = static_cast<float> (1.2 * std::sin (phase) + 0.3 * std::sin (7.1 * phase)) + 0.02f * (random.nextFloat() - 0.5f);
        }
        // Both sides work in place, so each needs its own copy of the input.
        auto ours = input;
        processor.renderOverdrive (ours.data(), block);
        reference.process (input.data(), block);
        actual.insert (actual.end(), ours.begin(), ours.end());
        expected.insert (expected.end(), input.begin(), input.end());
    }

    // Bit-exact comparison: changing the order of the float operations in the reference, even to
    // an equal formula, can break it.
    EXPECT_EQ (actual, expected);
    // Rules out that both sides agree merely because they are silent.
    EXPECT_GT (*std::max_element (actual.begin(), actual.end()), 0.5f);
}

// Five factors times two block sizes make ten cases, with names such as 16X37Samples.
INSTANTIATE_TEST_SUITE_P (EveryFactor, OverdriveStage, testing::Combine (testing::Range (0, 5), testing::Values (128, 37)), [] (const testing::TestParamInfo<std::tuple<int, int>>& param) { return std::to_string (1 << std::get<0> (param.param)) + "X" + std::to_string (std::get<1> (param.param)) + "Samples"; });
