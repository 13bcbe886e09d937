// JUCE's plug-in client utilities (host-specific VST2 opcodes), compiled apart as JUCE requires.
#include <juce_audio_plugin_client/juce_audio_plugin_client_utils.cpp>
