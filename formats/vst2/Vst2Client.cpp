// JUCE's VST2 client, compiled for this deliverable alone with its plug-in identity.
//
// Both of the client's exported entry points (VSTPluginMain, and the legacy main that calls it)
// build the effect in its function pluginEntryPoint. The macros below rename the client's own
// definition of that function to juceEntryPoint and turn each call of it, pluginEntryPoint
// (audioMaster), into Vst2ProcessGuard::create (juceEntryPoint, audioMaster), so that every effect
// the library hands to a host is built on the library's message loop and guarded (see
// Vst2ProcessGuard.h). The definition's parameter list
// begins with the token Vst2 and each call's with audioMaster; the pasted name tells them apart.
#include "Vst2ProcessGuard.h"

#define pluginEntryPoint(parameterOrArgument) CANTIFLORA_ENTRY_##parameterOrArgument)
#define CANTIFLORA_ENTRY_Vst2 juceEntryPoint (Vst2
#define CANTIFLORA_ENTRY_audioMaster Vst2ProcessGuard::create (juceEntryPoint, audioMaster

#include <juce_audio_plugin_client/juce_audio_plugin_client_VST2.cpp>

void Vst2ProcessGuard::deleteEditorNow (Vst2::AEffect* effect)
{
    auto* client = static_cast<JuceVSTWrapper*> (effect->object);
    if (client == nullptr)
        return;

    // The client's own editor calls hold its host-driven loop the same way; the library's message
    // loop holds it stopped for as long as an effect lives, so this only shares that hold.
    juce::SharedResourcePointer<juce::HostDrivenEventLoop> hostDrivenEventLoop;
    client->deleteEditor (false);
}
