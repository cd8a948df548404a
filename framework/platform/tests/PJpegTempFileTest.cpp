/*
 * Checks the codec's temporary file by writing through the stream, reading the bytes back and
 * closing it. The matching names in the temporary folder are listed before and after, so files
 * that were there already do not matter.
 */
#include "PJpegTempFile.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The names of the codec temporary files ("lib*.tmp") in the temporary folder.
std::set<std::u16string> CodecTempFiles()
{
    WCHAR folder[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, folder);
    std::u16string pattern(reinterpret_cast<const char16_t*>(folder), length);
    pattern += u"lib*.tmp";
    std::set<std::u16string> names;
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(reinterpret_cast<LPCWSTR>(pattern.c_str()), &entry);
    // No match gives an empty set.
    if (find == INVALID_HANDLE_VALUE) return names;
    do names.insert(reinterpret_cast<const char16_t*>(entry.cFileName));
    while (FindNextFileW(find, &entry));
    FindClose(find);
    return names;
}

TEST(PJpegTempFileTest, EmptyReadWriteFileThatVanishesWhenClosed)
{
    const std::set<std::u16string> before = CodecTempFiles();
    FILE* stream = jpeg_open_temp_file();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(std::ftell(stream), 0L);
    const char data[] = "codec scratch data\n\x01\x02";
    ASSERT_EQ(std::fwrite(data, 1, sizeof data, stream), sizeof data);
    // C requires repositioning between writing and reading on one stream.
    std::rewind(stream);
    char back[sizeof data] = {};
    ASSERT_EQ(std::fread(back, 1, sizeof back, stream), sizeof back);
    // Lengths are passed so that the closing zero is compared too.
    EXPECT_EQ(std::string(back, sizeof back), std::string(data, sizeof data));
    EXPECT_EQ(std::fclose(stream), 0);
    EXPECT_EQ(CodecTempFiles(), before);
}

} // namespace
