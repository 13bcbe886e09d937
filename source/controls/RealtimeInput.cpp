#include "RealtimeInput.h"

namespace torvel
{
namespace
{
class DesktopSource final : public RealtimeInput::Source
{
public:
    juce::ModifierKeys modifiers() override { return juce::ModifierKeys::getCurrentModifiersRealtime(); }
    bool isKeyCodeDown (int keyCode) override { return juce::KeyPress::isKeyCurrentlyDown (keyCode); }
};

RealtimeInput::Source* sourceInForce = nullptr;

RealtimeInput::Source& source()
{
    static DesktopSource desktop;
    return sourceInForce != nullptr ? *sourceInForce : desktop;
}
} // namespace

juce::ModifierKeys RealtimeInput::currentModifiers()
{
    return source().modifiers();
}

bool RealtimeInput::isKeyDown (const juce::KeyPress& key)
{
    return source().isKeyCodeDown (key.getKeyCode()) && source().modifiers().withoutMouseButtons() == key.getModifiers().withoutMouseButtons();
}

juce::ModifierKeys RealtimeInput::swappedForLeftHand (juce::ModifierKeys modifiers)
{
    const int flags = modifiers.getRawFlags();
    if (modifiers.isRightButtonDown())
        return juce::ModifierKeys ((flags & ~juce::ModifierKeys::rightButtonModifier) | juce::ModifierKeys::leftButtonModifier);
    return juce::ModifierKeys ((flags & ~juce::ModifierKeys::leftButtonModifier) | juce::ModifierKeys::rightButtonModifier);
}

RealtimeInput::ScopedSource::ScopedSource (Source& replacement)
    : previous (sourceInForce)
{
    sourceInForce = &replacement;
}

RealtimeInput::ScopedSource::~ScopedSource()
{
    sourceInForce = previous;
}
} // namespace torvel
