#include "PresetMetadataRewrite.h"

#include "../core/Utf8XmlWriter.h"
#include "PresetMetadataFile.h"

namespace torvel
{
namespace
{
/** One start tag in the text: where it begins, where it ends (past its ">") and its name. */
struct StartTag
{
    std::size_t start = 0;
    std::size_t end = 0;
    bool isEmpty = false;
    std::string name;
};

bool isNameEnd (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>';
}

/** The start tag at start (text[start] is "<" and a name follows); attribute values may hold
    ">", so quotes are followed. The text has passed the reader's check, so the tag is closed. */
StartTag readStartTag (const std::string& text, std::size_t start)
{
    StartTag tag;
    tag.start = start;
    auto p = start + 1;
    while (p < text.size() && ! isNameEnd (text[p]))
        ++p;
    tag.name = text.substr (start + 1, p - start - 1);
    char quote = 0;
    for (; p < text.size(); ++p)
    {
        const char c = text[p];
        if (quote != 0)
            quote = c == quote ? 0 : quote;
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '>')
            break;
    }
    tag.isEmpty = p > start && text[p - 1] == '/';
    tag.end = juce::jmin (p + 1, text.size());
    return tag;
}

/** Moves past the construct at p that ends with terminator; false when it never ends. */
bool skipPast (const std::string& text, std::size_t& p, const char* terminator)
{
    const auto found = text.find (terminator, p);
    if (found == std::string::npos)
        return false;
    p = found + std::char_traits<char>::length (terminator);
    return true;
}

/** Comments, processing instructions and CDATA sections at p: skipped. Nothing else is. */
bool skipNonElement (const std::string& text, std::size_t& p, bool& failed)
{
    if (text.compare (p, 4, "<!--") == 0)
        failed = ! skipPast (text, p, "-->");
    else if (text.compare (p, 9, "<![CDATA[") == 0)
        failed = ! skipPast (text, p, "]]>");
    else if (text.compare (p, 2, "<?") == 0)
        failed = ! skipPast (text, p, "?>");
    else
        return false;
    return true;
}

/** Where the root's first metadata child starts and ends, or where the root closes. */
struct Places
{
    StartTag root;
    std::optional<StartTag> metadata;
    std::size_t rootEnd = std::string::npos;
};

std::optional<Places> findPlaces (const std::string& text)
{
    Places places;
    std::size_t p = 0;
    bool failed = false;
    for (;;)
    {
        p = text.find ('<', p);
        if (p == std::string::npos)
            return std::nullopt;
        if (! skipNonElement (text, p, failed))
            break;
        if (failed)
            return std::nullopt;
    }
    places.root = readStartTag (text, p);
    if (places.root.isEmpty)
        return places;

    int depth = 1;
    p = places.root.end;
    while ((p = text.find ('<', p)) != std::string::npos)
    {
        if (skipNonElement (text, p, failed))
        {
            if (failed)
                return std::nullopt;
            continue;
        }
        if (text.compare (p, 2, "</") == 0)
        {
            if (--depth == 0)
            {
                places.rootEnd = p;
                return places;
            }
            p = text.find ('>', p);
            continue;
        }
        const auto tag = readStartTag (text, p);
        if (depth == 1 && PresetMetadataFile::isMetadataTag (juce::String::fromUTF8 (tag.name.data(), static_cast<int> (tag.name.size()))))
        {
            places.metadata = tag;
            return places;
        }
        if (! tag.isEmpty)
            ++depth;
        p = tag.end;
    }
    return std::nullopt;
}
} // namespace

std::optional<std::string> PresetMetadataRewrite::withMetadata (const std::string& text, int rating, const juce::String& tags, const juce::String& author)
{
    const auto document = juce::parseXML (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
    const auto places = findPlaces (text);
    if (document == nullptr || ! places.has_value())
        return std::nullopt;

    PresetMetadataFile::storeMetadata (*document, rating, tags, author);
    const auto* element = PresetMetadataFile::findMetadataElement (*document);
    if (element == nullptr)
        return std::nullopt;

    const std::string lineEnd = text.find ("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::string result;
    if (places->metadata.has_value())
    {
        const auto& tag = *places->metadata;
        result = text.substr (0, tag.start) + Utf8XmlWriter::startTag (*element, tag.isEmpty) + text.substr (tag.end);
    }
    else if (places->root.isEmpty)
    {
        // "<root .../>" opens up to hold the new element.
        const auto& root = places->root;
        result = text.substr (0, root.end - 2) + ">" + lineEnd + "  " + Utf8XmlWriter::startTag (*element, true) + lineEnd + "</" + root.name + ">" + text.substr (root.end);
    }
    else
    {
        // The new element goes on a line of its own where the closing tag starts a line.
        const auto end = places->rootEnd;
        const bool closesOnItsOwnLine = end > 0 && text[end - 1] == '\n';
        const auto newTag = Utf8XmlWriter::startTag (*element, true);
        result = text.substr (0, end) + (closesOnItsOwnLine ? "  " + newTag + lineEnd : newTag) + text.substr (end);
    }

    if (result.compare (0, 5, "<?xml") != 0)
        result = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + lineEnd + result;
    return result;
}
} // namespace torvel
