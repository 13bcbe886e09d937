// What the host hears when a state is applied: the host's own restore reports nothing back, no
// edit (a host in automation write or touch mode would record it) and no display update (some
// hosts mark the project changed on one), while a preset and a pasted state still arrive as the
// musician's edits, each inside a change gesture.
#include "TestSupport.h"

#include "core/CantifloraProcessor.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
/** The host's side of the processor, as a format adapter listens to it. */
class HostSide final : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++valuesReported; }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gesturesBegun; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gesturesEnded; }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { ++changes; }

    int valuesReported = 0;
    int gesturesBegun = 0;
    int gesturesEnded = 0;
    int changes = 0;
};

/** Moves every parameter but "Bypass" away from its current value. */
void moveEveryParameter (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (50) != "Bypass")
            parameter->setValue (parameter->getValue() < 0.5f ? 0.9f : 0.1f);
}

struct ApplyCase
{
    const char* name;
    std::function<bool (CantifloraProcessor&, const juce::MemoryBlock& chunk, const juce::File& preset, const juce::String& text)> apply;
    bool reportsEdits;
    int parametersApplied; // of 52; a preset leaves "Bypass" alone
};

void PrintTo (const ApplyCase& c, std::ostream* os)
{
    *os << c.name;
}

class StateReport : public testing::TestWithParam<ApplyCase>
{
protected:
    testsupport::ProcessorFixture fixture;
};

TEST_P (StateReport, ReachesTheHostAsEditsUnlessTheHostRestoresItself)
{
    auto& source = *fixture.processor;
    moveEveryParameter (source);
    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);
    const auto preset = fixture.data.presetRoot().getChildFile ("Live/Moved.qmp");
    preset.getParentDirectory().createDirectory();
    ASSERT_TRUE (source.savePresetFile (preset.getFullPathName()).wasOk());
    const auto text = source.createStateText();

    const auto target = fixture.makeProcessor();
    HostSide host;
    target->addListener (&host);
    ASSERT_TRUE (GetParam().apply (*target, chunk, preset, text));
    target->removeListener (&host);

    const int edits = GetParam().reportsEdits ? GetParam().parametersApplied : 0;
    EXPECT_EQ (host.gesturesBegun, edits);
    EXPECT_EQ (host.valuesReported, edits);
    EXPECT_EQ (host.gesturesEnded, edits);
    EXPECT_EQ (host.changes, 0) << "the host hears of no change beyond the edits";

    for (int i = 0; i < source.getParameters().size(); ++i)
    {
        const auto* parameter = source.getParameters()[i];
        if (parameter->getName (50) != "Bypass")
        {
            EXPECT_EQ (target->getParameters()[i]->getValue(), parameter->getValue()) << parameter->getName (50);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (
    Paths,
    StateReport,
    testing::Values (
        ApplyCase { "HostRestore", [] (CantifloraProcessor& p, const juce::MemoryBlock& chunk, const juce::File&, const juce::String&) { return p.restoreStateInformation (chunk.getData(), static_cast<int> (chunk.getSize())); }, false, 52 },
        ApplyCase { "HostRestoreThroughSetStateInformation", [] (CantifloraProcessor& p, const juce::MemoryBlock& chunk, const juce::File&, const juce::String&) {
                       p.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
                       return true; }, false, 52 },
        ApplyCase { "PresetFile", [] (CantifloraProcessor& p, const juce::MemoryBlock&, const juce::File& preset, const juce::String&) { return p.loadPresetFile (preset.getFullPathName()); }, true, 51 },
        ApplyCase { "PastedState", [] (CantifloraProcessor& p, const juce::MemoryBlock&, const juce::File&, const juce::String& text) { return p.applyStateText (text); }, true, 52 }),
    [] (const testing::TestParamInfo<ApplyCase>& caseInfo) { return std::string (caseInfo.param.name); });

TEST (StateReport, ARefusedHostChunkAsksForNothing)
{
    testsupport::ProcessorFixture fixture;
    HostSide host;
    fixture.processor->addListener (&host);
    const char notAChunk[] = "VC2?not a state";
    EXPECT_FALSE (fixture.processor->restoreStateInformation (notAChunk, sizeof (notAChunk)));
    fixture.processor->removeListener (&host);
    EXPECT_EQ (host.changes, 0);
    EXPECT_EQ (host.valuesReported + host.gesturesBegun + host.gesturesEnded, 0);
}
} // namespace
