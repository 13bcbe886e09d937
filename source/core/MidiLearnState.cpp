#include "MidiLearnState.h"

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

void MidiLearnState::bindLocked (int p, int c) noexcept
{
    auto& controllerOfP = parameterCc[static_cast<size_t> (p)];

    if (const int previous = controllerOfP.load(); isController (previous))
        ccParameter[static_cast<size_t> (previous)].store (-1);

    if (! isController (c))
    {
        controllerOfP.store (-1);
        midiLearnChanged.store (true);
        return;
    }

    // The controller moves to p: whoever held it loses it.
    if (const int holder = ccParameter[static_cast<size_t> (c)].load(); isValidParameter (holder))
        parameterCc[static_cast<size_t> (holder)].store (-1);

    controllerOfP.store (c);
    ccParameter[static_cast<size_t> (c)].store (p);
    midiLearnChanged.store (true);
}

void MidiLearnState::bindController (int p, int c) noexcept
{
    if (! isValidParameter (p))
        return;

    const int controller = isController (c) ? c : noController;

    if (tablesLock.tryEnter())
    {
        bindLocked (p, controller);
        tablesLock.exit();
    }
    else
    {
        // The message thread holds the tables for a moment; it completes this binding.
        pendingBinding.store ((p << packShift) | controller);
    }

    saveRequested.store (true);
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
    bindLocked (pending >> packShift, pending & packMask);
}

void MidiLearnState::unbindParameter (int p)
{
    takePendingBinding();

    if (! isValidParameter (p))
        return;

    {
        const juce::SpinLock::ScopedLockType lock (tablesLock);
        const int previous = parameterCc[static_cast<size_t> (p)].exchange (-1);
        if (isController (previous))
            ccParameter[static_cast<size_t> (previous)].store (-1);

        midiLearnChanged.store (true);
    }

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

    juce::XmlElement root (productInfo.productName + "_MidiLearn");
    const auto& parameters = processor.getParameters();
    for (int p = 0; p < juce::jmin (numParameters, parameters.size()); ++p)
        if (const int c = controllers[static_cast<size_t> (p)]; c >= 0)
            root.setAttribute (attributeNameFor (*parameters.getUnchecked (p)), c);

    // Written to a temporary file and moved into place, so readers never see half a file.
    return root.writeTo (juce::File (productInfo.getMidiLearnFile()));
}

bool MidiLearnState::loadMap()
{
    const juce::File file (productInfo.getMidiLearnFile());
    if (! file.existsAsFile())
        return false;

    const auto root = juce::XmlDocument::parse (file);
    if (root == nullptr)
        return true;

    bool anyBound = false;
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
                name = sharpFree (parameter.getName (maxNameLength).removeCharacters (" "));

            const int c = root->getIntAttribute (name, -1);
            if (c >= 0)
            {
                bindLocked (p, isController (c) ? c : noController);
                anyBound = true;
            }
        }
    }

    // Accepted entries rewrite the file, so it ends up holding exactly the bindings in force.
    if (anyBound)
        saveMap();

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
