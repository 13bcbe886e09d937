#pragma once

#include "PluginHost.h"

namespace hosttest
{
/** What a VST2 host can ask beyond the common surface. */
class Vst2PluginInstance : public PluginInstance
{
public:
    /** Offers input and output arrangements of the given channel counts; true when accepted. */
    virtual bool offerLayout (int inputChannels, int outputChannels) = 0;
    virtual long long tailSizeSamples() = 0;
    /** Output pin properties; shortLabelLength counts the short label without its terminator. */
    virtual bool outputPin (int index, int& flags, std::string& label, size_t& shortLabelLength) = 0;
    virtual int numOutputs() = 0;
    virtual int numInputs() = 0;
    virtual long long category() = 0;
    virtual long long canDo (const std::string& what) = 0;
    /** Sends the events, then makes one processReplacing call whether or not the host has switched
        the plug-in on: before the first prepare or after release, as some hosts do. */
    virtual void processWhileSwitchedOff (std::vector<std::vector<float>>& outputs, int numSamples, const std::vector<MidiEvent>& events) = 0;
    /** Sends effMainsChanged off whether or not the plug-in is on. */
    virtual void switchOff() = 0;
};

/** Loads a VST2 deliverable through its exported VSTPluginMain. */
std::unique_ptr<PluginLibrary> loadVst2Library (const std::string& path, std::string& error);
} // namespace hosttest
