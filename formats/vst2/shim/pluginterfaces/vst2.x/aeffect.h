// VST2 interface for JUCE's VST2 client, taken from Debian's clean-room fst headers.
//
// fst declares the constants it has not confirmed with placeholder values (100000 plus a line number
// for opcodes, 0 for flags). JUCE's client needs the values real hosts use, so each such name is
// renamed while fst.h is read and then declared again here with its real value. This header is read
// inside JUCE's Vst2 namespace.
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

#define FST_DONT_DEPRECATE_UNKNOWN 1
#include <pluginterfaces/fst/fst.h>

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
