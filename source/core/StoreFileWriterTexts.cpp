// What the organ tells the user of its own files: a file it could not read, what became of it,
// and a write that could not be made.
#include "StoreFileWriter.h"

namespace torvel
{
namespace
{
/** What is wrong with the file, said of it. */
juce::String whatIsWrong (StoreFileWriter::Refusal refusal)
{
    using Refusal = StoreFileWriter::Refusal;
    switch (refusal)
    {
        case Refusal::notUtf8:
            return "is not valid UTF-8";
        case Refusal::notPlainXml:
            return "is not plain XML";
        case Refusal::tooLarge:
            return "is too large";
        case Refusal::tooDeep:
            return "nests too deep";
        case Refusal::notRegularFile:
            return "is not a regular file";
        case Refusal::folder:
            return "is a folder";
        case Refusal::notOpened:
            return "cannot be opened";
        case Refusal::linkToReadOnlyFile:
            return "links to a file that cannot be written";
        case Refusal::none:
            break;
    }
    return {};
}

/** Why a write failed, said of it. */
juce::String whyNotWritten (const StoreFileWriter::Outcome& outcome)
{
    using Failure = StoreFileWriter::Failure;
    switch (outcome.failure)
    {
        case Failure::lockNotMade:
            return "its lock file cannot be made";
        case Failure::lockHeld:
            return "another program kept it locked";
        case Failure::noRoom:
            return "the disk is full";
        case Failure::folderNotWritable:
            return "its folder cannot be written";
        case Failure::notWritten:
            return "the disk refused it";
        case Failure::none:
            break;
    }
    return {};
}
} // namespace

juce::String StoreFileWriter::describe (const Outcome& outcome, const juce::File& file)
{
    if (! outcome.wasRefused())
        return {};

    // Short enough for the two lines below a notification row's title, naming the file and the
    // kept file. A change saved into a new file goes without saying; one that was not is told.
    const auto name = file.getFileName();
    const auto wrong = name + " " + whatIsWrong (outcome.refusal) + ".";
    if (outcome.keptAs == juce::File())
        return wrong + " It is left as it is, and your change could not be saved.";

    const auto kept = wrong + " It is kept as " + outcome.keptAs.getFileName();
    if (outcome.isWritten)
        return kept + ".";
    return kept + "; your change could not be saved.";
}

juce::String StoreFileWriter::describe (const Reading& reading, const juce::File& file)
{
    if (reading.refusal == Refusal::none)
        return {};

    const auto wrong = file.getFileName() + " " + whatIsWrong (reading.refusal) + ".";
    if (reading.refusal == Refusal::folder)
        return wrong + " It is not used, and it is left as it is.";
    return wrong + " It is not used, and it is kept aside when a change is saved.";
}

juce::String StoreFileWriter::describeFailure (const Outcome& outcome, const juce::File& file)
{
    if (! outcome.hasFailed())
        return {};

    return file.getFileName() + " was not saved: " + whyNotWritten (outcome) + ". Your change waits for the next save.";
}
} // namespace torvel
