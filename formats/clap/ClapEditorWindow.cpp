// The X11 declarations of JUCE's window system are needed to put our window into the host's.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ClapEditorWindow.h"

#include "ClapEditorGeometry.h"

namespace clapadapter
{
ClapEditorWindow::ClapEditorWindow (std::unique_ptr<juce::AudioProcessorEditor> editorToShow, std::function<void()> onEditorResized)
    : editor (std::move (editorToShow))
    , editorResized (std::move (onEditorResized))
{
    setOpaque (true);
    editor->setOpaque (true);
    addAndMakeVisible (*editor);
    fitToEditor();
}

ClapEditorWindow::~ClapEditorWindow()
{
    // The editor is detached and deleted here, while this window is still whole, so nothing it
    // does in its own destructor can reach a half-destroyed parent.
    removeChildComponent (editor.get());
    editor.reset();
}

double ClapEditorWindow::displayScale() const
{
    // Once the window is on the desktop its peer knows the scale in force; before that the primary
    // display stands in for it.
    if (auto* peer = getPeer())
        return peer->getPlatformScaleFactor();

    // JUCE's display scale includes the global scale factor, which is divided out so that this
    // branch gives the platform's scale alone, like the peer does.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->scale / static_cast<double> (juce::Desktop::getInstance().getGlobalScaleFactor());

    return 1.0;
}

double ClapEditorWindow::physicalPerLogical() const
{
    return hostScale > 0.0 ? hostScale : displayScale();
}

void ClapEditorWindow::setHostScale (double scale)
{
    hostScale = scale;
    applyScale();
}

void ClapEditorWindow::applyScale()
{
    const juce::ScopedValueSetter<bool> settingSize (isSettingEditorSize, true);
    // With a host scale of 1.5 on a display of scale 2 the factor is 0.75: an editor 900 wide is
    // laid out at 675 and covers 1350 physical pixels, which is 900 times 1.5. Without a host
    // scale the factor is 1.
    editor->setScaleFactor (static_cast<float> (physicalPerLogical() / displayScale()));
    fitToEditor();
}

void ClapEditorWindow::fitToEditor()
{
    // getLocalArea applies the editor's scale transform, so this is its size as drawn. Rounding
    // outwards keeps a fractional edge from being cut off.
    const auto area = getLocalArea (editor.get(), editor->getLocalBounds().toFloat()).getSmallestIntegerContainer();
    editor->setTopLeftPosition (0, 0);
    setSize (juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()));
}

std::pair<std::uint32_t, std::uint32_t> ClapEditorWindow::physicalSize() const
{
    const double scale = physicalPerLogical();
    // Measured from the editor and not from this window, whose size has already been scaled and
    // rounded outwards.
    return { ClapEditorGeometry::toPhysical (editor->getWidth(), scale), ClapEditorGeometry::toPhysical (editor->getHeight(), scale) };
}

void ClapEditorWindow::setPhysicalSize (std::uint32_t width, std::uint32_t height)
{
    const double scale = physicalPerLogical();
    // The flag marks the resize as the host's, so childBoundsChanged does not report it back to
    // the host.
    const juce::ScopedValueSetter<bool> settingSize (isSettingEditorSize, true);
    editor->setSize (ClapEditorGeometry::toLogical (width, scale), ClapEditorGeometry::toLogical (height, scale));
    fitToEditor();
}

bool ClapEditorWindow::attachToParent (unsigned long x11Window)
{
    if (x11Window == 0)
        return false;

    // The window stays hidden until it is inside the host's window and has its final size.
    setVisible (false);
    addToDesktop (0, reinterpret_cast<void*> (static_cast<juce::pointer_sized_uint> (x11Window)));

    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr || getPeer() == nullptr)
        return false;

    // The window is made a child of the host's window already; the flush makes sure the X server
    // knows before the host moves or resizes it.
    juce::X11Symbols::getInstance()->xReparentWindow (display, static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (getWindowHandle())), static_cast<::Window> (x11Window), 0, 0);
    juce::X11Symbols::getInstance()->xFlush (display);

    // Run again now that a peer exists, as its scale may differ from the primary display's used so
    // far.
    applyScale();
    setVisible (true);
    return true;
}

void ClapEditorWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void ClapEditorWindow::childBoundsChanged (juce::Component* child)
{
    if (child != editor.get())
        return;

    // The window follows every change of the editor's bounds; only the report below depends on who
    // caused it.
    fitToEditor();

    if (! isSettingEditorSize && editorResized)
        editorResized();
}
} // namespace clapadapter
