#include "plugin/SavedState.h"

#include "plugin/PluginIdentity.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

namespace
{
bool equalsIgnoringAsciiCase (const juce::String& a, const char* b)
{
    auto p = a.getCharPointer();

    for (;; ++b)
    {
        auto ca = p.getAndAdvance();
        auto cb = (juce::juce_wchar) (unsigned char)*b;

        if (ca >= 'A' && ca <= 'Z')
            ca += 'a' - 'A';

        if (cb >= 'A' && cb <= 'Z')
            cb += 'a' - 'A';

        if (ca != cb)
            return false;

        if (ca == 0)
            return true;
    }
}

// A saved state is a root with two empty child elements and their attributes. The framework's
// parser is unsafe on several other constructs, so only that shape reaches it:
// - a processing instruction followed by text inside an element sends it into an endless loop;
// - an entity declared in a DTD whose text names another entity recurses until the stack is gone;
// - it descends one call per nested element, so deep nesting overflows the stack too.
// Allowed: whitespace, an XML declaration at the very start, comments, start and end tags with
// quoted attribute values, in which the five predefined entities and character references may
// stand. Refused: a DTD or CDATA section, any other processing instruction, text outside the tags,
// any other entity reference, '<' inside a value, more than maxElements elements. Whatever follows
// the root's end is never parsed and is not looked at.
constexpr int maxElements = 256;

class DocumentShapeCheck
{
public:
    DocumentShapeCheck (const unsigned char* textToCheck, int numBytes)
        : text (textToCheck)
    {
        // The framework reads the text as a zero-terminated string: it sees nothing past a zero.
        while (size < numBytes && text[size] != 0)
            ++size;
    }

    bool isPlainDocument()
    {
        skipWhitespace();

        if (startsWith ("<?xml") && !skipPast ("?>"))
            return false;

        int depth = 0;
        int elements = 0;

        for (;;)
        {
            skipWhitespace();

            if (pos >= size)
                return depth == 0 && elements > 0;

            if (text[pos] != '<')
                return false; // text, entity references included

            if (startsWith ("<!--"))
            {
                // The parser looks for the end after the opening: "<!-->" opens a comment.
                pos += 4;

                if (!skipPast ("-->"))
                    return false;

                continue;
            }

            if (startsWith ("<!") || startsWith ("<?"))
                return false; // DTD, CDATA or processing instruction

            if (startsWith ("</"))
            {
                if (!skipPast (">") || --depth < 0)
                    return false;
            }
            else
            {
                bool isEmpty = false;

                if (++elements > maxElements || !skipStartTag (isEmpty))
                    return false;

                if (!isEmpty)
                    ++depth;
            }

            if (depth == 0)
                return true;
        }
    }

private:
    bool startsWith (const char* token) const
    {
        const auto length = (int)std::strlen (token);
        return size - pos >= length && std::memcmp (text + pos, token, (size_t)length) == 0;
    }

    bool skipPast (const char* token)
    {
        for (; pos < size; ++pos)
            if (startsWith (token))
            {
                pos += (int)std::strlen (token);
                return true;
            }

        return false;
    }

    void skipWhitespace()
    {
        while (pos < size &&
               (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n'))
            ++pos;
    }

    // From '<' to the closing '>', with the attribute values in single or double quotes.
    bool skipStartTag (bool& isEmpty)
    {
        for (++pos; pos < size; ++pos)
        {
            const auto c = text[pos];

            if (c == '>')
            {
                isEmpty = text[pos - 1] == '/';
                ++pos;
                return true;
            }

            if (c == '<' || c == '&')
                return false;

            if ((c == '"' || c == '\'') && !skipQuotedValue (c))
                return false;
        }

        return false;
    }

    // From the opening quote to the closing one (pos is left on it).
    bool skipQuotedValue (unsigned char quote)
    {
        for (++pos; pos < size; ++pos)
        {
            const auto c = text[pos];

            if (c == quote)
                return true;

            if (c == '<' || (c == '&' && !skipReference()))
                return false;
        }

        return false;
    }

    // From '&' to its ';' (pos is left on it): one of the five predefined entities or a character
    // reference to a Unicode scalar value other than 0.
    bool skipReference()
    {
        for (auto* name : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"})
            if (startsWith (name))
            {
                pos += (int)std::strlen (name) - 1;
                return true;
            }

        const bool hex = startsWith ("&#x");

        if (!hex && !startsWith ("&#"))
            return false;

        pos += hex ? 3 : 2;
        const int firstDigit = pos;
        juce::uint32 codePoint = 0;

        for (; pos < size && text[pos] != ';'; ++pos)
        {
            const int digit = hex ? juce::CharacterFunctions::getHexDigitValue (text[pos])
                                  : (text[pos] >= '0' && text[pos] <= '9' ? text[pos] - '0' : -1);

            // Eight digits hold any code point with leading zeros to spare; the framework's own
            // reader stops at fewer.
            if (digit < 0 || pos - firstDigit >= 8)
                return false;

            codePoint = codePoint * (hex ? 16u : 10u) + (juce::uint32)digit;
        }

        return pos < size && pos > firstDigit && codePoint != 0 && codePoint <= 0x10ffff &&
               !(codePoint >= 0xd800 && codePoint <= 0xdfff);
    }

    const unsigned char* text;
    int size = 0;
    int pos = 0;
};

// Strict UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing above
// U+10FFFF, no sequence cut off at the end. The framework's parser steps over a malformed lead
// byte by as many bytes as the byte announces, which can carry it past the end of the text.
bool isWellFormedUtf8 (const unsigned char* text, int numBytes)
{
    for (int i = 0; i < numBytes;)
    {
        const unsigned c = text[i];

        if (c < 0x80)
        {
            ++i;
            continue;
        }

        int extra = 0;
        juce::uint32 codePoint = 0;

        if (c >= 0xc2 && c <= 0xdf)
            extra = 1, codePoint = c & 0x1f;
        else if (c >= 0xe0 && c <= 0xef)
            extra = 2, codePoint = c & 0x0f;
        else if (c >= 0xf0 && c <= 0xf4)
            extra = 3, codePoint = c & 0x07;
        else
            return false;

        if (numBytes - i <= extra)
            return false;

        for (int k = 1; k <= extra; ++k)
        {
            const unsigned next = text[i + k];

            if ((next & 0xc0) != 0x80)
                return false;

            codePoint = (codePoint << 6) | (next & 0x3f);
        }

        if ((extra == 2 && codePoint < 0x800) ||
            (extra == 3 && (codePoint < 0x10000 || codePoint > 0x10ffff)) ||
            (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        i += extra + 1;
    }

    return true;
}

// The checks of the framework's reader (size, magic, length above 0), then the two above on the
// bytes that it would parse: the first min (length, size - 8) after the header.
bool isSafeToParse (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return false;

    const auto* bytes = static_cast<const unsigned char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != RozSavedState::magic)
        return false;

    const auto declared = (juce::int32)juce::ByteOrder::littleEndianInt (bytes + 4);

    if (declared <= 0)
        return false;

    const int numBytes = juce::jmin (sizeInBytes - 8, (int)declared);
    return isWellFormedUtf8 (bytes + 8, numBytes) &&
           DocumentShapeCheck (bytes + 8, numBytes).isPlainDocument();
}

// The framework's number conversion, except that it gathers an exponent's digits in an int and
// overflows (undefined behaviour) on one of ten digits or more. Such an exponent is far beyond
// the range of a double: the value is then infinite or zero, with the mantissa's sign.
double readNumber (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    bool nonZeroMantissa = false, anyDigit = false;

    for (bool pointSeen = false;; ++p)
    {
        if (p.isDigit())
            anyDigit = true, nonZeroMantissa = nonZeroMantissa || *p != '0';
        else if (*p == '.' && !pointSeen)
            pointSeen = true;
        else
            break;
    }

    if (!anyDigit || (*p != 'e' && *p != 'E'))
        return text.getDoubleValue();

    ++p;
    const bool negativeExponent = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    while (*p == '0')
        ++p;

    int exponentDigits = 0;

    for (; p.isDigit(); ++p)
        ++exponentDigits;

    // Up to six digits the framework's sums stay far inside an int.
    if (exponentDigits <= 6)
        return text.getDoubleValue();

    const double magnitude =
        !nonZeroMantissa || negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
    return negative ? -magnitude : magnitude;
}

// First direct child element of the root with this name, letter case ignored (ASCII only).
const juce::XmlElement* findChild (const juce::XmlElement& root, const char* name)
{
    for (auto* child : root.getChildIterator())
        if (!child->isTextElement() && equalsIgnoringAsciiCase (child->getTagName(), name))
            return child;

    return nullptr;
}
} // namespace

juce::String RozSavedState::formatNumber (double value)
{
    std::ostringstream text;
    text.imbue (std::locale::classic());
    text << std::setprecision (20) << value;
    return juce::String (text.str());
}

void RozSavedState::write (const Values& normalised, juce::MemoryBlock& destination)
{
    juce::XmlElement root ("VIZERADI");

    auto* productInfo = root.createNewChildElement ("ProductInfo");
    productInfo->setAttribute ("Product", RozIdentity::savedStateProduct);
    productInfo->setAttribute ("Version", RozIdentity::savedStateVersion);

    auto* settings = root.createNewChildElement ("Settings");

    for (auto& attribute : attributes)
        settings->setAttribute (attribute.name, formatNumber (normalised[(size_t)attribute.parameterIndex]));

    // The framework's copyXmlToBinary would put an XML declaration in front of the text; the
    // saved format has none, so the header is written here, the same way otherwise.
    {
        juce::MemoryOutputStream out (destination, false);
        out.writeInt ((int)magic);
        out.writeInt (0);
        root.writeTo (out, juce::XmlElement::TextFormat().singleLine().withoutHeader());
        out.writeByte (0);
    }

    const auto textLength = (juce::uint32)destination.getSize() - 9;
    auto* bytes = static_cast<juce::uint8*> (destination.getData());

    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = (juce::uint8) (textLength >> (8 * i));
}

std::optional<RozSavedState::Restored> RozSavedState::read (const void* data, int sizeInBytes)
{
    if (!isSafeToParse (data, sizeInBytes))
        return std::nullopt;

    auto document = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

    if (document == nullptr)
        return std::nullopt;

    auto* settings = findChild (*document, "Settings");
    auto* productInfo = findChild (*document, "ProductInfo");

    if (productInfo == nullptr ||
        productInfo->getStringAttribute ("Product") != RozIdentity::savedStateProduct)
        return std::nullopt;

    if (settings == nullptr)
        return std::nullopt;

    Restored restored;

    for (auto& attribute : attributes)
    {
        auto x = settings->hasAttribute (attribute.name)
                     ? readNumber (settings->getStringAttribute (attribute.name))
                     : attribute.missingValue;

        // A value outside 0..1 would set a pot beyond its track (a negative resistance makes the
        // circuit unstable); a value that is not a number sets nothing.
        if (!std::isnan (x))
            restored[(size_t)attribute.parameterIndex] = juce::jlimit (0.0, 1.0, x);
    }

    return restored;
}
