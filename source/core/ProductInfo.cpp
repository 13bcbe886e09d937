#include "ProductInfo.h"

ProductInfo::ProductInfo (const juce::String& product, const juce::String& company)
    : productName (product.removeCharacters (" "))
    , companyName (company.removeCharacters (" "))
{
}
