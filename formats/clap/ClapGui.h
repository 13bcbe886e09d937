#pragma once

#include "ClapEditorWindow.h"
#include "ClapHostServices.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace clapadapter
{
/** The gui extension: the processor's editor embedded in the host's X11 window (no floating
    windows), sized in physical pixels, resizable within the editor's own constraints and at its
    aspect ratio, scaled as the host asks. Main thread. */
class ClapGui
{
public:
    ClapGui (juce::AudioProcessor& processorToUse, const ClapHostServices& hostToUse);
    ~ClapGui();

    static bool isApiSupported (const char* api, bool isFloating) noexcept;

    bool create (const char* api, bool isFloating);
    void destroy();
    bool isCreated() const noexcept { return window != nullptr; }

    bool setScale (double scale);
    bool getSize (std::uint32_t& width, std::uint32_t& height) const;
    bool canResize() const;
    bool getResizeHints (clapabi::clap_gui_resize_hints& hints) const;
    bool adjustSize (std::uint32_t& width, std::uint32_t& height) const;
    bool setSize (std::uint32_t width, std::uint32_t height);
    bool setParent (const clapabi::clap_window* parent);
    bool show();
    bool hide();

private:
    void editorResizedItself();

    juce::AudioProcessor& processor;
    const ClapHostServices& host;
    std::unique_ptr<ClapEditorWindow> window;
    double hostScale = 0.0;
};
} // namespace clapadapter
