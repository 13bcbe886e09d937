// The processor as the format adapters see it, in-process: construction, fixed answers, layouts,
// the editor and the prepare step's corner cases.
#include "core/CantifloraProcessor.h"

#include <gtest/gtest.h>

// Declared outside the unnamed namespace on purpose: inside it, this would name a different
// function, local to this file, and the link would fail.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
class ProcessorTest : public testing::Test
{
protected:
    // Keeps JUCE's message system up for the length of a test. As a member of the fixture it is
    // made before the test body runs and goes after the processors declared there are destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
};

TEST_F (ProcessorTest, StartsWithItsConstructionValues)
{
    CantifloraProcessor processor;
    // The values hold before any prepareToPlay, so code that reads the rate or block size early
    // finds usable numbers rather than zeros.
    EXPECT_EQ (processor.sampleRate, 44100.0);
    EXPECT_EQ (processor.blockSize, 256);
    EXPECT_EQ (processor.oversamplerIndex, 0);
    EXPECT_EQ (processor.oversamplingFactor, 1);
    EXPECT_FALSE (processor.bypassed);
    EXPECT_EQ (processor.currentPreset, "(Init)");
    EXPECT_EQ (processor.oversamplers.size(), CantifloraProcessor::numOversamplers);
    EXPECT_EQ (processor.getTotalNumInputChannels(), 0);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.productInfo.productName, "Cantiflora");
    EXPECT_EQ (processor.productInfo.companyName, "Quillmoore");
}

TEST_F (ProcessorTest, GivesTheHostItsFixedAnswers)
{
    // The function hands over a raw pointer that the caller owns, hence the unique_ptr. It is used
    // here instead of the class because the processor it makes has an editor, while a
    // CantifloraProcessor made directly has none.
    const std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    EXPECT_EQ (processor->getName(), "Cantiflora");
    EXPECT_TRUE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (processor->getProgramName (0), juce::String());
    EXPECT_TRUE (processor->hasEditor());
}

TEST_F (ProcessorTest, OnItsOwnTheSoundHalfHasNoEditor)
{
    CantifloraProcessor processor;
    EXPECT_FALSE (processor.hasEditor());
    // hasEditor and createEditor have to agree, as a host may ask for an editor on the strength of
    // the first answer.
    EXPECT_EQ (processor.createEditor(), nullptr);
}

TEST_F (ProcessorTest, AcceptsOnlyOutputLayoutsOfOneOrTwoChannels)
{
    CantifloraProcessor processor;
    using Set = juce::AudioChannelSet;
    struct Case
    {
        juce::Array<Set> inputs;
        juce::Array<Set> outputs;
        bool accepted;
    };
    // A disabled input bus counts the same as no input bus, while an input with channels is
    // refused even beside a valid output. On the output side three channels are too many, and
    // having no output bus at all is refused too.
    const Case cases[] = {
        { {}, { Set::stereo() }, true },
        { {}, { Set::mono() }, true },
        { { Set::disabled() }, { Set::stereo() }, true },
        { { Set::mono() }, { Set::stereo() }, false },
        { { Set::stereo() }, { Set::stereo() }, false },
        { {}, { Set::createLCR() }, false },
        { {}, {}, false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = c.inputs;
        layout.outputBuses = c.outputs;
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted)
            << c.inputs.size() << " inputs, " << (c.outputs.isEmpty() ? 0 : c.outputs[0].size()) << " output channels";
    }
}

TEST_F (ProcessorTest, PrepareTakesANonPositiveRateAs44100)
{
    CantifloraProcessor processor;
    // The same processor is prepared for each rate, and the block size of 512 must be taken over
    // even though the rate beside it is replaced.
    for (double rate : { 0.0, -48000.0 })
    {
        processor.prepareToPlay (rate, 512);
        EXPECT_EQ (processor.sampleRate, 44100.0) << rate;
        EXPECT_EQ (processor.blockSize, 512);
    }

    // A block size of 0 is replaced by some positive size; the test leaves the number open and
    // asks only that the work buffer can hold one such block. The valid rate must come through
    // after the refused ones.
    processor.prepareToPlay (96000.0, 0);
    EXPECT_EQ (processor.sampleRate, 96000.0);
    EXPECT_GT (processor.blockSize, 0);
    EXPECT_EQ (processor.workBuffer.getNumChannels(), 2);
    EXPECT_GE (processor.workBuffer.getNumSamples(), processor.blockSize);
}

TEST_F (ProcessorTest, ReportsNoLatencyWithoutOversampling)
{
    CantifloraProcessor processor;
    processor.prepareToPlay (48000.0, 128);
    EXPECT_EQ (processor.getLatencySamples(), 0);

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    // Asked again after a block, because rendering also takes up parameter changes and must not
    // alter the latency the host was told.
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_TRUE (midi.isEmpty());
}

TEST_F (ProcessorTest, EveryOversamplerHasItsFactorAndAnIntegerLatency)
{
    CantifloraProcessor processor;
    for (int index = 0; index < CantifloraProcessor::numOversamplers; ++index)
    {
        auto& oversampler = *processor.oversamplers[index];
        // The factor doubles with the index: 1, 2, 4 and so on. Index 0 is the one without
        // oversampling.
        EXPECT_EQ (oversampler.getFactor(), 1 << index);
        oversampler.prepare (256);
        const float latency = oversampler.getLatencyInSamples();
        // JUCE reports a processor's latency to the host as a whole number of samples, so a
        // fraction here could not be compensated exactly.
        EXPECT_EQ (latency, std::round (latency)) << index;
        // Compares two truth values: index 0 must have no latency, and the others must have some.
        EXPECT_EQ (latency > 0.0f, index > 0) << index;
    }
}
} // namespace
