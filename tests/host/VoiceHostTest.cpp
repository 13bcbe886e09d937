// The organ voice as a host hears it: pitch against "Master Tune", the footages' octaves, the key
// tunings, "Bypass", a one-channel output and the sustain pedal, measured on rendered audio.
#include "OrganHostFixture.h"

#include <cmath>
#include <map>

namespace hosttest
{
namespace
{
/** Frequency from the upward crossings of the signal's mean after `from`, interpolated. */
double measuredFrequency (const std::vector<float>& signal, size_t from, double sampleRate)
{
    // Needs `from` below the signal's size, so that the mean has samples to divide by. Taking it
    // out keeps a constant offset from shifting or hiding the crossings.
    double mean = 0.0;
    for (size_t i = from; i < signal.size(); ++i)
        mean += static_cast<double> (signal[i]);
    mean /= static_cast<double> (signal.size() - from);

    // Minus one marks that no crossing has been found yet; a real position is never negative.
    double first = -1.0;
    double last = -1.0;
    int periods = 0;
    for (size_t i = from + 1; i < signal.size(); ++i)
    {
        const double a = static_cast<double> (signal[i - 1]) - mean;
        const double b = static_cast<double> (signal[i]) - mean;
        // Strict on one side only, so a sample lying exactly on the mean is counted once, and a -
        // b below is never zero.
        if (a < 0.0 && b >= 0.0)
        {
            // The straight line between the two samples gives the crossing: a = -0.2 and b = 0.6
            // put it 0.25 of a sample after i - 1.
            const double at = static_cast<double> (i - 1) + a / (a - b);
            if (first >= 0.0)
                ++periods;
            else
                first = at;
            last = at;
        }
    }
    // N crossings span N - 1 periods, so 440 periods over 48000 samples at 48 kHz give 440 Hz.
    // Silence or a single crossing gives 0, which cents() turns into minus infinity, so the pitch
    // checks fail on it.
    return periods > 0 ? periods * sampleRate / (last - first) : 0.0;
}

double cents (double hz, double reference)
{
    // Positive when hz is sharp of the reference. The tests' tolerance of 0.5 cents is about 0.13
    // Hz at 440 Hz.
    return 1200.0 * std::log2 (hz / reference);
}

// Level over the half-open range from..to, which must not be empty and must lie within the
// samples.
double rms (const std::vector<float>& samples, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double> (samples[i]) * static_cast<double> (samples[i]);
    return std::sqrt (sum / static_cast<double> (to - from));
}

class VoiceHostTest : public OrganHostTest
{
protected:
    /** One plain voice: the 8' footage alone on the "VOX I" bus, no vibrato, drift, leakage or key
        click, every key in tune. */
    void plainVoice (double masterTune = 0.5)
    {
        for (const char* name : { "VOX II", "VOX III", "VOX IV", "VOX V", "Octave 4", "Octave 2", "Vibrato", "Leakage", "Key Click", "Oscillators Drift Amount" })
            set (name, 0.0);
        for (const char* name : { "VOX I", "Octave 8", "Bypass", "Volume" })
            set (name, 1.0);
        for (const char* key : { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" })
            set (std::string ("Key Tuning ") + key, 0.5);
        set ("Master Tune", masterTune);
    }
};

TEST_P (VoiceHostTest, NoteSixtyNineSoundsAtTheMasterTune)
{
    for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (const double masterTune : { 0.0, 0.5, 1.0 })
        {
            freshInstance();
            ASSERT_TRUE (instance->prepare (sampleRate, 512));
            plainVoice (masterTune);
            // About 1.5 s, rounded down to whole blocks: 129 at 44.1 kHz. The measurement skips
            // the first 0.3 s, leaving the onset out.
            const auto blocks = static_cast<int> (1.5 * sampleRate / 512);
            const auto out = render (blocks, 512, { noteOn (69) });
            // The knob's ends and middle are expected at 420, 440 and 460 Hz.
            const double expected = 420.0 + 40.0 * masterTune;
            EXPECT_NEAR (cents (measuredFrequency (out[0], static_cast<size_t> (0.3 * sampleRate), sampleRate), expected), 0.0, 0.5)
                << sampleRate << " Hz rate, Master Tune " << masterTune;
        }
}

TEST_P (VoiceHostTest, EachFootageSoundsAtItsOctave)
{
    struct Case
    {
        const char* footage;
        double hz;
    };
    for (const auto& c : { Case { "Octave 8", 440.0 }, Case { "Octave 4", 880.0 }, Case { "Octave 2", 1760.0 } })
    {
        freshInstance();
        ASSERT_TRUE (instance->prepare (48000.0, 512));
        plainVoice();
        // plainVoice() leaves this footage on, so it goes off before the case's own goes on; in
        // the other order the "Octave 8" case would be silent.
        set ("Octave 8", 0.0);
        set (c.footage, 1.0);
        set ("Bias", 0.0); // the footage's own pitch loudest, its octaves above quiet
        const auto out = render (140, 512, { noteOn (69) });
        EXPECT_NEAR (cents (measuredFrequency (out[0], 14400, 48000.0), c.hz), 0.0, 0.5) << c.footage;
    }
}

TEST_P (VoiceHostTest, KeyTuningMovesEveryOctaveOfItsPitchClass)
{
    struct Case
    {
        int note;
        double centsOff;
    };
    // Four As an octave apart must all move, while the B above and the G sharp below A 69 stay in
    // tune.
    for (const auto& c : { Case { 45, 50.0 }, Case { 57, 50.0 }, Case { 69, 50.0 }, Case { 81, 50.0 }, Case { 71, 0.0 }, Case { 68, 0.0 } })
    {
        freshInstance();
        ASSERT_TRUE (instance->prepare (44100.0, 441));
        plainVoice();
        set ("Key Tuning A", 0.75);
        const auto out = render (150, 441, { noteOn (c.note) });
        // Equal temperament from A 69: note 57 gives 440 x 2^-1 = 220 Hz. Dividing by 12.0 keeps
        // the fraction that an integer division would drop.
        const double nominal = 440.0 * std::pow (2.0, (c.note - 69) / 12.0);
        EXPECT_NEAR (cents (measuredFrequency (out[0], 13230, 44100.0), nominal), c.centsOff, 0.5) << "note " << c.note;
    }
}

TEST_P (VoiceHostTest, BypassOffGivesExactZerosAndReleasesTheHeldNotes)
{
    ASSERT_TRUE (instance->prepare (48000.0, 256));
    plainVoice();
    const auto playing = render (40, 256, { noteOn (60), noteOn (64) });
    ASSERT_GT (peak (playing[0]), 0.01f);

    set ("Bypass", 0.0);
    // Only note 60 gets its note-off; 64 stays held as far as the host has said, so the silence
    // once "Bypass" is back on shows that the organ let go of it itself.
    const auto bypassed = render (20, 256, { noteOff (60) });
    for (const auto& channel : bypassed)
        for (const float sample : channel)
            ASSERT_EQ (sample, 0.0f);

    set ("Bypass", 1.0);
    const auto back = render (40, 256);
    for (const auto& channel : back)
        for (const float sample : channel)
            ASSERT_EQ (sample, 0.0f) << "no note was left sounding";
}

TEST_P (VoiceHostTest, OneChannelHostGetsTheLeftChannel)
{
    ASSERT_TRUE (instance->prepare (44100.0, 256, 2));
    plainVoice();
    set ("VOX III", 1.0);
    const auto stereo = render (30, 256, { noteOn (50), noteOn (62), noteOn (77) });

    // A new instance given the same settings and notes starts from the same state, which the
    // sample-for-sample comparison below depends on.
    freshInstance();
    ASSERT_TRUE (instance->prepare (44100.0, 256, 1));
    plainVoice();
    set ("VOX III", 1.0);
    const auto mono = render (30, 256, { noteOn (50), noteOn (62), noteOn (77) }, 1);

    ASSERT_EQ (mono[0].size(), stereo[0].size());
    // Without this, two silent renders would pass as equal.
    ASSERT_GT (peak (stereo[0]), 0.01f);
    for (size_t i = 0; i < mono[0].size(); ++i)
        ASSERT_EQ (mono[0][i], stereo[0][i]) << i;
}

TEST_P (VoiceHostTest, SustainPedalHoldsAndReleases)
{
    ASSERT_TRUE (instance->prepare (48000.0, 480));
    plainVoice();
    set ("Release", 0.05); // 5000 ms x 0.05^2 = 12.5 ms
    // Controller 64 is the sustain pedal, on the first MIDI channel: 127 is down, 0 is up.
    const MidiEvent pedalDown { 0, 0xb0, 64, 127 };
    const MidiEvent pedalUp { 0, 0xb0, 64, 0 };

    render (20, 480, { noteOn (60), pedalDown });
    // The key is released under the pedal, then 100 x 480 samples make one second. The first and
    // last 0.1 s (4800 samples) are compared.
    const auto held = render (100, 480, { noteOff (60) });
    const double heldLevel = rms (held[0], 0, 4800);
    EXPECT_GT (heldLevel, 0.01);
    EXPECT_NEAR (rms (held[0], held[0].size() - 4800, held[0].size()) / heldLevel, 1.0, 0.05) << "still sounding after a second";

    const auto released = render (50, 480, { pedalUp });
    // The last 0.1 s of half a second starts 0.4 s after the pedal rises, 32 times the 12.5 ms
    // release; by then the level must be 80 dB below the held one.
    EXPECT_LT (rms (released[0], released[0].size() - 4800, released[0].size()), 1e-4 * heldLevel);
}

TEST_P (VoiceHostTest, BigChordHeldWithThePedalStaysAudible)
{
    // Enough keys to take the supply's sag past zero: the organ holds at the sag's floor.
    ASSERT_TRUE (instance->prepare (48000.0, 480));
    plainVoice();
    for (const char* name : { "Octave 4", "Octave 2" })
        set (name, 1.0);
    // The pedal goes down ahead of the keys, 36 to 96 inclusive, which makes 61.
    std::vector<MidiEvent> chord { { 0, 0xb0, 64, 127 } };
    for (int note = 36; note <= 96; ++note)
        chord.push_back (noteOn (note));
    const auto held = render (100, 480, chord);

    // Only the last 0.1 s of the second counts, once the load of the chord has had time to act.
    // The bounds catch both a voice that fell silent and one that ran past full scale.
    const double level = rms (held[0], held[0].size() - 4800, held[0].size());
    EXPECT_GT (level, 5e-3) << "61 keys and three footages";
    EXPECT_LT (level, 1.0);
}

INSTANTIATE_TEST_SUITE_P (Formats, VoiceHostTest, testing::ValuesIn (allFormats()), formatLabel);
} // namespace
} // namespace hosttest
