// Named data streams through the Windows file API: the spellings CreateFileW takes, the stream
// list of NtQueryInformationFile, and how streams follow their file through links, copies,
// renames and the reuse of a deleted file's place.
#include "GWineTestSupport.h"
#include "PWin32TestSupport.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using QueryInformationFile = decltype(&NtQueryInformationFile);

// The Windows headers keep the status values apart from the call.
constexpr NTSTATUS cSuccess = 0, cBufferOverflow = NTSTATUS(0x80000005), cInfoLengthMismatch = NTSTATUS(0xC0000004);

class PWin32StreamApiTest : public PWin32FolderTest
{
protected:
    void SetUp() override
    {
        PWin32FolderTest::SetUp();
        if (RunsUnderWine()) GTEST_SKIP() << "Wine makes a file named \"a.txt:x\" beside the file instead of a stream";
    }

    static DWORD CreateResult(const std::u16string& path, DWORD disposition)
    {
        HANDLE file = CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return GetLastError();
        CloseHandle(file);
        return 0;
    }

    /// The stream names NtQueryInformationFile lists, sorted, each with its size.
    static std::vector<std::string> Streams(const std::u16string& path)
    {
        const auto query = reinterpret_cast<QueryInformationFile>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationFile")));
        EXPECT_TRUE(query);
        std::vector<std::string> names;
        HANDLE file = CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (!query || file == INVALID_HANDLE_VALUE) return {"<cannot open>"};
        std::vector<unsigned char> buffer(4096);
        IO_STATUS_BLOCK status = {};
        const NTSTATUS result = query(file, &status, buffer.data(), ULONG(buffer.size()), FileStreamInformation);
        CloseHandle(file);
        EXPECT_EQ(result, cSuccess);
        for (size_t at = 0; status.Information;) {
            const auto* record = reinterpret_cast<const FILE_STREAM_INFORMATION*>(buffer.data() + at);
            std::u16string name(reinterpret_cast<const char16_t*>(record->StreamName), record->StreamNameLength / 2);
            names.push_back(Narrow(name) + "=" + std::to_string(record->StreamSize.QuadPart));
            if (!record->NextEntryOffset) break;
            at += record->NextEntryOffset;
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

using Names = std::vector<std::string>;

TEST_F(PWin32StreamApiTest, SpellingsOfAStream)
{
    const std::u16string file = Path(u"a.txt");
    ASSERT_TRUE(WriteWhole(file, "main"));
    const struct Row { const char16_t* suffix; DWORD disposition; DWORD error; } rows[] = {
        {u":x", OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {u":x", CREATE_NEW, 0},
        {u":x:$DATA", CREATE_NEW, ERROR_FILE_EXISTS},  // the same stream
        {u":X:$data", OPEN_EXISTING, 0},               // names and the type ignore case
        {u"::$DATA", OPEN_EXISTING, 0},                // the main stream
        {u":x:$INDEX", OPEN_EXISTING, ERROR_INVALID_NAME},
        {u":x:$DATA:more", OPEN_EXISTING, ERROR_INVALID_NAME},
        {u":", OPEN_EXISTING, ERROR_INVALID_NAME},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(Narrow(r.suffix));
        EXPECT_EQ(CreateResult(file + r.suffix, r.disposition), r.error);
    }
    EXPECT_EQ(ReadWhole(file + u"::$DATA"), "main");
    ASSERT_TRUE(WriteWhole(file + u":x", "stream"));
    EXPECT_EQ(ReadWhole(file + u":X"), "stream");
    EXPECT_EQ(ReadWhole(file), "main");
    EXPECT_EQ(Streams(file), (Names{"::$DATA=4", ":x:$DATA=6"}));

    // Folder listing never shows a stream.
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(W(Path(u"*")), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    int entries = 0;
    do ++entries;
    while (FindNextFileW(find, &data));
    FindClose(find);
    EXPECT_EQ(entries, 3);  // ".", ".." and a.txt
}

TEST_F(PWin32StreamApiTest, AStreamOfAMissingFileMakesTheFile)
{
    EXPECT_EQ(CreateResult(Path(u"new.txt:s"), OPEN_EXISTING), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesW(W(Path(u"new.txt"))), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(WriteWhole(Path(u"new.txt:s"), "s"));
    EXPECT_EQ(ReadWhole(Path(u"new.txt")), "");
    EXPECT_EQ(Streams(Path(u"new.txt")), (Names{"::$DATA=0", ":s:$DATA=1"}));
    EXPECT_EQ(CreateResult(Path(u"no folder\\new.txt:s"), CREATE_ALWAYS), ERROR_PATH_NOT_FOUND);
}

TEST_F(PWin32StreamApiTest, StreamsFollowTheirFile)
{
    const std::u16string file = Path(u"a.txt");
    ASSERT_TRUE(WriteWhole(file, "main"));
    ASSERT_TRUE(WriteWhole(file + u":x", "xx"));
    EXPECT_EQ(Streams(mFolder), Names{});  // a folder has no main stream and here no other

    // A hard link is the same file; a copy starts without streams; a renamed file keeps them.
    ASSERT_TRUE(CreateHardLinkW(W(Path(u"link.txt")), W(file), nullptr));
    EXPECT_EQ(ReadWhole(Path(u"link.txt:x")), "xx");
    ASSERT_TRUE(CopyFileW(W(file), W(Path(u"copy.txt")), TRUE));
    EXPECT_EQ(Streams(Path(u"copy.txt")), (Names{"::$DATA=4"}));
    ASSERT_TRUE(MoveFileW(W(file), W(Path(u"moved.txt"))));
    EXPECT_EQ(ReadWhole(Path(u"moved.txt:x")), "xx");

    // A new file in the place of a deleted one never sees the old file's streams, even where the
    // host gives it the same inode.
    ASSERT_TRUE(DeleteFileW(W(Path(u"link.txt"))));
    ASSERT_TRUE(DeleteFileW(W(Path(u"moved.txt"))));
    for (int i = 0; i < 4; ++i) {
        const std::u16string fresh = Path(u"fresh" + Widen(std::to_string(i)) + u".txt");
        ASSERT_TRUE(WriteWhole(fresh, "new"));
        EXPECT_EQ(Streams(fresh), (Names{"::$DATA=3"}));
        EXPECT_EQ(CreateResult(fresh + u":x", OPEN_EXISTING), ERROR_FILE_NOT_FOUND);
        ASSERT_TRUE(WriteWhole(fresh + u":y", "y"));
        EXPECT_EQ(Streams(fresh), (Names{"::$DATA=3", ":y:$DATA=1"}));
        ASSERT_TRUE(DeleteFileW(W(fresh)));
    }
}

TEST_F(PWin32StreamApiTest, SmallBuffersAreRefusedOrFilledWithWholeRecords)
{
    const std::u16string file = Path(u"a.txt");
    ASSERT_TRUE(WriteWhole(file, "main"));
    ASSERT_TRUE(WriteWhole(file + u":first", "1"));
    ASSERT_TRUE(WriteWhole(file + u":second", "2"));
    const auto query = reinterpret_cast<QueryInformationFile>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationFile")));
    ASSERT_TRUE(query);
    HANDLE handle = CreateFileW(W(file), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    alignas(8) unsigned char buffer[256];
    IO_STATUS_BLOCK status = {};
    EXPECT_EQ(query(handle, &status, buffer, 16, FileStreamInformation), cInfoLengthMismatch);
    EXPECT_EQ(status.Information, 0u);
    // Room for "::$DATA" (24 + 14 bytes) and not for the next record.
    EXPECT_EQ(query(handle, &status, buffer, 60, FileStreamInformation), cBufferOverflow);
    EXPECT_EQ(status.Information, 38u);
    EXPECT_EQ(reinterpret_cast<FILE_STREAM_INFORMATION*>(buffer)->NextEntryOffset, 0u);
    EXPECT_EQ(query(handle, &status, buffer, sizeof buffer, FileStreamInformation), cSuccess);
    CloseHandle(handle);
    EXPECT_EQ(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtNoSuchCall"), nullptr);
}

} // namespace
