#pragma once

// The value texts of the organ's 52 parameters, for the tests that read them back through each
// way in (the processor, the hosts, the window): for every parameter the normalised values to
// try, spread over its range with its ends and the values whose texts sit on a rounding edge, and
// the forms a person types with the text each must show.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace valuetexttable
{
/** Which value texts a parameter has. */
enum class Texts
{
    onOff,
    choice,
    percent,
    vibratoRate,
    driftRate,
    effectRate,
    envelopeTime,
    keyTuning,
    masterTune,
    echoRate,
    signedOff
};

struct Parameter
{
    int index;
    const char* name;
    Texts texts;
};

/** All 52, in host order. */
inline const std::vector<Parameter>& parameters()
{
    static const std::vector<Parameter> all {
        { 0, "VOX I", Texts::onOff },
        { 1, "VOX II", Texts::onOff },
        { 2, "VOX III", Texts::onOff },
        { 3, "VOX IV", Texts::onOff },
        { 4, "VOX V", Texts::onOff },
        { 5, "Octave 8", Texts::onOff },
        { 6, "Octave 4", Texts::onOff },
        { 7, "Octave 2", Texts::onOff },
        { 8, "Vibrato", Texts::onOff },
        { 9, "Vibrato Amount", Texts::percent },
        { 10, "Vibrato Rate", Texts::vibratoRate },
        { 11, "Reverb", Texts::onOff },
        { 12, "Reverb Amount", Texts::percent },
        { 13, "Overdrive", Texts::onOff },
        { 14, "Overdrive Amount", Texts::percent },
        { 15, "Speakers", Texts::onOff },
        { 16, "Volume", Texts::percent },
        { 17, "Bias", Texts::percent },
        { 18, "Leakage", Texts::percent },
        { 19, "Key Click", Texts::percent },
        { 20, "Attack", Texts::envelopeTime },
        { 21, "Release", Texts::envelopeTime },
        { 22, "Bypass", Texts::onOff },
        { 23, "Key Tuning C", Texts::keyTuning },
        { 24, "Key Tuning C#", Texts::keyTuning },
        { 25, "Key Tuning D", Texts::keyTuning },
        { 26, "Key Tuning D#", Texts::keyTuning },
        { 27, "Key Tuning E", Texts::keyTuning },
        { 28, "Key Tuning F", Texts::keyTuning },
        { 29, "Key Tuning F#", Texts::keyTuning },
        { 30, "Key Tuning G", Texts::keyTuning },
        { 31, "Key Tuning G#", Texts::keyTuning },
        { 32, "Key Tuning A", Texts::keyTuning },
        { 33, "Key Tuning A#", Texts::keyTuning },
        { 34, "Key Tuning B", Texts::keyTuning },
        { 35, "Master Tune", Texts::masterTune },
        { 36, "Oscillators Drift Rate", Texts::driftRate },
        { 37, "Oscillators Drift Amount", Texts::percent },
        { 38, "Oversampling", Texts::choice },
        { 39, "Echo Rate", Texts::echoRate },
        { 40, "Echo Feedback", Texts::percent },
        { 41, "Echo Mix", Texts::percent },
        { 42, "Echo Sync", Texts::onOff },
        { 43, "Echo Enable", Texts::onOff },
        { 44, "Phaser Rate", Texts::effectRate },
        { 45, "Phaser Feedback", Texts::signedOff },
        { 46, "Phaser Mix", Texts::percent },
        { 47, "Phaser Enable", Texts::onOff },
        { 48, "Flanger Rate", Texts::effectRate },
        { 49, "Flanger Regen", Texts::signedOff },
        { 50, "Flanger Mix", Texts::percent },
        { 51, "Flanger Enable", Texts::onOff },
    };
    return all;
}

/** Index of "Echo Sync", whose state decides the texts of "Echo Rate". */
constexpr int echoSyncIndex = 42;

/** Normalised position of a plain value on a logarithmic range. */
inline double logarithmic (double plain, double low, double high)
{
    return std::log (plain / low) / std::log (high / low);
}

/** Normalised values whose texts sit on an edge: where a shown number changes, where a text
    changes its form (ms to sec, three decimals to two), the typical decimal values whose
    truncated texts land a step low, and the ends. */
inline std::vector<double> edgeValues (Texts texts)
{
    std::vector<double> edges;
    switch (texts)
    {
        case Texts::onOff:
            return { 0.0, 0.3, 0.5, 1.0 };
        case Texts::choice:
            return { 0.0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1.0 };
        case Texts::percent:
            for (int percent = 0; percent <= 100; ++percent)
                edges.push_back (percent / 100.0);
            edges.push_back (0.999);
            edges.push_back (0.0001);
            return edges;
        case Texts::vibratoRate:
            for (const double hz : { 1.0, 1.005, 1.995, 2.0, 3.4641016, 9.995, 11.995, 12.0 })
                edges.push_back (logarithmic (hz, 1.0, 12.0));
            return edges;
        case Texts::driftRate:
            for (const double hz : { 0.001, 0.0015, 0.0995, 0.0999, 0.09999999, 0.1, 0.10000001, 0.105, 0.995, 1.0 })
                edges.push_back (logarithmic (hz, 0.001, 1.0));
            return edges;
        case Texts::effectRate:
            for (const double hz : { 0.01, 0.0105, 0.0995, 0.1, 0.4472136, 1.0, 19.99, 19.995, 20.0 })
                edges.push_back (logarithmic (hz, 0.01, 20.0));
            return edges;
        case Texts::envelopeTime:
            for (const double ms : { 0.0, 0.5, 1.0, 1.0001, 5.0, 53.0, 999.0, 999.99, 1000.0, 1049.99, 1050.0, 1600.0, 1800.0, 3200.0, 4949.99, 4950.0, 4999.99, 5000.0 })
                edges.push_back (std::sqrt (ms / 5000.0));
            return edges;
        case Texts::keyTuning:
            for (int cents = -100; cents <= 100; ++cents)
                edges.push_back ((cents + 100) / 200.0);
            for (const double cents : { -99.5, -0.5, 0.5, 91.5, 99.99 })
                edges.push_back ((cents + 100.0) / 200.0);
            return edges;
        case Texts::masterTune:
            for (const double hz : { 420.0, 420.05, 437.25, 437.3, 439.95, 440.0, 440.05, 459.95, 460.0 })
                edges.push_back ((hz - 420.0) / 40.0);
            return edges;
        case Texts::echoRate:
            // The note rows (Echo Sync on) and the times (Echo Sync off).
            for (int row = 0; row <= 20; ++row)
                edges.push_back (row / 20.0);
            for (const double ms : { 1.0, 1.5, 2.0, 53.0, 500.0, 999.0, 999.5, 1000.0 })
                edges.push_back ((1000.0 - ms) / 999.0);
            return edges;
        case Texts::signedOff:
            for (int whole = -100; whole <= 100; ++whole)
                edges.push_back ((whole + 100) / 200.0);
            for (const double plain : { -99.5, -0.999, -0.5, -0.0011, -0.001, 0.001, 0.0011, 0.5, 0.999 })
                edges.push_back ((plain + 100.0) / 200.0);
            return edges;
    }
    return edges;
}

/** The normalised values to read back for a parameter: steps + 1 even steps over 0..1 (a host's
    check takes eleven), every edge, and the floats on either side of each edge. */
inline std::vector<float> valuesToTry (Texts texts, int steps)
{
    std::vector<float> values;
    for (int step = 0; step <= steps; ++step)
        values.push_back (static_cast<float> (step) / static_cast<float> (steps));

    for (const double edge : edgeValues (texts))
    {
        const auto value = static_cast<float> (edge);
        for (const float near : { value, std::nextafter (value, 0.0f), std::nextafter (value, 1.0f) })
            values.push_back (std::clamp (near, 0.0f, 1.0f));
    }

    std::sort (values.begin(), values.end());
    values.erase (std::unique (values.begin(), values.end()), values.end());
    return values;
}

/** A text a person types and the text the parameter then shows. */
struct TypedCase
{
    const char* name;
    bool echoSyncOff;
    const char* typed;
    const char* shown;
};

inline const std::vector<TypedCase>& typedCases()
{
    // Texts of 100,000 digits, as a value pasted by mistake: they read in time proportional to
    // their length, as their short forms do.
    static const std::string longPercent = std::string (99998, '0') + "53";
    static const std::string longSeconds = std::string (99999, '0') + "1,5 sec";
    static const std::vector<TypedCase> cases {
        // Times in seconds or milliseconds, with or without a space before the unit; no unit is ms.
        { "Attack", false, "5 sec", "5 sec" },
        { "Attack", false, "5sec", "5 sec" },
        { "Attack", false, "5 s", "5 sec" },
        { "Attack", false, "5s", "5 sec" },
        { "Attack", false, "5 SEC", "5 sec" },
        { "Attack", false, "5000ms", "5 sec" },
        { "Attack", false, "5000 ms", "5 sec" },
        { "Attack", false, "5000", "5 sec" },
        { "Attack", false, "1.6sec", "1.6sec" },
        { "Attack", false, "1.6 s", "1.6sec" },
        { "Release", false, "3.2sec", "3.2sec" },
        { "Release", false, "3.2 sec", "3.2sec" },
        { "Release", false, "3.2s", "3.2sec" },
        { "Release", false, "3200ms", "3.2sec" },
        { "Release", false, "3200", "3.2sec" },
        { "Release", false, "1 s", "1.0sec" },
        { "Release", false, "1.0sec", "1.0sec" },
        { "Release", false, "999", "999ms" },
        { "Release", false, "0.8 s", "800ms" },
        { "Release", false, "800 ms", "800ms" },
        { "Release", false, "53ms", "53ms" },
        // Percentages with or without "%".
        { "Key Click", false, "53%", "53%" },
        { "Key Click", false, "53 %", "53%" },
        { "Key Click", false, "53", "53%" },
        { "Phaser Mix", false, "29%", "29%" },
        { "Phaser Mix", false, "29", "29%" },
        { "Phaser Mix", false, "57", "57%" },
        { "Volume", false, "100%", "100%" },
        { "Volume", false, "0", "0%" },
        // Cents with or without a sign.
        { "Key Tuning C#", false, "+92", "+92" },
        { "Key Tuning C#", false, "92", "+92" },
        { "Key Tuning C#", false, " +92 ", "+92" },
        { "Key Tuning C#", false, "-37", "-37" },
        { "Key Tuning C#", false, "0", "0" },
        { "Key Tuning C#", false, "+0", "+0" },
        { "Key Tuning B", false, "+100", "+100" },
        { "Key Tuning B", false, "-100", "-100" },
        // Frequencies with or without a space or "Hz".
        { "Master Tune", false, "440", "440.0Hz" },
        { "Master Tune", false, "440 Hz", "440.0Hz" },
        { "Master Tune", false, "437.3Hz", "437.3Hz" },
        { "Oscillators Drift Rate", false, "0.10Hz", "0.10Hz" },
        { "Oscillators Drift Rate", false, "0.1Hz", "0.10Hz" },
        { "Oscillators Drift Rate", false, "0.1 Hz", "0.10Hz" },
        { "Oscillators Drift Rate", false, "0.1", "0.10Hz" },
        { "Oscillators Drift Rate", false, "0.001 Hz", "0.001Hz" },
        { "Vibrato Rate", false, "5 Hz", "5.00Hz" },
        { "Vibrato Rate", false, "5", "5.00Hz" },
        { "Phaser Rate", false, "0.05 Hz", "0.050Hz" },
        { "Flanger Rate", false, "0.45Hz", "0.45Hz" },
        // Signed amounts around "off".
        { "Phaser Feedback", false, "+50", "+50" },
        { "Phaser Feedback", false, "50", "+50" },
        { "Phaser Feedback", false, "50%", "+50" },
        { "Phaser Feedback", false, "-50", "-50" },
        { "Phaser Feedback", false, "0", "off" },
        { "Phaser Feedback", false, "off", "off" },
        { "Phaser Feedback", false, "+0", "+0" },
        { "Phaser Feedback", false, "-0", "-0" },
        { "Flanger Regen", false, "-92", "-92" },
        // Echo times while Echo Sync is off, note values while it is on.
        { "Echo Rate", true, "500ms", "500ms" },
        { "Echo Rate", true, "500 ms", "500ms" },
        { "Echo Rate", true, "500", "500ms" },
        { "Echo Rate", true, "0.5 s", "500ms" },
        { "Echo Rate", true, "0.5sec", "500ms" },
        { "Echo Rate", true, "1 sec", "1.0sec" },
        { "Echo Rate", true, "1.0sec", "1.0sec" },
        { "Echo Rate", true, "1000", "1.0sec" },
        { "Echo Rate", true, "1ms", "1ms" },
        { "Echo Rate", true, "53 ms", "53ms" },
        { "Echo Rate", false, "1/8", "1/8" },
        { "Echo Rate", false, "2 BAR", "2 BAR" },
        { "Echo Rate", false, "2 bar", "2 BAR" },
        { "Echo Rate", false, " 1/16t ", "1/16T" },
        { "Phaser Feedback", false, " OFF ", "off" },
        // A comma between digits is a decimal point, as many keyboards write it.
        { "Release", false, "1,5 sec", "1.5sec" },
        { "Attack", false, "1,6 s", "1.6sec" },
        { "Master Tune", false, "440,5 Hz", "440.5Hz" },
        { "Master Tune", false, "437,3Hz", "437.3Hz" },
        { "Oscillators Drift Rate", false, "0,1 Hz", "0.10Hz" },
        { "Vibrato Rate", false, "5,5 Hz", "5.50Hz" },
        { "Echo Rate", true, "0,5 s", "500ms" },
        // With both a comma and a point the last is the decimal mark, the others group thousands.
        { "Release", false, "1,000.5", "1.0sec" },
        { "Release", false, "1.000,5", "1.0sec" },
        { "Release", false, "1,000", "1ms" },
        // A long text reads as its short form.
        { "Volume", false, longPercent.c_str(), "53%" },
        { "Release", false, longSeconds.c_str(), "1.5sec" },
        // Choices and switches.
        { "Oversampling", false, "8X", "8X" },
        { "Oversampling", false, "OFF", "OFF" },
        { "Oversampling", false, "2x", "2X" },
        { "Oversampling", false, "4x", "4X" },
        { "Oversampling", false, "8x", "8X" },
        { "Oversampling", false, "16x", "16X" },
        { "Oversampling", false, " 4X ", "4X" },
        { "Oversampling", false, "16", "16X" },
        { "Oversampling", false, "2", "2X" },
        { "Oversampling", false, "off", "OFF" },
        { "Reverb", false, "on", "on" },
        { "Vibrato", false, " on", "on" },
        { "Vibrato", false, "ON ", "on" },
        { "Reverb", false, "yes", "on" },
        { "Reverb", false, "off", "off" },
        // A switch takes a whole number as well: 0 is off, any other is on.
        { "Reverb", false, "2", "on" },
        { "Reverb", false, " 0 ", "off" },
        // An exponent, in either case, within the float range.
        { "Volume", false, "5e1", "50%" },
        { "Volume", false, "1E38", "100%" },
        { "Master Tune", false, "4.4e2 Hz", "440.0Hz" },
        { "Key Tuning C#", false, "-0.5e2", "-50" },
        // A unit in any case, with its multiples.
        { "Vibrato Rate", false, "5 KHZ", "12.00Hz" },
        { "Vibrato Rate", false, "5 kHz", "12.00Hz" },
        { "Vibrato Rate", false, "5 hz", "5.00Hz" },
        { "Master Tune", false, "0.44kHz", "440.0Hz" },
        { "Master Tune", false, "0.44 KHZ", "440.0Hz" },
        { "Attack", false, "1600 MS", "1.6sec" },
        { "Key Tuning C#", false, "+50 cents", "+50" },
        // A decimal mark before the digits.
        { "Vibrato Rate", false, ".5e1Hz", "5.00Hz" },
        { "Vibrato Rate", false, ",5e1Hz", "5.00Hz" },
    };
    return cases;
}

/** A text in which a parameter finds no value: it has no number and is no text the parameter
    shows (nor, for a switch, an on or off word). */
struct RefusedCase
{
    const char* name;
    bool echoSyncOff;
    const char* typed;
};

/** Typing slips that a host's value field may refuse. */
inline const std::vector<RefusedCase>& refusedCases()
{
    static const std::string digits400 (400, '7');
    static const std::string digits1100 (1100, '7');
    static const std::string digits10000 (10000, '7');
    static const std::vector<RefusedCase> cases {
        { "Volume", false, "loud" },
        { "Volume", false, "" },
        { "Volume", false, "  " },
        { "Attack", false, "abc" },
        { "Release", false, "sec" },
        { "Master Tune", false, "Hz" },
        { "Phaser Feedback", false, "none" },
        { "Echo Rate", false, "quarter" },
        { "Echo Rate", true, "slow" },
        // Numbers that read as another value than the one typed: a note value or number that
        // "Echo Rate" does not show while "Echo Sync" is on, a time in another unit, digits grouped
        // by a space or in groups other than three, numbers beyond what the parameter holds.
        { "Echo Rate", false, "3/4" },
        { "Echo Rate", false, "1/5" },
        { "Echo Rate", false, "500ms" },
        { "Echo Rate", false, "4" },
        { "Echo Rate", false, "1/4 D" },
        { "Echo Rate", false, "-3" },
        { "Echo Rate", false, "0x10" },
        { "Echo Rate", true, "1/4" },
        { "Echo Rate", true, "1 bar" },
        { "Release", false, "1 000" },
        { "Release", false, "1,00.5" },
        { "Release", false, "1,000,5" },
        { "Vibrato", false, "4294967296" },
        { "Volume", false, "1e309" },
        { "Volume", false, "1e39" },
        { "Oversampling", false, "quarter" },
        { "Oversampling", false, "3x" },
        { "Oversampling", false, "3" },
        { "Reverb", false, "maybe" },
        // Exponents beyond the float range, however many digits they have (a reader that wraps
        // them reads the first two as 1e1 and 1e0).
        { "Volume", false, "1e4294967297" },
        { "Volume", false, "1e4294967296" },
        { "Master Tune", false, "4.4e4294967298" },
        { "Volume", false, "1e3000000000" },
        { "Volume", false, "1e2147483648" },
        // Digits grouped by other marks than a comma or a point: a no-break space, a narrow
        // no-break space, an apostrophe, an underscore.
        { "Volume", false, u8"1\u00a0000" },
        { "Volume", false, u8"1\u202f000" },
        { "Volume", false, "1'000" },
        { "Volume", false, "1_000" },
        // A unit the parameter does not show, or a fraction.
        { "Volume", false, "440.0Hz" },
        { "Volume", false, "5 sec" },
        { "Volume", false, "1/8" },
        { "Volume", false, "2 BAR" },
        { "Vibrato Rate", false, "800ms" },
        { "Vibrato Rate", false, "50%" },
        // Numbers in other bases.
        { "Volume", false, "0x10" },
        { "Volume", false, "0b101" },
        { "Volume", false, "0x1p3" },
        // A switch takes its words and whole numbers, nothing else.
        { "Reverb", false, "2X" },
        { "Reverb", false, "16X" },
        { "Reverb", false, "-50" },
        { "Reverb", false, "1/8" },
        { "Vibrato", false, "0.45Hz" },
        { "Vibrato", false, "0ms" },
        { "Vibrato", false, "0.9" },
        { "Vibrato", false, ".5" },
        { "Vibrato", false, "0x10" },
        // A whole number beyond the float range, however long.
        { "Volume", false, digits400.c_str() },
        { "Volume", false, digits1100.c_str() },
        { "Volume", false, digits10000.c_str() },
        // An Arabic decimal mark.
        { "Volume", false, u8"1\u066b5" },
        // A decimal mark with no digit after it, a sign away from its digits.
        { "Volume", false, "5." },
        { "Volume", false, "- 5" },
    };
    return cases;
}

/** Typed bytes that are not UTF-8, as a host hands on the text of a field in another encoding
    (Latin-1 letters), a stray or cut sequence, or forms that strict UTF-8 forbids. */
struct MalformedCase
{
    const char* what;
    const char* name;
    std::string typed;
};

/** Malformed texts of several lengths for a parameter of each kind. A lead byte that JUCE
    decodes to nothing (0x80, or 0xE0, 0xC0, 0xF0 before ASCII) followed by 2,000 letters is what
    overran its strings by 2,000 bytes; shorter and longer tails, and the other forms, show that
    no length or form gets through. Every way in refuses them all and changes nothing. */
inline const std::vector<MalformedCase>& malformedUtf8Cases()
{
    static const std::vector<MalformedCase> cases = [] {
        const std::string letters (2000, 'A');
        std::vector<MalformedCase> rows {
            { "stray continuation byte, 2000 letters", "Volume", "\x80" + letters },
            { "Latin-1 a grave, 2000 letters", "Volume", "\xe0" + letters },
            { "Latin-1 A grave, 2000 letters", "Volume", "\xc0" + letters },
            { "Latin-1 eth, 2000 letters", "Volume", "\xf0" + letters },
            { "Latin-1 e acute, 2000 letters", "Volume", "\xe9" + letters },
            { "stray continuation byte alone", "Volume", "\x80" },
            { "Latin-1 a grave alone", "Volume", "\xe0" },
            { "a number, then Latin-1", "Volume", "50 \xe0 peu pr\xe8s" },
            { "a percentage cut in a sequence", "Volume", "50%\xe2\x82" },
            { "Latin-1 a grave, 15 letters", "Volume", "\xe0" + std::string (15, 'A') },
            { "Latin-1 a grave, 200 letters", "Volume", "\xe0" + std::string (200, 'A') },
            { "Latin-1 a grave, 70000 letters", "Volume", "\xe0" + std::string (70000, 'A') },
            { "Latin-1 a grave before a time", "Release", "\xe0" + std::string (500, '5') + " ms" },
            { "Latin-1 a grave before a choice", "Oversampling", "\xe0" + std::string (500, ' ') + "4X" },
            { "Latin-1 a grave before a switch word", "Reverb", "\xe0" + std::string (500, ' ') + "on" },
            { "overlong slash", "Volume", "5\xc0\xaf" + letters },
            { "overlong NUL", "Volume", "5\xc0\x80" + letters },
            { "surrogate", "Volume", "5\xed\xa0\x80" + letters },
            { "beyond the last code point", "Volume", "5\xf4\x90\x80\x80" + letters },
            { "byte 0xFF", "Volume", "\xff" + letters },
        };
        return rows;
    }();
    return cases;
}

/** The round trips that failed, by parameter, for a failure message that shows every parameter
    that fails, how often, and its first cases. */
class Failures
{
public:
    void tried() { ++count; }
    void add (const std::string& parameter, const std::string& what)
    {
        auto found = std::find_if (byParameter.begin(), byParameter.end(), [&] (const auto& entry) { return entry.first == parameter; });
        if (found == byParameter.end())
            found = byParameter.insert (byParameter.end(), { parameter, {} });
        found->second.push_back (what);
    }
    bool empty() const { return byParameter.empty(); }

    std::string summary() const
    {
        constexpr std::size_t shownPerParameter = 3;
        std::size_t failed = 0;
        for (const auto& entry : byParameter)
            failed += entry.second.size();

        std::string text = std::to_string (failed) + " of " + std::to_string (count) + " fail:\n";
        for (const auto& [parameter, cases] : byParameter)
        {
            text += "  " + parameter + ": " + std::to_string (cases.size()) + "\n";
            for (std::size_t i = 0; i < cases.size() && i < shownPerParameter; ++i)
                text += "    " + cases[i] + "\n";
        }
        return text;
    }

private:
    std::size_t count = 0;
    std::vector<std::pair<std::string, std::vector<std::string>>> byParameter;
};

/** The index of a parameter by its name; -1 when there is none. */
inline int indexNamed (const std::string& name)
{
    for (const auto& parameter : parameters())
        if (name == parameter.name)
            return parameter.index;
    return -1;
}
} // namespace valuetexttable
