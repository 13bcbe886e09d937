/*
 * Text and raw bytes share one path: text is passed on as UTF-8 bytes, and the byte version names
 * a sibling and lets replaceThroughSibling do the work, turning its zero result into true.
 */
#include "SiblingFileWriter.h"

#include "PresetPathRules.h"

#include "../core/DescriptorWrite.h"

namespace torvel
{
bool SiblingFileWriter::replaceWithText (const juce::File& target, const juce::String& text)
{
    // The count leaves out the terminating null, so none is written to the file.
    return replaceWithBytes (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

bool SiblingFileWriter::replaceWithBytes (const juce::File& target, const void* bytes, std::size_t numBytes)
{
    // A sibling name is derived from the target, so an empty path is refused first.
    if (target.getFullPathName().isEmpty())
        return false;

    const auto sibling = PresetPathRules::temporarySiblingFile (target, ".writing");
    return replaceThroughSibling (sibling.getFullPathName(), target, bytes, numBytes) == 0;
}
} // namespace torvel
