#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace torvel
{
/** What the process's environment says, each value checked as UTF-8 (OutsideText) before it
    becomes text. JUCE's SystemStats::getEnvironmentVariable and File::getSpecialLocation (the home,
    documents and temporary folders, the running program's file) make Strings straight from those
    bytes and overrun on a value that is not UTF-8; this product reads its environment here. A
    variable that is not UTF-8 counts as unset, and a folder that is not absolute ("/" first) as
    none. Any thread. */
class OutsideEnvironment
{
public:
    OutsideEnvironment() = delete;

    /** The variable's value; nothing when it is unset or not UTF-8. */
    static std::optional<juce::String> variable (const char* name);

    /** $HOME, else the account's home folder from the password database, else the temporary
        folder. */
    static juce::File homeFolder();

    /** $XDG_DATA_HOME when it holds a visible, absolute path, else the home folder's
        .local/share. */
    static juce::File dataHome();

    /** $TMPDIR, else /tmp. */
    static juce::File temporaryFolder();

    /** The user's documents folder as the desktop names it (XDG_DOCUMENTS_DIR in the
        user-dirs.dirs file of $XDG_CONFIG_HOME or ~/.config) when it exists, else the home
        folder's Documents when it exists, else the home folder. */
    static juce::File documentsFolder();

    /** Whether the path of the program this process runs (/proc/self/exe) is UTF-8. JUCE reads it
        unchecked to tell which host it runs in (PluginHostType), as its VST2 client does when the
        host switches an effect on. */
    static bool isProgramPathText();
};
} // namespace torvel
