// JUCE's VST2 client, compiled for this deliverable alone with its plug-in identity.
//
// Both of the client's exported entry points (VSTPluginMain, and the legacy main that calls it)
// build the effect in its function pluginEntryPoint. The macros below rename the client's own
// definition of that function to juceEntryPoint and turn each call of it, pluginEntryPoint
// (audioMaster), into Vst2ProcessGuard::create (juceEntryPoint, audioMaster), so that every effect
// the library hands to a host is built on the library's message loop and guarded (see
// Vst2ProcessGuard.h). The definition's parameter list
// begins with the token Vst2 and each call's with audioMaster; the pasted name tells them apart.
//
// The client keeps its processor, its editor and the content scale the host set to itself. Its
// classes' closing macro is redefined to befriend Vst2ProcessGuard as well, so that the guard can
// tell a host the editor's size without the client making the editor (editorRectWithoutEditor).
#include "Vst2ProcessGuard.h"

#include <juce_core/juce_core.h>

#undef JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR
#define JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(className) \
    JUCE_DECLARE_NON_COPYABLE (className)                       \
    JUCE_LEAK_DETECTOR (className)                              \
    friend class ::Vst2ProcessGuard;

#define pluginEntryPoint(parameterOrArgument) CANTIFLORA_ENTRY_##parameterOrArgument)
#define CANTIFLORA_ENTRY_Vst2 juceEntryPoint (Vst2
#define CANTIFLORA_ENTRY_audioMaster Vst2ProcessGuard::create (juceEntryPoint, audioMaster

#include <juce_audio_plugin_client/juce_audio_plugin_client_VST2.cpp>

#include "core/CheckedValueText.h"
#include "core/OutsideText.h"
#include "core/TorvelProcessor.h"
#include "window/CantifloraEditor.h"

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

bool Vst2ProcessGuard::readsAsValue (Vst2::AEffect* effect, int index, const char* text)
{
    auto* client = static_cast<JuceVSTWrapper*> (effect->object);
    if (client == nullptr || text == nullptr || ! torvel::OutsideText::isStrictUtf8 (text))
        return false;

    const auto* checked = dynamic_cast<const torvel::CheckedValueText*> (client->juceParameters.getParamForIndex (index));
    return checked == nullptr || checked->readsAsValue (juce::String::fromUTF8 (text));
}

bool Vst2ProcessGuard::editorRectWithoutEditor (Vst2::AEffect* effect, Vst2::ERect& rect)
{
    auto* client = static_cast<JuceVSTWrapper*> (effect->object);
    if (client == nullptr || client->hasShutdown || client->editorComp != nullptr)
        return false;

    const auto* organ = dynamic_cast<const TorvelProcessor*> (client->processor.get());
    if (organ == nullptr || ! organ->hasEditor())
        return false;

    // What the client reports of an editor it makes now, step by step: the editor at its stored
    // scale gets the host's content scale (editorScaleFactor) as its transform; the client sizes
    // its holder to the smallest whole-pixel rectangle around the transformed editor, and the
    // holder then fits the editor to itself, in the editor's own units (whole pixels again, so a
    // fractional content scale can add one); the size reported is that editor's, transformed.
    // The client's last step, the desktop's global scale, is 1 here: nothing in the library sets
    // another.
    const auto contentScale = juce::AffineTransform::scale (client->editorScaleFactor);
    const auto holder = CantifloraEditor::boundsAtScale (organ->windowScale).transformedBy (contentScale);
    const auto bounds = holder.transformedBy (contentScale.inverted()).withPosition (0, 0).transformedBy (contentScale);
    rect.top = 0;
    rect.left = 0;
    rect.bottom = static_cast<juce::int16> (bounds.getHeight());
    rect.right = static_cast<juce::int16> (bounds.getWidth());
    return true;
}
