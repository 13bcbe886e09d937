// VST2 interface for JUCE's VST2 client, taken from Debian's clean-room fst headers.
//
// fst declares the constants it has not confirmed with placeholder values (100000 plus a line number
// for opcodes, 0 for flags). JUCE's client needs the values real hosts use, so each such name is
// renamed while fst.h is read and then declared again here with its real value. The same is done
// for the structures whose fst layout differs from what real hosts pass (fields fst made up or
// placed by guess): fst's versions are renamed and the real x86-64 layouts declared below. So are
// the effect, its callbacks' types and the host callback's, declared again with JUCE's
// pointer-sized integer. This header is read inside JUCE's Vst2 namespace.
#pragma once

#define audioMasterIOChanged cantifloraFstPlaceholder_audioMasterIOChanged
#define audioMasterVendorSpecific cantifloraFstPlaceholder_audioMasterVendorSpecific
#define audioMasterUpdateDisplay cantifloraFstPlaceholder_audioMasterUpdateDisplay
#define effSetBypass cantifloraFstPlaceholder_effSetBypass
#define effGetTailSize cantifloraFstPlaceholder_effGetTailSize
#define effIdle cantifloraFstPlaceholder_effIdle
#define effKeysRequired cantifloraFstPlaceholder_effKeysRequired
#define effGetNumMidiInputChannels cantifloraFstPlaceholder_effGetNumMidiInputChannels
#define effGetNumMidiOutputChannels cantifloraFstPlaceholder_effGetNumMidiOutputChannels
#define kVstPinIsActive cantifloraFstPlaceholder_kVstPinIsActive
#define kVstPinIsStereo cantifloraFstPlaceholder_kVstPinIsStereo
#define kVstPinUseSpeaker cantifloraFstPlaceholder_kVstPinUseSpeaker
#define kVstSmpte24fps cantifloraFstPlaceholder_kVstSmpte24fps
#define kVstSmpte25fps cantifloraFstPlaceholder_kVstSmpte25fps
#define kVstSmpte2997fps cantifloraFstPlaceholder_kVstSmpte2997fps
#define kVstSmpte30fps cantifloraFstPlaceholder_kVstSmpte30fps
#define kVstSmpte2997dfps cantifloraFstPlaceholder_kVstSmpte2997dfps
#define kVstSmpte30dfps cantifloraFstPlaceholder_kVstSmpte30dfps
#define kVstSmpteFilm16mm cantifloraFstPlaceholder_kVstSmpteFilm16mm
#define kVstSmpteFilm35mm cantifloraFstPlaceholder_kVstSmpteFilm35mm
#define kVstSmpte239fps cantifloraFstPlaceholder_kVstSmpte239fps
#define kVstSmpte249fps cantifloraFstPlaceholder_kVstSmpte249fps
#define kVstSmpte599fps cantifloraFstPlaceholder_kVstSmpte599fps
#define kVstSmpte60fps cantifloraFstPlaceholder_kVstSmpte60fps

#define VstTimeInfo cantifloraFstLayout_VstTimeInfo
#define VstPinProperties cantifloraFstLayout_VstPinProperties
#define VstMidiEvent cantifloraFstLayout_VstMidiEvent
#define VstSpeakerArrangement cantifloraFstLayout_VstSpeakerArrangement

#define VstIntPtr cantifloraFstLong_VstIntPtr
#define AEffect cantifloraFstLong_AEffect
#define _fstEffect cantifloraFstLong_fstEffect
#define t_fstEffect cantifloraFstLong_t_fstEffect
#define AEffectDispatcherProc cantifloraFstLong_AEffectDispatcherProc
#define AEffectSetParameterProc cantifloraFstLong_AEffectSetParameterProc
#define AEffectGetParameterProc cantifloraFstLong_AEffectGetParameterProc
#define AEffectProcessProc cantifloraFstLong_AEffectProcessProc
#define AEffectProcessDoubleProc cantifloraFstLong_AEffectProcessDoubleProc
#define audioMasterCallback cantifloraFstLong_audioMasterCallback

#define FST_DONT_DEPRECATE_UNKNOWN 1
#include <pluginterfaces/fst/fst.h>

#undef VstTimeInfo
#undef VstPinProperties
#undef VstMidiEvent
#undef VstSpeakerArrangement

#undef VstIntPtr
#undef AEffect
#undef _fstEffect
#undef t_fstEffect
#undef AEffectDispatcherProc
#undef AEffectSetParameterProc
#undef AEffectGetParameterProc
#undef AEffectProcessProc
#undef AEffectProcessDoubleProc
#undef audioMasterCallback

#undef audioMasterIOChanged
#undef audioMasterVendorSpecific
#undef audioMasterUpdateDisplay
#undef effSetBypass
#undef effGetTailSize
#undef effIdle
#undef effKeysRequired
#undef effGetNumMidiInputChannels
#undef effGetNumMidiOutputChannels
#undef kVstPinIsActive
#undef kVstPinIsStereo
#undef kVstPinUseSpeaker
#undef kVstSmpte24fps
#undef kVstSmpte25fps
#undef kVstSmpte2997fps
#undef kVstSmpte30fps
#undef kVstSmpte2997dfps
#undef kVstSmpte30dfps
#undef kVstSmpteFilm16mm
#undef kVstSmpteFilm35mm
#undef kVstSmpte239fps
#undef kVstSmpte249fps
#undef kVstSmpte599fps
#undef kVstSmpte60fps

// The real values, typed like fst's own so that JUCE can use them wherever it uses fst's.
constexpr t_fstHostOpcode audioMasterIOChanged = static_cast<t_fstHostOpcode> (13);
constexpr t_fstHostOpcode audioMasterVendorSpecific = static_cast<t_fstHostOpcode> (35);
constexpr t_fstHostOpcode audioMasterUpdateDisplay = static_cast<t_fstHostOpcode> (42);

constexpr t_fstPluginOpcode effSetBypass = static_cast<t_fstPluginOpcode> (44);
constexpr t_fstPluginOpcode effGetTailSize = static_cast<t_fstPluginOpcode> (52);
constexpr t_fstPluginOpcode effIdle = static_cast<t_fstPluginOpcode> (53);
constexpr t_fstPluginOpcode effKeysRequired = static_cast<t_fstPluginOpcode> (57);
constexpr t_fstPluginOpcode effGetNumMidiInputChannels = static_cast<t_fstPluginOpcode> (78);
constexpr t_fstPluginOpcode effGetNumMidiOutputChannels = static_cast<t_fstPluginOpcode> (79);

constexpr int kVstPinIsActive = 1 << 0;
constexpr int kVstPinIsStereo = 1 << 1;
constexpr int kVstPinUseSpeaker = 1 << 2;

constexpr t_fstSmpteFrameRates kVstSmpte24fps = static_cast<t_fstSmpteFrameRates> (0);
constexpr t_fstSmpteFrameRates kVstSmpte25fps = static_cast<t_fstSmpteFrameRates> (1);
constexpr t_fstSmpteFrameRates kVstSmpte2997fps = static_cast<t_fstSmpteFrameRates> (2);
constexpr t_fstSmpteFrameRates kVstSmpte30fps = static_cast<t_fstSmpteFrameRates> (3);
constexpr t_fstSmpteFrameRates kVstSmpte2997dfps = static_cast<t_fstSmpteFrameRates> (4);
constexpr t_fstSmpteFrameRates kVstSmpte30dfps = static_cast<t_fstSmpteFrameRates> (5);
constexpr t_fstSmpteFrameRates kVstSmpteFilm16mm = static_cast<t_fstSmpteFrameRates> (6);
constexpr t_fstSmpteFrameRates kVstSmpteFilm35mm = static_cast<t_fstSmpteFrameRates> (7);
constexpr t_fstSmpteFrameRates kVstSmpte239fps = static_cast<t_fstSmpteFrameRates> (10);
constexpr t_fstSmpteFrameRates kVstSmpte249fps = static_cast<t_fstSmpteFrameRates> (11);
constexpr t_fstSmpteFrameRates kVstSmpte599fps = static_cast<t_fstSmpteFrameRates> (12);
constexpr t_fstSmpteFrameRates kVstSmpte60fps = static_cast<t_fstSmpteFrameRates> (13);

/** The pointer-sized integer of the dispatcher, the host callback and the effect: JUCE's own
    (pointer_sized_int, long long on x86-64). fst's is long, the same size but another type, so
    that a function of JUCE's called through fst's pointer type would be called through a type
    other than its own. */
using VstIntPtr = long long;

struct AEffect;

using AEffectDispatcherProc = VstIntPtr (*) (AEffect*, int, int, VstIntPtr, void*, float);
using AEffectSetParameterProc = void (*) (AEffect*, int, float);
using AEffectGetParameterProc = float (*) (AEffect*, int);
using AEffectProcessProc = void (*) (AEffect*, float**, float**, int);
using AEffectProcessDoubleProc = void (*) (AEffect*, double**, double**, int);
using audioMasterCallback = VstIntPtr (*) (AEffect*, int, int, VstIntPtr, void*, float);

/** The effect a plug-in hands to its host: fst's layout (136 bytes), with the pointer-sized
    integer above. */
struct AEffect
{
    t_fstInt32 magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;

    t_fstInt32 numPrograms;
    t_fstInt32 numParams;
    t_fstInt32 numInputs;
    t_fstInt32 numOutputs;

    VstIntPtr flags;
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    t_fstInt32 initialDelay;
    char _pad2[8];

    float float1;
    void* object;
    void* user;
    t_fstInt32 uniqueID;
    t_fstInt32 version;

    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
};

// The structures as real hosts lay them out on x86-64 (tests/host/Vst2LayoutTest.cpp checks every
// size and offset).

/** The host's transport, returned by audioMasterGetTime: 88 bytes. fst adds two fields of its own
    at 72 and 76 and moves the SMPTE fields to 88 and 92, past the end of what a host passes. */
struct VstTimeInfo
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    int timeSigNumerator;
    int timeSigDenominator;
    int smpteOffset;
    int smpteFrameRate;
    int samplesToNextClock;
    int flags;
};

/** An input or output pin as effGetInputProperties and effGetOutputProperties fill it: 128 bytes,
    the host's buffer ending in 48 reserved bytes that fst leaves out. */
struct VstPinProperties
{
    char label[kVstMaxLabelLen];
    int flags;
    int arrangementType;
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
};

/** One short MIDI message: 32 bytes, with 32-bit note length and offset and single-byte detune and
    release velocity after the message bytes (fst has six 16-bit fields around them). */
struct VstMidiEvent
{
    t_fstEventType type;
    int byteSize;
    int deltaFrames;
    int flags;
    int noteLength;
    int noteOffset;
    unsigned char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

/** A bus's speakers: a header of 8 bytes and room for eight speakers (fst declares an open array),
    so that a structure allocated by its size holds the speakers the client writes into it. */
struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};
