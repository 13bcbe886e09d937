#include "MidiLearnState.h"

#include "GuardedXmlReader.h"
#include "KeptFileNotices.h"
#include "StoreFileWriter.h"

#include <set>

namespace
{
constexpr int saveCheckIntervalMs = 100;
constexpr int controllerMaxValue = 127;
// A controller number beyond the MIDI range: binding it only removes the parameter's binding.
constexpr int noController = MidiLearnState::numControllers;
constexpr int packShift = 16;
constexpr int packMask = (1 << packShift) - 1;
// Longest display name used for a parameter that has no ID.
constexpr int maxNameLength = 64;

bool isController (int c) noexcept
{
    return c >= 0 && c < MidiLearnState::numControllers;
}

juce::String parameterIdOf (const juce::AudioProcessorParameter& parameter)
{
    if (const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter))
        return hosted->getParameterID();

    return {};
}

juce::String sharpFree (const juce::String& name)
{
    return name.replace ("#", "_sharp_");
}

juce::String displayNameEntry (const juce::AudioProcessorParameter& parameter)
{
    return sharpFree (parameter.getName (maxNameLength).removeCharacters (" "));
}

// The longest text of a controller number: "127".
constexpr int maxControllerDigits = 3;

/** The controller an entry of the map file names: decimal digits only, 0 to 127. Anything else
    (a word, a sign, a fraction, a number out of range) names none: -1. */
int controllerFromText (const juce::String& text)
{
    if (text.isEmpty() || text.length() > maxControllerDigits || ! text.containsOnly ("0123456789"))
        return -1;

    const int value = text.getIntValue();
    return isController (value) ? value : -1;
}
} // namespace

MidiLearnState::MidiLearnState (juce::AudioProcessor& owner)
    : processor (owner)
{
    for (auto& entry : ccParameter)
        entry.store (-1);

    startTimer (saveCheckIntervalMs);
}

MidiLearnState::~MidiLearnState()
{
    stopTimer();
    serviceAudioThreadRequests();
}

void MidiLearnState::setNumParameters (int count)
{
    const juce::SpinLock::ScopedLockType lock (tablesLock);

    auto table = std::make_unique<std::atomic<int>[]> (static_cast<size_t> (juce::jmax (0, count)));
    for (int p = 0; p < count; ++p)
        table[static_cast<size_t> (p)].store (p < numParameters ? parameterCc[static_cast<size_t> (p)].load() : -1);

    parameterCc = std::move (table);
    numParameters = juce::jmax (0, count);
}

int MidiLearnState::getControllerForParameter (int p) const noexcept
{
    return isValidParameter (p) ? parameterCc[static_cast<size_t> (p)].load() : -1;
}

int MidiLearnState::getParameterForController (int c) const noexcept
{
    return isController (c) ? ccParameter[static_cast<size_t> (c)].load() : -1;
}

bool MidiLearnState::bindLocked (int p, int c) noexcept
{
    auto& controllerOfP = parameterCc[static_cast<size_t> (p)];
    const int previous = controllerOfP.load();
    midiLearnChanged.store (true);

    if (previous == c || (! isController (c) && ! isController (previous)))
        return false;

    if (isController (previous))
        ccParameter[static_cast<size_t> (previous)].store (-1);

    if (! isController (c))
    {
        controllerOfP.store (-1);
        return true;
    }

    // The controller moves to p: whoever held it loses it.
    if (const int holder = ccParameter[static_cast<size_t> (c)].load(); isValidParameter (holder))
        parameterCc[static_cast<size_t> (holder)].store (-1);

    controllerOfP.store (c);
    ccParameter[static_cast<size_t> (c)].store (p);
    return true;
}

void MidiLearnState::bindController (int p, int c) noexcept
{
    if (! isValidParameter (p))
        return;

    const int controller = isController (c) ? c : noController;

    if (tablesLock.tryEnter())
    {
        const bool changed = bindLocked (p, controller);
        tablesLock.exit();

        // The file is written only when a binding really changed.
        if (changed)
            saveRequested.store (true);
    }
    else
    {
        // The message thread holds the tables for a moment; it completes this binding.
        pendingBinding.store ((p << packShift) | controller);
    }
}

void MidiLearnState::learnController (int c) noexcept
{
    int target = learnTarget.load();
    if (target < 0)
        return;

    bindController (target, c);

    // Clear the target unless the window has chosen another one meanwhile.
    learnTarget.compare_exchange_strong (target, -1);
}

bool MidiLearnState::applyController (int c, int value) noexcept
{
    const int p = getParameterForController (c);
    if (! isValidParameter (p))
        return false;

    const auto& parameters = processor.getParameters();
    if (p >= parameters.size())
        return false;

    const float normalised = juce::jlimit (0.0f, 1.0f, static_cast<float> (value) / static_cast<float> (controllerMaxValue));
    parameters.getUnchecked (p)->setValueNotifyingHost (normalised);
    return true;
}

void MidiLearnState::takePendingBinding()
{
    const int pending = pendingBinding.exchange (-1);
    if (pending < 0)
        return;

    const juce::SpinLock::ScopedLockType lock (tablesLock);
    if (bindLocked (pending >> packShift, pending & packMask))
        saveRequested.store (true);
}

void MidiLearnState::unbindParameter (int p)
{
    takePendingBinding();

    if (! isValidParameter (p))
        return;

    bool changed = false;
    {
        const juce::SpinLock::ScopedLockType lock (tablesLock);
        const int previous = parameterCc[static_cast<size_t> (p)].exchange (-1);
        changed = isController (previous);
        if (changed)
            ccParameter[static_cast<size_t> (previous)].store (-1);

        midiLearnChanged.store (true);
    }

    if (changed)
        saveMap();
}

bool MidiLearnState::tablesAgree()
{
    const juce::SpinLock::ScopedLockType lock (tablesLock);

    for (int p = 0; p < numParameters; ++p)
    {
        const int c = parameterCc[static_cast<size_t> (p)].load();
        if (c != -1 && (! isController (c) || ccParameter[static_cast<size_t> (c)].load() != p))
            return false;
    }

    for (int c = 0; c < numControllers; ++c)
    {
        const int p = ccParameter[static_cast<size_t> (c)].load();
        if (p != -1 && (! isValidParameter (p) || parameterCc[static_cast<size_t> (p)].load() != c))
            return false;
    }

    return true;
}

juce::String MidiLearnState::attributeNameFor (const juce::AudioProcessorParameter& parameter)
{
    auto name = parameterIdOf (parameter);
    if (name.isEmpty())
        name = parameter.getName (maxNameLength).removeCharacters (" ");

    return sharpFree (name);
}

bool MidiLearnState::saveMap()
{
    std::vector<int> controllers (static_cast<size_t> (numParameters), -1);
    {
        const juce::SpinLock::ScopedLockType lock (tablesLock);
        for (int p = 0; p < numParameters; ++p)
            controllers[static_cast<size_t> (p)] = parameterCc[static_cast<size_t> (p)].load();
    }

    const juce::File file (productInfo.getMidiLearnFile());
    juce::XmlElement root (productInfo.productName + "_MidiLearn");
    std::set<juce::String> parameterEntries;
    const auto& parameters = processor.getParameters();
    for (int p = 0; p < juce::jmin (numParameters, parameters.size()); ++p)
    {
        const auto& parameter = *parameters.getUnchecked (p);
        parameterEntries.insert (attributeNameFor (parameter));
        parameterEntries.insert (displayNameEntry (parameter));

        if (const int c = controllers[static_cast<size_t> (p)]; c >= 0)
            root.setAttribute (attributeNameFor (parameter), c);
    }

    // A map file the loader refused is kept, never replaced by the bindings made since.
    const auto outcome = torvel::StoreFileWriter::write (file, torvel::GuardedXmlReader::midiLearnMap, [&] (const juce::XmlElement* stored) {
        // Entries that name none of the parameters (another version's, another tool's) stay as
        // they are in the file, after the bindings.
        if (stored != nullptr)
            for (int i = 0; i < stored->getNumAttributes(); ++i)
                if (parameterEntries.count (stored->getAttributeName (i)) == 0)
                    root.setAttribute (stored->getAttributeName (i), stored->getAttributeValue (i));

        return root.toString();
    });
    torvel::KeptFileNotices::postOutcome (outcome, file, "MIDI-learn file");
    return outcome.isWritten;
}

bool MidiLearnState::loadMap()
{
    const juce::File file (productInfo.getMidiLearnFile());
    // A FIFO, a device, a file above the limit or a refused document binds nothing, and is told.
    const auto reading = torvel::StoreFileWriter::read (file, torvel::GuardedXmlReader::midiLearnMap);
    torvel::KeptFileNotices::postReading (reading, file, "MIDI-learn file");
    const auto& root = reading.document;
    if (root == nullptr)
        return reading.identity.isNotEmpty();

    {
        const juce::SpinLock::ScopedLockType lock (tablesLock);

        for (int p = 0; p < numParameters; ++p)
            parameterCc[static_cast<size_t> (p)].store (-1);
        for (auto& entry : ccParameter)
            entry.store (-1);

        const auto& parameters = processor.getParameters();
        for (int p = 0; p < juce::jmin (numParameters, parameters.size()); ++p)
        {
            const auto& parameter = *parameters.getUnchecked (p);
            auto name = attributeNameFor (parameter);
            if (! root->hasAttribute (name))
                name = displayNameEntry (parameter);

            if (const int c = controllerFromText (root->getStringAttribute (name)); isController (c))
                bindLocked (p, c);
        }
    }

    // Loading changes no binding the user made, so the file is left exactly as it is.
    return true;
}

void MidiLearnState::serviceAudioThreadRequests()
{
    takePendingBinding();

    if (saveRequested.exchange (false))
        saveMap();
}

void MidiLearnState::timerCallback()
{
    serviceAudioThreadRequests();
}
