#include "TestSupport.h"

#include "core/CantifloraProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

namespace
{
std::atomic<int> nextFolderNumber { 0 };

/** Removes folder and everything below it by the system's own calls: a test may leave names that
    are not UTF-8 there, which JUCE's listing (File::deleteRecursively) would overrun on. */
void removeTree (const juce::File& folder)
{
    std::error_code ignored;
    std::filesystem::remove_all (folder.getFullPathName().toStdString(), ignored);
}
} // namespace

namespace testsupport
{
ScopedDataFolder::ScopedDataFolder()
    : previousValue (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}))
{
    // TestMain gives the process a temporary XDG_DATA_HOME; each test gets a fresh folder inside it.
    const juce::File processFolder (previousValue);
    folder = processFolder.getChildFile ("case-" + juce::String (nextFolderNumber++));
    removeTree (folder);
    folder.createDirectory();
    setenv ("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);
}

ScopedDataFolder::~ScopedDataFolder()
{
    setenv ("XDG_DATA_HOME", previousValue.toRawUTF8(), 1);
    removeTree (folder);
}

int ScopedAllocationCounter::count() const
{
    return static_cast<int> (counter.allocations());
}

ProcessorFixture::ProcessorFixture()
    : processor (std::make_unique<CantifloraProcessor>())
{
}

ProcessorFixture::~ProcessorFixture() = default;

std::unique_ptr<CantifloraProcessor> ProcessorFixture::makeProcessor() const
{
    return std::make_unique<CantifloraProcessor>();
}

juce::AudioProcessorParameter& parameterAt (juce::AudioProcessor& processor, int index)
{
    return *processor.getParameters()[index];
}

juce::AudioProcessorParameter& parameterNamed (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (100) == name)
            return *parameter;

    ADD_FAILURE() << "no parameter named " << name;
    return *processor.getParameters()[0];
}
} // namespace testsupport
