// The translation of the parameters into the settings of the voice: both tone generators, the
// compensation and loading gains of the signal path, the key-click level, the three pedals and the
// bypass flag.
#include "CantifloraProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
using Organ = torvel::DividerOrgan;

// Reached at a full attack or release setting; the setting is squared first, so half travel gives
// 1250 ms and a tenth gives 50 ms.
constexpr float longestEnvelopeMs = 5000.0f;
constexpr float vibratoSemitones = 0.5f;
constexpr float lowestMasterHz = 420.0f;
constexpr float masterSpanHz = 40.0f;
constexpr float tuningSpanCents = 200.0f;
// Gain taken off for each bus that is on: three buses leave 0.625, all five leave 0.375.
constexpr float compensationPerBus = 0.125f;
constexpr float clickLevelScale = 0.95f;
// Floor for the drift rates: the negative offsets below would otherwise take a very slow rate
// under zero.
constexpr float slowestDriftHz = 0.001f;
constexpr float fastestDriftHz = 2.0f;
constexpr float echoFeedbackScale = 1.15f;
// Keeps the phaser's feedback short of 1 in either direction.
constexpr float phaserFeedbackLimit = 0.99f;
// The four drift LFOs run at slightly different rates, so that their groups never move together.
constexpr float driftRateOffsetsHz[CantifloraToneGenerator::numDriftLfos] = { 0.0f, -0.00721f, 0.001642f, -0.0024242f };

bool isOn (const torvel::TorvelParameterBool* parameter) noexcept
{
    return parameter->value.load() >= 0.5f;
}

/** Generator index of key m of the octave (C = 0 .. B = 11): generators run G, F#, .., C, B, A#, A, G#. */
int generatorOfKey (int key) noexcept
{
    // Counts down from G and wraps after C: key 0 (C) gives 7, key 7 (G) gives 0, key 8 (G#) gives
    // 11 and key 11 (B) gives 8.
    return key < 8 ? 7 - key : 19 - key;
}
} // namespace

// Carries the current parameter values into the voice in one pass. It can be repeated freely,
// because the costlier updates are made only when a setting differs from the one already applied.
void CantifloraProcessor::updateDspFromParameters() noexcept
{
    // Each generator is compared with its own applied settings, so the second one catches up on
    // the first pass that maps it.
    mapToneGenerator (toneGenerator);
    if (voxIIIOriginal)
        mapToneGenerator (voxIIIToneGenerator);

    footageCount = static_cast<float> (int (isOn (params.octave2)) + int (isOn (params.octave4)) + int (isOn (params.octave8)));

    // Vox III counts towards the shared compensation only while it has no generator of its own.
    int busesOn = int (isOn (params.voxI)) + int (isOn (params.voxII)) + int (isOn (params.voxIV)) + int (isOn (params.voxV));
    if (! voxIIIOriginal)
        busesOn += int (isOn (params.voxIII));
    compensationRamp.setTarget (1.0f - compensationPerBus * static_cast<float> (busesOn));

    const float click = params.keyClick->getValue();
    // Square law: a setting of 0.5 gives a click level of 0.2375.
    clickSynth.setClickLevel (clickLevelScale * click * params.keyClick->getValue());

    mapPedals();
    reverbOriginalRamp.setTarget (isOn (params.reverb) ? 1.0f : 0.0f);

    // "Bypass" works as an on switch: the organ plays while it is on. While it is off the blocks'
    // MIDI is dropped, so every note stops now rather than sounding on when the organ returns.
    const bool wasBypassed = bypassed;
    setBypassed (params.bypass->value.load() < 0.5f);
    // Tests the change rather than the state, so later passes with the bypass still set do not
    // silence the voice again.
    if (bypassed && ! wasBypassed)
        silenceVoice();
}

// Throughout, getValue() supplies the normalised 0..1 setting and value.load() the parameter's
// plain value; exchanging them would change the scale of a setting.
void CantifloraProcessor::mapToneGenerator (CantifloraToneGenerator& generator) noexcept
{
    // The order 8, 4, 2 has to match the generator's footage indices, since k addresses both.
    const bool footages[CantifloraToneGenerator::numFootages] = { isOn (params.octave8), isOn (params.octave4), isOn (params.octave2) };
    for (int k = 0; k < CantifloraToneGenerator::numFootages; ++k)
        if (footages[k] != generator.getFootage (k))
        {
            generator.setFootage (k, footages[k]);
            generator.updateVoicing();
        }

    auto& core = generator.getCore();
    const bool vibrato = isOn (params.vibrato);
    if (vibrato != generator.isVibratoOn())
    {
        generator.setVibratoOn (vibrato);
        // This is the master pitch from before this pass, as the new one is written further down.
        // With vibrato coming on, the reference starts at the LFO's present position: an LFO value
        // of 1 raises it by half a semitone, 440 Hz to about 452.9 Hz. With vibrato going off, it
        // returns to the unmodulated pitch.
        float referenceHz = generator.getParameterValue (Organ::masterHz);
        if (vibrato)
            referenceHz *= std::exp2 (generator.getVibratoLfo().getNextValue() * vibratoSemitones / 12.0f);
        core.setReferencePitch (referenceHz);
        // Must stay ahead of the masterHz write below, so that a retune requested there is not
        // cleared in the same pass.
        generator.clearChangeFlags (CantifloraToneGenerator::retuneBit);
    }
    generator.getVibratoLfo().setRate (static_cast<double> (params.vibratoRate->value.load()));
    generator.getVibratoLfo().setDepth (params.vibratoAmount->getValue());

    const float attack = params.attack->getValue();
    generator.setParameterValue (Organ::attackMs, longestEnvelopeMs * attack * params.attack->getValue(), CantifloraToneGenerator::envelopeTimesBit);
    const float release = params.release->getValue();
    generator.setParameterValue (Organ::releaseMs, longestEnvelopeMs * release * params.release->getValue(), CantifloraToneGenerator::envelopeTimesBit);

    const float bias = params.bias->getValue();
    if (bias != generator.getBiasSetting())
    {
        // Around the middle setting 0.7, 0.26, 0.16; the first octave rises steeply above it.
        const float a = bias - 0.5f;
        // Both slopes meet at 0.26 when bias is 0.5. At bias 1 the three values are 0.8, 0.7 and
        // 0.26; at bias 0 they are 0.6, 0.16 and 0.06.
        const float firstOctave = bias > 0.5f ? 0.26f + 0.88f * a : 0.26f + 0.2f * a;
        generator.setBias (bias, 0.7f + 0.2f * a, firstOctave, 0.16f + 0.2f * a);
        generator.updateVoicing();
    }

    const float leakage = params.leakage->getValue();
    if (leakage != generator.getLeakage())
    {
        generator.setLeakage (leakage);
        generator.updateVoicing();
    }

    for (int key = 0; key < CantifloraParameters::numKeyTunings; ++key)
    {
        // Maps 0..1 to -100..100 cents: 0.5 is in tune and 0.75 is 50 cents sharp.
        const float cents = tuningSpanCents * params.keyTuning[static_cast<size_t> (key)]->getValue() - 0.5f * tuningSpanCents;
        core.setDetune (generatorOfKey (key), cents);
        core.setBaseDetune (generatorOfKey (key), cents);
    }

    // The middle setting gives 440 Hz, the ends 420 and 460 Hz.
    generator.setParameterValue (Organ::masterHz, lowestMasterHz + masterSpanHz * params.masterTune->getValue(), CantifloraToneGenerator::retuneBit);

    float drift = params.driftAmount->getValue();
    // NaN passes through std::clamp and differs from everything, itself included, so without this
    // test the block below would run on every pass.
    drift = std::isfinite (drift) ? std::clamp (drift, 0.0f, 1.0f) : 0.0f;
    if (drift != generator.driftAmountApplied)
    {
        generator.driftAmountApplied = drift;
        // Squared for finer control at the low end: an amount of 0.5 gives a depth of 0.25.
        for (int k = 0; k < CantifloraToneGenerator::numDriftLfos; ++k)
            generator.getDriftLfo (k).setDepth (drift * drift);
        generator.setDriftOn (drift > 0.0f);
        if (! (drift > 0.0f))
            core.useBaseDetune();
    }

    const float driftRate = params.driftRate->value.load();
    if (driftRate != generator.driftRateApplied)
    {
        generator.driftRateApplied = driftRate;
        // At a rate of 0.5 Hz the LFOs run at 0.5, 0.49279, 0.501642 and 0.4975758 Hz. The
        // comparison above uses the unclamped rate, so a limited one is not reapplied each pass.
        for (int k = 0; k < CantifloraToneGenerator::numDriftLfos; ++k)
            generator.getDriftLfo (k).setRate (static_cast<double> (std::clamp (driftRate + driftRateOffsetsHz[k], slowestDriftHz, fastestDriftHz)));
    }
}

void CantifloraProcessor::mapPedals() noexcept
{
    echo.setTiming (params.echoRate->getValue(), isOn (params.echoSync));
    const float echoFeedback = params.echoFeedback->getValue();
    // Square law again: a setting of 0.5 gives 0.2875 and a full one 1.15.
    echo.setFeedback (echoFeedbackScale * echoFeedback * echoFeedback);
    echo.setEnabled (isOn (params.echoEnable));

    // Bipolar: 0.5 means no feedback, 0.75 gives 0.495, and lower settings turn it negative.
    const float phaserFeedback = 2.0f * phaserFeedbackLimit * params.phaserFeedback->getValue() - phaserFeedbackLimit;
    phaser.setFeedback (std::clamp (phaserFeedback, -phaserFeedbackLimit, phaserFeedbackLimit));
    phaser.setRate (params.phaserRate->value.load());

    flanger.setLfoRate (params.flangerRate->value.load());
    const double flangerMix = std::clamp (static_cast<double> (params.flangerMix->getValue()), 0.0, 1.0);
    // The mix moves only the upper half of the depth, from 0.5 at no mix to 1 at full mix.
    flanger.setLfoDepth (static_cast<float> (0.5 + 0.5 * flangerMix));
    flanger.setFeedback (std::clamp (2.0f * (params.flangerRegen->getValue() - 0.5f), -1.0f, 1.0f));
}
