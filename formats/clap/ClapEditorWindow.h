#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace clapadapter
{
/** The desktop window that carries the processor's editor inside the host's X11 window.

    Its size follows the editor. A host scale (physical pixels per editor pixel) overrides the scale
    JUCE finds for the display: the editor is drawn with the ratio of the two, so that its physical
    size is its own size times the host scale. Without a host scale the display's scale holds.
    Main thread. */
class ClapEditorWindow final : public juce::Component
{
public:
    /** onEditorResized: called when the editor changed its own size (not when the host set it). */
    ClapEditorWindow (std::unique_ptr<juce::AudioProcessorEditor> editorToShow, std::function<void()> onEditorResized);
    ~ClapEditorWindow() override;

    juce::AudioProcessorEditor& getEditor() const noexcept { return *editor; }

    /** Physical pixels per editor pixel; 0 or less follows the display. */
    void setHostScale (double scale);
    double physicalPerLogical() const;

    /** The editor's size in physical pixels. */
    std::pair<std::uint32_t, std::uint32_t> physicalSize() const;

    /** Resizes the editor to a physical size that the host has chosen. */
    void setPhysicalSize (std::uint32_t width, std::uint32_t height);

    /** Places the window in the host's X11 window and shows it. */
    bool attachToParent (unsigned long x11Window);

    void paint (juce::Graphics& g) override;
    void childBoundsChanged (juce::Component* child) override;

private:
    double displayScale() const;
    void applyScale();
    void fitToEditor();

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::function<void()> editorResized;
    double hostScale = 0.0;
    bool isSettingEditorSize = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClapEditorWindow)
};
} // namespace clapadapter
