#pragma once

namespace torvel
{
/** True when this program runs as a standalone application rather than inside a host. */
bool isStandaloneApplication();

/** Opens the standalone application's audio and MIDI settings. False when there is no standalone
    window to open them from (always so inside a plug-in host). Message thread. */
bool showStandaloneAudioSettings();
} // namespace torvel
