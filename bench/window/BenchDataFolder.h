#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

/** A temporary data folder (XDG_DATA_HOME) for the product's settings while it exists; child
    processes started meanwhile inherit it. */
class BenchDataFolder
{
public:
    BenchDataFolder()
    {
        folder.createDirectory();
        setenv ("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~BenchDataFolder() { folder.deleteRecursively(); }

    BenchDataFolder (const BenchDataFolder&) = delete;
    BenchDataFolder& operator= (const BenchDataFolder&) = delete;

private:
    juce::File folder { juce::File::createTempFile ("cantiflora-bench") };
};
