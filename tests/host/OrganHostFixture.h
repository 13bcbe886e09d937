#pragma once

#include "HostFixture.h"

#include <map>
#include <string>
#include <vector>

namespace hosttest
{
/** Sets a plain organ with every effect off (one bus, one footage, no clicks or drift, the organ
    on) through set, which takes a parameter's display name and a normalised value. */
template <typename SetByName>
void setPlainOrgan (SetByName&& set)
{
    for (const char* name : { "VOX II", "VOX III", "VOX IV", "VOX V", "Octave 4", "Octave 2", "Vibrato", "Key Click", "Oscillators Drift Amount", "Overdrive", "Echo Enable", "Phaser Enable", "Flanger Enable", "Reverb", "Speakers" })
        set (name, 0.0);
    for (const char* name : { "VOX I", "Octave 8", "Bypass" })
        set (name, 1.0);
    set ("Volume", 0.5);
}

/** A host test that sets the organ's parameters by their display names. */
class OrganHostTest : public HostTest
{
protected:
    void set (const std::string& name, double normalised)
    {
        const int index = indexOf (name);
        ASSERT_GE (index, 0) << name;
        instance->setParameterNormalised (index, normalised);
    }

    /** The index of the parameter with that display name; -1 when there is none. */
    int indexOf (const std::string& name)
    {
        if (indexByName.empty())
            for (int i = 0; i < instance->numParameters(); ++i)
                indexByName[instance->parameterInfo (i).name] = i;
        const auto found = indexByName.find (name);
        return found != indexByName.end() ? found->second : -1;
    }

    /** Every parameter's normalised value, in the order of their indexes. */
    std::vector<double> allValues()
    {
        std::vector<double> values;
        for (int i = 0; i < instance->numParameters(); ++i)
            values.push_back (instance->parameterNormalised (i));
        return values;
    }

    /** Replaces the instance with a fresh one from the same library. */
    void freshInstance()
    {
        instance = library->createInstance();
        indexByName.clear();
    }

    /** A plain organ with every effect off: one bus, one footage, no clicks or drift. */
    void plainOrgan()
    {
        setPlainOrgan ([this] (const char* name, double normalised) { set (name, normalised); });
    }

    std::map<std::string, int> indexByName;
};
} // namespace hosttest
