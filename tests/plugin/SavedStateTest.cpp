/*
 * Checks the reader and writer of the saved state directly, without a processor. Writing is
 * compared byte for byte with a blob assembled here; reading is tested through makeBlob(), which
 * wraps a text in header and closing zero, and mostly through readText() on top of it. The reader
 * has two levels of outcome: a blob it refuses gives no result at all, while an accepted one gives
 * an optional value per parameter. Many of the refused texts are ones on which the framework's XML
 * parser would crash, hang or read the wrong document, so returning at all is part of what they
 * test.
 */
#include "plugin/SavedState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
// The attribute order matters because the blob is compared byte for byte. It is not the order of
// the Values arrays: Blend is written before Presence here, but sits at index 6, just before
// Bypass and Quality, in the arrays.
constexpr const char* newInstanceText =
    "<VIZERADI><ProductInfo Product=\"ROZ\" Version=\"2.1\"/><Settings Input=\"0.5\" Output=\"0.5\" "
    "Drive=\"0.5\" Bass=\"0.5\" Treble=\"0.5\" Blend=\"0\" Presence=\"0.5\" Bypass=\"0\" Quality=\"0\"/>"
    "</VIZERADI>";

// Normalised values of a new instance, by parameter index.
const RozSavedState::Values newInstanceValues{0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.0, 0.0, 0.0};

// A blob around `text`, with the given length field (the text's size when negative is not asked).
std::vector<unsigned char> makeBlob (const std::string& text, long long lengthField = -1)
{
    // The default of -1 stands for the true size, so a negative length field has to be passed as
    // its 32-bit pattern: 0x80000000 is stored as is and is negative when read as a signed int.
    const auto length = (juce::uint32) (lengthField < 0 ? (long long)text.size() : lengthField);
    std::vector<unsigned char> blob{0x56, 0x43, 0x32, 0x21};

    // Lowest byte first, independent of the machine's byte order: 183 becomes b7 00 00 00.
    for (int i = 0; i < 4; ++i)
        blob.push_back ((unsigned char)(length >> (8 * i)));

    blob.insert (blob.end(), text.begin(), text.end());
    blob.push_back (0);
    return blob;
}

// The length field is always right here, so a refusal comes from the text alone.
std::optional<RozSavedState::Restored> readText (const std::string& text)
{
    const auto blob = makeBlob (text);
    return RozSavedState::read (blob.data(), (int)blob.size());
}

// The attributes are inserted without escaping, which lets the tests place broken references or a
// bare '<' inside a value.
std::string settingsDocument (const std::string& settingsAttributes)
{
    return "<VIZERADI><ProductInfo Product=\"ROZ\" Version=\"2.1\"/><Settings " + settingsAttributes +
           "/></VIZERADI>";
}
} // namespace

TEST (SavedState, NewInstanceBlobIsExactly192Bytes)
{
    juce::MemoryBlock block;
    block.setSize (1000, true); // the block's earlier contents are replaced
    RozSavedState::write (newInstanceValues, block);

    const auto expected = makeBlob (newInstanceText);
    ASSERT_EQ (expected.size(), 192u);
    ASSERT_EQ (block.getSize(), 192u);
    EXPECT_EQ (0, std::memcmp (block.getData(), expected.data(), expected.size()));

    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    // The length field covers the text only: 192 bytes less the 8 of the header and the closing
    // zero.
    EXPECT_EQ (bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (bytes[7] << 24), 183);
    EXPECT_EQ (bytes[191], 0);
}

// Seventeen significant digits are enough to identify any double, so twenty lose nothing. The
// general form drops trailing zeros and changes to an exponent when the decimal exponent is below
// -4, which is why 0.0001 is written out and 0.00001 is not.
TEST (SavedState, NumberTextIsTwentySignificantDigitsGeneralForm)
{
    EXPECT_EQ (RozSavedState::formatNumber (0.5), "0.5");
    EXPECT_EQ (RozSavedState::formatNumber (0.0), "0");
    EXPECT_EQ (RozSavedState::formatNumber (1.0), "1");
    EXPECT_EQ (RozSavedState::formatNumber (0.55), "0.55000000000000004441");
    EXPECT_EQ (RozSavedState::formatNumber (0.0001), "0.00010000000000000000479");
    EXPECT_EQ (RozSavedState::formatNumber (0.00001), "1.0000000000000000818e-05");

    // Every written value reads back as the same double.
    for (double v : {0.55, 1.0 / 3.0, 0.12345678901234567, 1e-7, 0.99999999999999989})
        EXPECT_EQ (RozSavedState::formatNumber (v).getDoubleValue(), v) << v;
}

TEST (SavedState, WrittenValuesReadBackExactly)
{
    // Values such as 0.1 and 1.0 / 3.0 have no exact binary form, so a writer that rounded to
    // fewer digits would fail the exact comparison below.
    const RozSavedState::Values values{0.1, 0.2, 0.3, 1.0 / 3.0, 0.55, 0.99999, 0.000123, 1.0, 1.0};
    juce::MemoryBlock block;
    RozSavedState::write (values, block);

    const auto restored = RozSavedState::read (block.getData(), (int)block.getSize());
    ASSERT_TRUE (restored.has_value());

    for (size_t i = 0; i < values.size(); ++i)
    {
        // This has to be an ASSERT: the next line dereferences the optional, which is undefined
        // when it is empty.
        ASSERT_TRUE ((*restored)[i].has_value()) << i;
        EXPECT_EQ (*(*restored)[i], values[i]) << i;
    }
}

TEST (SavedState, RefusedBlobsGiveNothing)
{
    const std::string good = newInstanceText;
    const auto whole = makeBlob (good);
    auto badMagic = whole;
    // Only the first byte differs from the good blob, so the magic alone causes the refusal.
    badMagic[0] = 0x57;

    struct Case
    {
        const char* what;
        std::vector<unsigned char> blob;
    };

    // The eight-byte case is a complete header with no text after it. The malformed UTF-8 cases
    // put the bad bytes in different places, one of them after the root's end tag, so the encoding
    // rule covers the whole text and not just the part that is parsed.
    const std::vector<Case> cases{
        {"eight bytes only", std::vector<unsigned char> (whole.begin(), whole.begin() + 8)},
        {"other magic", badMagic},
        {"length field 0", makeBlob (good, 0)},
        {"negative length field", makeBlob (good, 0x80000000LL)},
        {"text that is not XML", makeBlob ("not xml at all")},
        {"unclosed root", makeBlob ("<VIZERADI><ProductInfo Product=\"ROZ\"/><Settings/>")},
        {"no ProductInfo", makeBlob ("<VIZERADI><Settings Input=\"1\"/></VIZERADI>")},
        {"Product in other case",
         makeBlob ("<VIZERADI><ProductInfo Product=\"roz\"/><Settings/></VIZERADI>")},
        {"no Product attribute", makeBlob ("<VIZERADI><ProductInfo product=\"ROZ\"/><Settings/></VIZERADI>")},
        {"no Settings", makeBlob ("<VIZERADI><ProductInfo Product=\"ROZ\"/></VIZERADI>")},
        // Found by the fuzz target: malformed UTF-8 carried the framework's parser past the text.
        {"malformed UTF-8",
         makeBlob ("<VIZERADI><ProductInfo Product=\"ROZ\"/><Settings/></VIZER\xff\xff\xff\xff"
                   "ADI>")},
        {"stray continuation byte",
         makeBlob ("<VIZERADI><ProductInfo Product=\"ROZ\"/><Settings/>\x80</VIZERADI>")},
        {"overlong form",
         makeBlob ("<VIZERADI><ProductInfo Product=\"ROZ\"/><Settings/>\xc0\xaf</VIZERADI>")},
        {"encoded surrogate",
         makeBlob ("<VIZERADI><ProductInfo Product=\"ROZ\"/><Settings/>\xed\xa0\x80</VIZERADI>")},
        {"sequence cut off",
         makeBlob ("<VIZERADI><ProductInfo Product=\"ROZ\"/><Settings/></VIZERADI>\xe2\x82")},
        {"Settings not a direct child",
         makeBlob ("<VIZERADI><ProductInfo Product=\"ROZ\"/><X><Settings/></X></VIZERADI>")},
    };

    for (auto& c : cases)
        EXPECT_FALSE (RozSavedState::read (c.blob.data(), (int)c.blob.size()).has_value()) << c.what;

    // The size is a plausible one, so the null pointer itself must be what is refused.
    EXPECT_FALSE (RozSavedState::read (nullptr, 192).has_value());
}

// Element names match in any letter case, and neither their order, the root's name nor the Version
// matters. The attribute name Product and its value ROZ are still matched exactly, as the refused
// cases above show.
TEST (SavedState, ReaderFindsElementsInAnyCaseAndPlaceUnderAnyRoot)
{
    // Well-formed UTF-8 beyond ASCII is fine.
    EXPECT_TRUE (
        readText ("<VIZERADI note=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb8\"><ProductInfo Product=\"ROZ\"/>"
                  "<Settings/></VIZERADI>")
            .has_value());

    const auto restored = readText ("<Other><settings Input=\"0.25\"/><Extra/><PRODUCTINFO Product=\"ROZ\" "
                                    "Version=\"9\"/></Other>");
    ASSERT_TRUE (restored.has_value());
    // An empty optional never equals a number, so this comparison also proves that the value is
    // present.
    EXPECT_EQ ((*restored)[ParameterIndex::input], 0.25);
}

// The length field is an upper limit, not a promise: with 100000 claimed and 183 characters
// present, the reader stops at the end of the data.
TEST (SavedState, LengthFieldBeyondTheDataReadsWhatIsThere)
{
    const auto blob = makeBlob (newInstanceText, 100000);
    const auto restored = RozSavedState::read (blob.data(), (int)blob.size());
    ASSERT_TRUE (restored.has_value());
    EXPECT_EQ ((*restored)[ParameterIndex::blend], 0.0);
}

TEST (SavedState, MissingAttributesTakeTheReadersValues)
{
    // "input" in other case counts as missing; Blend missing means 0.5 (not its default 0).
    const auto restored = readText (settingsDocument ("input=\"0.1\" Drive=\"0.2\""));
    ASSERT_TRUE (restored.has_value());

    // Only Drive, at index 2, comes from the text. Blend at index 6 is 0.5, whereas Bypass and
    // Quality fall back to 0.
    const RozSavedState::Values expected{0.5, 0.5, 0.2, 0.5, 0.5, 0.5, 0.5, 0.0, 0.0};

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ ((*restored)[i], expected[i]) << i;
}

TEST (SavedState, HostileValuesAreLimitedToTheUnitRangeAndNaNIsLeftOut)
{
    struct Case
    {
        const char* text;
        // Empty means that the document is accepted but this one value is left out, so the caller
        // can keep its current setting. That differs from a missing attribute, which gets a
        // substitute value.
        std::optional<double> expected;
    };

    // 1e400 is too large for a double and is treated like infinity, hence 1. Text that is not a
    // number, such as "abc", reads as 0, but "nan" is left out because limiting it to a range
    // gives no usable number.
    const Case cases[] = {
        {"-3", 0.0},  {"7", 1.0}, {"inf", 1.0},          {"-inf", 0.0},  {"1e400", 1.0},
        {"abc", 0.0}, {"", 0.0},  {"nan", std::nullopt}, {"0.75", 0.75}, {"-1e-300", 0.0},
    };

    for (auto& c : cases)
    {
        const auto restored = readText (settingsDocument (std::string ("Drive=\"") + c.text + "\""));
        ASSERT_TRUE (restored.has_value()) << c.text;
        EXPECT_EQ ((*restored)[ParameterIndex::drive], c.expected) << c.text;
    }
}

TEST (SavedState, DeeplyNestedDocumentIsRefusedWithoutExhaustingTheStack)
{
    // 100000 nested elements overflow an 8 MiB stack in the framework's recursive parser.
    std::string deep;

    for (int i = 0; i < 100000; ++i)
        deep += "<a>";

    // What counts is that the call returns: the nesting has to be noticed before the recursive
    // parser sees the text.
    EXPECT_FALSE (readText (deep).has_value());

    // A document with extra elements up to the bound is still read.
    std::string extras;

    // With the root, ProductInfo and Settings this makes 253 elements, which are read. Doubling
    // the extras below makes 503, which are refused although the nesting is no deeper, so siblings
    // count towards the bound too.
    for (int i = 0; i < 250; ++i)
        extras += "<x/>";

    EXPECT_TRUE (readText ("<VIZERADI>" + extras + "<ProductInfo Product=\"ROZ\"/><Settings/></VIZERADI>")
                     .has_value());
    EXPECT_FALSE (
        readText ("<VIZERADI>" + extras + extras + "<ProductInfo Product=\"ROZ\"/><Settings/></VIZERADI>")
            .has_value());
}

TEST (SavedState, ConstructsThatDefeatTheFrameworksParserAreRefusedPromptly)
{
    const std::string info = "<ProductInfo Product=\"ROZ\" Version=\"2.1\"/>";
    // 0.25 differs from the 0.5 that a missing Input would get, so finding it in the accepted
    // cases proves that this element was really read.
    const std::string settings = "<Settings Input=\"0.25\"/>";

    struct Case
    {
        const char* what;
        std::string text;
    };

    // Each of the first three sent the parser into an endless loop or an endless recursion.
    const Case cases[] = {
        {"processing instruction and text", "<a><?x?>b>"},
        {"processing instruction and text between the elements",
         "<VIZERADI>" + info + "<?x?>text" + settings + "</VIZERADI>"},
        {"entity that names another entity", "<!DOCTYPE VIZERADI [<!ENTITY a \"&xa;\">]><VIZERADI>" + info +
                                                 "<Settings Input=\"&a;\"/></VIZERADI>"},
        {"DTD alone", "<!DOCTYPE VIZERADI><VIZERADI>" + info + settings + "</VIZERADI>"},
        {"processing instruction alone", "<VIZERADI><?x?>" + info + settings + "</VIZERADI>"},
        {"processing instruction before the root", "<?x?><VIZERADI>" + info + settings + "</VIZERADI>"},
        {"text node", "<VIZERADI>" + info + "text" + settings + "</VIZERADI>"},
        {"entity reference as text", "<VIZERADI>" + info + "&amp;" + settings + "</VIZERADI>"},
        {"CDATA section", "<VIZERADI>" + info + "<![CDATA[x]]>" + settings + "</VIZERADI>"},
        {"undeclared entity in a value", settingsDocument ("Input=\"&a;\"")},
        {"predefined entity in other case", settingsDocument ("Input=\"&AMP;\"")},
        {"character reference to 0", settingsDocument ("Input=\"&#0;\"")},
        {"character reference beyond Unicode", settingsDocument ("Input=\"&#x110000;\"")},
        {"character reference to a surrogate", settingsDocument ("Input=\"&#xd800;\"")},
        {"reference without its semicolon", settingsDocument ("Input=\"&#65\"")},
        {"'<' in a value", settingsDocument ("Input=\"<\"")},
        {"unclosed value", "<VIZERADI>" + info + "<Settings Input=\"0.25/></VIZERADI>"},
        // Found by the fuzz target: to the parser the comment runs to the next "-->", so that the
        // document after it is the one read.
        {"comment that opens with \"<!-->\"",
         "<!--><a></a--><VIZERADI>" + info + "<?x?>text" + settings + "</VIZERADI>"},
    };

    // An endless loop in the reader would show here as a test that never finishes, not as a failed
    // expectation.
    for (auto& c : cases)
        EXPECT_FALSE (readText (c.text).has_value()) << c.what;

    // What plain XML may still hold: a declaration, comments, whitespace between the elements,
    // the predefined entities and character references inside values, anything after the root.
    const Case accepted[] = {
        {"declaration and layout", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VIZERADI>\n  " + info +
                                       "\n  " + settings + "\n</VIZERADI>\n"},
        {"comments", "<!-- saved --><VIZERADI><!-- a <?pi?> & text -->" + info + settings + "</VIZERADI>"},
        {"references in values",
         "<VIZERADI note='&amp;&lt;&gt;&quot;&apos;&#65;&#x20AC;'>" + info + settings + "</VIZERADI>"},
        {"after the root", "<VIZERADI>" + info + settings + "</VIZERADI>trailing <?x?> text"},
    };

    // The check for refused constructs ends with the root element, so the processing instruction
    // and text after it do no harm, though the same ones inside it are refused. Comments are
    // skipped whole, which is why one may contain "<?pi?>" and a bare '&'.
    for (auto& c : accepted)
    {
        const auto restored = readText (c.text);
        ASSERT_TRUE (restored.has_value()) << c.what;
        EXPECT_EQ ((*restored)[ParameterIndex::input], 0.25) << c.what;
    }
}

// The size of an exponent cannot be judged by its number of digits. 5e-0000000000000000001 has a
// long exponent that is just -1 and must give 0.5, and 0e99999999999 stays 0 however large its
// exponent is.
TEST (SavedState, NumbersWithExponentsBeyondAnyDoubleAreLimitedLikeInfinityAndZero)
{
    struct Case
    {
        const char* text;
        // A plain double is enough here, because no case is left out as "nan" is in the test of
        // hostile values.
        double expected;
    };

    // The framework's reader overflowed an int on the long exponents.
    const Case cases[] = {
        {"1e99999999999", 1.0},          {"-1e99999999999", 0.0},   {"1e-99999999999", 0.0},
        {"0e99999999999", 0.0},          {"0.5e+99999999999", 1.0}, {"1e0000000000000000000", 1.0},
        {"5e-0000000000000000001", 0.5}, {"1e999999", 1.0},         {"2.5e-1", 0.25},
    };

    for (auto& c : cases)
    {
        const auto restored = readText (settingsDocument (std::string ("Drive=\"") + c.text + "\""));
        ASSERT_TRUE (restored.has_value()) << c.text;
        EXPECT_EQ ((*restored)[ParameterIndex::drive], c.expected) << c.text;
    }
}
