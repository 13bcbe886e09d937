#include "ClapParameters.h"

#include "core/CheckedValueText.h"
#include "core/OutsideText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace clapadapter
{
namespace
{
// A discrete parameter with more steps than this is shown as continuous: no host lists that many.
constexpr int maxSteppedValues = 1 << 16;

void copyText (const juce::String& text, char* destination, std::size_t capacity)
{
    if (capacity == 0)
        return;

    // Truncates at a character boundary, never inside a UTF-8 sequence.
    const auto bytes = text.getNumBytesAsUTF8();
    text.copyToUTF8 (destination, std::min (bytes + 1, capacity));
    destination[capacity - 1] = '\0';
}

juce::String groupPath (juce::AudioProcessor& processor, juce::AudioProcessorParameter* parameter)
{
    juce::StringArray names;
    for (const auto* group : processor.getParameterTree().getGroupsForParameter (parameter))
        names.add (group->getName());

    return names.joinIntoString ("/");
}
} // namespace

clapabi::clap_id ClapParameters::idForParameterId (const juce::String& parameterId) noexcept
{
    // FNV-1a, 32 bits, over the UTF-8 bytes; the top bit is dropped so that no id is the invalid
    // id and hosts that store ids as signed integers see positive numbers.
    std::uint32_t hash = 2166136261u;
    for (auto* p = parameterId.toRawUTF8(); *p != 0; ++p)
    {
        hash ^= static_cast<std::uint8_t> (*p);
        hash *= 16777619u;
    }
    return hash & 0x7fffffffu;
}

int ClapParameters::steppedCount (const juce::AudioProcessorParameter& parameter) noexcept
{
    if (! (parameter.isDiscrete() || parameter.isBoolean()))
        return 0;

    const int steps = parameter.getNumSteps();
    return steps >= 2 && steps <= maxSteppedValues ? steps : 0;
}

ClapParameters::ClapParameters (juce::AudioProcessor& processorToUse)
    : processor (processorToUse)
{
    const auto& parameters = processor.getParameters();
    entries.reserve (static_cast<std::size_t> (parameters.size()));

    for (int index = 0; index < parameters.size(); ++index)
    {
        auto* parameter = parameters[index];
        Entry entry;
        entry.parameter = parameter;
        entry.numSteps = steppedCount (*parameter);

        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            entry.id = idForParameterId (withId->getParameterID());
        else
            entry.id = static_cast<clapabi::clap_id> (index);

        // Two text IDs that hash alike: the later parameter takes the next free id, which stays
        // the same as long as the parameter list does.
        auto isTaken = [this] (clapabi::clap_id id) {
            return std::any_of (entries.begin(), entries.end(), [id] (const Entry& e) { return e.id == id; });
        };
        while (isTaken (entry.id))
            entry.id = (entry.id + 1) & 0x7fffffffu;

        entries.push_back (entry);
        idToIndex.emplace_back (entry.id, index);
    }

    std::sort (idToIndex.begin(), idToIndex.end());
}

int ClapParameters::indexOf (clapabi::clap_id id) const noexcept
{
    const auto it = std::lower_bound (idToIndex.begin(), idToIndex.end(), std::make_pair (id, 0));
    return it != idToIndex.end() && it->first == id ? it->second : -1;
}

double ClapParameters::maxPlain (const Entry& entry) const noexcept
{
    return entry.numSteps > 0 ? static_cast<double> (entry.numSteps - 1) : 1.0;
}

double ClapParameters::plainFromNormalised (int index, double normalised) const noexcept
{
    const auto& entry = entries[static_cast<std::size_t> (index)];
    const double clamped = std::isfinite (normalised) ? juce::jlimit (0.0, 1.0, normalised) : 0.0;
    return entry.numSteps > 0 ? std::round (clamped * maxPlain (entry)) : clamped;
}

double ClapParameters::normalisedFromPlain (int index, double plain) const noexcept
{
    const auto& entry = entries[static_cast<std::size_t> (index)];
    const double top = maxPlain (entry);
    const double clamped = std::isfinite (plain) ? juce::jlimit (0.0, top, plain) : 0.0;
    return entry.numSteps > 0 ? std::round (clamped) / top : clamped;
}

double ClapParameters::currentPlainValue (int index) const noexcept
{
    return plainFromNormalised (index, entries[static_cast<std::size_t> (index)].parameter->getValue());
}

bool ClapParameters::getInfo (std::uint32_t index, clapabi::clap_param_info& info) const
{
    if (index >= count())
        return false;

    const auto& entry = entries[index];
    auto* parameter = entry.parameter;

    std::memset (&info, 0, sizeof (info));
    info.id = entry.id;
    info.cookie = nullptr;
    info.min_value = 0.0;
    info.max_value = maxPlain (entry);
    info.default_value = plainFromNormalised (static_cast<int> (index), parameter->getDefaultValue());

    if (parameter->isAutomatable())
        info.flags |= clapabi::CLAP_PARAM_IS_AUTOMATABLE;
    if (entry.numSteps > 0)
        info.flags |= clapabi::CLAP_PARAM_IS_STEPPED;
    if (entry.numSteps > 0 && ! parameter->getAllValueStrings().isEmpty())
        info.flags |= clapabi::CLAP_PARAM_IS_ENUM;
    if (parameter == processor.getBypassParameter())
        info.flags |= clapabi::CLAP_PARAM_IS_BYPASS;

    copyText (parameter->getName (static_cast<int> (clapabi::CLAP_NAME_SIZE) - 1), info.name, sizeof (info.name));
    copyText (groupPath (processor, parameter), info.module, sizeof (info.module));
    return true;
}

bool ClapParameters::getValue (clapabi::clap_id id, double& value) const noexcept
{
    const int index = indexOf (id);
    if (index < 0)
        return false;

    value = currentPlainValue (index);
    return true;
}

bool ClapParameters::valueToText (clapabi::clap_id id, double value, char* buffer, std::uint32_t capacity) const
{
    // A value that is not finite has no text.
    const int index = indexOf (id);
    if (index < 0 || buffer == nullptr || capacity == 0 || ! std::isfinite (value))
        return false;

    const auto normalised = static_cast<float> (normalisedFromPlain (index, value));
    auto* parameter = entries[static_cast<std::size_t> (index)].parameter;
    copyText (parameter->getText (normalised, static_cast<int> (capacity) - 1), buffer, capacity);
    return true;
}

bool ClapParameters::textToValue (clapabi::clap_id id, const char* text, double& value) const
{
    const int index = indexOf (id);
    if (index < 0 || text == nullptr)
        return false;

    // A text that is not UTF-8 (bytes of another encoding) is refused before it becomes a string,
    // and so is a text that stands for none of the parameter's values ("loud", an empty field,
    // "1e4294967297"): the host keeps the value it had.
    const auto typed = torvel::OutsideText::fromUtf8 (text);
    if (! typed.has_value())
        return false;

    const auto normalised = torvel::typedValueOf (*entries[static_cast<std::size_t> (index)].parameter, *typed);
    if (! normalised.has_value())
        return false;

    value = plainFromNormalised (index, *normalised);
    return true;
}

void ClapParameters::applyValueEvent (const clapabi::clap_event_param_value& event) const noexcept
{
    const int index = indexOf (event.param_id);
    if (index < 0 || ! std::isfinite (event.value))
        return;

    entries[static_cast<std::size_t> (index)].parameter->setValue (static_cast<float> (normalisedFromPlain (index, event.value)));
}
} // namespace clapadapter
