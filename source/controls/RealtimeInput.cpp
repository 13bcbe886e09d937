/*
 * Answers key queries through one shared pointer, sourceInForce, and asks the desktop while it is
 * null. ScopedSource objects nest, so they must be destroyed in reverse order of creation.
 */
#include "RealtimeInput.h"

namespace torvel
{
namespace
{
class DesktopSource final : public RealtimeInput::Source
{
public:
    bool isKeyCodeDown (int keyCode) override { return juce::KeyPress::isKeyCurrentlyDown (keyCode); }
};

RealtimeInput::Source* sourceInForce = nullptr;

RealtimeInput::Source& source()
{
    static DesktopSource desktop;
    return sourceInForce != nullptr ? *sourceInForce : desktop;
}
} // namespace

bool RealtimeInput::isKeyCodeDown (int keyCode)
{
    return source().isKeyCodeDown (keyCode);
}

RealtimeInput::ScopedSource::ScopedSource (Source& replacement)
    : previous (sourceInForce)
{
    // Kept by address: replacement must outlive this object.
    sourceInForce = &replacement;
}

RealtimeInput::ScopedSource::~ScopedSource()
{
    sourceInForce = previous;
}
} // namespace torvel
