// The 52 parameters as a host sees them through each deliverable: order, names, defaults and
// value texts both ways, and automation surviving a saved project.
#include "HostFixture.h"

#include <cmath>

namespace hosttest
{
namespace
{
// The expected listing of one parameter. The same rows also give indexOf its names and the
// saved-project test its values, so an edit here reaches every test below.
struct Row
{
    int index;
    const char* name;
    float defaultNormalised;
    const char* defaultText;
    // The value 2 marks a switch, and the saved-project test relies on it to choose what it sends.
    // Oversampling's 5 steps lie a quarter apart, which is why 8X, the fourth, reads as 0.75.
    int steps; // as PluginHost reports them: 0 for a continuous parameter
};

const Row rows[] = {
    { 0, "VOX I", 1.0f, "on", 2 },
    { 1, "VOX II", 0.0f, "off", 2 },
    { 2, "VOX III", 0.0f, "off", 2 },
    { 3, "VOX IV", 0.0f, "off", 2 },
    { 4, "VOX V", 0.0f, "off", 2 },
    { 5, "Octave 8", 1.0f, "on", 2 },
    { 6, "Octave 4", 0.0f, "off", 2 },
    { 7, "Octave 2", 0.0f, "off", 2 },
    { 8, "Vibrato", 0.0f, "off", 2 },
    { 9, "Vibrato Amount", 0.5f, "50%", 0 },
    { 10, "Vibrato Rate", 0.5f, "3.46Hz", 0 },
    { 11, "Reverb", 0.0f, "off", 2 },
    { 12, "Reverb Amount", 0.5f, "50%", 0 },
    { 13, "Overdrive", 0.0f, "off", 2 },
    { 14, "Overdrive Amount", 0.5f, "50%", 0 },
    { 15, "Speakers", 0.0f, "off", 2 },
    { 16, "Volume", 0.5f, "50%", 0 },
    { 17, "Bias", 0.5f, "50%", 0 },
    { 18, "Leakage", 0.5f, "50%", 0 },
    { 19, "Key Click", 0.0f, "0%", 0 },
    { 20, "Attack", 0.0006f, "0ms", 0 },
    { 21, "Release", 0.0008f, "0ms", 0 },
    { 22, "Bypass", 1.0f, "on", 2 },
    { 23, "Key Tuning C", 0.5f, "0", 0 },
    { 24, "Key Tuning C#", 0.5f, "0", 0 },
    { 25, "Key Tuning D", 0.5f, "0", 0 },
    { 26, "Key Tuning D#", 0.5f, "0", 0 },
    { 27, "Key Tuning E", 0.5f, "0", 0 },
    { 28, "Key Tuning F", 0.5f, "0", 0 },
    { 29, "Key Tuning F#", 0.5f, "0", 0 },
    { 30, "Key Tuning G", 0.5f, "0", 0 },
    { 31, "Key Tuning G#", 0.5f, "0", 0 },
    { 32, "Key Tuning A", 0.5f, "0", 0 },
    { 33, "Key Tuning A#", 0.5f, "0", 0 },
    { 34, "Key Tuning B", 0.5f, "0", 0 },
    { 35, "Master Tune", 0.5f, "440.0Hz", 0 },
    { 36, "Oscillators Drift Rate", 0.0f, "0.001Hz", 0 },
    { 37, "Oscillators Drift Amount", 0.0f, "0%", 0 },
    { 38, "Oversampling", 0.0f, "OFF", 5 },
    { 39, "Echo Rate", 0.5f, "1/8", 0 },
    { 40, "Echo Feedback", 0.5f, "50%", 0 },
    { 41, "Echo Mix", 0.5f, "50%", 0 },
    { 42, "Echo Sync", 1.0f, "on", 2 },
    { 43, "Echo Enable", 0.0f, "off", 2 },
    { 44, "Phaser Rate", 0.5f, "0.45Hz", 0 },
    { 45, "Phaser Feedback", 0.5f, "off", 0 },
    { 46, "Phaser Mix", 0.5f, "50%", 0 },
    { 47, "Phaser Enable", 0.0f, "off", 2 },
    { 48, "Flanger Rate", 0.5f, "0.45Hz", 0 },
    { 49, "Flanger Regen", 0.5f, "off", 0 },
    { 50, "Flanger Mix", 0.5f, "50%", 0 },
    { 51, "Flanger Enable", 0.0f, "off", 2 },
};

using ParametersTest = HostTest;

TEST_P (ParametersTest, ListsTheFiftyTwoParametersInTheirFixedOrder)
{
    // Stops the test on a wrong count, so that the loop never asks for an index the plug-in does
    // not have.
    ASSERT_EQ (instance->numParameters(), 52);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto info = instance->parameterInfo (row.index);
        EXPECT_EQ (info.name, row.name);
        // The tolerance absorbs single-precision rounding yet stays far below the smallest default
        // that is not zero, Attack's 0.0006, so a default of 0 there would still fail.
        EXPECT_NEAR (info.defaultNormalised, row.defaultNormalised, 1.0e-6);
        EXPECT_EQ (info.defaultText, row.defaultText);

        // The VST2 harness reports no step count; formats that report one must match the processor's.
        if (GetParam() != Format::vst2)
        {
            EXPECT_EQ (info.numSteps, row.steps);
        }
    }
}

// A text a user might type, the value it must give and the text shown for that value. The two
// texts differ where input is completed or limited: "500" for Master Tune comes back as "460.0Hz".
struct TextCase
{
    const char* name;
    const char* text;
    double normalised;
    const char* shownAgain;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in TextCase's namespace;
// without it a failure trace would show the struct's raw bytes.
void PrintTo (const TextCase& c, std::ostream* os)
{
    *os << c.name << " \"" << c.text << "\"";
}

// Compares characters, not pointers, and gives -1 for an unknown name. Callers pass the result on
// unchecked, so names must be spelt exactly as in rows.
int indexOf (const char* name)
{
    for (const auto& row : rows)
        if (std::string (row.name) == name)
            return row.index;
    return -1;
}

// Key Tuning runs from -100 at 0.0 through 0 at 0.5, so +50 is (50 + 100) / 200 = 0.75. Phaser
// Rate's "0.45Hz" gives 0.500818 although 0.5 shows the same text, because the shown text is
// rounded.
const TextCase textCases[] = {
    { "Vibrato Rate", "12Hz", 1.0, "12.00Hz" },
    { "Phaser Rate", "0.45Hz", 0.500818, "0.45Hz" },
    { "Master Tune", "440", 0.5, "440.0Hz" },
    { "Master Tune", "500", 1.0, "460.0Hz" },
    { "Key Tuning C#", "+50", 0.75, "+50" },
    { "Key Tuning C#", "-100", 0.0, "-100" },
    { "Attack", "800", 0.4, "800ms" },
    { "Release", "5000", 1.0, "5 sec" },
    { "Echo Rate", "1/64T", 1.0, "1/64T" },
    { "Echo Rate", "2 BAR", 0.0, "2 BAR" },
    { "Oversampling", "8X", 0.75, "8X" },
    { "Oversampling", "8x", 0.75, "8X" },
    { "Flanger Regen", "+50", 0.7500005, "+50" },
    { "Phaser Feedback", "off", 0.5, "off" },
    { "Volume", "25%", 0.25, "25%" },
    { "Reverb", "enabled", 1.0, "on" },
    { "Reverb", "no", 0.0, "off" },
};

// Adds nothing to HostTest but a suite name, which needs its own instantiation at the end.
class ParameterTextTest : public HostTest
{
};

TEST_P (ParameterTextTest, ReadsTextsAndShowsTheirValues)
{
    for (const auto& c : textCases)
    {
        SCOPED_TRACE (testing::PrintToString (c));
        const int index = indexOf (c.name);
        const auto value = instance->parameterFromText (index, c.text);
        // An unreadable text gives an empty optional, which must not be dereferenced below.
        ASSERT_TRUE (value.has_value());
        EXPECT_NEAR (*value, c.normalised, 1.0e-5);
        // Formats the value just read rather than the table's, so the whole round trip is tested.
        EXPECT_EQ (instance->parameterText (index, *value), c.shownAgain);
    }
}

TEST_P (ParameterTextTest, EchoRateTextFollowsEchoSync)
{
    const int echoRate = indexOf ("Echo Rate");
    EXPECT_EQ (instance->parameterText (echoRate, 0.5), "1/8");

    // Echo Sync starts on, hence the note length above. No block is rendered before the next text
    // is asked for, so the switch must change the texts at once.
    instance->setParameterNormalised (indexOf ("Echo Sync"), 0.0);

    EXPECT_EQ (instance->parameterText (echoRate, 0.5), "500ms");
    EXPECT_EQ (instance->parameterText (echoRate, 0.0), "1.0sec");
}

TEST_P (ParameterTextTest, AutomatedValuesComeBackFromASavedProject)
{
    ASSERT_TRUE (instance->prepare (44100.0, 256));
    // Switches take the opposite of their default. The others take a value that grows with the
    // index, 0.2375 at 9 up to 0.75 at 50, so two swapped parameters would show.
    for (const auto& row : rows)
        instance->setParameterNormalised (row.index, row.steps == 2 ? 1.0 - row.defaultNormalised : 0.125 + 0.0125 * row.index);
    // Values set on a prepared instance may travel with the next block, so some are rendered
    // before the state is saved.
    render (2, 256);
    const auto state = instance->saveState();

    auto restored = library->createInstance();
    // Not asserted: JUCE's VST2 client answers every effSetChunk with 0, so the result says nothing.
    restored->loadState (state);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Compared with what the first instance reads back, not with what was sent: Oversampling
        // is sent 0.6, which is none of its steps.
        EXPECT_NEAR (restored->parameterNormalised (row.index), instance->parameterNormalised (row.index), 1.0e-6);
    }
    // Saving again must give the identical chunk, which also covers whatever it holds besides the
    // parameters.
    EXPECT_EQ (restored->saveState(), state);
    restored.reset();
}

INSTANTIATE_TEST_SUITE_P (Formats, ParametersTest, testing::ValuesIn (allFormats()), formatLabel);
INSTANTIATE_TEST_SUITE_P (Formats, ParameterTextTest, testing::ValuesIn (allFormats()), formatLabel);
} // namespace
} // namespace hosttest
