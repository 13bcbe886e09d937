#pragma once

#include <juce_core/juce_core.h>

/** Identity of the product and its maker as the file-touching services use it: both names with
    every space removed. Message thread, or any thread that owns its own copy. */
struct ProductInfo
{
    ProductInfo (const juce::String& product, const juce::String& company);

    juce::String productName;
    juce::String companyName;
};
