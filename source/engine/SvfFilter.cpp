/*
 * Runs a two-channel filter whose cut-off, resonance and gain can glide or jump. Ramps hold the
 * gliding values, plain fields hold the values last taken from them or set directly, and
 * updateCoefficients() turns the fields into the g, r and gainInUse that the sample code reads.
 * Glide setters touch just a ramp, and advanceRamps() later carries its value through the fields
 * to the coefficients. Direct setters write the fields, and the next glide of any parameter
 * overwrites those with ramp values.
 */
#include "SvfFilter.h"

#include <algorithm>
#include <cmath>

namespace torvel
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr float minimumCutoffHz = 1.0f;
constexpr float highestCutoffHz = 22000.0f;
constexpr float silentDb = -100.0f;
} // namespace

void SvfFilter::prepare (double newSampleRate) noexcept
{
    // The stored rate starts at 44100, so a first call with that rate returns here and leaves the
    // coefficients as they are.
    if (newSampleRate == sampleRate)
        return;

    // Stored first because the limit, the ramps and the coefficients all depend on it. At 32000 Hz
    // the limit becomes 15999 Hz; at 44100 Hz half the reduced rate is 22049, so 22000 applies.
    sampleRate = newSampleRate;
    // Half a rate two hertz below the host's: keeps the prewarped tangent finite.
    maxCutoff = std::min (highestCutoffHz, (static_cast<float> (sampleRate) - 2.0f) * 0.5f);
    restartRamps();
    takeTargets();
    updateCoefficients();
}

void SvfFilter::reset (bool updateNow) noexcept
{
    s1[0] = s1[1] = 0.0f;
    s2[0] = s2[1] = 0.0f;
    g = 1.0f;
    r = 1.0f;
    gainInUse = 0.0f;
    restartRamps();
    takeTargets();

    // This has to follow takeTargets(), which refills the fields the coefficients are computed
    // from.
    if (updateNow)
        updateCoefficients();
}

void SvfFilter::restartRamps() noexcept
{
    // The ramp time is kept in single precision and widened here: 0.01 s gives 440 steps at 44.1 kHz.
    const auto seconds = static_cast<double> (rampTime);
    cutoffRamp.reset (sampleRate, seconds);
    resonanceRamp.reset (sampleRate, seconds);
    gainRamp.reset (sampleRate, seconds);
}

void SvfFilter::takeTargets() noexcept
{
    // A lower sample rate can leave an old target above the new limit, so it is clamped again and
    // the ramp corrected. The lower bound is 0 here, not the 1 Hz of the setters.
    const float limited = std::clamp (cutoffRamp.target, 0.0f, maxCutoff);
    if (limited != cutoffRamp.target)
        cutoffRamp.setCurrentAndTarget (limited);

    cutoff = limited;
    q = qFromResonance (resonanceRamp.target);
    gain = gainRamp.target;
}

void SvfFilter::setCutoff (float hz) noexcept
{
    cutoffRamp.setTarget (std::clamp (hz, minimumCutoffHz, maxCutoff));
}

void SvfFilter::setCutoffNow (float hz, bool updateNow) noexcept
{
    const float limited = std::clamp (hz, minimumCutoffHz, maxCutoff);
    cutoffRamp.setCurrentAndTarget (limited);
    cutoff = limited;

    // Without the update the new cut-off stays inaudible until something else recomputes the
    // coefficients; advanceRamps() does so just while a ramp is running.
    if (updateNow)
        updateCoefficients();
}

void SvfFilter::setResonance (float value) noexcept
{
    resonanceRamp.setTarget (std::clamp (value, 0.0f, 1.0f));
}

void SvfFilter::setResonanceNow (float value, bool updateNow) noexcept
{
    const float limited = std::clamp (value, 0.0f, 1.0f);
    resonanceRamp.setCurrentAndTarget (limited);
    resonance = limited;
    // Resonance 0 gives q = 0.5 and r = 1, and 0.5 gives q = 1 and r = 0.5. At 1 the division
    // yields infinity, which updateCoefficients() turns into r = 0.
    q = qFromResonance (limited);

    if (updateNow)
        updateCoefficients();
}

void SvfFilter::setQ (float newQ) noexcept
{
    q = newQ;
    updateCoefficients();
}

void SvfFilter::setParameters (int newType, float hz, float newResonance, float newGain) noexcept
{
    type = newType;
    cutoff = hz;
    q = qFromResonance (newResonance);
    gain = newGain;
    updateCoefficients();
}

void SvfFilter::setRampTime (float seconds) noexcept
{
    rampTime = seconds;
    restartRamps();
}

void SvfFilter::setCutoffFromNote (float note) noexcept
{
    // Twelve notes double the frequency: 69 gives 440 Hz and 81 gives 880 Hz. The cut-off ramp
    // keeps its own target.
    cutoff = static_cast<float> (440.0 * std::pow (2.0, (static_cast<double> (note) - 69.0) / 12.0));
    updateCoefficients();
}

void SvfFilter::updateCoefficients() noexcept
{
    const float period = 1.0f / static_cast<float> (sampleRate);
    const float prewarp = std::tan (static_cast<float> (2.0 * static_cast<double> (cutoff) * pi) * period * 0.5f);
    // Bilinear prewarp written out as (2 / T) * tan (wc T / 2) * T / 2, i.e. tan (pi fc / fs).
    g = (2.0f / period) * prewarp * period * 0.5f;
    r = 1.0f / (2.0f * q);
    // The gain is latched together with g and r, so a new gain field is not heard before this
    // call.
    gainInUse = gain;
}

void SvfFilter::advanceRamps() noexcept
{
    // Spares settled filters a tangent per sample. While any ramp runs, all three fields are
    // refreshed.
    if (! isGliding())
        return;

    cutoff = cutoffRamp.getNextValue();
    q = qFromResonance (resonanceRamp.getNextValue());
    gain = gainRamp.getNextValue();
    updateCoefficients();
}

void SvfFilter::processBlock (float* data, int numSamples, int channel) noexcept
{
    // Channel 0 moves the ramps as it goes, so channel 1 processed after it uses the coefficients
    // that block ended with.
    for (int i = 0; i < numSamples; ++i)
        data[i] = processSample (data[i], channel);
}

void SvfFilter::processStereo (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // Stepping once before both raw calls gives left and right the same coefficients in each
        // frame, even during a glide.
        advanceRamps();
        left[i] = processSampleRaw (left[i], 0);
        right[i] = processSampleRaw (right[i], 1);
    }
}

float SvfFilter::getMagnitudeDb (float hz) const noexcept
{
    const float period = 1.0f / static_cast<float> (sampleRate);
    // Both frequencies are prewarped alike, so at hz equal to the target the ratio is 0.5, about
    // -6 dB.
    const float wc = (2.0f / period) * std::tan (static_cast<float> (static_cast<double> (cutoffRamp.target) * 2.0 * pi) * period * 0.5f);
    const float w = (2.0f / period) * std::tan (static_cast<float> (static_cast<double> (hz) * 2.0 * pi) * period * 0.5f);

    float magnitude = 0.0f;
    if (type == 0)
        magnitude = wc / (w + wc);
    else if (type == 2)
        magnitude = w / (w + wc);
    else
        return silentDb;

    // Keeps zero and negative ratios away from the logarithm.
    if (magnitude > 0.0f)
    {
        const float db = 20.0f * std::log10 (magnitude);
        if (db > silentDb)
            return db;
    }

    return silentDb;
}
} // namespace torvel
