#include "CantifloraState.h"

#include "CantifloraProcessor.h"
#include "DiskPaths.h"
#include "GuardedXmlReader.h"
#include "PresetDocumentWriter.h"
#include "PresetFileCheck.h"
#include "RegularFileReader.h"
#include "ScrambledText.h"
#include "Utf8XmlWriter.h"
#include "XmlChunk.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

namespace CantifloraState
{
namespace
{
constexpr int numPedals = 3;
constexpr int lastPage = 2;

// Markers looked for in a preset file's verification text: the hexadecimal of "<?xm" and "<?x",
// which every XML document this organ writes starts with.
const juce::String& saveMarker()
{
    static constexpr torvel::ScrambledText scrambled ("3c3f786d");
    static const juce::String text = scrambled.text();
    return text;
}

const juce::String& loadMarker()
{
    static constexpr torvel::ScrambledText scrambled ("3c3f78");
    static const juce::String text = scrambled.text();
    return text;
}

const juce::String& saveFailedMessage()
{
    static constexpr torvel::ScrambledText scrambled ("The preset file could not be written.");
    static const juce::String text = scrambled.text();
    return text;
}

juce::String stateTag (const CantifloraProcessor& processor)
{
    return processor.productInfo.productName + "_SETTINGS";
}

juce::String displayName (const juce::AudioProcessorParameter& parameter)
{
    return parameter.getName (torvel::maxParameterNameLength);
}

bool isLegacyVersion (const juce::String& stateVersion)
{
    return stateVersion == "noversion" || stateVersion == "1.0.0";
}

/** Whether a preset leaves this parameter as it is. */
bool keptByPreset (const CantifloraProcessor& processor, const juce::AudioProcessorParameter& parameter)
{
    const auto name = displayName (parameter);
    if (name.removeCharacters (" ") == "Bypass")
        return true;
    // A locked parameter is kept only where the window shows its lock: a restored list may name
    // one without (it stays in the list, and nothing on screen would tell why a preset left it).
    if (processor.lockedParameters.contains (name) && processor.params.hasLock (parameter))
        return true;

    return processor.globalTuning && (name.containsIgnoreCase ("Tuning") || name.containsIgnoreCase ("Master Tune") || name.containsIgnoreCase ("Drift"));
}

/** The normalised value a state gives a parameter: its default when the state has none, or one
    that is not a number or beyond the float range. */
float storedValue (const juce::XmlElement& element, const juce::AudioProcessorParameter& parameter, bool isLegacy)
{
    if (const auto* choice = dynamic_cast<const torvel::TorvelParameterChoice*> (&parameter))
        return choice->valueForStoredText (element.getStringAttribute (attributeNameFor (parameter)));

    const auto fallback = static_cast<double> (parameter.getDefaultValue());
    auto stored = element.getDoubleAttribute (attributeNameFor (parameter), fallback);
    if (isLegacy && displayName (parameter) == "Vibrato Amount")
        stored *= 0.5; // older states kept twice the amount

    if (! std::isfinite (stored) || std::abs (stored) > static_cast<double> (std::numeric_limits<float>::max()))
        stored = fallback;

    // Every parameter is normalised: an on/off value outside 0..1 would be kept as it is.
    return juce::jlimit (0.0f, 1.0f, static_cast<float> (stored));
}

juce::StringArray splitLocks (const juce::String& text)
{
    juce::StringArray pieces;
    pieces.addTokens (text, "|", "");
    return pieces;
}

/** Processing suspended for its life. */
class SuspendedProcessing
{
public:
    explicit SuspendedProcessing (juce::AudioProcessor& processorToSuspend)
        : processor (processorToSuspend)
    {
        processor.suspendProcessing (true);
    }
    ~SuspendedProcessing() { processor.suspendProcessing (false); }

    SuspendedProcessing (const SuspendedProcessing&) = delete;
    SuspendedProcessing& operator= (const SuspendedProcessing&) = delete;

private:
    juce::AudioProcessor& processor;
};

std::atomic<ApplyHold> applyHold { nullptr };
std::atomic<void*> applyHoldContext { nullptr };

void callApplyHold()
{
    if (const auto hold = applyHold.load (std::memory_order_acquire))
        hold (applyHoldContext.load (std::memory_order_acquire));
}
} // namespace

void holdApplies (ApplyHold hold, void* context) noexcept
{
    applyHoldContext.store (context, std::memory_order_release);
    applyHold.store (hold, std::memory_order_release);
}

juce::String attributeNameFor (const juce::AudioProcessorParameter& parameter)
{
    const auto name = displayName (parameter).removeCharacters (" ");
    if (dynamic_cast<const torvel::TorvelParameterChoice*> (&parameter) != nullptr)
        return name;

    return name.replace ("#", "_sharp_");
}

bool isStateElement (const CantifloraProcessor& processor, const juce::XmlElement* element)
{
    return element != nullptr && element->getTagName().equalsIgnoreCase (stateTag (processor));
}

std::unique_ptr<juce::XmlElement> create (CantifloraProcessor& processor)
{
    const juce::ScopedLock lock (processor.getCallbackLock());

    auto element = std::make_unique<juce::XmlElement> (stateTag (processor));

    for (const auto* parameter : processor.getParameters())
    {
        if (const auto* choice = dynamic_cast<const torvel::TorvelParameterChoice*> (parameter))
            element->setAttribute (attributeNameFor (*parameter), choice->indexToText (juce::roundToInt (choice->value.load())));
        else
            element->setAttribute (attributeNameFor (*parameter), static_cast<double> (parameter->getValue()));
    }

    element->setAttribute ("Version", version);
    for (int position = 0; position < numPedals; ++position)
        element->setAttribute ("Module" + juce::String (position), processor.effectOrder[static_cast<size_t> (position)]);

    return element;
}

std::array<int, 3> readEffectOrder (const juce::XmlElement& element)
{
    std::array<int, numPedals> order { { -1, -1, -1 } };
    std::array<bool, numPedals> taken {};

    for (int position = 0; position < numPedals; ++position)
    {
        const int id = element.getIntAttribute ("Module" + juce::String (position), position);
        if (juce::isPositiveAndBelow (id, numPedals) && ! taken[static_cast<size_t> (id)])
        {
            order[static_cast<size_t> (position)] = id;
            taken[static_cast<size_t> (id)] = true;
        }
    }

    for (auto& id : order)
    {
        if (id >= 0)
            continue;

        for (int candidate = 0; candidate < numPedals; ++candidate)
        {
            if (! taken[static_cast<size_t> (candidate)])
            {
                id = candidate;
                taken[static_cast<size_t> (candidate)] = true;
                break;
            }
        }
    }

    return order;
}

bool apply (CantifloraProcessor& processor, const juce::XmlElement* element, bool fromPreset, HostReport report)
{
    std::vector<juce::AudioProcessorParameter*> changed;
    bool changesSomething = false;
    {
        // The audio thread is held off (the callback lock) before processing is suspended and until
        // it resumes, so that no block renders half a state, and no block finds the organ suspended
        // either: the formats render such a block silent and drop its MIDI with it, the note-offs
        // and the learned controllers among it. A block that comes meanwhile waits, and then plays
        // its events on the state applied.
        const juce::ScopedLock lock (processor.getCallbackLock());
        const SuspendedProcessing suspended (processor);
        callApplyHold();

        if (! isStateElement (processor, element))
            return false;

        const bool isLegacy = isLegacyVersion (element->getStringAttribute ("Version", "noversion"));

        changed.reserve (static_cast<size_t> (processor.getParameters().size()));
        for (auto* parameter : processor.getParameters())
        {
            if (fromPreset && keptByPreset (processor, *parameter))
                continue;

            const float value = storedValue (*element, *parameter, isLegacy);
            changesSomething = changesSomething || value != parameter->getValue();
            parameter->setValue (value);
            changed.push_back (parameter);
        }

        const auto order = readEffectOrder (*element);
        changesSomething = changesSomething || processor.effectOrder != order;
        processor.effectOrder = order;
        // A new sound stops the echo's repeats of the old one; a state that changes nothing (the
        // organ's own, read back) leaves them sounding, as an unchanged parameter does.
        if (changesSomething)
            processor.restartEcho();
    }

    if (report == HostReport::none)
        return true;

    // The host hears of the new values only once its audio thread is free again: a host whose
    // handler waits for its own audio callback would otherwise wait for ever.
    for (auto* parameter : changed)
    {
        parameter->beginChangeGesture();
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
        parameter->endChangeGesture();
    }

    return true;
}

void writeHostChunk (CantifloraProcessor& processor, juce::MemoryBlock& destination)
{
    auto element = create (processor);
    element->setAttribute ("Preset", processor.currentPreset);
    element->setAttribute ("ParameterLock", processor.lockedParametersText);
    element->setAttribute ("Page", processor.page);
    torvel::writeXmlChunk (*element, destination);
}

bool readHostChunk (CantifloraProcessor& processor, const void* data, int sizeInBytes)
{
    const auto element = torvel::readXmlChunk (data, sizeInBytes);
    if (! isStateElement (processor, element.get()))
        return false;

    processor.currentPreset = element->getStringAttribute ("Preset");
    processor.lockedParametersText = element->getStringAttribute ("ParameterLock");
    processor.lockedParameters = splitLocks (processor.lockedParametersText);
    processor.page = juce::jlimit (0, lastPage, element->getIntAttribute ("Page", 0));

    return apply (processor, element.get(), false, HostReport::none);
}

juce::Result savePreset (CantifloraProcessor& processor, const juce::String& path, const std::function<void (juce::XmlElement&)>& addToDocument)
{
    if (! torvel::DiskPaths::isAbsolute (path))
        return juce::Result::fail (saveFailedMessage());

    const juce::File file (path);
    const auto element = create (processor);
    if (addToDocument)
        addToDocument (*element);

    // The writer checks that the preset reader takes the document, then fills a hidden sibling
    // and renames it over the file: a failed write leaves any older preset whole (and no file
    // where there was none); the failure is reported all the same.
    static_assert (torvel::GuardedXmlReader::presetFile.maxBytes == 1 << 20 && torvel::GuardedXmlReader::presetFile.maxDepth == 16, "the texts name the preset reader's limits");
    switch (torvel::PresetDocumentWriter::replace (file, torvel::Utf8XmlWriter::document (*element)))
    {
        case torvel::PresetDocumentWriter::Outcome::written:
            break;
        case torvel::PresetDocumentWriter::Outcome::tooLarge:
            return juce::Result::fail ("The preset would be larger than 1 MiB: it was not saved.");
        case torvel::PresetDocumentWriter::Outcome::tooDeep:
            return juce::Result::fail ("The preset would be nested deeper than 16 levels: it was not saved.");
        case torvel::PresetDocumentWriter::Outcome::notReadable:
            return juce::Result::fail ("The preset holds characters that a preset file cannot keep: it was not saved.");
        case torvel::PresetDocumentWriter::Outcome::notWritten:
            return juce::Result::fail (saveFailedMessage());
    }

    const auto stored = torvel::readRegularFile (file, torvel::GuardedXmlReader::presetFile.maxBytes);
    if (stored.has_value() && torvel::presetBytesCarryMarker (*stored, saveMarker()))
        return juce::Result::ok();

    return juce::Result::fail (saveFailedMessage());
}

juce::Result loadPreset (CantifloraProcessor& processor, const juce::String& path)
{
    if (! torvel::DiskPaths::isAbsolute (path))
        return juce::Result::fail (torvel::describeUnreadablePreset ({}));

    // Read once, never from a FIFO or device and never beyond the limit; the check and the parse
    // both see these bytes.
    const juce::File file (path);
    const auto bytes = torvel::readRegularFile (file, torvel::GuardedXmlReader::presetFile.maxBytes);
    if (! bytes.has_value())
        return juce::Result::fail (torvel::describeUnreadablePreset (file));
    if (bytes->isEmpty())
        return juce::Result::fail ("The preset file is empty.");

    const auto notAPreset = "The file is not a " + processor.productInfo.productName + " preset.";
    // UTF-16 text shows no marker in its bytes: it is told for its encoding, not as another file.
    if (torvel::isUtf16Text (*bytes))
        return juce::Result::fail (torvel::describeRefusedPreset (*bytes));
    if (! torvel::presetBytesCarryMarker (*bytes, loadMarker()))
        return juce::Result::fail (notAPreset);

    const auto element = torvel::GuardedXmlReader::parse (bytes->getData(), bytes->getSize(), torvel::GuardedXmlReader::presetFile);
    if (element == nullptr)
        return juce::Result::fail (torvel::describeRefusedPreset (*bytes));
    if (! apply (processor, element.get(), true))
        return juce::Result::fail (notAPreset);

    processor.currentPreset = path;
    return juce::Result::ok();
}

void loadInitPreset (CantifloraProcessor& processor)
{
    const auto path = processor.productInfo.getPresetsFolder().getFullPathName() + "/Factory/(Init).qmp";

    // An init preset that is missing or refused leaves the constructed defaults in force.
    if (! juce::File (path).existsAsFile() || ! loadPreset (processor, path))
    {
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());

        return;
    }

    // The init preset's values become the defaults that a state without them falls back to.
    for (auto* parameter : processor.getParameters())
    {
        if (auto* floatParameter = dynamic_cast<torvel::TorvelParameterFloat*> (parameter))
            floatParameter->setNormalisedDefault (floatParameter->getValue());
        else if (auto* choice = dynamic_cast<torvel::TorvelParameterChoice*> (parameter))
            choice->defaultValue = choice->toPlain (choice->getValue());
        else if (auto* onOff = dynamic_cast<torvel::TorvelParameterBool*> (parameter))
            onOff->defaultValue = onOff->getValue();
    }
}
} // namespace CantifloraState
