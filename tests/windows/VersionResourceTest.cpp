// Reads the plug-in DLL's version resource back the way Windows does (Explorer's file properties,
// a host's plug-in scanner): the fixed file information, the translation table and the US-English
// string table.
//
// Usage: dll_version_test <plug-in DLL> [gtest options]

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Set by main before any test runs; both the fixture and the storage test open the DLL through it.
std::wstring dllPath;

// Loads the whole version block afresh for each test. The ASSERTs in SetUp stop a test before its
// body when the block can't be read.
class VersionResource : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW (dllPath.c_str(), &ignored);
        ASSERT_GT (size, 0u) << "no version resource, error " << GetLastError();
        data.resize (size);
        ASSERT_TRUE (GetFileVersionInfoW (dllPath.c_str(), 0, size, data.data()));
    }

    // The value under `path`, and its length as VerQueryValue reports it.
    const void* query (const wchar_t* path, UINT& length)
    {
        void* value = nullptr;
        length = 0;
        // The returned pointer points into data and owns nothing, so it is valid only while the
        // fixture lives and data is not resized.
        return VerQueryValueW (data.data(), path, &value, &length) ? value : nullptr;
    }

    std::wstring queryString (const wchar_t* name)
    {
        // The key is hexadecimal: language 0409, US English, then code page 04e4, which is 1252.
        const std::wstring path = std::wstring (L"\\StringFileInfo\\040904e4\\") + name;
        UINT length = 0;
        auto* text = static_cast<const wchar_t*> (query (path.c_str(), length));
        // A string that is present but empty comes back as "", so "<missing>" marks only a failed
        // lookup.
        return text != nullptr ? std::wstring (text) : std::wstring (L"<missing>");
    }

    std::vector<unsigned char> data;
};

// Cuts each wide character to one char, which keeps ASCII intact, so that gtest prints readable
// text on a mismatch.
std::string narrow (const std::wstring& text)
{
    return std::string (text.begin(), text.end());
}
} // namespace

TEST_F (VersionResource, FixedFileInformation)
{
    UINT length = 0;
    auto* info = static_cast<const VS_FIXEDFILEINFO*> (query (L"\\", length));
    ASSERT_NE (info, nullptr);
    ASSERT_EQ (length, sizeof (VS_FIXEDFILEINFO));

    // The signature marks a genuine VS_FIXEDFILEINFO, so it is checked before the other fields.
    EXPECT_EQ (info->dwSignature, 0xfeef04bdu);
    // File version 2.1.0.0, product version 0.0.0.0.
    EXPECT_EQ (info->dwFileVersionMS, 0x00020001u);
    // Each half packs two 16-bit parts: 0x00020001 above is 2 and 1, and this one holds the last
    // two, 0 and 0.
    EXPECT_EQ (info->dwFileVersionLS, 0x00000000u);
    EXPECT_EQ (info->dwProductVersionMS, 0u);
    EXPECT_EQ (info->dwProductVersionLS, 0u);
    EXPECT_EQ (info->dwFileFlags, 0u);
    EXPECT_EQ (info->dwFileOS, 0u);
    EXPECT_EQ (info->dwFileType, 0u);
    EXPECT_EQ (info->dwFileSubtype, 0u);
}

TEST_F (VersionResource, OneTranslationUsEnglishUtf8)
{
    // Mirrors one entry of the table in memory: two 16-bit words, language first.
    struct Translation
    {
        WORD language;
        WORD codePage;
    };

    UINT length = 0;
    auto* translations = static_cast<const Translation*> (query (L"\\VarFileInfo\\Translation", length));
    ASSERT_NE (translations, nullptr);
    // An entry takes 4 bytes, so this length proves there is exactly one; two would give 8.
    ASSERT_EQ (length, sizeof (Translation));
    EXPECT_EQ (translations[0].language, 0x0409);
    EXPECT_EQ (translations[0].codePage, 65001);
}

TEST_F (VersionResource, UsEnglishStringTable)
{
    const struct
    {
        const wchar_t* name;
        const wchar_t* value;
    } cases[] = {
        {L"CompanyName", L"VIZ Eradi"}, {L"FileDescription", L"ROZ"},  {L"FileVersion", L"2.1.0"},
        {L"ProductName", L"ROZ"},       {L"ProductVersion", L"2.1.0"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (narrow (queryString (c.name)), narrow (c.value)) << narrow (c.name);

    // Nothing beyond the five strings.
    for (auto* absent : {L"LegalCopyright", L"InternalName", L"OriginalFilename", L"Comments"})
        EXPECT_EQ (narrow (queryString (absent)), "<missing>") << narrow (absent);
}

// The resource itself is stored under US English, the language of its string table.
TEST (VersionResourceStorage, OneUsEnglishVersionResource)
{
    // Mapped as data, the DLL runs none of its code and needs none of its dependencies.
    HMODULE module = LoadLibraryExW (dllPath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE (module, nullptr);
    EXPECT_NE (FindResourceExW (module, MAKEINTRESOURCEW (16), MAKEINTRESOURCEW (1),
                                MAKELANGID (LANG_ENGLISH, SUBLANG_ENGLISH_US)),
               nullptr);

    int count = 0;
    // The callback captures nothing, so it converts to a plain function pointer, and the counter
    // travels through the LONG_PTR argument. Returning TRUE continues the enumeration; FALSE would
    // end it at the first name and hide a second.
    EnumResourceNamesW (
        module, MAKEINTRESOURCEW (16),
        [] (HMODULE, LPCWSTR, LPWSTR, LONG_PTR counter) -> BOOL
        {
            ++*reinterpret_cast<int*> (counter);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR> (&count));
    EXPECT_EQ (count, 1);
    FreeLibrary (module);
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // InitGoogleTest has already removed its own options from argv, so the DLL path is argv[1]
    // wherever those options stood.
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <plug-in DLL> [gtest options]\n", argv[0]);
        return 2;
    }

    const std::string path = argv[1];
    dllPath.assign (path.begin(), path.end());
    return RUN_ALL_TESTS();
}
