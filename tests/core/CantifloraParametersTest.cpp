/*
 * Pins down the parameters that hosts and saved projects see, and how changing them signals the
 * processor. The rows table drives one test per parameter on a freshly built processor, and a
 * separate count catches a parameter that was added without a row. The remaining tests check that
 * the typed pointers lead to the registered objects, that a real change raises the request flags
 * while a repeated value does not, and that texts convert to values and back. The flags are
 * already partly raised after construction, so tests of them clear them first.
 */
#include "TestSupport.h"

#include "core/CantifloraProcessor.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::parameterAt;
using testsupport::parameterNamed;

// Selects the concrete parameter class and the step count that the table test expects.
enum class Kind
{
    onOff,
    continuous,
    choice
};

// What a host can observe of one parameter. Changing a row to make a test pass means changing what
// existing projects refer to.
struct Row
{
    // Position in the processor's parameter list. Hosts may address parameters by it, so a new
    // parameter belongs at the end.
    int index;
    const char* name;
    // The name with its spaces removed; a sharp sign stays, as in KeyTuningC#.
    const char* id;
    // JUCE's version hint, which orders Audio Unit parameters by the release that introduced them.
    // It is therefore part of the fixed surface, like the index.
    int hint;
    Kind kind;
    // Expected both for the default value and for the current value of a new processor, so it also
    // shows that construction starts at the default.
    const char* defaultText;
};

// GoogleTest finds this through the namespace of Row and uses it in failure messages. Without it
// the row would be printed as raw bytes.
void PrintTo (const Row& row, std::ostream* os)
{
    *os << row.index << " " << row.name;
}

// The host-visible parameter surface, row by row, as saved projects and hosts know it.
const Row rows[] = {
    { 0, "VOX I", "VOXI", 1, Kind::onOff, "on" },
    { 1, "VOX II", "VOXII", 1, Kind::onOff, "off" },
    { 2, "VOX III", "VOXIII", 1, Kind::onOff, "off" },
    { 3, "VOX IV", "VOXIV", 1, Kind::onOff, "off" },
    { 4, "VOX V", "VOXV", 1, Kind::onOff, "off" },
    { 5, "Octave 8", "Octave8", 1, Kind::onOff, "on" },
    { 6, "Octave 4", "Octave4", 1, Kind::onOff, "off" },
    { 7, "Octave 2", "Octave2", 1, Kind::onOff, "off" },
    { 8, "Vibrato", "Vibrato", 1, Kind::onOff, "off" },
    { 9, "Vibrato Amount", "VibratoAmount", 1, Kind::continuous, "50%" },
    { 10, "Vibrato Rate", "VibratoRate", 1, Kind::continuous, "3.46Hz" },
    { 11, "Reverb", "Reverb", 1, Kind::onOff, "off" },
    { 12, "Reverb Amount", "ReverbAmount", 1, Kind::continuous, "50%" },
    { 13, "Overdrive", "Overdrive", 1, Kind::onOff, "off" },
    { 14, "Overdrive Amount", "OverdriveAmount", 1, Kind::continuous, "50%" },
    { 15, "Speakers", "Speakers", 1, Kind::onOff, "off" },
    { 16, "Volume", "Volume", 1, Kind::continuous, "50%" },
    { 17, "Bias", "Bias", 1, Kind::continuous, "50%" },
    { 18, "Leakage", "Leakage", 1, Kind::continuous, "50%" },
    { 19, "Key Click", "KeyClick", 1, Kind::continuous, "0%" },
    { 20, "Attack", "Attack", 1, Kind::continuous, "0ms" },
    { 21, "Release", "Release", 1, Kind::continuous, "0ms" },
    { 22, "Bypass", "Bypass", 1, Kind::onOff, "on" },
    { 23, "Key Tuning C", "KeyTuningC", 2, Kind::continuous, "0" },
    { 24, "Key Tuning C#", "KeyTuningC#", 2, Kind::continuous, "0" },
    { 25, "Key Tuning D", "KeyTuningD", 2, Kind::continuous, "0" },
    { 26, "Key Tuning D#", "KeyTuningD#", 2, Kind::continuous, "0" },
    { 27, "Key Tuning E", "KeyTuningE", 2, Kind::continuous, "0" },
    { 28, "Key Tuning F", "KeyTuningF", 2, Kind::continuous, "0" },
    { 29, "Key Tuning F#", "KeyTuningF#", 2, Kind::continuous, "0" },
    { 30, "Key Tuning G", "KeyTuningG", 2, Kind::continuous, "0" },
    { 31, "Key Tuning G#", "KeyTuningG#", 2, Kind::continuous, "0" },
    { 32, "Key Tuning A", "KeyTuningA", 2, Kind::continuous, "0" },
    { 33, "Key Tuning A#", "KeyTuningA#", 2, Kind::continuous, "0" },
    { 34, "Key Tuning B", "KeyTuningB", 2, Kind::continuous, "0" },
    { 35, "Master Tune", "MasterTune", 1, Kind::continuous, "440.0Hz" },
    { 36, "Oscillators Drift Rate", "OscillatorsDriftRate", 2, Kind::continuous, "0.001Hz" },
    { 37, "Oscillators Drift Amount", "OscillatorsDriftAmount", 2, Kind::continuous, "0%" },
    { 38, "Oversampling", "Oversampling", 2, Kind::choice, "OFF" },
    { 39, "Echo Rate", "EchoRate", 2, Kind::continuous, "1/8" },
    { 40, "Echo Feedback", "EchoFeedback", 2, Kind::continuous, "50%" },
    { 41, "Echo Mix", "EchoMix", 2, Kind::continuous, "50%" },
    { 42, "Echo Sync", "EchoSync", 2, Kind::onOff, "on" },
    { 43, "Echo Enable", "EchoEnable", 2, Kind::onOff, "off" },
    { 44, "Phaser Rate", "PhaserRate", 2, Kind::continuous, "0.45Hz" },
    { 45, "Phaser Feedback", "PhaserFeedback", 2, Kind::continuous, "off" },
    { 46, "Phaser Mix", "PhaserMix", 2, Kind::continuous, "50%" },
    { 47, "Phaser Enable", "PhaserEnable", 2, Kind::onOff, "off" },
    { 48, "Flanger Rate", "FlangerRate", 2, Kind::continuous, "0.45Hz" },
    { 49, "Flanger Regen", "FlangerRegen", 2, Kind::continuous, "off" },
    { 50, "Flanger Mix", "FlangerMix", 2, Kind::continuous, "50%" },
    { 51, "Flanger Enable", "FlangerEnable", 2, Kind::onOff, "off" },
};

class ParameterTable : public testing::TestWithParam<Row>
{
protected:
    // Built anew for each row, so no other test can have moved a value away from its default.
    testsupport::ProcessorFixture fixture;
};

TEST_P (ParameterTable, MatchesTheHostVisibleRow)
{
    const auto& row = GetParam();
    auto& parameter = parameterAt (*fixture.processor, row.index);
    // A cast to a reference throws if the parameter has no ID, which GoogleTest reports as a
    // failure of this row.
    const auto& withId = dynamic_cast<const juce::AudioProcessorParameterWithID&> (parameter);

    EXPECT_EQ (parameter.getParameterIndex(), row.index);
    EXPECT_EQ (withId.getParameterID(), row.id);
    // The limit of 50 characters is well above the longest name in the table, which has 24, so
    // nothing is cut off.
    EXPECT_EQ (parameter.getName (50), row.name);
    EXPECT_EQ (withId.getVersionHint(), row.hint);
    EXPECT_EQ (parameter.getLabel(), "");
    EXPECT_TRUE (parameter.isAutomatable());
    EXPECT_FALSE (parameter.isMetaParameter());
    EXPECT_FALSE (parameter.isOrientationInverted());
    EXPECT_EQ (parameter.getCategory(), juce::AudioProcessorParameter::genericParameter);
    EXPECT_EQ (parameter.getText (parameter.getDefaultValue(), 0), row.defaultText);
    EXPECT_EQ (parameter.getCurrentValueAsText(), row.defaultText);

    // The class is checked as well as the step count, because the processor's typed pointers and
    // value ramps depend on it.
    switch (row.kind)
    {
        case Kind::onOff:
            EXPECT_NE (dynamic_cast<torvel::TorvelParameterBool*> (&parameter), nullptr);
            EXPECT_EQ (parameter.getNumSteps(), 2);
            EXPECT_TRUE (parameter.isBoolean());
            break;
        case Kind::continuous:
            EXPECT_NE (dynamic_cast<torvel::TorvelParameterFloat*> (&parameter), nullptr);
            // The largest 32-bit int, which is JUCE's default step count for a parameter without
            // steps of its own.
            EXPECT_EQ (parameter.getNumSteps(), 2147483647);
            EXPECT_FALSE (parameter.isDiscrete());
            break;
        case Kind::choice:
            EXPECT_NE (dynamic_cast<torvel::TorvelParameterChoice*> (&parameter), nullptr);
            EXPECT_EQ (parameter.getNumSteps(), 5);
            EXPECT_TRUE (parameter.isDiscrete());
            break;
    }
}

INSTANTIATE_TEST_SUITE_P (AllParameters, ParameterTable, testing::ValuesIn (rows));

// The rows test looks up known indexes and would not notice a fifty-third parameter; this one
// does. The kinds add up as 17 + 34 + 1 = 52, and 24 parameters carry version hint 1, which leaves
// 28 with hint 2.
TEST (CantifloraParameters, FiftyTwoParametersOfThreeKindsInTwoVersions)
{
    testsupport::ProcessorFixture fixture;
    const auto& parameters = fixture.processor->getParameters();
    ASSERT_EQ (parameters.size(), 52);

    int onOff = 0, continuous = 0, choice = 0, firstVersion = 0;
    for (auto* parameter : parameters)
    {
        // The cast gives null for another class, so each comparison adds 0 or 1.
        onOff += dynamic_cast<torvel::TorvelParameterBool*> (parameter) != nullptr;
        continuous += dynamic_cast<torvel::TorvelParameterFloat*> (parameter) != nullptr;
        choice += dynamic_cast<torvel::TorvelParameterChoice*> (parameter) != nullptr;
        firstVersion += dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->getVersionHint() == 1;
        EXPECT_FALSE (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->getParameterID().containsChar (' '));
    }

    EXPECT_EQ (onOff, 17);
    EXPECT_EQ (continuous, 34);
    EXPECT_EQ (choice, 1);
    EXPECT_EQ (firstVersion, 24);
}

// Compares addresses, so a typed pointer to a separate object with equal settings would fail. The
// key tunings start at index 23, which puts keyTuning[1] at 24 and keyTuning[11] at 34.
TEST (CantifloraParameters, TypedPointersAreTheRegisteredParameters)
{
    testsupport::ProcessorFixture fixture;
    auto& params = fixture.processor->params;
    EXPECT_EQ (params.bypass, &parameterNamed (*fixture.processor, "Bypass"));
    EXPECT_EQ (params.oversampling, &parameterNamed (*fixture.processor, "Oversampling"));
    EXPECT_EQ (params.keyTuning[1], &parameterAt (*fixture.processor, 24));
    EXPECT_EQ (params.keyTuning[11], &parameterAt (*fixture.processor, 34));
    EXPECT_EQ (params.flangerEnable, &parameterAt (*fixture.processor, 51));
    // The values are finer than their texts: the table shows 3.46Hz and 0.45Hz for these two
    // rates.
    EXPECT_NEAR (params.vibratoRate->value.load(), 3.4641f, 1.0e-4f);
    EXPECT_NEAR (params.phaserRate->value.load(), 0.44721f, 1.0e-5f);
    EXPECT_EQ (params.phaserFeedback->value.load(), 0.0f);
    EXPECT_NEAR (params.driftRate->value.load(), 0.001f, 1.0e-7f);
    // Attack and release both read 0ms in the table although their values are not zero, so the
    // text alone would not reveal a change here.
    EXPECT_FLOAT_EQ (params.attack->value.load(), 0.0006f);
    EXPECT_FLOAT_EQ (params.release->value.load(), 0.0008f);
}

struct ChangeCase
{
    const char* name;
    // Normalised, 0 to 1. It must differ from the default, since setting the value a parameter
    // already has raises no request.
    float value;
    bool raisesPrepare;
};

class ParameterChange : public testing::TestWithParam<ChangeCase>
{
protected:
    testsupport::ProcessorFixture fixture;
};

TEST_P (ParameterChange, RaisesTheRecomputeRequestAndOnlyOversamplingThePrepareRequest)
{
    auto& processor = *fixture.processor;
    // A new processor already has this request raised, so without clearing it the check below
    // would pass even if the change did nothing.
    processor.recomputeRequested.store (false);
    processor.prepareRequested.store (false);

    parameterNamed (processor, GetParam().name).setValueNotifyingHost (GetParam().value);

    EXPECT_TRUE (processor.recomputeRequested.load());
    EXPECT_EQ (processor.prepareRequested.load(), GetParam().raisesPrepare);
}

// Repeating a value must cost nothing, above all for Oversampling, where a request would repeat
// the prepare step. The first set brings the parameter to the value, then the flags are cleared,
// and the same value comes in again through both setters.
TEST_P (ParameterChange, SettingTheValueItHasRaisesNoRequest)
{
    auto& processor = *fixture.processor;
    auto& parameter = parameterNamed (processor, GetParam().name);
    parameter.setValueNotifyingHost (GetParam().value);
    processor.recomputeRequested.store (false);
    processor.prepareRequested.store (false);

    // As a host's restore, a preset or a learned controller set it again.
    parameter.setValueNotifyingHost (parameter.getValue());
    // Passes the original number instead of the one read back, so the comparison must also hold if
    // the parameter stored it in a converted form.
    parameter.setValue (GetParam().value);

    EXPECT_FALSE (processor.recomputeRequested.load());
    EXPECT_FALSE (processor.prepareRequested.load());
}

INSTANTIATE_TEST_SUITE_P (Names,
                          ParameterChange,
                          testing::Values (ChangeCase { "Oversampling", 0.5f, true },
                                           ChangeCase { "Echo Rate", 0.2f, false },
                                           ChangeCase { "VOX II", 1.0f, false },
                                           ChangeCase { "Key Tuning C#", 0.7f, false }));

TEST (CantifloraParameters, ConstructionLeavesTheRecomputeRequestRaised)
{
    testsupport::ProcessorFixture fixture;
    EXPECT_TRUE (fixture.processor->recomputeRequested.load());
}

// The sync switch changes how Echo Rate is shown and parsed but leaves its stored value at 0.5,
// which reads 1/8 with sync on and 500ms with it off.
TEST (CantifloraParameters, EchoRateTextFollowsEchoSync)
{
    testsupport::ProcessorFixture fixture;
    auto& echoRate = parameterNamed (*fixture.processor, "Echo Rate");
    auto& echoSync = parameterNamed (*fixture.processor, "Echo Sync");

    EXPECT_EQ (echoRate.getCurrentValueAsText(), "1/8");
    EXPECT_FLOAT_EQ (echoRate.getValueForText ("2 BAR"), 0.0f);

    echoSync.setValueNotifyingHost (0.0f);

    EXPECT_EQ (echoRate.getCurrentValueAsText(), "500ms");
    EXPECT_FLOAT_EQ (echoRate.getValue(), 0.5f);
    // The text is not an exact inverse: 0.5 shows as 500ms, while typing 500 gives about 0.5005.
    EXPECT_NEAR (echoRate.getValueForText ("500"), 0.5005f, 1.0e-6f);
}

// The range 0 to 1 covers -100 to +100 cents around 0.5. A value of 0.75 is (0.75 - 0.5) * 200 =
// 50, shown with a plus sign, and the signed text parses back to the same value.
TEST (CantifloraParameters, KeyTuningTextsAreCentsBothWays)
{
    testsupport::ProcessorFixture fixture;
    auto& tuning = parameterNamed (*fixture.processor, "Key Tuning F#");
    EXPECT_EQ (tuning.getText (0.0f, 0), "-100");
    EXPECT_EQ (tuning.getText (0.75f, 0), "+50");
    EXPECT_EQ (tuning.getText (1.0f, 0), "+100");
    EXPECT_FLOAT_EQ (tuning.getValueForText ("+50"), 0.75f);
    EXPECT_FLOAT_EQ (tuning.getValueForText ("-100"), 0.0f);
}
} // namespace
