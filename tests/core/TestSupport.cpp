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

void* allocate (std::size_t size) noexcept
{
    if (isCountingAllocations)
        ++allocationCount;

    return std::malloc (size == 0 ? 1 : size);
}

// GCC sees operator new inlined into free here and warns of a mismatch; in these replacements the
// memory always comes from malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void release (void* memory) noexcept
{
    std::free (memory);
}
#pragma GCC diagnostic pop
} // namespace

// Every allocation of the test program passes through here, so a test can prove that a code path
// allocates nothing on its thread. Each form takes its memory from malloc and gives it back to free,
// so that every pairing of new and delete matches (AddressSanitizer checks that).
void* operator new (std::size_t size)
{
    if (void* memory = allocate (size))
        return memory;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    return operator new (size);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate (size);
}

void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new (size, tag);
}

void operator delete (void* memory, const std::nothrow_t&) noexcept
{
    release (memory);
}

void operator delete[] (void* memory, const std::nothrow_t&) noexcept
{
    release (memory);
}

void operator delete (void* memory) noexcept
{
    release (memory);
}

void operator delete[] (void* memory) noexcept
{
    release (memory);
}

void operator delete (void* memory, std::size_t) noexcept
{
    release (memory);
}

void operator delete[] (void* memory, std::size_t) noexcept
{
    release (memory);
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
