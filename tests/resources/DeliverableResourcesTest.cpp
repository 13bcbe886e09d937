// Each deliverable carries the whole resource table, byte for byte, including the resources that
// only the lookup by name reaches.
#include "core/EmbeddedResources.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>

TEST (DeliverableResources, EveryDeliverableHoldsTheBytesOfEveryResource)
{
    const auto deliverables = juce::StringArray::fromTokens (CANTIFLORA_DELIVERABLES, "|", "");
    ASSERT_FALSE (deliverables.isEmpty());

    for (const auto& path : deliverables)
    {
        SCOPED_TRACE (path);
        juce::MemoryBlock library;
        ASSERT_TRUE (juce::File (path).loadFileAsData (library));
        const auto* begin = static_cast<const char*> (library.getData());
        const auto* end = begin + library.getSize();

        for (const auto* name : EmbeddedResources::namedResourceList)
        {
            int size = 0;
            const auto* data = EmbeddedResources::findResource (name, size);
            ASSERT_NE (data, nullptr);

            // The whole resource, stored contiguously as the table gives it.
            EXPECT_NE (std::search (begin, end, data, data + size), end) << name;
        }
    }
}
