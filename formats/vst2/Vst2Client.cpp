// JUCE's VST2 client, compiled for this deliverable alone with its plug-in identity.
#include <juce_audio_plugin_client/juce_audio_plugin_client_VST2.cpp>
