// Checks the committed editor pictures: PNG signature, header fields, the
// chunks that say palette or not, transparency or not, and the frame layout.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// What readPng found before it stopped. The defaults describe a file in which nothing was
// recognised, so an early return needs no clean-up.
struct PngInfo
{
    bool signatureOk = false;
    bool headerFirst = false;
    uint32_t width = 0, height = 0;
    // -1 cannot come from a header byte, so it marks a header that was not read.
    int bitDepth = -1, colourType = -1, compression = -1, filter = -1, interlace = -1;
    bool hasPalette = false, hasTransparency = false, hasImageData = false, hasEnd = false;
    // These start true and mean something only when the matching chunk was seen, so check
    // hasPalette or hasTransparency along with them.
    bool paletteBeforeData = true, transparencyAfterPalette = true;
    uint32_t paletteEntries = 0;
    bool chunksComplete = false;
};

// The caller must make sure that four bytes exist from at onwards. The bytes 00 00 01 A4 give 256
// + 164 = 420.
uint32_t readBigEndian (const std::vector<uint8_t>& bytes, size_t at)
{
    return (uint32_t (bytes[at]) << 24) | (uint32_t (bytes[at + 1]) << 16) | (uint32_t (bytes[at + 2]) << 8) |
           uint32_t (bytes[at + 3]);
}

PngInfo readPng (const std::string& path)
{
    PngInfo info;
    std::ifstream in (path, std::ios::binary);
    const std::vector<uint8_t> bytes ((std::istreambuf_iterator<char> (in)),
                                      std::istreambuf_iterator<char>());

    static const std::array<uint8_t, 8> signature{0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    if (bytes.size() < signature.size() || !std::equal (signature.begin(), signature.end(), bytes.begin()))
        return info;
    info.signatureOk = true;

    size_t at = signature.size();
    bool first = true;
    // Twelve bytes is the smallest chunk: four each for length, type and checksum, with no data.
    while (at + 12 <= bytes.size())
    {
        const uint32_t length = readBigEndian (bytes, at);
        const std::string type (bytes.begin() + long (at + 4), bytes.begin() + long (at + 8));
        const size_t data = at + 8;
        // The length comes from the file, so it is checked against the bytes present before any
        // chunk data is read. The 4 covers the checksum, which is skipped and not verified.
        if (data + length + 4 > bytes.size())
            return info; // truncated chunk

        // An IHDR of any other length is passed over, leaving the header fields at their defaults.
        if (type == "IHDR" && length == 13)
        {
            info.headerFirst = first;
            info.width = readBigEndian (bytes, data);
            info.height = readBigEndian (bytes, data + 4);
            info.bitDepth = bytes[data + 8];
            info.colourType = bytes[data + 9];
            info.compression = bytes[data + 10];
            info.filter = bytes[data + 11];
            info.interlace = bytes[data + 12];
        }
        else if (type == "PLTE")
        {
            info.hasPalette = true;
            // Each palette entry takes three bytes, so a length of 768 gives 256 entries.
            info.paletteEntries = length / 3;
            info.paletteBeforeData = !info.hasImageData;
        }
        else if (type == "tRNS")
        {
            info.hasTransparency = true;
            // True only if a palette came before this chunk and no image data has been seen yet.
            info.transparencyAfterPalette = info.hasPalette && !info.hasImageData;
        }
        else if (type == "IDAT")
        {
            info.hasImageData = true;
        }
        else if (type == "IEND")
        {
            info.hasEnd = true;
            // The end chunk must finish exactly at the end of the file; trailing bytes leave this
            // false.
            info.chunksComplete = (data + length + 4 == bytes.size());
            break;
        }
        first = false;
        // Steps over data and checksum to the next length field. An empty chunk still advances by
        // 12, so the loop always ends.
        at = data + length + 4;
    }
    return info;
}

enum class Kind
{
    opaquePalette,
    transparentPalette,
    rgba
};

struct ExpectedImage
{
    const char* file;
    uint32_t width, height, frames, frameHeight;
    Kind kind;
};

// Frames are stacked vertically, so height must equal frames times frameHeight: the knob has 81 *
// 80 = 6480 and the input meter 101 * 8 = 808.
const ExpectedImage images[] = {
    {"background.png", 420, 300, 1, 300, Kind::opaquePalette},
    {"knob.png", 80, 6480, 81, 80, Kind::transparentPalette},
    {"input_meter.png", 184, 808, 101, 8, Kind::transparentPalette},
    {"quality_switch.png", 32, 64, 2, 32, Kind::transparentPalette},
    {"led.png", 27, 54, 2, 27, Kind::rgba},
    {"footswitch.png", 80, 160, 2, 80, Kind::transparentPalette},
};
} // namespace

TEST (ImageFiles, HeadersMatchTheFilmStripTable)
{
    for (const auto& expected : images)
    {
        SCOPED_TRACE (expected.file);
        const PngInfo png = readPng (std::string (ROZ_SOURCE_DIR "/editor/images/") + expected.file);

        // Without a signature the other fields hold only defaults, so the test ends here and later
        // images are not checked.
        ASSERT_TRUE (png.signatureOk);
        EXPECT_TRUE (png.headerFirst);
        EXPECT_TRUE (png.hasImageData);
        EXPECT_TRUE (png.hasEnd);
        EXPECT_TRUE (png.chunksComplete);

        EXPECT_EQ (png.width, expected.width);
        EXPECT_EQ (png.height, expected.height);
        // Checks the strip layout on top of the plain height, so a table row whose own numbers
        // disagree fails as well.
        EXPECT_EQ (png.height, expected.frames * expected.frameHeight);
        EXPECT_EQ (png.bitDepth, 8);
        EXPECT_EQ (png.compression, 0);
        EXPECT_EQ (png.filter, 0);
        EXPECT_EQ (png.interlace, 0);

        switch (expected.kind)
        {
            case Kind::opaquePalette:
                EXPECT_EQ (png.colourType, 3);
                EXPECT_TRUE (png.hasPalette);
                EXPECT_EQ (png.paletteEntries, 256u);
                EXPECT_FALSE (png.hasTransparency);
                break;
            case Kind::transparentPalette:
                EXPECT_EQ (png.colourType, 3);
                EXPECT_TRUE (png.hasPalette);
                EXPECT_TRUE (png.hasTransparency);
                EXPECT_TRUE (png.transparencyAfterPalette);
                break;
            case Kind::rgba:
                EXPECT_EQ (png.colourType, 6);
                EXPECT_FALSE (png.hasTransparency); // alpha lives in the pixels
                break;
        }
        // Applies to every kind, since an RGBA picture may also carry a palette as a suggestion.
        if (png.hasPalette)
        {
            EXPECT_TRUE (png.paletteBeforeData);
            EXPECT_GE (png.paletteEntries, 1u);
            EXPECT_LE (png.paletteEntries, 256u);
        }
    }
}

TEST (ImageFiles, ReaderRejectsWhatIsNotAPng)
{
    // A file that cannot be opened yields no bytes and fails the size check; the source file below
    // is long enough but starts with other bytes.
    EXPECT_FALSE (readPng (ROZ_SOURCE_DIR "/editor/images/no-such-file.png").signatureOk);
    EXPECT_FALSE (readPng (ROZ_SOURCE_DIR "/tests/editor/ImageFilesTest.cpp").signatureOk);
}
