#pragma once

#include <cstddef>

namespace torvel
{
/** Whether UTF-8 text (without a byte-order mark) is one complete XML document of the plain form
    this product writes, and so one that JUCE's XML parser reads exactly as written. Accepted:
    comments and processing instructions around the root element; elements with attributes in
    quotes; text, character references, the five predefined entities, comments and CDATA sections
    inside elements. Refused: anything else that begins with "<!" (DOCTYPE, ENTITY and other
    declarations), any other entity reference (JUCE would look it up in a DTD, expand it again and
    again, read files it names, or silently turn an unknown one into its name), processing
    instructions inside an element (JUCE loops for ever on one followed by text), text that is
    not strict UTF-8 (overlong forms, surrogates), control characters, duplicate attributes, a
    root or element that is not closed, a closing tag that names another element, anything
    after the root but comments, processing instructions and white space, and elements nested
    deeper than maxDepth (the root is depth 1). The check reads
    the text once, from start to end, without recursion, so neither a deep nor a long document
    can exhaust the stack here. Any thread. */
bool isPlainXmlDocument (const char* utf8, std::size_t numBytes, int maxDepth);
} // namespace torvel
