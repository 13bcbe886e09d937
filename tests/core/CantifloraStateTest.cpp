/*
 * Drives the processor's saved state through its routes: the host's binary chunk, clipboard text,
 * preset files and the init preset read at construction. Most tests use the StateXml fixture,
 * which builds an XML element from the live processor, alters its attributes, moves the live
 * parameters elsewhere and then applies the element, so a matching value can only have come from
 * the apply. Parameterised suites cover the value rules, old versions, damaged effect orders and
 * unreadable files; the refusals compare the processor against a snapshot taken beforehand. The
 * last part makes a state load and an audio block overlap on two threads and checks that the
 * block's notes survive.
 */
#include "TestSupport.h"

#include "core/CantifloraProcessor.h"
#include "core/CantifloraState.h"
#include "support/OutsideFiles.h"
#include "support/ThreadAsleep.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

namespace
{
using testsupport::parameterAt;
using testsupport::parameterNamed;

// Gives the normalised values in parameter order. Two results are compared with ==, so a "nothing
// changed" check is exact and allows no rounding.
std::vector<float> valuesOf (juce::AudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

// Saves the state as a host would. The result is a copy, so later changes to the processor do not
// reach it.
juce::MemoryBlock chunkOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

// Builds the runs of opening and closing tags for the nesting case, where the exact count decides
// whether the depth limit is passed.
std::string repeatedText (const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

/** Moves every parameter away from its default in a repeatable way. */
void scrambleParameters (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const int index = parameter->getParameterIndex();
        // A switch gets 0 or 1 by the parity of its index; the others get a spread of hundredths.
        // Index 3 gives 3 * 37 = 111, 111 % 100 = 11 and so 0.11, while a switch at index 3 gets
        // 1. As 37 and 100 share no factor, no two indexes below 100 give the same hundredth, so
        // values swapped between two such parameters would show.
        const float value = parameter->isBoolean() ? static_cast<float> (index % 2) : static_cast<float> ((index * 37) % 100) / 100.0f;
        parameter->setValueNotifyingHost (value);
    }
}

// The base of the state tests. googletest constructs a new object for each test, so the values,
// locks and effect order that one test sets on its processor do not reach the next.
class StateXml : public testing::Test
{
protected:
    CantifloraProcessor& processor() { return *fixture.processor; }

    /** A state element of the current values with some attributes replaced. */
    std::unique_ptr<juce::XmlElement> stateWith (std::initializer_list<std::pair<const char*, const char*>> attributes)
    {
        // The element is a snapshot taken here. Parameters moved after this call do not alter it,
        // which lets a test change the live value before applying it. setAttribute replaces a
        // value that is already present, so the other attributes keep the values of the moment.
        auto element = processor().createStateXml();
        for (const auto& [name, value] : attributes)
            element->setAttribute (name, value);
        return element;
    }

    // Leaves one attribute out, for the path where the state does not say what a parameter should
    // be. The name is the attribute's, such as "EchoMix", not the parameter's "Echo Mix".
    std::unique_ptr<juce::XmlElement> stateWithout (const char* name)
    {
        auto element = processor().createStateXml();
        element->removeAttribute (name);
        return element;
    }

    // Writes below the test's own data folder and creates the parent folders first. The write is
    // checked with EXPECT_TRUE because googletest's ASSERT macros return without a value and so
    // cannot stand in a function that returns a file.
    juce::File writePreset (const juce::XmlElement& element, const juce::String& name = "Test.qmp")
    {
        const auto file = fixture.data.root().getChildFile ("Bank/Category/" + name);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (element.writeTo (file));
        return file;
    }

    /** Loading the file fails and changes nothing: neither the values nor the current preset.
        Returns what the user is told. */
    juce::String expectPresetIgnored (const juce::File& file)
    {
        // A recognisable earlier preset, so that a failed load that cleared or replaced the name
        // would be caught.
        processor().currentPreset = "/earlier/Good.qmp";
        scrambleParameters (processor());
        // Taken after the scramble, not before. With the parameters still at their defaults, a
        // failed load that reset them would go unseen.
        const auto before = valuesOf (processor());

        const auto loaded = processor().loadPresetFile (file.getFullPathName());

        EXPECT_TRUE (loaded.failed());
        EXPECT_EQ (processor().currentPreset, "/earlier/Good.qmp");
        EXPECT_EQ (valuesOf (processor()), before);
        return loaded.getErrorMessage();
    }

    testsupport::ProcessorFixture fixture;
};

TEST_F (StateXml, ElementNamesEveryParameterThenVersionAndEffectOrder)
{
    // An order other than 0, 1, 2, so that the Module attributes checked below cannot match by
    // merely repeating their own index.
    processor().effectOrder = { { 2, 0, 1 } };
    parameterNamed (processor(), "Oversampling").setValueNotifyingHost (0.5f);
    const auto element = processor().createStateXml();

    EXPECT_EQ (element->getTagName(), "Cantiflora_SETTINGS");
    // The 52 parameters, then Version and Module0 to Module2. It is an ASSERT because the checks
    // below address attributes by position. The host-only attributes Preset, ParameterLock and
    // Page are not part of this element; the chunk adds them.
    ASSERT_EQ (element->getNumAttributes(), 52 + 4);
    EXPECT_EQ (element->getAttributeName (0), "VOXI");
    // An XML attribute name can hold neither a space nor "#", so "Key Tuning C#" drops its spaces
    // and writes the sharp as "_sharp_".
    EXPECT_EQ (element->getAttributeName (24), "KeyTuningC_sharp_");
    EXPECT_EQ (element->getAttributeName (26), "KeyTuningD_sharp_");
    EXPECT_EQ (element->getAttributeName (29), "KeyTuningF_sharp_");
    EXPECT_EQ (element->getAttributeName (31), "KeyTuningG_sharp_");
    EXPECT_EQ (element->getAttributeName (33), "KeyTuningA_sharp_");
    EXPECT_EQ (element->getAttributeName (38), "Oversampling");
    // A choice is stored as its text, not as its normalised number: the 0.5 set above appears as
    // "4X". Volume, checked last, is stored as a number.
    EXPECT_EQ (element->getAttributeValue (38), "4X");
    EXPECT_EQ (element->getAttributeName (51), "FlangerEnable");
    EXPECT_EQ (element->getAttributeName (52), "Version");
    EXPECT_EQ (element->getAttributeValue (52), "1.2.1");
    EXPECT_EQ (element->getAttributeName (53), "Module0");
    EXPECT_EQ (element->getIntAttribute ("Module0"), 2);
    EXPECT_EQ (element->getIntAttribute ("Module1"), 0);
    EXPECT_EQ (element->getIntAttribute ("Module2"), 1);
    EXPECT_DOUBLE_EQ (element->getDoubleAttribute ("Volume"), 0.5);
}

TEST_F (StateXml, HostChunkRoundTripsIntoAFreshInstanceByteForByte)
{
    scrambleParameters (processor());
    processor().effectOrder = { { 1, 2, 0 } };
    processor().currentPreset = "/presets/Bank/Warm.qmp";
    // The lock list and its joined text are separate fields, and the test writes both by hand, so
    // they have to agree here: "Volume|Key Tuning C#" is the two names with "|" between them. Both
    // are checked again after the restore.
    processor().lockedParametersText = "Volume|Key Tuning C#";
    processor().lockedParameters = { "Volume", "Key Tuning C#" };
    processor().page = 2;
    const auto chunk = chunkOf (processor());

    const auto restored = fixture.makeProcessor();
    restored->setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));

    EXPECT_EQ (valuesOf (*restored), valuesOf (processor()));
    EXPECT_EQ (restored->effectOrder, processor().effectOrder);
    EXPECT_EQ (restored->currentPreset, "/presets/Bank/Warm.qmp");
    EXPECT_EQ (restored->lockedParameters, (juce::StringArray { "Volume", "Key Tuning C#" }));
    EXPECT_EQ (restored->lockedParametersText, "Volume|Key Tuning C#");
    EXPECT_EQ (restored->page, 2);
    // Saving the restored instance must give the same bytes. This also covers what the checks
    // above do not name, such as a number whose text would change a little with each save and
    // load.
    EXPECT_EQ (chunkOf (*restored), chunk);
}

TEST_F (StateXml, HostChunkHasTheXmlChunkLayout)
{
    // Fixes the preset name so that the end of the text, checked below, is known in full.
    processor().currentPreset = "(Init)";
    const auto chunk = chunkOf (processor());
    const auto* bytes = static_cast<const char*> (chunk.getData());

    // The frame takes 9 bytes: 4 for the mark, 4 for the length and 1 for the closing zero. The
    // check must stop the test, as the size is unsigned and getSize() - 9 would wrap to a huge
    // number for a shorter chunk.
    ASSERT_GT (chunk.getSize(), 9u);
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    // The length counts the text alone, without the header or the closing zero: a chunk of 109
    // bytes would say 100. It is read as little-endian whatever the machine's own byte order.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), chunk.getSize() - 9);
    EXPECT_EQ (bytes[chunk.getSize() - 1], 0);

    // Starts after the 8 header bytes and leaves out the closing zero. The whole document stands
    // on one line, with a space after the declaration, unlike the clipboard text, which breaks the
    // line there.
    const juce::String text (bytes + 8, chunk.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Cantiflora_SETTINGS VOXI=\"1.0\""));
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_TRUE (text.endsWith ("Module2=\"2\" Preset=\"(Init)\" ParameterLock=\"\" Page=\"0\"/>"));
}

TEST_F (StateXml, SharpNoteTuningIsStoredUnderItsSharpFreeName)
{
    parameterNamed (processor(), "Key Tuning C#").setValueNotifyingHost (0.75f);
    const auto element = processor().createStateXml();
    EXPECT_DOUBLE_EQ (element->getDoubleAttribute ("KeyTuningC_sharp_"), 0.75);

    // Moves the live value away from the stored 0.75, so the last check passes only if the apply
    // finds the attribute under its changed name and maps it back to the sharp note.
    parameterNamed (processor(), "Key Tuning C#").setValueNotifyingHost (0.1f);
    ASSERT_TRUE (processor().applyStateXml (element.get(), false));
    EXPECT_FLOAT_EQ (parameterNamed (processor(), "Key Tuning C#").getValue(), 0.75f);
}

/** The expected value of a rule case whose parameter takes its default normalised value. */
constexpr float itsDefault = -1.0f;

// One attribute applied to one parameter under one setting of the switches. The parameter is named
// twice because the two spellings differ: "Key Tuning G#" finds the live parameter and
// "KeyTuningG_sharp_" finds its attribute.
struct RuleCase
{
    const char* description;
    const char* parameter;
    const char* attribute;
    const char* stored;
    // Handed to applyStateXml. True applies the element as a preset, which respects Bypass, locks
    // and global tuning; false applies it as a host chunk or clipboard text, which sets them all
    // the same.
    bool fromPreset;
    bool globalTuning;
    bool locked;
    // The normalised value the parameter has just before the apply. In a case that expects the
    // parameter to be left alone it equals expected; otherwise the two have to differ, or the case
    // would pass without any effect.
    float before;
    float expected;
};

// googletest finds this by the argument's type and prints the description when a case fails;
// without it the output would be the raw bytes of the struct.
void PrintTo (const RuleCase& c, std::ostream* os)
{
    *os << c.description;
}

class StateRules : public StateXml, public testing::WithParamInterface<RuleCase>
{
};

TEST_P (StateRules, ApplyTheValueOrKeepTheParameter)
{
    // Order matters here: the switches are set, the element is built, and only then is the live
    // parameter moved to its starting value. The apply therefore meets a processor that differs
    // from the element in the tested parameter.
    const auto& c = GetParam();
    auto& parameter = parameterNamed (processor(), c.parameter);
    processor().globalTuning = c.globalTuning;
    if (c.locked)
        processor().lockedParameters.add (c.parameter);

    const auto element = stateWith ({ { c.attribute, c.stored } });
    parameter.setValueNotifyingHost (c.before);

    ASSERT_TRUE (processor().applyStateXml (element.get(), c.fromPreset));
    // The marker is -1, which no normalised value between 0 and 1 can equal, so the exact
    // comparison of floats cannot mistake a real expectation for it.
    if (c.expected == itsDefault)
    {
        // If the default lay at the starting value, a parameter left untouched would look like one
        // that was reset. For Volume the distance is 0.5 - 0.2 = 0.3.
        ASSERT_GT (std::abs (parameter.getDefaultValue() - c.before), 0.1f) << "the default must differ from the value before";
        EXPECT_NEAR (parameter.getValue(), parameter.getDefaultValue(), 1.0e-6f);
    }
    else
    {
        EXPECT_NEAR (parameter.getValue(), c.expected, 1.0e-6f);
    }
}

// The first group pairs a preset with a chunk: a stored Bypass of 0 leaves 1.0 for a preset but
// gives 0.0 for a chunk. A lock does not hold master tune, key tunings or oversampling, while
// global tuning shields the tunings and both drift parameters from presets. The second group is
// about reading values: Volume "nan" or "1e300" gives the default 0.5, not the previous 0.2;
// unknown choice text gives the first choice, not the default; a switch is limited to 0 to 1, so
// "5" becomes 1 and "0.3" stays 0.3.
INSTANTIATE_TEST_SUITE_P (
    Rules,
    StateRules,
    testing::Values (
        RuleCase { "preset leaves Bypass", "Bypass", "Bypass", "0", true, false, false, 1.0f, 1.0f },
        RuleCase { "chunk or clipboard sets Bypass", "Bypass", "Bypass", "0", false, false, false, 1.0f, 0.0f },
        RuleCase { "preset leaves a locked parameter", "Volume", "Volume", "0.9", true, false, true, 0.2f, 0.2f },
        RuleCase { "chunk sets a locked parameter", "Volume", "Volume", "0.9", false, false, true, 0.2f, 0.9f },
        RuleCase { "preset sets an unlocked parameter", "Volume", "Volume", "0.9", true, false, false, 0.2f, 0.9f },
        RuleCase { "preset sets master tune named locked, which shows no lock", "Master Tune", "MasterTune", "0.9", true, false, true, 0.1f, 0.9f },
        RuleCase { "preset sets a key tuning named locked", "Key Tuning C", "KeyTuningC", "0.9", true, false, true, 0.1f, 0.9f },
        RuleCase { "preset sets oversampling named locked", "Oversampling", "Oversampling", "8X", true, false, true, 0.0f, 0.75f },
        RuleCase { "preset leaves a locked switch", "Echo Sync", "EchoSync", "0", true, false, true, 1.0f, 1.0f },
        RuleCase { "global tuning: preset leaves a key tuning", "Key Tuning G#", "KeyTuningG_sharp_", "0.9", true, true, false, 0.3f, 0.3f },
        RuleCase { "global tuning: preset leaves master tune", "Master Tune", "MasterTune", "0.9", true, true, false, 0.3f, 0.3f },
        RuleCase { "global tuning: preset leaves drift rate", "Oscillators Drift Rate", "OscillatorsDriftRate", "0.9", true, true, false, 0.3f, 0.3f },
        RuleCase { "global tuning: preset leaves drift amount", "Oscillators Drift Amount", "OscillatorsDriftAmount", "0.9", true, true, false, 0.3f, 0.3f },
        RuleCase { "global tuning: chunk still sets a key tuning", "Key Tuning G#", "KeyTuningG_sharp_", "0.9", false, true, false, 0.3f, 0.9f },
        RuleCase { "without global tuning a preset sets master tune", "Master Tune", "MasterTune", "0.9", true, false, false, 0.3f, 0.9f },
        RuleCase { "global tuning does not touch other parameters", "Vibrato Rate", "VibratoRate", "0.9", true, true, false, 0.3f, 0.9f },
        RuleCase { "choice by its text", "Oversampling", "Oversampling", "8X", false, false, false, 0.0f, 0.75f },
        RuleCase { "choice text in another case", "Oversampling", "Oversampling", "8x", false, false, false, 0.0f, 0.75f },
        RuleCase { "choice text outside the list gives the first", "Oversampling", "Oversampling", "32X", false, false, false, 0.5f, 0.0f },
        RuleCase { "choice text of a grouped number gives the first", "Oversampling", "Oversampling", "0.016,0", false, false, false, 0.5f, 0.0f },
        RuleCase { "not a number gives the default", "Volume", "Volume", "nan", false, false, false, 0.2f, itsDefault },
        RuleCase { "infinity gives the default", "Volume", "Volume", "inf", false, false, false, 0.2f, itsDefault },
        RuleCase { "minus infinity gives the default", "Volume", "Volume", "-inf", false, false, false, 0.2f, itsDefault },
        RuleCase { "beyond the float range gives the default", "Volume", "Volume", "1e300", false, false, false, 0.2f, itsDefault },
        RuleCase { "preset: not a number gives the default", "Volume", "Volume", "nan", true, false, false, 0.2f, itsDefault },
        RuleCase { "preset: not a number leaves a locked parameter", "Volume", "Volume", "nan", true, false, true, 0.2f, 0.2f },
        RuleCase { "on/off not a number gives the default", "VOX I", "VOXI", "nan", false, false, false, 0.0f, itsDefault },
        RuleCase { "on/off value far above one is limited", "Reverb", "Reverb", "1e30", false, false, false, 0.0f, 1.0f },
        RuleCase { "choice text of a number gives the first choice", "Oversampling", "Oversampling", "nan", false, false, false, 0.5f, 0.0f },
        RuleCase { "on/off value above one is limited", "VOX II", "VOXII", "5", false, false, false, 0.0f, 1.0f },
        RuleCase { "on/off value below zero is limited", "VOX I", "VOXI", "-3", false, false, false, 1.0f, 0.0f },
        RuleCase { "in-between on/off value is kept", "VOX II", "VOXII", "0.3", false, false, false, 0.0f, 0.3f }));

// A Version attribute and the "Vibrato Amount" that a stored 0.8 has to become under it.
struct VersionCase
{
    const char* version; // null: no Version attribute
    float expected;
};

class LegacyVibratoAmount : public StateXml, public testing::WithParamInterface<VersionCase>
{
};

TEST_P (LegacyVibratoAmount, OlderStatesHalveTheAmount)
{
    auto element = stateWith ({ { "VibratoAmount", "0.8" } });
    // A fresh element already carries the current version, so the case without one has to remove
    // the attribute; setting it to empty text would be a different case.
    if (GetParam().version == nullptr)
        element->removeAttribute ("Version");
    else
        element->setAttribute ("Version", GetParam().version);

    ASSERT_TRUE (processor().applyStateXml (element.get(), true));
    EXPECT_NEAR (parameterNamed (processor(), "Vibrato Amount").getValue(), GetParam().expected, 1.0e-6f);
}

INSTANTIATE_TEST_SUITE_P (Versions,
                          LegacyVibratoAmount,
                          testing::Values (VersionCase { nullptr, 0.4f },
                                           VersionCase { "noversion", 0.4f },
                                           VersionCase { "1.0.0", 0.4f },
                                           VersionCase { "1.2.1", 0.8f },
                                           VersionCase { "1.1.0", 0.8f }));

// The three stored slots as text, so that a case can hold something that is not a number, and the
// order they have to be repaired to.
struct OrderCase
{
    const char* module0; // null: attribute missing
    const char* module1;
    const char* module2;
    std::array<int, 3> expected;
};

class EffectOrderRepair : public StateXml, public testing::WithParamInterface<OrderCase>
{
};

TEST_P (EffectOrderRepair, AlwaysGivesAPermutation)
{
    const auto& c = GetParam();
    auto element = processor().createStateXml();
    const char* values[] = { c.module0, c.module1, c.module2 };
    for (int i = 0; i < 3; ++i)
    {
        const auto name = "Module" + juce::String (i);
        if (values[i] == nullptr)
            element->removeAttribute (name);
        else
            element->setAttribute (name, values[i]);
    }

    // Starts from an order that is itself no permutation. A slot the apply failed to write would
    // stay 1 and show up in the comparison.
    processor().effectOrder = { { 1, 1, 1 } };
    ASSERT_TRUE (processor().applyStateXml (element.get(), false));
    EXPECT_EQ (processor().effectOrder, c.expected);
}

// A slot keeps its value if it is in 0 to 2 and not used by an earlier slot; the others then take
// the lowest unused numbers from left to right. "2", "2", "7" keeps the first 2 and fills in 0 and
// 1. "-1", "5", "0" keeps the last 0 and fills in 1 and 2. A missing or non-numeric Module0 counts
// as 0, so with "0" in Module1 that second 0 is the duplicate and becomes 1.
INSTANTIATE_TEST_SUITE_P (Orders,
                          EffectOrderRepair,
                          testing::Values (OrderCase { "2", "2", "7", { { 2, 0, 1 } } },
                                           OrderCase { "1", "1", "1", { { 1, 0, 2 } } },
                                           OrderCase { nullptr, nullptr, nullptr, { { 0, 1, 2 } } },
                                           OrderCase { "-1", "5", "0", { { 1, 2, 0 } } },
                                           OrderCase { "2", "1", "0", { { 2, 1, 0 } } },
                                           OrderCase { "x", "0", nullptr, { { 0, 1, 2 } } },
                                           OrderCase { nullptr, "0", nullptr, { { 0, 1, 2 } } },
                                           OrderCase { "1", nullptr, nullptr, { { 1, 0, 2 } } }));

TEST_F (StateXml, MissingAttributeFallsBackToTheDefault)
{
    // Both parameters are moved off their defaults first. A missing attribute does not mean
    // "keep": Echo Mix has to go from 0.9 back to 0.5, and Oversampling from its last choice back
    // to "OFF".
    parameterNamed (processor(), "Echo Mix").setValueNotifyingHost (0.9f);
    parameterNamed (processor(), "Oversampling").setValueNotifyingHost (1.0f);
    auto element = stateWithout ("EchoMix");
    element->removeAttribute ("Oversampling");

    ASSERT_TRUE (processor().applyStateXml (element.get(), false));

    EXPECT_FLOAT_EQ (parameterNamed (processor(), "Echo Mix").getValue(), 0.5f);
    EXPECT_EQ (parameterNamed (processor(), "Oversampling").getCurrentValueAsText(), "OFF");
}

TEST_F (StateXml, ForeignOrMissingElementChangesNothing)
{
    scrambleParameters (processor());
    const auto before = valuesOf (processor());
    // A complete and otherwise valid state in which only the tag is wrong, so the refusal can have
    // no other cause. Volume is set to 0 so that values taken despite the refusal would show.
    auto foreign = processor().createStateXml();
    foreign->setTagName ("Organ_SETTINGS");
    foreign->setAttribute ("Volume", 0.0);

    EXPECT_FALSE (processor().applyStateXml (foreign.get(), false));
    EXPECT_FALSE (processor().applyStateXml (nullptr, false));
    EXPECT_EQ (valuesOf (processor()), before);
    // An apply suspends the processor while it works. The path that refuses has to resume it too,
    // or the organ would stay silent after a bad state.
    EXPECT_FALSE (processor().isSuspended()) << "processing resumes after a rejected state";

    auto otherCase = processor().createStateXml();
    otherCase->setTagName ("CANTIFLORA_settings");
    EXPECT_TRUE (processor().applyStateXml (otherCase.get(), false)) << "the tag is compared ignoring case";
}

TEST_F (StateXml, ApplyingAStateRaisesTheRequestsOfWhatItChanges)
{
    // The organ's own state changes nothing, and asks for nothing: neither a recompute nor,
    // for the "Oversampling" it has, a repeat of the prepare step.
    const auto element = processor().createStateXml();
    // Both flags are cleared first, so a flag found set afterwards was raised by the apply that
    // follows.
    processor().recomputeRequested.store (false);
    processor().prepareRequested.store (false);
    processor().applyStateXml (element.get(), false);
    EXPECT_FALSE (processor().recomputeRequested.load());
    EXPECT_FALSE (processor().prepareRequested.load());

    // Picks a value at least 0.25 away from the present one, so this apply is sure to change
    // something: 0.3 becomes 0.75, and the default 0.5 becomes 0.25.
    element->setAttribute ("Volume", element->getDoubleAttribute ("Volume") < 0.5 ? 0.75 : 0.25);
    processor().applyStateXml (element.get(), false);
    EXPECT_TRUE (processor().recomputeRequested.load());
    EXPECT_FALSE (processor().prepareRequested.load());

    // Oversampling goes from "OFF" to "4X". Only this change may ask for the prepare step again;
    // the Volume change before it must leave that flag down.
    element->setAttribute ("Oversampling", "4X");
    processor().applyStateXml (element.get(), false);
    EXPECT_TRUE (processor().prepareRequested.load());
}

TEST_F (StateXml, ClipboardTextIsAnXmlDocumentAndAppliesAsAFullState)
{
    // Bypass is the parameter a preset leaves alone. Finding 0 in the other instance, which starts
    // at 1, proves that clipboard text is applied as a full state.
    parameterNamed (processor(), "Bypass").setValueNotifyingHost (0.0f);
    parameterNamed (processor(), "Phaser Mix").setValueNotifyingHost (0.25f);
    const auto text = processor().createStateText();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE (text.contains ("\r\n<Cantiflora_SETTINGS"));

    const auto other = fixture.makeProcessor();
    EXPECT_TRUE (other->applyStateText (text));
    EXPECT_EQ (parameterNamed (*other, "Bypass").getValue(), 0.0f) << "clipboard text is not a preset";
    EXPECT_FLOAT_EQ (parameterNamed (*other, "Phaser Mix").getValue(), 0.25f);

    // Two kinds of refusal follow: text that is not XML, and sound XML with a foreign root.
    // Neither may move a value.
    const auto before = valuesOf (*other);
    EXPECT_FALSE (other->applyStateText ("Bypass=0"));
    EXPECT_FALSE (other->applyStateText ("<Other_SETTINGS Volume=\"0\"/>"));
    EXPECT_EQ (valuesOf (*other), before);
}

TEST_F (StateXml, SystemClipboardCarriesTheState)
{
    // On Linux the system clipboard belongs to the X server, so without a display there is nothing
    // to copy to. The test is then reported as skipped, not as passed.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display for the clipboard (run under xvfb-run)";

    parameterNamed (processor(), "Reverb Amount").setValueNotifyingHost (0.125f);
    processor().copyStateToClipboard();
    // Moves the value after the copy, so 0.125 can only return through the clipboard.
    parameterNamed (processor(), "Reverb Amount").setValueNotifyingHost (0.9f);

    processor().pasteStateFromClipboard();

    EXPECT_FLOAT_EQ (parameterNamed (processor(), "Reverb Amount").getValue(), 0.125f);
}

TEST_F (StateXml, PresetFileRoundTripsAndBecomesTheCurrentPreset)
{
    scrambleParameters (processor());
    processor().effectOrder = { { 2, 1, 0 } };
    const auto file = fixture.data.root().getChildFile ("Bank/Category/Round Trip.qmp");

    const auto result = processor().savePresetFile (file.getFullPathName());

    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_NE (processor().currentPreset, file.getFullPathName()) << "saving leaves currentPreset to the window";
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.contains ("Preset=")) << "host-only attributes stay out of presets";
    EXPECT_FALSE (text.contains ("Page="));

    const auto other = fixture.makeProcessor();
    ASSERT_TRUE (other->loadPresetFile (file.getFullPathName()));
    EXPECT_EQ (other->currentPreset, file.getFullPathName());
    EXPECT_EQ (other->effectOrder, processor().effectOrder);
    // The values are compared exactly although they went through decimal text, so the file must
    // hold enough digits to give back the same float. Bypass is left out because loading a preset
    // does not set it: the other instance keeps its own.
    for (int i = 0; i < 52; ++i)
    {
        if (parameterAt (*other, i).getName (50) != "Bypass")
        {
            EXPECT_EQ (parameterAt (*other, i).getValue(), parameterAt (processor(), i).getValue()) << parameterAt (*other, i).getName (50);
        }
    }
}

// The bytes of a file that must be refused, with the exact message. Comparing the message and not
// just the failure shows that the file was refused for the intended reason.
struct BadPresetCase
{
    const char* description;
    // A std::string because some contents hold zero bytes, which would end a plain C string early.
    // The optional keeps a missing file apart from an empty one, since the two have different
    // messages.
    std::optional<std::string> content; // nothing: no file at all
    /** What the user is told. */
    const char* reason;
};

void PrintTo (const BadPresetCase& c, std::ostream* os)
{
    *os << c.description;
}

class BadPresetFile : public StateXml, public testing::WithParamInterface<BadPresetCase>
{
};

TEST_P (BadPresetFile, IsIgnoredAndDoesNotBecomeTheCurrentPresetAndSaysWhy)
{
    const auto file = fixture.data.root().getChildFile ("Bank/Bad.qmp");
    // Tests whether the optional holds a string, not whether that string has text. The empty case
    // therefore enters here and creates its file, and only the missing case skips it.
    if (const auto& content = GetParam().content)
    {
        file.getParentDirectory().createDirectory();
        // An empty block would delete the file.
        ASSERT_TRUE (content->empty() ? file.replaceWithText ({}) : file.replaceWithData (content->data(), content->size()));
    }
    EXPECT_EQ (expectPresetIgnored (file), GetParam().reason);
}

const char* const notAPreset = "The file is not a Cantiflora preset.";
const char* const notXml = "The preset is not valid XML.";
const char* const notUtf8 = "The preset is not UTF-8 text. A preset written in Latin-1 must say so in its first line: <?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
// A std::string so that + can join it to the literals in the table; two plain literals cannot be
// added.
const std::string declaration = "<?xml version=\"1.0\"?>";
const char* const utf16Refusal = "The preset is written in UTF-16, which cannot be read: presets are read in UTF-8 or ISO-8859-1.";

// The UTF-16 cases pass their length because their zero bytes would otherwise cut them short: 12
// characters of 2 bytes and a mark of 2 make 26, and 25 characters without a mark make 50. There
// "1" and "6" are written as \x31 and \x36, since a digit straight after \0 would be read as part
// of that escape. The deep case has 16 elements inside the root, so 17 levels against a limit of
// 16. The large case reaches 1 MiB with its x characters alone, and the markup around them takes
// it over.
INSTANTIATE_TEST_SUITE_P (
    Files,
    BadPresetFile,
    testing::Values (BadPresetCase { "missing", std::nullopt, "The preset file does not exist." },
                     BadPresetCase { "empty", "", "The preset file is empty." },
                     BadPresetCase { "not XML", "Volume=0", notAPreset },
                     BadPresetCase { "state without an XML declaration", "<Cantiflora_SETTINGS Volume=\"0\"/>", notAPreset },
                     BadPresetCase { "foreign root", declaration + "<Organ_SETTINGS Volume=\"0\"/>", notAPreset },
                     BadPresetCase { "broken XML", declaration + "<Cantiflora_SETTINGS Volume=\"0", notXml },
                     BadPresetCase { "Latin-1 without an encoding", declaration + "<Cantiflora_SETTINGS Volume=\"0\"><PresetMetadata author=\"Am\xe9lie\"/></Cantiflora_SETTINGS>", notUtf8 },
                     BadPresetCase { "Latin-1 declared as UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Cantiflora_SETTINGS Volume=\"0\" Name=\"Pr\xe9lude\"/>", notUtf8 },
                     BadPresetCase { "UTF-8 byte-order mark before Latin-1", "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Cantiflora_SETTINGS Volume=\"0\" Name=\"Pr\xe9lude\"/>", "The preset is not UTF-8 text." },
                     BadPresetCase { "an encoding that is not read", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><Cantiflora_SETTINGS Volume=\"0\" Name=\"\x93Pr\xe9lude\x94\"/>", "The preset is written in \"windows-1252\", which cannot be read: presets are read in UTF-8 or ISO-8859-1." },
                     BadPresetCase { "UTF-16 little-endian with a byte-order mark", std::string ("\xff\xfe<\0?\0x\0m\0l\0 \0?\0>\0<\0C\0/\0>\0", 26), utf16Refusal },
                     BadPresetCase { "UTF-16 big-endian with a byte-order mark", std::string ("\xfe\xff\0<\0?\0x\0m\0l\0 \0?\0>\0<\0C\0/\0>", 26), utf16Refusal },
                     BadPresetCase { "UTF-16 declared without a byte-order mark", std::string ("<\0?\0x\0m\0l\0 \0e\0n\0c\0o\0d\0i\0n\0g\0=\0'\0U\0T\0F\0-\0\x31\0\x36\0'\0?\0>\0", 50), utf16Refusal },
                     BadPresetCase { "Latin-1 declared and broken", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Cantiflora_SETTINGS Volume=\"0\" Name=\"Pr\xe9lude\">", notXml },
                     BadPresetCase { "nested too deep", declaration + "<Cantiflora_SETTINGS Volume=\"0\">" + repeatedText ("<a>", 16) + repeatedText ("</a>", 16) + "</Cantiflora_SETTINGS>", "The preset is nested deeper than 16 levels." },
                     BadPresetCase { "larger than the limit", declaration + "<Cantiflora_SETTINGS Volume=\"0\" Name=\"" + std::string (1 << 20, 'x') + "\"/>", "The preset file is larger than 1 MiB." }));

/** What the user is told of a file that stands where a preset should. */
const char* reasonFor (outsidefiles::Kind kind)
{
    using outsidefiles::Kind;
    // There is no default branch, so a compiler can warn when a new kind is added without a
    // message here.
    switch (kind)
    {
        // None of these is a regular file. Reading them is no way to find out: a fifo without a
        // writer blocks the reader, and the two devices never come to an end.
        case Kind::fifo:
        case Kind::linkToDevZero:
        case Kind::linkToDevUrandom:
        case Kind::folder:
            return "The preset file cannot be read.";
        case Kind::hugeSparseFile:
        case Kind::deepNesting: // deep enough to break a stack, and so above the size limit too
            return "The preset file is larger than 1 MiB.";
        // Entity declarations are refused as bad XML rather than expanded; a few nested ones can
        // grow to an enormous text, and one that refers to itself has no end.
        case Kind::selfReferencingEntity:
        case Kind::billionLaughs:
            return notXml;
        case Kind::garbage:
        case Kind::latin1Text:
            return notUtf8;
    }
    // Reached only by a value outside the enumeration; it satisfies compilers that require a
    // return on each path.
    return "";
}

class OutsidePresetFile : public StateXml, public testing::WithParamInterface<outsidefiles::Kind>
{
};

// Puts each kind of file where a preset is expected and checks that the load comes back with the
// right message. A load that waited on the fifo or read a device to its end would never reach the
// comparison.
TEST_P (OutsidePresetFile, IsIgnoredWithoutWaiting)
{
    const auto file = fixture.data.root().getChildFile ("Bank/Outside.qmp");
    outsidefiles::make (GetParam(), file.getFullPathName().toStdString(), "Cantiflora_SETTINGS");
    EXPECT_EQ (expectPresetIgnored (file), reasonFor (GetParam()));
    outsidefiles::remove (file.getFullPathName().toStdString());
}

// The kinds come from the shared list, so one added there is tested here too and needs its message
// in reasonFor.
INSTANTIATE_TEST_SUITE_P (Kinds,
                          OutsidePresetFile,
                          testing::ValuesIn (outsidefiles::allKinds()),
                          outsidefiles::KindName());

/** A preset in Latin-1 that says so, as another program may write it. */
struct Latin1PresetCase
{
    const char* description;
    const char* declaration;
};

void PrintTo (const Latin1PresetCase& c, std::ostream* os)
{
    *os << c.description;
}

// The counterpart of the Latin-1 refusals above: the same kind of bytes are accepted once the
// declaration names the encoding.
class DeclaredLatin1Preset : public StateXml, public testing::WithParamInterface<Latin1PresetCase>
{
};

TEST_P (DeclaredLatin1Preset, LoadsAndBecomesTheCurrentPreset)
{
    // The name and the content are encoded differently on purpose: the file name holds the
    // accented letter as the UTF-8 pair c3 a9, the text below as the single Latin-1 byte e9. The
    // name goes through fromUTF8 because a juce::String built from a plain char pointer expects
    // ASCII.
    const auto file = fixture.data.root().getChildFile (juce::String::fromUTF8 ("Bank/Pr\xc3\xa9lude.qmp"));
    file.getParentDirectory().createDirectory();
    const std::string bytes = std::string (GetParam().declaration) + "\n<Cantiflora_SETTINGS Version=\"1.2.1\" Volume=\"0.25\" Module0=\"2\">" + "<PresetMetadata rating=\"3\" tags=\"\xe9glise\" author=\"Am\xe9lie\"/></Cantiflora_SETTINGS>\n";
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    // Moves the values first, so that the Volume of 0.25 is seen to come from the file.
    scrambleParameters (processor());

    const auto loaded = processor().loadPresetFile (file.getFullPathName());

    ASSERT_TRUE (loaded.wasOk()) << loaded.getErrorMessage();
    EXPECT_EQ (processor().currentPreset, file.getFullPathName());
    EXPECT_FLOAT_EQ (parameterNamed (processor(), "Volume").getValue(), 0.25f);
    // effectOrder is atomic, so the whole array is loaded before one slot is read. Module0 is the
    // only slot the file names; the repair fills the other two.
    EXPECT_EQ (processor().effectOrder.load()[0], 2);
}

// The encoding is recognised under several names, in single or double quotes, and with another
// attribute after it.
INSTANTIATE_TEST_SUITE_P (Declarations,
                          DeclaredLatin1Preset,
                          testing::Values (Latin1PresetCase { "ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" },
                                           Latin1PresetCase { "latin1 in single quotes", "<?xml version='1.0' encoding='latin1'?>" },
                                           Latin1PresetCase { "iso8859-1 with standalone", "<?xml version=\"1.0\" encoding=\"iso8859-1\" standalone=\"yes\"?>" }));

TEST_F (StateXml, PresetCutAtEveryLengthIsIgnoredUntilItsRootIsClosed)
{
    const auto source = fixture.data.root().getChildFile ("Bank/Whole.qmp");
    source.getParentDirectory().createDirectory();
    ASSERT_TRUE (processor().savePresetFile (source.getFullPathName()).wasOk());
    juce::MemoryBlock whole;
    ASSERT_TRUE (source.loadFileAsData (whole));
    const auto text = whole.toString();
    // The position just past the root's closing "/>", which is the last one in the file. If none
    // were found, lastIndexOf would give -1 and this would be 1, which the next check turns into a
    // failure.
    const auto rootClosedAt = text.lastIndexOf ("/>") + 2;
    ASSERT_GT (rootClosedAt, 2);

    const auto target = fixture.makeProcessor();
    scrambleParameters (*target);
    const auto before = valuesOf (*target);
    const auto cutFile = fixture.data.root().getChildFile ("Bank/Cut.qmp");
    // Tries each cut shorter than the whole file. At length 0 replaceWithData deletes the file
    // instead of emptying it, and the load must fail then as well. A cut that loses only what
    // follows the root still loads, as the state is complete by then.
    for (int length = 0; length < static_cast<int> (whole.getSize()); ++length)
    {
        ASSERT_TRUE (cutFile.replaceWithData (whole.getData(), static_cast<size_t> (length)));
        const bool loaded = target->loadPresetFile (cutFile.getFullPathName());
        ASSERT_EQ (loaded, length >= rootClosedAt) << "cut to " << length << " bytes";
        if (! loaded)
        {
            // The snapshot stays valid through the loop: the lengths rise, so the cuts that fail
            // all come before the first one that loads and changes the values.
            ASSERT_EQ (valuesOf (*target), before) << "cut to " << length << " bytes";
        }
    }
}

TEST_F (StateXml, InitPresetThatIsNotARegularFileLeavesTheConstructedDefaults)
{
    const auto initFile = fixture.data.presetRoot().getChildFile ("Factory/(Init).qmp");
    // The fifo has to be in place before the next processor is made, because the init preset is
    // read during construction. A constructor that waited for data from it would hang here.
    outsidefiles::make (outsidefiles::Kind::fifo, initFile.getFullPathName().toStdString(), "Cantiflora_SETTINGS");

    const auto next = fixture.makeProcessor();

    // The bare name means that no init file was loaded; after a successful load currentPreset is
    // the file's full path.
    EXPECT_EQ (next->currentPreset, "(Init)");
    EXPECT_FLOAT_EQ (parameterNamed (*next, "Volume").getDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ (parameterNamed (*next, "Volume").getValue(), 0.5f);
    outsidefiles::remove (initFile.getFullPathName().toStdString());
}

TEST_F (StateXml, ClipboardTextWithDeclarationsChangesNothing)
{
    scrambleParameters (processor());
    const auto before = valuesOf (processor());
    // Adds a document type after the declaration, with an entity "a" that refers to itself, and
    // uses that entity inside the Volume value. Apart from this the text is the organ's own valid
    // state, so the declaration is what gets it refused.
    const auto text = processor().createStateText().replace ("?>", "?><!DOCTYPE r [<!ENTITY a \"&a;\">]>").replace ("Volume=\"", "Volume=\"&a;");

    EXPECT_FALSE (processor().applyStateText (text));
    EXPECT_EQ (valuesOf (processor()), before);
}

TEST_F (StateXml, PresetReaderLooksOnlyAtTheRootsAttributes)
{
    // The live Volume stays at its default 0.5, so the 0.125 expected below has to be read from
    // the root. The child element must neither stop the load nor disturb the values.
    auto element = stateWith ({ { "Volume", "0.125" } });
    element->createNewChildElement ("PresetMetadata")->setAttribute ("rating", 5);
    const auto file = writePreset (*element);

    ASSERT_TRUE (processor().loadPresetFile (file.getFullPathName()));
    EXPECT_FLOAT_EQ (parameterNamed (processor(), "Volume").getValue(), 0.125f);
}

TEST_F (StateXml, FailedPresetWriteIsReportedEvenWhenAnOlderFileRemains)
{
    // The preset is written to a temporary file beside the target; with a name at the file-system
    // limit that temporary name is too long, so the write fails while the older preset stays.
    const auto file = fixture.data.root().getChildFile ("Bank/" + juce::String::repeatedString ("n", 250) + ".qmp");
    file.getParentDirectory().createDirectory();
    const auto older = processor().createStateText();
    ASSERT_TRUE (file.appendText (older, false, false, nullptr)); // written in place, without a temporary file

    // Makes the new state differ from the older file. If the save did replace the file after all,
    // the comparison of the text at the end would show it.
    parameterNamed (processor(), "Volume").setValueNotifyingHost (0.9f);
    const auto result = processor().savePresetFile (file.getFullPathName());

    EXPECT_TRUE (result.failed());
    EXPECT_FALSE (result.getErrorMessage().isEmpty());
    EXPECT_EQ (file.loadFileAsString(), older) << "the older preset is left whole";
}

TEST_F (StateXml, PresetWriteIntoAFolderThatCannotExistFails)
{
    // A regular file stands where the path needs a folder, so the folder cannot be created. The
    // second save is refused for another reason: its path is relative.
    const auto blocker = fixture.data.root().getChildFile ("NotAFolder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    EXPECT_TRUE (processor().savePresetFile (blocker.getChildFile ("Preset.qmp").getFullPathName()).failed());
    EXPECT_TRUE (processor().savePresetFile ("relative/Preset.qmp").failed());
}

TEST (InitPreset, WithoutTheFileEveryParameterKeepsItsConstructedDefault)
{
    testsupport::ProcessorFixture fixture;
    EXPECT_EQ (fixture.processor->currentPreset, "(Init)");
    EXPECT_FLOAT_EQ (parameterNamed (*fixture.processor, "Volume").getDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ (parameterNamed (*fixture.processor, "Master Tune").getValue(), 0.5f);
}

TEST (InitPreset, ItsValuesBecomeTheDefaults)
{
    // No ProcessorFixture here, because it brings a processor that is already constructed, and the
    // init file has to exist before the processor under test is. The data folder is declared first
    // so that it outlives both processors.
    testsupport::ScopedDataFolder data;
    juce::ScopedJuceInitialiser_GUI juceInit;
    const auto initFile = data.presetRoot().getChildFile ("Factory/(Init).qmp");
    {
        // The writer is constructed while there is no init file yet, so it starts from the
        // built-in defaults. Its scope ends before the second processor is made.
        CantifloraProcessor writer;
        parameterNamed (writer, "Volume").setValueNotifyingHost (0.75f);
        parameterNamed (writer, "Vibrato Rate").setValueNotifyingHost (0.25f);
        parameterNamed (writer, "Oversampling").setValueNotifyingHost (0.25f);
        parameterNamed (writer, "Reverb").setValueNotifyingHost (1.0f);
        // Stored in the file as 0, yet the new processor must come up with Bypass at 1.
        parameterNamed (writer, "Bypass").setValueNotifyingHost (0.0f);
        initFile.getParentDirectory().createDirectory();
        ASSERT_TRUE (writer.savePresetFile (initFile.getFullPathName()).wasOk());
    }

    CantifloraProcessor processor;

    EXPECT_EQ (processor.currentPreset, initFile.getFullPathName());
    EXPECT_FLOAT_EQ (parameterNamed (processor, "Volume").getDefaultValue(), 0.75f);
    EXPECT_NEAR (parameterNamed (processor, "Vibrato Rate").getDefaultValue(), 0.25f, 1.0e-6f);
    EXPECT_FLOAT_EQ (parameterNamed (processor, "Oversampling").getDefaultValue(), 0.25f);
    EXPECT_EQ (parameterNamed (processor, "Reverb").getDefaultValue(), 1.0f);
    EXPECT_EQ (parameterNamed (processor, "Bypass").getValue(), 1.0f) << "a preset never switches the organ off";

    // A later state without the attribute falls back to the init preset's value.
    auto element = processor.createStateXml();
    element->removeAttribute ("Volume");
    // Moves Volume off 0.75 before applying a state that does not mention it. The fallback then
    // has to give the init preset's 0.75, not the built-in 0.5 and not the current 0.1.
    parameterNamed (processor, "Volume").setValueNotifyingHost (0.1f);
    processor.applyStateXml (element.get(), false);
    EXPECT_FLOAT_EQ (parameterNamed (processor, "Volume").getValue(), 0.75f);
}

TEST (InitPreset, AFreshOrganIsAtItsDefaultsExactly)
{
    testsupport::ScopedDataFolder data;
    juce::ScopedJuceInitialiser_GUI juceInit;
    const auto initFile = data.presetRoot().getChildFile ("Factory/(Init).qmp");
    // Values that need many decimals, where a short text or a detour through a parameter's
    // real-world range could return a neighbouring float.
    const std::pair<const char*, float> stored[] = { { "Phaser Feedback", 0.46923848986f }, { "Flanger Regen", 0.29000002f }, { "Vibrato Rate", 0.29000002f }, { "Phaser Rate", 0.71f }, { "Oscillators Drift Rate", 0.101889201f } };
    {
        CantifloraProcessor writer;
        for (const auto& [name, value] : stored)
            parameterNamed (writer, name).setValueNotifyingHost (value);
        initFile.getParentDirectory().createDirectory();
        ASSERT_TRUE (writer.savePresetFile (initFile.getFullPathName()).wasOk());
    }

    CantifloraProcessor processor;

    // The comparison allows no tolerance. Widening a float to double is exact, so the casts do not
    // hide a difference in the last bit.
    for (const auto& [name, value] : stored)
        EXPECT_EQ (static_cast<double> (parameterNamed (processor, name).getDefaultValue()), static_cast<double> (value)) << name;
    // The default and the current value are set separately, so each could be rounded in its own
    // way. Both must end on the same float, or a fresh organ would look edited.
    for (auto* parameter : processor.getParameters())
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (50);
}
/** One block as the formats render it: under the processor's callback lock; while the processor
    is suspended the block is silent and its MIDI is dropped. The block's peak. */
float renderAsTheFormats (CantifloraProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    {
        // The suspended flag is read and the block rendered under one hold of the lock, so an
        // apply that takes the same lock cannot begin between the two.
        const juce::ScopedLock lock (processor.getCallbackLock());
        if (processor.isSuspended())
        {
            buffer.clear();
            midi.clear();
        }
        else
        {
            processor.processBlock (buffer, midi);
        }
    }
    // The larger peak of the first two channels; the buffer must therefore have at least two.
    return std::max (buffer.getMagnitude (0, 0, buffer.getNumSamples()), buffer.getMagnitude (1, 0, buffer.getNumSamples()));
}

/** While it lives, every state apply of the process is held where it holds the audio thread off,
    until the block that renderMeetingTheApply plays has met it: the block's render has returned,
    or its thread waits inside it. */
class AppliesMetByBlocks
{
public:
    // Registers a hook that acts on applies in the whole process, with this object as its context.
    // Only one such object should live at a time: a second would replace the first one's hook, and
    // whichever ended first would remove it for both.
    AppliesMetByBlocks() { CantifloraState::holdApplies (&AppliesMetByBlocks::hold, this); }
    ~AppliesMetByBlocks() { CantifloraState::holdApplies (nullptr, nullptr); }

    // The hook holds this object's address, and the destructor removes the hook. A copy would take
    // the hook away from the original when it ended.
    AppliesMetByBlocks (const AppliesMetByBlocks&) = delete;
    AppliesMetByBlocks& operator= (const AppliesMetByBlocks&) = delete;

    /** Restores chunk on this thread while another thread renders a block with midi against the
        held apply. */
    void restoreMetByBlock (CantifloraProcessor& processor, const juce::MemoryBlock& chunk, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        // Reset before the thread starts, so that a second call does not see the flags of the
        // first.
        isHeld = false;
        renderBegun = false;
        renderEnded = false;
        std::thread audio ([&] {
            // The render may start only once the apply is held; before that the two might simply
            // run one after the other and never meet.
            while (! isHeld.load())
                std::this_thread::yield();
            // The thread's id is stored before renderBegun is raised, so the hook never looks up
            // an id that has not been set for this render.
            renderingThread = gettid();
            renderBegun = true;
            renderAsTheFormats (processor, buffer, midi);
            renderEnded = true;
        });
        // Runs the hook on this thread, inside the call: it returns only after the block has met
        // the held apply.
        EXPECT_TRUE (processor.restoreStateInformation (chunk.getData(), static_cast<int> (chunk.getSize())));
        // The thread uses the caller's buffer and MIDI by reference, so it has to end before this
        // function returns.
        audio.join();
        EXPECT_TRUE (isHeld.load());
    }

private:
    // Static because the hook is a plain function pointer; the object arrives through the context.
    static void hold (void* context)
    {
        auto& self = *static_cast<AppliesMetByBlocks*> (context);
        self.isHeld = true;
        // Waits for one of two outcomes. Either the render has returned, which means it did not
        // wait for the apply, or its thread is asleep inside it, blocked by the apply. Waiting for
        // the return alone would deadlock in the second case, as the block can go on only after
        // this hook lets the apply finish. Checking renderBegun first keeps a thread that has not
        // started its render from counting as blocked.
        while (! self.renderEnded.load() && ! (self.renderBegun.load() && testsupport::isThreadAsleep (self.renderingThread.load())))
            std::this_thread::yield();
    }

    // Both threads read and write these while the other runs, so each is atomic.
    std::atomic<bool> isHeld { false };
    std::atomic<bool> renderBegun { false };
    std::atomic<bool> renderEnded { false };
    std::atomic<pid_t> renderingThread { 0 };
};

struct MetBlock
{
    const char* name;
    // True sends the chord's note-ons in the block that meets the load. False holds the chord
    // beforehand and sends its note-offs in that block.
    bool pressesTheKeys;
};

class StateLoadMeetsABlock : public testing::TestWithParam<MetBlock>
{
};

TEST_P (StateLoadMeetsABlock, TheBlockWaitsForTheLoadAndThenPlaysItsNotes)
{
    testsupport::ProcessorFixture fixture;
    auto& processor = *fixture.processor;
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    // A short release, so that released notes have died away within the 60 blocks played at the
    // end: 60 * 256 / 48000 is 0.32 seconds.
    parameterNamed (processor, "Release").setValueNotifyingHost (0.05f);
    juce::AudioBuffer<float> buffer (2, 256);
    const auto chord = [] (bool on) {
        juce::MidiBuffer midi;
        for (const int key : { 60, 64, 67 })
            midi.addEvent (on ? juce::MidiMessage::noteOn (1, key, 0.8f) : juce::MidiMessage::noteOff (1, key), 0);
        return midi;
    };
    const auto keysDown = [&] { return processor.toneGenerator.getCore().getKeysDown(); };
    juce::MidiBuffer none;

    if (! GetParam().pressesTheKeys)
    {
        auto on = chord (true);
        renderAsTheFormats (processor, buffer, on);
        // Twenty more blocks, about 0.11 seconds, let the chord sound before the load; the check
        // that follows makes sure three keys are really down.
        for (int block = 0; block < 20; ++block)
            renderAsTheFormats (processor, buffer, none);
        ASSERT_EQ (keysDown(), 3);
    }

    // The processor's own present state, so restoring it changes no setting. What happens to the
    // keys afterwards is due to the block and not to new values.
    const auto chunk = chunkOf (processor);
    auto met = chord (GetParam().pressesTheKeys);
    {
        // The scope takes the hook away again before the remaining blocks are rendered.
        AppliesMetByBlocks applies;
        applies.restoreMetByBlock (processor, chunk, buffer, met);
    }

    float peak = 0.0f;
    // The peak is overwritten on each pass, so the checks see only the last block, when a released
    // chord has faded and a held one still sounds.
    for (int block = 0; block < 60; ++block)
        peak = renderAsTheFormats (processor, buffer, none);
    if (GetParam().pressesTheKeys)
    {
        EXPECT_EQ (keysDown(), 3);
        EXPECT_GT (peak, 0.01f);
    }
    else
    {
        // A block that was dropped because the processor was suspended would lose its note-offs,
        // and the count would stay at 3 with the chord sounding on.
        EXPECT_EQ (keysDown(), 0) << "the keys released while the state loaded are still down";
        EXPECT_LT (peak, 1.0e-5f);
    }
}

// The names become part of the test names, which may hold only letters, digits and underscores;
// hence no spaces, unlike the descriptions printed elsewhere.
INSTANTIATE_TEST_SUITE_P (Notes,
                          StateLoadMeetsABlock,
                          testing::Values (MetBlock { "KeysReleased", false }, MetBlock { "KeysPressed", true }),
                          [] (const testing::TestParamInfo<MetBlock>& testCase) { return std::string (testCase.param.name); });
} // namespace
