#include "PresetDocumentWriter.h"

#include "DescriptorWrite.h"
#include "GuardedXmlReader.h"

#include <cerrno>

namespace torvel
{
namespace
{
constexpr const char* siblingPrefix = ".torvel-";
constexpr const char* siblingSuffix = ".writing";

juce::String siblingName (const juce::File& file, int number)
{
    return siblingPrefix + file.getFileName() + (number > 1 ? "-" + juce::String (number) : juce::String()) + siblingSuffix;
}

PresetDocumentWriter::Outcome outcomeOf (GuardedXmlReader::Refusal refusal)
{
    switch (refusal)
    {
        case GuardedXmlReader::Refusal::none:
            return PresetDocumentWriter::Outcome::written;
        case GuardedXmlReader::Refusal::tooLarge:
            return PresetDocumentWriter::Outcome::tooLarge;
        case GuardedXmlReader::Refusal::tooDeep:
            return PresetDocumentWriter::Outcome::tooDeep;
        case GuardedXmlReader::Refusal::notPlainXml:
            break;
    }
    return PresetDocumentWriter::Outcome::notReadable;
}
} // namespace

PresetDocumentWriter::Outcome PresetDocumentWriter::replace (const juce::File& file, const std::string& text)
{
    const auto refusal = outcomeOf (GuardedXmlReader::check (text.data(), text.size(), GuardedXmlReader::presetFile));
    if (refusal != Outcome::written)
        return refusal;
    // The folder is made as a save into a new bank or category needs it; a folder made for a write
    // that then fails stays, empty, and is never listed as a preset.
    if (file.getFullPathName().isEmpty() || file.getParentDirectory().createDirectory().failed())
        return Outcome::notWritten;

    // A sibling of that name left by a writer that died is passed over for the next number.
    constexpr int maxSiblings = 100;
    for (int number = 1; number <= maxSiblings; ++number)
    {
        const auto error = replaceThroughSibling (file.getSiblingFile (siblingName (file, number)).getFullPathName(), file, text.data(), text.size());
        if (error != EEXIST)
            return error == 0 ? Outcome::written : Outcome::notWritten;
    }
    return Outcome::notWritten;
}
} // namespace torvel
