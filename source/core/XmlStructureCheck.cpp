/*
 * Decides whether a text is one complete document by moving a single pointer forward through its
 * bytes. isPlainXmlDocument builds a Scanner, whose document() first rejects unsuitable bytes,
 * then skips what precedes the root, and then calls contentStep until the stack of open element
 * names is empty again. The parsing helpers share the pointer p: on success each leaves it just
 * after what it accepted, and a false result ends the whole check, so nothing rewinds after a
 * failure.
 */
#include "XmlStructureCheck.h"

#include "OutsideText.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace torvel
{
namespace
{
// The largest code point.
constexpr long lastCodePoint = 0x10FFFF;
// Seven digits are enough for the largest code point, 1114111 in decimal, and six for 10FFFF in
// hex. Leading zeros count towards the limit, so "&#00000065;" is refused although its value is
// 65.
constexpr int maxDecimalDigits = 7;
constexpr int maxHexDigits = 6;

bool isNameStart (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

// The ASCII characters JUCE's parser takes into a tag or attribute name. Names are limited to
// ASCII here, so a name never ends where the parser would read on.
bool isNameChar (char c) noexcept
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isControl (char c) noexcept
{
    // Plain char may be signed, and then the bytes of multi-byte UTF-8 characters are negative.
    // Without the cast they would compare below 0x20 and be taken for control characters.
    const auto byte = static_cast<unsigned char> (c);
    return byte < 0x20 && ! isSpace (c);
}

// The gaps between the ranges are the surrogates D800 to DFFF and the two values FFFE and FFFF.
// Zero is excluded too, so "&#0;" is refused.
bool isXmlCharacter (long codePoint) noexcept
{
    return codePoint == 0x9 || codePoint == 0xA || codePoint == 0xD || (codePoint >= 0x20 && codePoint <= 0xD7FF) || (codePoint >= 0xE000 && codePoint <= 0xFFFD) || (codePoint >= 0x10000 && codePoint <= lastCodePoint);
}

int hexDigitValue (char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

class Scanner
{
public:
    Scanner (const char* text, std::size_t numBytes, int depthLimit)
        : p (text)
        , end (text + numBytes)
        , maxDepth (depthLimit)
    {
    }

    bool document()
    {
        // These tests cover the whole text before any parsing. As a zero byte counts as a control
        // character, the '\0' that at() returns can later only mean that the text has ended.
        if (maxDepth < 1 || std::any_of (p, end, isControl) || ! OutsideText::isStrictUtf8 (p, static_cast<std::size_t> (end - p)))
            return false;

        // Requiring a name start after the '<' is what refuses a DOCTYPE before the root, because
        // '!' cannot start a name.
        if (! skipMisc() || ! startsWith ("<") || ! isNameStart (at (1)))
            return false;

        // The views point into the caller's text, so names are compared without being copied. This
        // stack on the heap takes the place of recursion.
        std::vector<std::string_view> open;
        // The stack is empty before the root is read, so the test has to come after the step. A
        // self-closing root such as "<a/>" pushes nothing and ends the loop after one step.
        do
        {
            if (! contentStep (open))
                return false;
        } while (! open.empty());

        return skipMisc() && p == end;
    }

private:
    char at (std::size_t offset) const noexcept
    {
        // Comparing with the bytes left avoids forming a pointer beyond the end of the text.
        return static_cast<std::size_t> (end - p) > offset ? p[offset] : '\0';
    }

    bool startsWith (const char* prefix) const noexcept
    {
        const auto length = std::strlen (prefix);
        return static_cast<std::size_t> (end - p) >= length && std::memcmp (p, prefix, length) == 0;
    }

    /** Moves past the first terminator at or after p + skip; false when there is none. */
    bool skipPast (std::size_t skip, std::string_view terminator) noexcept
    {
        // The caller must already have matched skip bytes with startsWith, or the subtraction
        // would wrap round. Skipping the opening mark keeps its characters out of the terminator:
        // in "<!-->" the search starts at ">", so that comment is not yet closed.
        const std::string_view rest (p + skip, static_cast<std::size_t> (end - p) - skip);
        const auto found = rest.find (terminator);
        if (found == std::string_view::npos)
            return false;

        p += skip + found + terminator.size();
        return true;
    }

    bool skipSpace() noexcept
    {
        const auto* start = p;
        while (p != end && isSpace (*p))
            ++p;
        return p != start;
    }

    /** White space, comments and processing instructions outside the root element. */
    bool skipMisc() noexcept
    {
        for (;;)
        {
            skipSpace();
            if (startsWith ("<!--"))
            {
                if (! skipPast (4, "-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                if (! skipPast (2, "?>"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    bool name (std::string_view& result) noexcept
    {
        const auto* start = p;
        if (p == end || ! isNameStart (*p))
            return false;

        while (p != end && isNameChar (*p))
            ++p;

        result = std::string_view (start, static_cast<std::size_t> (p - start));
        return true;
    }

    /** An entity or character reference at p: the five predefined entities or a character
        reference to a character XML allows. */
    bool reference() noexcept
    {
        for (const char* entity : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
        {
            if (startsWith (entity))
            {
                p += std::strlen (entity);
                return true;
            }
        }

        if (! startsWith ("&#"))
            return false;

        p += 2;
        // Only a lower-case x selects hex. With "&#X41;" the X is read as a decimal digit, which
        // fails.
        const bool isHex = p != end && *p == 'x';
        if (isHex)
            ++p;

        long codePoint = 0;
        int digits = 0;
        for (; p != end && *p != ';'; ++p)
        {
            const int value = isHex ? hexDigitValue (*p) : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
            // The digit count is checked before the value grows, so codePoint stays at or below
            // 9999999 in decimal or FFFFFF in hex and cannot overflow a long. For "&#x41;" it goes
            // 4, then 4 * 16 + 1 = 65.
            if (value < 0 || ++digits > (isHex ? maxHexDigits : maxDecimalDigits))
                return false;

            codePoint = codePoint * (isHex ? 16 : 10) + value;
        }

        // The loop also stops at the end of the text, and "&#;" leaves it without a digit; neither
        // is a reference.
        if (p == end || digits == 0 || ! isXmlCharacter (codePoint))
            return false;

        ++p; // the semicolon
        return true;
    }

    // Expects p at the opening quote. The other kind of quote is ordinary text inside the value,
    // so only the same character closes it.
    bool quotedValue() noexcept
    {
        const char quote = *p++;
        while (p != end && *p != quote)
        {
            if (*p == '&')
            {
                if (! reference())
                    return false;
            }
            else if (*p == '<')
            {
                return false;
            }
            else
            {
                ++p;
            }
        }

        if (p == end)
            return false;

        ++p;
        return true;
    }

    /** The rest of an opening tag after its '<'; tagName and selfClosing describe it. */
    bool openingTag (std::string_view& tagName, bool& selfClosing)
    {
        if (! name (tagName))
            return false;

        std::vector<std::string_view> attributes;
        for (;;)
        {
            // Space is optional before the end of the tag but required before each attribute, so
            // it is noted here and judged once it is known which follows. a="1"b="2" is refused
            // for want of it.
            const bool hadSpace = skipSpace();
            if (startsWith ("/>") || startsWith (">"))
            {
                selfClosing = *p == '/';
                p += selfClosing ? 2 : 1;
                break;
            }

            std::string_view attribute;
            if (! hadSpace || ! name (attribute))
                return false;

            skipSpace();
            if (! startsWith ("="))
                return false;

            ++p;
            skipSpace();
            if (! startsWith ("\"") && ! startsWith ("'"))
                return false;

            if (! quotedValue())
                return false;

            attributes.push_back (attribute);
        }

        // Sorting brings equal names together, so one pass over neighbours finds a duplicate
        // without comparing every pair. The order of the attributes is not needed afterwards.
        std::sort (attributes.begin(), attributes.end());
        return std::adjacent_find (attributes.begin(), attributes.end()) == attributes.end();
    }

    /** One piece of the content of the innermost open element (or the root's opening tag). */
    bool contentStep (std::vector<std::string_view>& open)
    {
        if (p == end)
            return false; // an element left open: the document was cut short

        if (*p == '&')
            return reference();

        if (*p != '<')
        {
            // Text is taken one byte at a time. The bytes of a multi-byte character all lie above
            // 0x7F, so none can be mistaken for '<' or '&'.
            ++p;
            return true;
        }

        if (startsWith ("</"))
        {
            p += 2;
            std::string_view closing;
            // Only the innermost open element may be closed: in "<a><b></a>" the top of the stack
            // is b, so the closing a is refused.
            if (open.empty() || ! name (closing) || closing != open.back())
                return false;

            skipSpace();
            if (! startsWith (">"))
                return false;

            ++p;
            open.pop_back();
            return true;
        }

        if (startsWith ("<!--"))
            return ! open.empty() && skipPast (4, "-->");

        if (startsWith ("<![CDATA["))
            return ! open.empty() && skipPast (9, "]]>");

        // An element: the parser reads each level in a call of its own, so the depth is limited
        // before anything is pushed.
        if (static_cast<int> (open.size()) >= maxDepth)
            return false;

        // Processing instructions and declarations such as "<!ENTITY" get this far as well, and
        // fail in openingTag because '?' and '!' do not start a name.
        ++p;
        std::string_view tagName;
        bool selfClosing = false;
        if (! openingTag (tagName, selfClosing))
            return false;

        if (! selfClosing)
            open.push_back (tagName);

        return true;
    }

    // Never moved back or reset, so a Scanner is good for one call of document().
    const char* p;
    const char* const end;
    const int maxDepth;
};
} // namespace

bool isPlainXmlDocument (const char* utf8, std::size_t numBytes, int maxDepth)
{
    // Null is refused before any pointer arithmetic. A length of 0 needs no test of its own, since
    // document() finds no '<' to begin with.
    if (utf8 == nullptr)
        return false;

    return Scanner (utf8, numBytes, maxDepth).document();
}
} // namespace torvel
