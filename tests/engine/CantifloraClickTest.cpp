/*
 * Measures a single click voice against its expected sound: four detuned sine partials over quiet
 * noise, shaped by a short envelope and a gliding level. One case fits sines to a held click to
 * recover the partial amplitudes and the noise left over; others check timing, channels and
 * stopping. ClickModel then computes the same signal one sample at a time, and the last test runs
 * it in step with the voice over several notes. Seeds are set before startNote, since that is
 * where the random detunes and phases are drawn.
 */
#include "engine/CantifloraClick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

// Each call moves the voice on by numSamples, so a call whose result is ignored serves to skip
// time.
std::vector<float> renderVoice (torvel::CantifloraClick& voice, int numSamples)
{
    juce::AudioBuffer<float> buffer (1, numSamples);
    buffer.clear();
    voice.renderNextBlock (buffer, 0, numSamples);
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + numSamples };
}

/** Least-squares amplitudes of sinusoids at the given frequencies (a sine and a cosine each) and
    the RMS of what they leave unexplained. */
struct SineFit
{
    // In the order of the frequencies passed to fitSines.
    std::vector<double> amplitudes;
    double residualRms = 0.0;
};

SineFit fitSines (const std::vector<float>& signal, const std::vector<double>& frequencies, double sampleRate)
{
    const size_t numBases = 2 * frequencies.size();
    // Even k is the sine and odd k the cosine of frequency k / 2, so k = 5 is the cosine of
    // frequencies[2]. With both, an unknown phase becomes two linear unknowns.
    auto basis = [&] (size_t k, size_t n) {
        const double w = 2.0 * pi * frequencies[k / 2] / sampleRate * static_cast<double> (n);
        return k % 2 == 0 ? std::sin (w) : std::cos (w);
    };

    // Normal equations, solved by Gauss-Jordan elimination.
    std::vector<std::vector<double>> a (numBases, std::vector<double> (numBases + 1, 0.0));
    // Sums the products of the basis functions with each other and, in the extra last column, with
    // the signal.
    for (size_t n = 0; n < signal.size(); ++n)
        for (size_t i = 0; i < numBases; ++i)
        {
            const double bi = basis (i, n);
            for (size_t j = 0; j < numBases; ++j)
                a[i][j] += bi * basis (j, n);
            a[i][numBases] += bi * static_cast<double> (signal[n]);
        }
    // There is no row swapping, so every pivot on the diagonal must be nonzero. That needs
    // distinct frequencies and a signal long enough to tell them apart.
    for (size_t col = 0; col < numBases; ++col)
        for (size_t row = 0; row < numBases; ++row)
            if (row != col)
            {
                const double factor = a[row][col] / a[col][col];
                // Columns left of col are already zero in the pivot row, so the subtraction can
                // start at col.
                for (size_t k = col; k <= numBases; ++k)
                    a[row][k] -= factor * a[col][k];
            }

    SineFit fit;
    double residual = 0.0;
    std::vector<double> coefficients (numBases);
    // Only the diagonal and the last column remain, so each unknown is one division.
    for (size_t i = 0; i < numBases; ++i)
        coefficients[i] = a[i][numBases] / a[i][i];
    // A sine part s and a cosine part c form one sinusoid of amplitude sqrt (s^2 + c^2), whatever
    // its phase.
    for (size_t k = 0; k < frequencies.size(); ++k)
        fit.amplitudes.push_back (std::hypot (coefficients[2 * k], coefficients[2 * k + 1]));
    for (size_t n = 0; n < signal.size(); ++n)
    {
        double model = 0.0;
        for (size_t i = 0; i < numBases; ++i)
            model += coefficients[i] * basis (i, n);
        residual += (signal[n] - model) * (signal[n] - model);
    }
    fit.residualRms = std::sqrt (residual / static_cast<double> (signal.size()));
    return fit;
}

TEST (CantifloraClick, HeldClickIsFourDetunedPartialsOverQuietNoise)
{
    constexpr double sampleRate = 48000.0;
    constexpr juce::int64 seed = 4711;
    torvel::CantifloraClick voice;
    voice.setCurrentPlaybackSampleRate (sampleRate);
    voice.setRandomSeed (seed);
    voice.getEnvelope().setSustain (1.0f); // hold the click so that its partials can be measured
    voice.startNote (60, 1.0f, nullptr, 8192);

    // The detunes are the first four draws of the seeded generator: half a semitone either way.
    juce::Random draws (seed);
    // The partials come from these fixed notes and not from the played key 60. A draw of exactly
    // 0.5 leaves note 66 at 440 x 2^(-3/12), about 370 Hz.
    const std::array<double, 4> baseNotes { 66.0, 68.0, 83.0, 84.0 };
    const std::array<double, 4> levels { 0.45, 0.40, 0.25, 0.20 };
    std::vector<double> frequencies;
    // The draws are taken in partial order; swapping partials would give each the detune of
    // another.
    for (const double note : baseNotes)
        frequencies.push_back (440.0 * std::pow (2.0, (note + draws.nextFloat() - 0.5 - 69.0) / 12.0));

    renderVoice (voice, 1000); // past the attack
    // Half a second lets the fit separate close partials. Notes 83 and 84 can drift to almost the
    // same pitch, 83.5 against 83.5, so another seed may make the equations nearly unsolvable.
    const auto held = renderVoice (voice, 24000);
    const auto fit = fitSines (held, frequencies, sampleRate);

    const double clickLevel = 0.0475; // the level a new voice starts with
    // The tolerance is one percent of each partial: the first should measure 0.45 x 0.0475 =
    // 0.021375.
    for (size_t k = 0; k < 4; ++k)
        EXPECT_NEAR (fit.amplitudes[k], levels[k] * clickLevel, 0.01 * levels[k] * clickLevel) << "partial " << k;

    // What is left is the noise: uniform within +-0.05, an RMS of 0.05 / sqrt (3).
    EXPECT_NEAR (fit.residualRms, 0.05 / std::sqrt (3.0) * clickLevel, 0.1 * 0.05 / std::sqrt (3.0) * clickLevel);
}

TEST (CantifloraClick, ClickDiesWithinTheDecayAndFreesTheVoiceAfterRelease)
{
    // Two rates show that the times hold in milliseconds and not in samples.
    for (const double sampleRate : { 44100.0, 96000.0 })
    {
        torvel::CantifloraClick voice;
        voice.setCurrentPlaybackSampleRate (sampleRate);
        voice.startNote (60, 1.0f, nullptr, 8192);

        const auto out = renderVoice (voice, static_cast<int> (sampleRate * 0.05));
        size_t peakAt = 0;
        size_t lastSound = 0;
        for (size_t i = 0; i < out.size(); ++i)
        {
            if (std::abs (out[i]) > std::abs (out[peakAt]))
                peakAt = i;
            // The comparison with zero is exact, so lastSound marks where the envelope truly
            // reaches zero. At 44100 Hz that is expected near sample 485, give or take 44.
            if (out[i] != 0.0f)
                lastSound = i;
        }
        // 1 ms attack, then 10 ms to silence.
        EXPECT_LT (static_cast<double> (peakAt), 0.002 * sampleRate) << sampleRate;
        EXPECT_NEAR (static_cast<double> (lastSound), 0.011 * sampleRate, 0.001 * sampleRate) << sampleRate;

        // The click is already silent here, but the voice becomes free only once its 10 ms release
        // has run, which the next 20 ms cover.
        voice.stopNote (0.0f, true);
        renderVoice (voice, static_cast<int> (sampleRate * 0.02));
        EXPECT_FALSE (voice.isVoiceActive());
    }
}

TEST (CantifloraClick, LevelGlidesOverTenMillisecondsAndJumpsAtNoteStart)
{
    torvel::CantifloraClick voice;
    voice.setCurrentPlaybackSampleRate (44100.0);
    // Set before the start, so the note begins at 0.5 at once; the change to 0 after startNote has
    // to glide.
    voice.setLevelTarget (0.5f);
    voice.getEnvelope().setSustain (1.0f);
    voice.startNote (60, 1.0f, nullptr, 8192);
    voice.setLevelTarget (0.0f);

    // 441 steps from 0.5 to 0: silence from then on.
    const auto out = renderVoice (voice, 1000);
    float lateLargest = 0.0f;
    for (size_t i = 441; i < out.size(); ++i)
        lateLargest = std::max (lateLargest, std::abs (out[i]));
    EXPECT_EQ (lateLargest, 0.0f);
    // Around sample 100 the gain is still about 0.39, so sound here proves a glide instead of a
    // jump. Adding three samples keeps a single zero crossing from failing the test.
    EXPECT_GT (std::abs (out[100]) + std::abs (out[101]) + std::abs (out[102]), 0.0f);
}

TEST (CantifloraClick, MonoBufferGetsTheClickOnItsOnlyChannelAndStereoOnBoth)
{
    torvel::CantifloraClick mono;
    torvel::CantifloraClick stereo;
    for (auto* voice : { &mono, &stereo })
    {
        // Equal seeds give both voices the same detunes and phases, which allows an exact
        // comparison of samples.
        voice->setRandomSeed (3);
        voice->startNote (60, 1.0f, nullptr, 8192);
    }
    juce::AudioBuffer<float> one (1, 256);
    juce::AudioBuffer<float> two (2, 256);
    one.clear();
    two.clear();
    mono.renderNextBlock (one, 0, 256);
    stereo.renderNextBlock (two, 0, 256);
    for (int i = 0; i < 256; ++i)
    {
        ASSERT_EQ (two.getSample (0, i), one.getSample (0, i));
        ASSERT_EQ (two.getSample (1, i), one.getSample (0, i));
    }
    // Without this, two silent voices would pass the comparison above.
    EXPECT_GT (one.getMagnitude (0, 0, 256), 0.0f);
}

TEST (CantifloraClick, StopWithoutTailOffIsSilentAtOnce)
{
    torvel::CantifloraClick voice;
    voice.startNote (60, 1.0f, nullptr, 8192);
    renderVoice (voice, 20);
    voice.stopNote (0.0f, false);
    EXPECT_FALSE (voice.isVoiceActive());
    // Rendering a stopped voice has to leave the cleared buffer untouched.
    for (const float sample : renderVoice (voice, 500))
        ASSERT_EQ (sample, 0.0f);
}
} // namespace

namespace
{
/** The click computed sample by sample from its description: xor-add noise stepped whenever the
    level is above 0, four folded Taylor sines, the envelope and the level ramp. */
class ClickModel
{
public:
    // The detune generator takes the seed itself and the start phases the next four, so seed 99
    // gives the phases 100 to 103.
    ClickModel (double rate, juce::int64 seed)
        : sampleRate (rate)
        , detune (seed)
    {
        for (int i = 0; i < 4; ++i)
            startPhases[static_cast<size_t> (i)].setSeed (seed + 1 + i);
        // Envelope times are in samples: at 48000 Hz the attack is 48 and the decay and release
        // are 480 each.
        envelope.setAttack (static_cast<float> (0.001 * rate));
        envelope.setDecay (static_cast<float> (0.01 * rate));
        envelope.setSustain (0.0f);
        envelope.setRelease (static_cast<float> (0.01 * rate));
        level.reset (rate, 0.01);
        level.setCurrentAndTarget (0.0475f);
    }

    // Restarts the envelope and the phases and lets the level jump to its target. The noise state
    // and the random generators carry on, so each click differs from the last.
    void startNote()
    {
        envelope.noteOn();
        level.setCurrentAndTarget (level.target);
        const float baseNotes[] = { 66.0f, 68.0f, 83.0f, 84.0f };
        for (size_t i = 0; i < 4; ++i)
        {
            const float note = baseNotes[i] + (detune.nextFloat() - 0.5f);
            // Cycles per sample, for example 370 / 48000 = 0.0077. The limit of 1 means that one
            // subtraction is enough to wrap a phase in nextSample.
            increments[i] = std::clamp (440.0 * std::exp2 ((static_cast<double> (note) - 69.0) / 12.0) / sampleRate, 0.0, 1.0);
            phases[i] = static_cast<double> (startPhases[i].nextFloat());
        }
    }

    float nextSample()
    {
        // The level and the envelope advance on every sample, even when the gain is zero and the
        // noise and phases stand still.
        const float gain = level.getNextValue();
        const float shape = envelope.getNextSample();
        if (! (gain > 0.0f))
            return 0.0f;

        // Reads the 32 bits as a signed number and scales it to -1..1, then to +-0.05. The value
        // is used before the state is stepped.
        float sum = static_cast<float> (static_cast<std::int32_t> (noiseB)) * (1.0f / 2147483648.0f) * 0.05f;
        // The addition has to use the freshly changed noiseA. Unsigned overflow simply wraps,
        // which the sequence relies on.
        noiseA ^= noiseB;
        noiseB += noiseA;
        const float levels[] = { 0.45f, 0.40f, 0.25f, 0.20f };
        for (size_t i = 0; i < 4; ++i)
        {
            const double p = phases[i];
            // Folds the phase into -0.25..0.25 without changing its sine: 0.6 and 0.9 both become
            // -0.1. The short series below is accurate only in that range; at 0.25 it gives about
            // 0.9998 instead of 1.
            const auto x = static_cast<float> (p < 0.25 ? p : (p < 0.75 ? 0.5 - p : p - 1.0));
            const float t = 6.28318548f * x;
            const float t2 = t * t;
            sum += t * (1.0f + t2 * (-1.0f / 6.0f + t2 * (1.0f / 120.0f + t2 * (-1.0f / 5040.0f)))) * levels[i];
            phases[i] += increments[i];
            // A phase of exactly 1.0 may stay, because it folds to 0 just as a wrapped one does.
            if (phases[i] > 1.0)
                phases[i] -= 1.0;
        }
        return sum * shape * gain;
    }

    torvel::LinearRamp level;

private:
    double sampleRate;
    torvel::Adsr envelope;
    juce::Random detune;
    std::array<juce::Random, 4> startPhases;
    std::array<double, 4> phases {};
    std::array<double, 4> increments {};
    // Set once per model and never by startNote. Two zeros would stay zero and give no noise.
    std::uint32_t noiseA = 0x67452301u;
    std::uint32_t noiseB = 0xefcdab89u;
};
} // namespace

TEST (CantifloraClick, NoiseRunsOnThroughTheSilentSustainIntoTheNextClick)
{
    // Long stretches in the silent sustain, one of them while the level glides, between clicks.
    constexpr double sampleRate = 48000.0;
    constexpr juce::int64 seed = 99;
    torvel::CantifloraClick voice;
    voice.setCurrentPlaybackSampleRate (sampleRate);
    voice.setRandomSeed (seed);
    ClickModel model (sampleRate, seed);

    for (int note = 0; note < 3; ++note)
    {
        voice.startNote (60, 1.0f, nullptr, 8192);
        model.startNote();
        // Forty blocks of 100 samples last far longer than the click of about 528, so most of each
        // note is silent sustain.
        for (int block = 0; block < 40; ++block)
        {
            // The change comes 2000 samples into the second note, so its glide of 480 samples
            // falls wholly within the silence.
            if (note == 1 && block == 20)
            {
                voice.setLevelTarget (0.1f);
                model.level.setTarget (0.1f);
            }
            const auto samples = renderVoice (voice, 100);
            // The model takes one step per rendered sample. If the voice stopped its noise or
            // phases while silent, the next click would no longer match.
            for (size_t n = 0; n < samples.size(); ++n)
                ASSERT_NEAR (samples[n], model.nextSample(), 1.0e-7f) << "note " << note << ", block " << block << ", sample " << n;
        }
    }
}
