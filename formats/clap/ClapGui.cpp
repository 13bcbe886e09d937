/*
 * Puts a processor's editor into a window embedded in the host and carries out the host's size,
 * scale and visibility calls on it. create builds the window and destroy drops it; in between, the
 * calls that need a window work on it, and without one they answer false. setScale is the
 * exception, as it keeps the factor for a window made later. Sizes cross this interface in
 * physical pixels and are constrained in the editor's logical ones. Resizing runs both ways: the
 * host's goes through adjustSize to the window, the editor's own goes out as a request to the
 * host.
 */
#include "ClapGui.h"

#include "ClapEditorGeometry.h"

#include <cmath>
#include <cstring>

namespace clapadapter
{
ClapGui::ClapGui (juce::AudioProcessor& processorToUse, const ClapHostServices& hostToUse)
    : processor (processorToUse)
    , host (hostToUse)
{
}

ClapGui::~ClapGui()
{
    // Covers a host that drops the instance without calling destroy; after a destroy it does
    // nothing.
    destroy();
}

bool ClapGui::isApiSupported (const char* api, bool isFloating) noexcept
{
    return api != nullptr && std::strcmp (api, clapabi::CLAP_WINDOW_API_X11) == 0 && ! isFloating;
}

bool ClapGui::create (const char* api, bool isFloating)
{
    // A second create without a destroy in between is refused, which leaves the existing window
    // and its editor untouched.
    if (window != nullptr || ! isApiSupported (api, isFloating) || ! processor.hasEditor())
        return false;

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    if (editor == nullptr)
        return false;

    window = std::make_unique<ClapEditorWindow> (std::move (editor), [this] { editorResizedItself(); });
    // Applies a scale that arrived before create; 0.0 means none has, since setScale refuses zero.
    if (hostScale > 0.0)
        window->setHostScale (hostScale);
    return true;
}

void ClapGui::destroy()
{
    // The editor goes before the processor, as JUCE requires.
    window.reset();
}

bool ClapGui::setScale (double scale)
{
    if (! (std::isfinite (scale) && scale > 0.0))
        return false;

    // Kept outside the window, so it survives destroy and the next create uses it again.
    hostScale = scale;
    if (window != nullptr)
        window->setHostScale (scale);
    return true;
}

bool ClapGui::getSize (std::uint32_t& width, std::uint32_t& height) const
{
    if (window == nullptr)
        return false;

    std::tie (width, height) = window->physicalSize();
    return true;
}

bool ClapGui::canResize() const
{
    return window != nullptr && window->getEditor().isResizable();
}

bool ClapGui::getResizeHints (clapabi::clap_gui_resize_hints& hints) const
{
    if (window == nullptr)
        return false;

    auto& editor = window->getEditor();
    const bool resizable = editor.isResizable();
    hints.can_resize_horizontally = resizable;
    hints.can_resize_vertically = resizable;

    const auto* constrainer = editor.getConstrainer();
    // Without a constrainer the ratio goes in as 0.0, JUCE's value for no fixed ratio.
    const auto [ratioWidth, ratioHeight] = ClapEditorGeometry::aspectRatio (constrainer != nullptr ? constrainer->getFixedAspectRatio() : 0.0);
    hints.preserve_aspect_ratio = resizable && ratioWidth > 0;
    hints.aspect_ratio_width = hints.preserve_aspect_ratio ? ratioWidth : 0;
    hints.aspect_ratio_height = hints.preserve_aspect_ratio ? ratioHeight : 0;
    return true;
}

bool ClapGui::adjustSize (std::uint32_t& width, std::uint32_t& height) const
{
    if (window == nullptr || width == 0 || height == 0)
        return false;

    auto& editor = window->getEditor();
    const double scale = window->physicalPerLogical();

    // For a fixed-size editor the proposal is overwritten with the current size, and the call
    // still succeeds.
    if (! editor.isResizable())
    {
        std::tie (width, height) = window->physicalSize();
        return true;
    }

    const auto bounds = ClapEditorGeometry::constrain (editor.getConstrainer(),
                                                       editor.getLocalBounds(),
                                                       ClapEditorGeometry::toLogical (width, scale),
                                                       ClapEditorGeometry::toLogical (height, scale));
    // The constrained size goes back in pixels, so the host may receive something other than it
    // proposed.
    width = ClapEditorGeometry::toPhysical (bounds.getWidth(), scale);
    height = ClapEditorGeometry::toPhysical (bounds.getHeight(), scale);
    return true;
}

bool ClapGui::setSize (std::uint32_t width, std::uint32_t height)
{
    if (window == nullptr || width == 0 || height == 0 || ! window->getEditor().isResizable())
        return false;

    // The host should have asked adjust_size first; sizes it did not are constrained here too.
    auto adjustedWidth = width;
    auto adjustedHeight = height;
    // The result needs no check: the conditions that make adjustSize fail were ruled out above.
    adjustSize (adjustedWidth, adjustedHeight);
    window->setPhysicalSize (adjustedWidth, adjustedHeight);
    return true;
}

bool ClapGui::setParent (const clapabi::clap_window* parent)
{
    // x11 belongs to a union, so it may be read only once the api string names X11.
    if (window == nullptr || parent == nullptr || parent->api == nullptr || std::strcmp (parent->api, clapabi::CLAP_WINDOW_API_X11) != 0)
        return false;

    return window->attachToParent (parent->x11);
}

bool ClapGui::show()
{
    if (window == nullptr)
        return false;

    window->setVisible (true);
    return true;
}

bool ClapGui::hide()
{
    if (window == nullptr)
        return false;

    window->setVisible (false);
    return true;
}

void ClapGui::editorResizedItself()
{
    // The pointer is null while the window is being constructed, and reset clears it before
    // deleting, so a resize reported at either moment is dropped.
    if (window == nullptr)
        return;

    const auto [width, height] = window->physicalSize();
    host.requestResize (width, height);
}
} // namespace clapadapter
