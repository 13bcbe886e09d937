#include "Utf8XmlWriter.h"

#include <cstring>

namespace torvel
{
namespace
{
constexpr const char* newLine = "\r\n";
/** The line length past which the next attribute starts a new line, as the framework's default. */
constexpr std::size_t lineWrapBytes = 60;
constexpr int indentStep = 2;

/** The ASCII characters the framework's writer writes as they are. */
bool isPlainAscii (juce::juce_wchar c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (c != 0 && c < 0x80 && std::strchr (" .,;:-()_+=?!$#@[]/|*%~{}'\\", static_cast<int> (c)) != nullptr);
}

/** A character XML can hold beyond ASCII (the range of XML 1.0's Char production). */
bool isXmlCharacterBeyondAscii (juce::juce_wchar c) noexcept
{
    return (c >= 0x80 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

void appendUtf8 (std::string& out, juce::juce_wchar c)
{
    char bytes[4] {};
    const auto numBytes = juce::CharPointer_UTF8 (bytes).getBytesRequiredFor (c);
    juce::CharPointer_UTF8 (bytes).write (c);
    out.append (bytes, numBytes);
}

/** Text escaped as the framework escapes it, but with characters beyond ASCII as they are. In an
    attribute a line end becomes a reference, as a parser would turn a raw one into a space. */
void appendEscaped (std::string& out, const juce::String& text, bool isAttribute)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (isPlainAscii (c))
            out += static_cast<char> (c);
        else if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '<')
            out += "&lt;";
        else if ((c == '\n' || c == '\r') && ! isAttribute)
            out += static_cast<char> (c);
        else if (isXmlCharacterBeyondAscii (c))
            appendUtf8 (out, c);
        else
            out += "&#" + std::to_string (static_cast<juce::uint32> (c)) + ";";
    }
}

void appendAttribute (std::string& out, const juce::XmlElement& element, int index)
{
    out += ' ';
    out += element.getAttributeName (index).toStdString();
    out += "=\"";
    appendEscaped (out, element.getAttributeValue (index), true);
    out += '"';
}

/** One element as the framework's writeElementAsText writes it at indentation (-1: one line). */
void appendElement (std::string& out, const juce::XmlElement& element, int indentation)
{
    if (indentation >= 0)
        out.append (static_cast<std::size_t> (indentation), ' ');

    if (element.isTextElement())
    {
        appendEscaped (out, element.getText(), false);
        return;
    }

    const auto tag = element.getTagName().toStdString();
    out += '<';
    out += tag;
    const auto attributeIndent = static_cast<std::size_t> (juce::jmax (0, indentation)) + tag.size() + 1;
    std::size_t lineBytes = 0;
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        if (lineBytes > lineWrapBytes && indentation >= 0)
        {
            out += newLine;
            out.append (attributeIndent, ' ');
            lineBytes = 0;
        }
        const auto start = out.size();
        appendAttribute (out, element, i);
        lineBytes += out.size() - start;
    }

    if (element.getNumChildElements() == 0)
    {
        out += "/>";
        return;
    }

    out += '>';
    bool lastWasText = false;
    for (const auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        if (child->isTextElement())
        {
            appendEscaped (out, child->getText(), false);
            lastWasText = true;
            continue;
        }
        if (indentation >= 0 && ! lastWasText)
            out += newLine;
        appendElement (out, *child, lastWasText ? 0 : (indentation + (indentation >= 0 ? indentStep : 0)));
        lastWasText = false;
    }
    if (indentation >= 0 && ! lastWasText)
    {
        out += newLine;
        out.append (static_cast<std::size_t> (indentation), ' ');
    }
    out += "</" + tag + ">";
}
} // namespace

std::string Utf8XmlWriter::document (const juce::XmlElement& root)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    out += newLine;
    out += newLine;
    appendElement (out, root, 0);
    out += newLine;
    return out;
}

std::string Utf8XmlWriter::startTag (const juce::XmlElement& element, bool isEmpty)
{
    std::string out = "<" + element.getTagName().toStdString();
    for (int i = 0; i < element.getNumAttributes(); ++i)
        appendAttribute (out, element, i);
    out += isEmpty ? "/>" : ">";
    return out;
}
} // namespace torvel
