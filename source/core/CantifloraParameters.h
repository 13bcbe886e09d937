#pragma once

#include "ParameterCallback.h"
#include "ParameterRamp.h"
#include "TorvelParameterBool.h"
#include "TorvelParameterChoice.h"
#include "TorvelParameterFloat.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <vector>

/** Typed pointers to the organ's 52 parameters, which the processor's juce::AudioProcessor base
    owns. create() builds them once, in host order, and registers each with the processor; the
    pointers stay valid for the processor's life. Not copyable (the "Echo Rate" texts refer to
    this object's "Echo Sync" pointer). */
class CantifloraParameters
{
public:
    using Float = torvel::TorvelParameterFloat;
    using Bool = torvel::TorvelParameterBool;
    using Choice = torvel::TorvelParameterChoice;

    static constexpr int count = 52;
    static constexpr int numKeyTunings = 12;

    CantifloraParameters() = default;

    /** Creates the parameters in host order, each reporting its changes to changeCallback, and
        hands each to owner.addParameter. Call once, from the processor's constructor. */
    void create (juce::AudioProcessor& owner, const torvel::ParameterChangeCallback& changeCallback);

    /** True when the window shows a lock for the parameter, so that a preset leaves it alone while
        the user keeps it locked: every parameter but the tuning page's (the global tuning switch
        keeps those from presets instead), "Oversampling" (a menu item) and "Bypass" (which a
        preset never sets). Any thread. */
    bool hasLock (const juce::AudioProcessorParameter& parameter) const noexcept;

    /** Resets every float and on/off parameter's ramp to floor (seconds * sampleRate) steps. Prepare step. */
    void resetRamps (double sampleRate, double seconds) noexcept;

    Bool* voxI = nullptr;
    Bool* voxII = nullptr;
    Bool* voxIII = nullptr;
    Bool* voxIV = nullptr;
    Bool* voxV = nullptr;
    Bool* octave8 = nullptr;
    Bool* octave4 = nullptr;
    Bool* octave2 = nullptr;
    Bool* vibrato = nullptr;
    Float* vibratoAmount = nullptr;
    Float* vibratoRate = nullptr;
    Bool* reverb = nullptr;
    Float* reverbAmount = nullptr;
    Bool* overdrive = nullptr;
    Float* overdriveAmount = nullptr;
    Bool* speakers = nullptr;
    Float* volume = nullptr;
    Float* bias = nullptr;
    Float* leakage = nullptr;
    Float* keyClick = nullptr;
    Float* attack = nullptr;
    Float* release = nullptr;
    Bool* bypass = nullptr;
    /** Indexed by semitone: C = 0 .. B = 11. */
    std::array<Float*, numKeyTunings> keyTuning {};
    Float* masterTune = nullptr;
    Float* driftRate = nullptr;
    Float* driftAmount = nullptr;
    Choice* oversampling = nullptr;
    Float* echoRate = nullptr;
    Float* echoFeedback = nullptr;
    Float* echoMix = nullptr;
    Bool* echoSync = nullptr;
    Bool* echoEnable = nullptr;
    Float* phaserRate = nullptr;
    Float* phaserFeedback = nullptr;
    Float* phaserMix = nullptr;
    Bool* phaserEnable = nullptr;
    Float* flangerRate = nullptr;
    Float* flangerRegen = nullptr;
    Float* flangerMix = nullptr;
    Bool* flangerEnable = nullptr;

private:
    template <typename Parameter>
    Parameter* add (juce::AudioProcessor& owner, std::unique_ptr<Parameter> parameter);

    std::vector<torvel::ParameterRamp*> ramps;

    JUCE_DECLARE_NON_COPYABLE (CantifloraParameters)
};
