/*
 * Decodes the embedded padlock anew on each call; undecodable data gives an invalid image.
 */
#include "LockBadge.h"

#include "../core/EmbeddedResources.h"

namespace torvel
{
juce::Image LockBadge::decodePadlock()
{
    return juce::ImageFileFormat::loadFrom (EmbeddedResources::lock_png, static_cast<size_t> (EmbeddedResources::lock_pngSize));
}
} // namespace torvel
