#include "TestSupport.h"

#include "core/CantifloraProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
thread_local bool isCountingAllocations = false;
thread_local int allocationCount = 0;

std::atomic<int> nextFolderNumber { 0 };
} // namespace

// Every allocation of the test program passes through here, so a test can prove that a code path
// allocates nothing on its thread.
void* operator new (std::size_t size)
{
    if (isCountingAllocations)
        ++allocationCount;

    if (void* memory = std::malloc (size == 0 ? 1 : size))
        return memory;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    return operator new (size);
}

void operator delete (void* memory) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory) noexcept
{
    std::free (memory);
}

void operator delete (void* memory, std::size_t) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory, std::size_t) noexcept
{
    std::free (memory);
}

namespace testsupport
{
ScopedDataFolder::ScopedDataFolder()
    : previousValue (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}))
{
    // TestMain gives the process a temporary XDG_DATA_HOME; each test gets a fresh folder inside it.
    const juce::File processFolder (previousValue);
    folder = processFolder.getChildFile ("case-" + juce::String (nextFolderNumber++));
    folder.deleteRecursively();
    folder.createDirectory();
    setenv ("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);
}

ScopedDataFolder::~ScopedDataFolder()
{
    setenv ("XDG_DATA_HOME", previousValue.toRawUTF8(), 1);
    folder.deleteRecursively();
}

ScopedEnvironment::ScopedEnvironment (const char* name, const char* value)
    : variableName (name)
{
    if (const char* existing = std::getenv (name))
    {
        hadValue = true;
        previousValue = existing;
    }

    if (value != nullptr)
        setenv (name, value, 1);
    else
        unsetenv (name);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (hadValue)
        setenv (variableName, previousValue.toRawUTF8(), 1);
    else
        unsetenv (variableName);
}

ScopedAllocationCounter::ScopedAllocationCounter()
{
    allocationCount = 0;
    isCountingAllocations = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    isCountingAllocations = false;
}

int ScopedAllocationCounter::count() const
{
    return allocationCount;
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
