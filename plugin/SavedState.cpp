#include "plugin/SavedState.h"

#include "plugin/PluginIdentity.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <iomanip>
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

// The framework's XML parser descends one call per nested element, so a blob of a few hundred
// kilobytes of "<a><a><a>..." would overflow the calling thread's stack and take the host down.
// The number of element openers ('<' before a name) bounds the nesting depth from above.
constexpr int maxElements = 256;

bool hasFewElements (const unsigned char* text, int numBytes)
{
    int openers = 0;

    for (int i = 0; i + 1 < numBytes; ++i)
        if (text[i] == '<' && text[i + 1] != '/' && text[i + 1] != '!' && text[i + 1] != '?')
            if (++openers > maxElements)
                return false;

    return true;
}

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
    return hasFewElements (bytes + 8, numBytes) && isWellFormedUtf8 (bytes + 8, numBytes);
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
        auto x = settings->hasAttribute (attribute.name) ? settings->getDoubleAttribute (attribute.name)
                                                         : attribute.missingValue;

        // A value outside 0..1 would set a pot beyond its track (a negative resistance makes the
        // circuit unstable); a value that is not a number sets nothing.
        if (!std::isnan (x))
            restored[(size_t)attribute.parameterIndex] = juce::jlimit (0.0, 1.0, x);
    }

    return restored;
}
