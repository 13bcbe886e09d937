// The stages of the render after the key clicks: the oversampled overdrive, the output clamp, the
// case knock, the reverb, the three pedals in the chosen order and the speaker cabinet.
#include "CantifloraProcessor.h"

#include "../engine/FloatAtan.h"

#include <cmath>

namespace
{
constexpr float preEmphasisDrive = 2.818383f; // +9 dB into the clipper
constexpr float halfPi = 1.5707964f;
constexpr float outputLimit = 3.0f;
constexpr double caseKnockLevel = 0.49;
constexpr double caseKnockLevelPerOffset = 0.5;
// With the reverb on the right only, that channel is lifted to match the loudness of the left.
constexpr float rightOnlyReverbGain = 1.026f;

constexpr int echoId = 0;
constexpr int phaserId = 1;
constexpr int flangerId = 2;
} // namespace

void CantifloraProcessor::renderEffects (juce::AudioBuffer<float>& output, int numSamples) noexcept
{
    if (numSamples < 1 || output.getNumChannels() < 1)
        return;

    float* mono = output.getWritePointer (0);
    renderOverdrive (mono, numSamples);
    juce::FloatVectorOperations::clip (mono, mono, -outputLimit, outputLimit, numSamples);
    renderCaseKnock (mono, numSamples);

    if (output.getNumChannels() < 2)
        return;

    renderReverb (output, numSamples);
    renderPedals (output, numSamples);
    speakerEngine.processBlended (output, numSamples, params.speakers->valueRamp.audioRamp());
}

template <bool isRamping, bool withLastStage>
void CantifloraProcessor::runOverdriveChain (float* halfRate, float* data, float* shaped, int length, float m) noexcept
{
    auto& amountRamp = params.overdriveAmount->valueRamp.audioRamp();
    auto& onRamp = params.overdrive->valueRamp.audioRamp();
    auto preEmphasis = overdriveShelves.preEmphasis.begin();
    auto clipper = diodeClipper.beginClosedForm (0);
    auto post = overdriveShelves.post.begin();
    auto deEmphasis = overdriveShelves.deEmphasis.begin();
    const float outputGain = overdriveShelves.outputGain;
    auto& oversampler = *oversamplers[oversamplerIndex];
    const int lastStage = oversampler.getNumStages() - 1;
    auto up = oversampler.beginUp (juce::jmax (0, lastStage));
    auto down = oversampler.beginDown (juce::jmax (0, lastStage));

    // The pre-emphasis and the soft limiter's argument, into shaped.
    const auto emphasise = [&] (int i) {
        shaped[i] = preEmphasis.process (data[i] * preEmphasisDrive) * 0.5f * halfPi;
    };
    // The rest of the limiter (the arctangent and this scaling run a piece ahead, a block at a
    // time).
    const auto limit = [shaped] (int begin, int end) {
        torvel::atanFloat (shaped + begin, shaped + begin, end - begin);
        for (int i = begin; i < end; ++i)
            shaped[i] = 2.0f * shaped[i] / halfPi;
    };
    // The clipper's RC stage and diode: their output takes the place of their input in shaped.
    const auto clip = [&] (int i) {
        shaped[i] = clipper.solve (shaped[i]);
    };
    // The clipper's DC blocker, the post and de-emphasis shelves and the mix.
    const auto finish = [&] (int i) {
        if constexpr (isRamping)
        {
            const float amount = amountRamp.getNextValue();
            const float on = onRamp.getNextValue();
            m = on * amount;
        }

        float y = post.process (clipper.blockDirectCurrent (shaped[i]));
        y = deEmphasis.process (y);

        // With the overdrive off the sample passes bit for bit, whatever the chain holds.
        const float x = data[i];
        data[i] = m == 0.0f ? x : y * outputGain * m + (1.0f - m) * x;
    };

    // With the oversampler's last stage, the loops below go a pair of samples at a time: one
    // sample up-sampled into the pair before its pre-emphasis, the pair down-sampled after its mix.
    constexpr int step = withLastStage ? 2 : 1;
    const auto emphasiseStep = [&] (int i) {
        if constexpr (withLastStage)
        {
            up.process (halfRate[i / 2], data[i], data[i + 1]);
            emphasise (i);
            emphasise (i + 1);
        }
        else
        {
            emphasise (i);
        }
    };
    const auto clipStep = [&] (int i) {
        clip (i);
        if constexpr (withLastStage)
            clip (i + 1);
    };
    const auto finishStep = [&] (int i) {
        finish (i);
        if constexpr (withLastStage)
        {
            finish (i + 1);
            halfRate[i / 2] = down.process (data[i], data[i + 1]);
        }
    };

    // The clipper's per-sample recursion bounds the stage's speed, so the loop is a pipeline of
    // pieces: while the clipper works on one piece, the up-sampling and pre-emphasis of the next
    // piece and the shelves, mix and down-sampling of the previous one (other recursions, none of
    // them waiting for the clipper) run alongside it. The work that waits for the clipper's result
    // (its DC blocker too) is kept out of its piece: queued behind the recursion, it would hold up
    // the independent work after it. The rest of the next piece's limiter follows each piece.
    // Every half-rate sample is read (a piece ahead) before the same place is written (a piece
    // behind).
    constexpr int pieceLength = 64;
    const int firstEnd = juce::jmin (pieceLength, length);
    for (int i = 0; i < firstEnd; i += step)
        emphasiseStep (i);
    limit (0, firstEnd);

    for (int start = 0; start < length; start += pieceLength)
    {
        const int end = juce::jmin (start + pieceLength, length);
        const int nextEnd = juce::jmin (end + pieceLength, length);
        // The previous piece, if any, is a whole one; the next one may be shorter or empty.
        const int previous = start - pieceLength;
        int offset = 0;
        if (previous >= 0 && nextEnd - end == pieceLength)
        {
            for (; offset < pieceLength; offset += step)
            {
                clipStep (start + offset);
                emphasiseStep (end + offset);
                finishStep (previous + offset);
            }
        }
        else
        {
            for (; offset < end - start; offset += step)
            {
                clipStep (start + offset);
                if (end + offset < nextEnd)
                    emphasiseStep (end + offset);
                if (previous >= 0)
                    finishStep (previous + offset);
            }
            for (; offset < pieceLength && previous >= 0; offset += step)
                finishStep (previous + offset);
        }
        limit (end, nextEnd);
    }

    const int lastStart = length > 0 ? (length - 1) / pieceLength * pieceLength : 0;
    for (int i = lastStart; i < length; i += step)
        finishStep (i);

    overdriveShelves.preEmphasis.store (preEmphasis);
    diodeClipper.endClosedForm (0, clipper);
    overdriveShelves.post.store (post);
    overdriveShelves.deEmphasis.store (deEmphasis);
    if constexpr (withLastStage)
    {
        oversampler.endUp (lastStage, up);
        oversampler.endDown (lastStage, down);
    }
}

void CantifloraProcessor::renderOverdrive (float* channel, int numSamples) noexcept
{
    auto& oversampler = *oversamplers[oversamplerIndex];
    const int lastStage = oversampler.getNumStages() - 1;
    const bool withLastStage = lastStage >= 0;
    // Without stages the chain runs on the channel itself; with them, every stage but the last
    // runs here and the last one inside the chain's loop. (The last two in the loop measured no
    // faster: the loop then holds more state than there are registers.)
    float* halfRate = withLastStage ? oversampler.processUpTo (lastStage, channel, numSamples) : nullptr;
    float* data = withLastStage ? oversampler.stageOutput (lastStage) : channel;
    const int length = juce::jmin (numSamples * oversampler.getFactor(), overdriveBuffer.getNumSamples());

    // The chain runs whatever the mix, so that its filters and the clipper keep their state. Both
    // ramps advance once per up-sampled sample; settled, they give one mix for the block. The
    // organ's clipper always uses its closed form.
    jassert (diodeClipper.usesClosedForm());
    float* shaped = overdriveBuffer.getWritePointer (0);
    auto& amountRamp = params.overdriveAmount->valueRamp.audioRamp();
    auto& onRamp = params.overdrive->valueRamp.audioRamp();
    const bool isRamping = amountRamp.isRunning() || onRamp.isRunning();
    float m = 0.0f;
    if (! isRamping)
    {
        // A settled ramp gives its target and stays as it is.
        const float amount = amountRamp.getNextValue();
        const float on = onRamp.getNextValue();
        m = on * amount;
    }
    if (withLastStage)
    {
        if (isRamping)
            runOverdriveChain<true, true> (halfRate, data, shaped, length, m);
        else
            runOverdriveChain<false, true> (halfRate, data, shaped, length, m);
        oversampler.processDownFrom (lastStage, channel, numSamples);
    }
    else if (isRamping)
    {
        runOverdriveChain<true, false> (halfRate, data, shaped, length, m);
    }
    else
    {
        runOverdriveChain<false, false> (halfRate, data, shaped, length, m);
    }
}

void CantifloraProcessor::renderCaseKnock (float* channel, int numSamples) noexcept
{
    if (! caseKnockPlaying.load (std::memory_order_acquire))
        return;

    const auto index = static_cast<size_t> (juce::jlimit (0, numCaseKnockSamples - 1, caseKnockIndex.load (std::memory_order_relaxed)));
    const auto& sample = caseKnocks->samples[index];
    const int length = sample.getNumChannels() > 0 ? sample.getNumSamples() : 0;
    const float* data = length > 0 ? sample.getReadPointer (0) : nullptr;

    const double offset = caseKnockSpeedOffset.load (std::memory_order_relaxed);
    double startPosition = caseKnockPosition.load (std::memory_order_relaxed);
    double position = startPosition;
    // The sample sounds at its own pitch at every host rate: its read position advances by the
    // file's rate over the host's per output sample.
    const double increment = (caseKnockSpeed + offset) * caseKnocks->sampleRates[index] / sampleRate;
    const double gain = caseKnockLevel - caseKnockLevelPerOffset * offset;

    bool playing = true;
    for (int i = 0; i < numSamples; ++i)
    {
        if (! (position >= 0.0) || position + 1.0 >= static_cast<double> (length))
        {
            playing = false;
            break;
        }
        const auto j = static_cast<int> (position);
        const double f = position - j;
        const double v = static_cast<double> (data[j]) * (1.0 - f) + f * static_cast<double> (data[j + 1]);
        position += increment;
        channel[i] += static_cast<float> (v * gain);
        if (position >= static_cast<double> (length))
        {
            playing = false;
            break;
        }
    }

    // A trigger from the window during this block has put the position back to 0: it then stands,
    // and the new knock plays from the next block on.
    if (caseKnockPosition.compare_exchange_strong (startPosition, position, std::memory_order_relaxed) && ! playing)
        caseKnockPlaying.store (false, std::memory_order_relaxed);
}

void CantifloraProcessor::renderReverb (juce::AudioBuffer<float>& output, int numSamples) noexcept
{
    // The engine follows the signal whether or not "Reverb" is on, so that its tail is there the
    // moment the switch turns it up. While either gain rests at 0 for the whole block, the wet
    // signal only ever adds a zero to the dry one, and the engine leaves out the convolution
    // itself. An engine that is not ready leaves the dry copy as its "wet" signal.
    auto& reverbRamp = params.reverb->valueRamp.audioRamp();
    auto& amountRamp = params.reverbAmount->valueRamp.audioRamp();
    const auto restsAtZero = [] (const torvel::LinearRamp& ramp) { return ! ramp.isRunning() && ramp.target == 0.0f; };
    const bool wetUnheard = restsAtZero (reverbRamp) || restsAtZero (amountRamp);

    reverbDryBuffer.copyFrom (0, 0, output, 0, 0, numSamples);
    reverbEngine.processReplacing (reverbDryBuffer, numSamples, wetUnheard);

    float* wet = reverbDryBuffer.getWritePointer (0);
    reverbRamp.applyGain (wet, numSamples);
    amountRamp.applyGain (wet, numSamples);

    float* left = output.getWritePointer (0);
    float* right = output.getWritePointer (1);
    if (! reverbOriginal.load (std::memory_order_relaxed))
    {
        juce::FloatVectorOperations::add (left, wet, numSamples);
        juce::FloatVectorOperations::copy (right, left, numSamples);
        return;
    }

    // The reverb on the right only: the left stays dry, and the right fades from the dry signal
    // to the wet signal alone as "Reverb" comes on.
    for (int i = 0; i < numSamples; ++i)
    {
        const float q = reverbOriginalRamp.getNextValue();
        right[i] = (left[i] + wet[i] - left[i] * q) * rightOnlyReverbGain;
    }
}

void CantifloraProcessor::renderPedals (juce::AudioBuffer<float>& output, int numSamples) noexcept
{
    activeEffectOrder = effectOrder.load();

    float* left = output.getWritePointer (0);
    float* right = output.getWritePointer (1);
    for (const int id : activeEffectOrder)
    {
        switch (id)
        {
            case echoId:
                echo.processBlock (left, right, numSamples, params.echoMix->valueRamp.audioRamp(), params.echoEnable->valueRamp.audioRamp());
                break;
            case phaserId:
                phaser.process (left, right, numSamples, params.phaserMix->valueRamp.audioRamp(), params.phaserEnable->valueRamp.audioRamp());
                break;
            case flangerId:
                flanger.process (left, right, numSamples, params.flangerMix->valueRamp.audioRamp(), params.flangerEnable->valueRamp.audioRamp());
                break;
            default:
                break; // an empty position
        }
    }
}
