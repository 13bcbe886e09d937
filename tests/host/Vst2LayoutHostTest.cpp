// The VST2 structures that the plug-in's client reads or writes have the sizes and offsets real
// hosts use on x86-64 (the same include shim builds the plug-in and this host), and a host whose
// time information marks its SMPTE fields valid gets a playing organ whose client reads no byte
// beyond that structure: the host puts it at the end of a page before one that cannot be read.
#include "HostFixture.h"
#include "Vst2Host.h"
#include "Vst2Interface.h"

#include <cstddef>
#include <type_traits>

namespace hosttest
{
namespace
{
// The effect and its callbacks take JUCE's pointer-sized integer (long long), so that JUCE's own
// functions are called through pointers of their own type.
static_assert (std::is_same_v<vst2::VstIntPtr, long long>);
static_assert (std::is_same_v<vst2::AEffectDispatcherProc, long long (*) (vst2::AEffect*, int, int, long long, void*, float)>);
static_assert (std::is_same_v<vst2::audioMasterCallback, long long (*) (vst2::AEffect*, int, int, long long, void*, float)>);
static_assert (sizeof (vst2::AEffect) == 136);
static_assert (offsetof (vst2::AEffect, dispatcher) == 8);
static_assert (offsetof (vst2::AEffect, getParameter) == 32);
static_assert (offsetof (vst2::AEffect, numOutputs) == 52);
static_assert (offsetof (vst2::AEffect, flags) == 56);
static_assert (offsetof (vst2::AEffect, initialDelay) == 80);
static_assert (offsetof (vst2::AEffect, object) == 96);
static_assert (offsetof (vst2::AEffect, user) == 104);
static_assert (offsetof (vst2::AEffect, uniqueID) == 112);
static_assert (offsetof (vst2::AEffect, processReplacing) == 120);
static_assert (offsetof (vst2::AEffect, processDoubleReplacing) == 128);

static_assert (sizeof (vst2::VstTimeInfo) == 88);
static_assert (offsetof (vst2::VstTimeInfo, samplePos) == 0);
static_assert (offsetof (vst2::VstTimeInfo, sampleRate) == 8);
static_assert (offsetof (vst2::VstTimeInfo, nanoSeconds) == 16);
static_assert (offsetof (vst2::VstTimeInfo, ppqPos) == 24);
static_assert (offsetof (vst2::VstTimeInfo, tempo) == 32);
static_assert (offsetof (vst2::VstTimeInfo, barStartPos) == 40);
static_assert (offsetof (vst2::VstTimeInfo, cycleStartPos) == 48);
static_assert (offsetof (vst2::VstTimeInfo, cycleEndPos) == 56);
static_assert (offsetof (vst2::VstTimeInfo, timeSigNumerator) == 64);
static_assert (offsetof (vst2::VstTimeInfo, timeSigDenominator) == 68);
static_assert (offsetof (vst2::VstTimeInfo, smpteOffset) == 72);
static_assert (offsetof (vst2::VstTimeInfo, smpteFrameRate) == 76);
static_assert (offsetof (vst2::VstTimeInfo, samplesToNextClock) == 80);
static_assert (offsetof (vst2::VstTimeInfo, flags) == 84);

static_assert (sizeof (vst2::VstPinProperties) == 128);
static_assert (offsetof (vst2::VstPinProperties, label) == 0 && sizeof (vst2::VstPinProperties::label) == 64);
static_assert (offsetof (vst2::VstPinProperties, flags) == 64);
static_assert (offsetof (vst2::VstPinProperties, arrangementType) == 68);
static_assert (offsetof (vst2::VstPinProperties, shortLabel) == 72 && sizeof (vst2::VstPinProperties::shortLabel) == 8);
static_assert (offsetof (vst2::VstPinProperties, future) == 80 && sizeof (vst2::VstPinProperties::future) == 48);

static_assert (sizeof (vst2::VstMidiEvent) == 32);
static_assert (offsetof (vst2::VstMidiEvent, type) == 0 && sizeof (vst2::VstMidiEvent::type) == 4);
static_assert (offsetof (vst2::VstMidiEvent, byteSize) == 4);
static_assert (offsetof (vst2::VstMidiEvent, deltaFrames) == 8);
static_assert (offsetof (vst2::VstMidiEvent, flags) == 12);
static_assert (offsetof (vst2::VstMidiEvent, noteLength) == 16 && sizeof (vst2::VstMidiEvent::noteLength) == 4);
static_assert (offsetof (vst2::VstMidiEvent, noteOffset) == 20 && sizeof (vst2::VstMidiEvent::noteOffset) == 4);
static_assert (offsetof (vst2::VstMidiEvent, midiData) == 24 && sizeof (vst2::VstMidiEvent::midiData) == 4);
static_assert (offsetof (vst2::VstMidiEvent, detune) == 28 && sizeof (vst2::VstMidiEvent::detune) == 1);
static_assert (offsetof (vst2::VstMidiEvent, noteOffVelocity) == 29 && sizeof (vst2::VstMidiEvent::noteOffVelocity) == 1);
static_assert (offsetof (vst2::VstMidiEvent, reserved1) == 30 && offsetof (vst2::VstMidiEvent, reserved2) == 31);

// A speaker is 112 bytes; an arrangement is its 8-byte header and eight speakers.
static_assert (sizeof (vst2::VstSpeakerProperties) == 112);
static_assert (offsetof (vst2::VstSpeakerProperties, type) == 80);
static_assert (sizeof (vst2::VstSpeakerArrangement) == 8 + 8 * 112);
static_assert (offsetof (vst2::VstSpeakerArrangement, type) == 0);
static_assert (offsetof (vst2::VstSpeakerArrangement, numChannels) == 4);
static_assert (offsetof (vst2::VstSpeakerArrangement, speakers) == 8);

// fst's own layouts where they already agree with real hosts: the event list, the system-exclusive
// event (the client reads its 32-bit length from the low half of fst's wider field), the editor
// rectangle, and the fields of the effect that hosts read. The effect belongs to the client, which
// a host reads no further than processDoubleReplacing.
static_assert (offsetof (vst2::VstEvents, numEvents) == 0);
static_assert (offsetof (vst2::VstEvents, events) == 16);
static_assert (sizeof (vst2::VstMidiSysexEvent) == 48);
static_assert (offsetof (vst2::VstMidiSysexEvent, dumpBytes) == 16);
static_assert (offsetof (vst2::VstMidiSysexEvent, resvd1) == 24);
static_assert (offsetof (vst2::VstMidiSysexEvent, sysexDump) == 32);
static_assert (offsetof (vst2::VstMidiSysexEvent, resvd2) == 40);
static_assert (sizeof (vst2::ERect) == 8);
static_assert (offsetof (vst2::AEffect, magic) == 0);
static_assert (offsetof (vst2::AEffect, dispatcher) == 8);
static_assert (offsetof (vst2::AEffect, process) == 16);
static_assert (offsetof (vst2::AEffect, setParameter) == 24);
static_assert (offsetof (vst2::AEffect, getParameter) == 32);
static_assert (offsetof (vst2::AEffect, numPrograms) == 40);
static_assert (offsetof (vst2::AEffect, numParams) == 44);
static_assert (offsetof (vst2::AEffect, numInputs) == 48);
static_assert (offsetof (vst2::AEffect, numOutputs) == 52);
static_assert (offsetof (vst2::AEffect, flags) == 56);
static_assert (offsetof (vst2::AEffect, initialDelay) == 80);
static_assert (offsetof (vst2::AEffect, object) == 96);
static_assert (offsetof (vst2::AEffect, user) == 104);
static_assert (offsetof (vst2::AEffect, uniqueID) == 112);
static_assert (offsetof (vst2::AEffect, version) == 116);
static_assert (offsetof (vst2::AEffect, processReplacing) == 120);
static_assert (offsetof (vst2::AEffect, processDoubleReplacing) == 128);

using Vst2TimeInfoHostTest = HostTest;

TEST_P (Vst2TimeInfoHostTest, SmpteMarkedValidIsReadWithinTheHostsStructure)
{
    Transport transport;
    transport.hasSmpte = true;
    instance->setTransport (transport);
    ASSERT_TRUE (instance->prepare (48000.0, 256));
    // Every block asks the host for its time information; a read past it would stop the test here.
    const auto out = render (40, 256, { noteOn (60) });
    EXPECT_GT (peak (out[0]), 1.0e-3f);
    EXPECT_GT (peak (out[1]), 1.0e-3f);
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Vst2, Vst2TimeInfoHostTest, testing::Values (Format::vst2), formatLabel);
} // namespace hosttest
