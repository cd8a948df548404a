// The Windows file API as the platform layer calls it: creation dispositions, sharing, read-only
// refusals, byte-range locks seen by another process, attributes, times, moves and copies.
#include "GWineTestSupport.h"
#include "PWin32TestSupport.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace {

// The error of a call that Windows refuses with `code`. Wine, which these tests also run on,
// enforces neither read-only files against root nor locked ranges against reads and writes, so
// there such a call may also go through (0); what it must not do is fail otherwise. The stand-in
// refuses as Windows does.
void ExpectRefusalOrNone(DWORD result, DWORD code)
{
    // Under Wine both outcomes pass, so code after this check must not rely on the file being
    // unchanged: the call may have overwritten, moved or altered it.
    if (RunsUnderWine())
        EXPECT_TRUE(result == 0 || result == code) << result;
    else
        EXPECT_EQ(result, code);
}

// Folds an open attempt into one code. A success gives 0 even where the open left
// ERROR_ALREADY_EXISTS as the last error, and the handle is closed at once so that it cannot
// refuse the next open.
DWORD OpenResult(HANDLE file)
{
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(file);
    return 0;
}

// The argument is evaluated before the body runs, so GetLastError reads the error of that very
// call. After a success the last error may be stale, which is why it is not looked at.
DWORD CallResult(BOOL ok) { return ok ? 0 : GetLastError(); }

// Attributes without the archive bit, which Wine sets on every file; NORMAL stands for none.
DWORD Plain(DWORD attributes)
{
    // For example, HIDDEN with ARCHIVE gives HIDDEN, and ARCHIVE alone gives 0 and so NORMAL. A
    // failed query, 0xFFFFFFFF, becomes 0xFFFFFFDF and still equals no expected value.
    attributes &= ~DWORD(FILE_ATTRIBUTE_ARCHIVE);
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// Lets the tests name files by leaf alone: each leaf is resolved inside the test folder, and
// several tests work on two handles to the same leaf.
class PWin32FileApiTest : public PWin32FolderTest
{
protected:
    // The caller owns the handle and must close it before a conflicting open can succeed. On
    // failure the result is INVALID_HANDLE_VALUE and the last error is left for the caller. With
    // no security attributes given, a child process does not inherit the handle.
    HANDLE Open(const std::u16string& leaf, DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING,
                DWORD flags = FILE_ATTRIBUTE_NORMAL)
    {
        return CreateFileW(W(Path(leaf)), access, share, nullptr, disposition, flags, nullptr);
    }
};

// Runs each disposition once against a missing file and once against an existing one, then checks
// the opening, the last error and what is left on disk.
TEST_F(PWin32FileApiTest, CreationDispositions)
{
    // The error is the last error expected after the call, whether or not it opened the file. A
    // null content means that no file may exist afterwards, while an empty one means a file of no
    // bytes.
    struct Row { const char* name; bool exists; DWORD disposition; DWORD error; const char* content; };
    const Row rows[] = {
        {"new file, CREATE_NEW", false, CREATE_NEW, 0, ""},
        {"existing, CREATE_NEW", true, CREATE_NEW, ERROR_FILE_EXISTS, "old"},
        {"new file, CREATE_ALWAYS", false, CREATE_ALWAYS, 0, ""},
        {"existing, CREATE_ALWAYS truncates", true, CREATE_ALWAYS, ERROR_ALREADY_EXISTS, ""},
        {"missing, OPEN_EXISTING", false, OPEN_EXISTING, ERROR_FILE_NOT_FOUND, nullptr},
        {"existing, OPEN_EXISTING", true, OPEN_EXISTING, 0, "old"},
        {"new file, OPEN_ALWAYS", false, OPEN_ALWAYS, 0, ""},
        {"existing, OPEN_ALWAYS keeps it", true, OPEN_ALWAYS, ERROR_ALREADY_EXISTS, "old"},
        {"missing, TRUNCATE_EXISTING", false, TRUNCATE_EXISTING, ERROR_FILE_NOT_FOUND, nullptr},
        {"existing, TRUNCATE_EXISTING", true, TRUNCATE_EXISTING, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::u16string leaf = u"file.bin";
        // The leaf is the same in every row, so what the row before left has to go, or the rows
        // that need a missing file would find one.
        RemoveTree(Path(leaf));
        if (row.exists) {
            ASSERT_TRUE(WriteWhole(Path(leaf), "old"));
        }
        // A marker no row expects: the rows with error 0 pass only if a successful open sets the
        // last error to 0 itself, not if it leaves the old value.
        SetLastError(12345);
        HANDLE file = Open(leaf, GENERIC_READ | GENERIC_WRITE, 0, row.disposition);
        // Read at once, because closing the handle or reading the file below could replace it.
        const DWORD error = GetLastError();
        const bool opened = file != INVALID_HANDLE_VALUE;
        // The handle shares nothing, so ReadWhole could not open the file while it is held.
        if (opened) CloseHandle(file);
        // ERROR_ALREADY_EXISTS comes with a valid handle: CREATE_ALWAYS and OPEN_ALWAYS use it to
        // report that the file was there before. ERROR_FILE_EXISTS, from CREATE_NEW, is a real
        // refusal.
        const bool shouldOpen = row.error == 0 || row.error == ERROR_ALREADY_EXISTS;
        EXPECT_EQ(shouldOpen, opened);
        EXPECT_EQ(row.error, error);
        if (row.content) {
            EXPECT_EQ(row.content, ReadWhole(Path(leaf)));
        } else {
            EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(W(Path(leaf))));
        }
    }
    SetLastError(0);
    // A missing parent folder gives a different error from a missing leaf, even for a disposition
    // that would create the file.
    EXPECT_EQ(INVALID_HANDLE_VALUE, Open(u"missing\\file.bin", GENERIC_READ, 0, CREATE_NEW));
    EXPECT_EQ(DWORD(ERROR_PATH_NOT_FOUND), GetLastError());
    // The dispositions run from CREATE_NEW, 1, to TRUNCATE_EXISTING, 5, so 0 is refused as a bad
    // parameter whether or not the file exists.
    EXPECT_EQ(INVALID_HANDLE_VALUE, Open(u"file.bin", GENERIC_READ, 0, 0));
    EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), GetLastError());
    // An existing folder answers CREATE_NEW with "exists", not with a refused access.
    ASSERT_TRUE(CreateDirectoryW(W(Path(u"folder")), nullptr));
    EXPECT_EQ(INVALID_HANDLE_VALUE, Open(u"folder", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW));
    EXPECT_EQ(DWORD(ERROR_FILE_EXISTS), GetLastError());
}

// Follows one handle's position through writes, reads and seeks, so the order of the steps
// matters: each expected position builds on the one before. The last part checks the access rights
// of a handle.
TEST_F(PWin32FileApiTest, ReadWriteAndPosition)
{
    HANDLE file = Open(u"data.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(file, "hello world", 11, &done, nullptr));
    EXPECT_EQ(11u, done);
    LARGE_INTEGER size, at, position;
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(11, size.QuadPart);

    at.QuadPart = 6;
    ASSERT_TRUE(SetFilePointerEx(file, at, &position, FILE_BEGIN));
    EXPECT_EQ(6, position.QuadPart);
    char buffer[32] = {};
    // From position 6 only 5 of the 11 bytes are left, so a request for 32 succeeds with a short
    // count. The count, not the buffer size, bounds the string.
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(std::string("world"), std::string(buffer, done));
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(0u, done);  // the end of the file is no error

    // Counted from the end: 11 - 3 = 8.
    at.QuadPart = -3;
    ASSERT_TRUE(SetFilePointerEx(file, at, &position, FILE_END));
    EXPECT_EQ(8, position.QuadPart);
    // From position 8 this would lead to -1, which is refused.
    at.QuadPart = -9;
    EXPECT_FALSE(SetFilePointerEx(file, at, &position, FILE_CURRENT));
    EXPECT_EQ(DWORD(ERROR_NEGATIVE_SEEK), GetLastError());

    // Writing past the end fills the gap with zeros.
    at.QuadPart = 14;
    // The file ends at 11, so bytes 11 to 13 become the gap and the mark lands on byte 14, which
    // makes the size 15. Moving alone writes nothing; the write extends the file.
    ASSERT_TRUE(SetFilePointerEx(file, at, nullptr, FILE_BEGIN));
    ASSERT_TRUE(WriteFile(file, "!", 1, &done, nullptr));
    at.QuadPart = 0;
    // Moving by 0 from the current position is the way to ask for it: 14 plus the one byte
    // written.
    ASSERT_TRUE(SetFilePointerEx(file, at, &position, FILE_CURRENT));
    EXPECT_EQ(15, position.QuadPart);
    CloseHandle(file);
    // The length 15 is given because the literal holds zero bytes, at the first of which a plain C
    // string would end.
    EXPECT_EQ(std::string("hello world\0\0\0!", 15), ReadWhole(Path(u"data.bin")));

    // A handle may only do what it was opened for.
    file = Open(u"data.bin", GENERIC_READ, FILE_SHARE_READ);
    EXPECT_FALSE(WriteFile(file, "x", 1, &done, nullptr));
    EXPECT_EQ(DWORD(ERROR_ACCESS_DENIED), GetLastError());
    CloseHandle(file);
    // OPEN_EXISTING keeps the content and starts at position 0, so the single byte written below
    // replaces the first letter and nothing else.
    file = Open(u"data.bin", GENERIC_WRITE, 0, OPEN_EXISTING, FILE_FLAG_WRITE_THROUGH);
    EXPECT_FALSE(ReadFile(file, buffer, 1, &done, nullptr));
    EXPECT_EQ(DWORD(ERROR_ACCESS_DENIED), GetLastError());
    EXPECT_TRUE(WriteFile(file, "J", 1, &done, nullptr));
    CloseHandle(file);
    EXPECT_EQ('J', ReadWhole(Path(u"data.bin"))[0]);
}

// One pair of opens of the same file: the access and sharing of each, and whether the second one
// may succeed while the first is held.
struct ShareCase { const char* name; DWORD firstAccess, firstShare, secondAccess, secondShare; bool opens; };

class PWin32FileApiShareTest : public PWin32FileApiTest, public ::testing::WithParamInterface<ShareCase> {};

// Two conditions must hold for the second open: the first handle shares what the second asks for,
// and the second shares what the first already has. Either one failing gives the same sharing
// violation.
TEST_P(PWin32FileApiShareTest, SecondOpenHonoursBothSharingModes)
{
    const ShareCase& row = GetParam();
    ASSERT_TRUE(WriteWhole(Path(u"shared.txt"), "x"));
    HANDLE first = Open(u"shared.txt", row.firstAccess, row.firstShare);
    ASSERT_NE(INVALID_HANDLE_VALUE, first);
    HANDLE second = Open(u"shared.txt", row.secondAccess, row.secondShare);
    EXPECT_EQ(row.opens, second != INVALID_HANDLE_VALUE);
    if (second != INVALID_HANDLE_VALUE) {
        CloseHandle(second);
    } else {
        EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), GetLastError());
    }
    // The first handle must be closed before the retry below, which repeats the same request to
    // prove that only the open handle stood in its way.
    CloseHandle(first);
    // Closing ends the refusal.
    second = Open(u"shared.txt", row.secondAccess, row.secondShare);
    EXPECT_NE(INVALID_HANDLE_VALUE, second);
    CloseHandle(second);
}

constexpr DWORD cRead = GENERIC_READ, cWrite = GENERIC_WRITE, cShareRead = FILE_SHARE_READ,
                cShareWrite = FILE_SHARE_WRITE, cShareBoth = FILE_SHARE_READ | FILE_SHARE_WRITE;

// In the third row the first handle shares everything, yet the open fails because the newcomer
// does not share the writing already going on. In the last row an access of 0 keeps the first
// handle out of the sharing check, so even an exclusive reader and writer gets in. The names
// become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, PWin32FileApiShareTest, ::testing::Values(
    ShareCase{"readers_sharing_reading", cRead, cShareRead, cRead, cShareRead, true},
    ShareCase{"writer_after_reader_not_sharing_writing", cRead, cShareRead, cWrite, cShareBoth, false},
    ShareCase{"reader_not_sharing_an_open_writer", cWrite, cShareBoth, cRead, cShareRead, false},
    ShareCase{"reader_and_writer_sharing_both", cRead, cShareBoth, cWrite, cShareBoth, true},
    ShareCase{"exclusive_first", cRead, 0, cRead, cShareBoth, false},
    ShareCase{"writer_sharing_writing_only", cWrite, cShareWrite, cWrite, cShareWrite, true},
    ShareCase{"attribute_handles_share_nothing_and_block_nothing", 0, 0, cRead | cWrite, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Deletion is a sharing right of its own, and renaming needs it as well as deleting. A handle that
// shares only reading blocks both; one that adds FILE_SHARE_DELETE lets the file be renamed while
// it is open.
TEST_F(PWin32FileApiTest, DeletingAndRenamingNeedSharedDeletion)
{
    ASSERT_TRUE(WriteWhole(Path(u"a.txt"), "a"));
    HANDLE file = Open(u"a.txt", GENERIC_READ, FILE_SHARE_READ);
    EXPECT_FALSE(DeleteFileW(W(Path(u"a.txt"))));
    EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), GetLastError());
    EXPECT_FALSE(MoveFileExW(W(Path(u"a.txt")), W(Path(u"b.txt")), 0));
    EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), GetLastError());
    CloseHandle(file);

    file = Open(u"a.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE);
    EXPECT_TRUE(MoveFileExW(W(Path(u"a.txt")), W(Path(u"b.txt")), 0)) << GetLastError();
    // Closed before the deletion, since a deleted file's name may linger while a handle to it is
    // open, and the check below expects it gone.
    CloseHandle(file);
    EXPECT_TRUE(DeleteFileW(W(Path(u"b.txt"))));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(W(Path(u"b.txt"))));
    EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), GetLastError());
}

// Lock files are made by whoever comes first: of eight threads opening a new name exclusively at
// once, one holds it, and the name stays that file while it is held, whoever created it.
TEST_F(PWin32FileApiTest, ExclusiveOpenersOfANewNameLeaveTheHoldersFile)
{
    constexpr int cThreads = 8;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // Every round needs a name not used before: round 0 gives "lockaa", round 25 "lockza",
        // round 26 "lockab" and the last, 39, "locknb".
        const std::u16string leaf = u"lock" + std::u16string(1, char16_t(u'a' + round % 26)) +
                                    std::u16string(1, char16_t(u'a' + round / 26));
        std::atomic<int> started{0}, tried{0}, holders{0}, lost{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < cThreads; ++t)
            threads.emplace_back([&] {
                // A starting gate: no thread goes on until all eight are running, so that their
                // opens really collide.
                started.fetch_add(1);
                while (started.load() < cThreads) std::this_thread::yield();
                // A share mode of 0 makes this a lock: whoever opens the file first keeps the
                // others out until it closes the handle.
                HANDLE file = Open(leaf, GENERIC_WRITE, 0, OPEN_ALWAYS);
                // Counted after the open has returned and before its result is looked at, so the
                // losers count too. The holder waits for all eight, so nobody can open the file
                // after it was released and pass for a second holder.
                tried.fetch_add(1);
                if (file == INVALID_HANDLE_VALUE) return;
                holders.fetch_add(1);
                while (tried.load() < cThreads) std::this_thread::yield();
                // Asked while the handle is still open and all the opens are over: the name must
                // still be there, whatever a losing open did on its way out.
                if (GetFileAttributesW(W(Path(leaf))) == INVALID_FILE_ATTRIBUTES) lost.fetch_add(1);
                CloseHandle(file);
            });
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(holders.load(), 1);
        EXPECT_EQ(lost.load(), 0) << "a loser of the race removed the name the holder has open";
    }
}

// Reads on one handle from eight threads while it is closed: each read either gives the file's
// bytes at its offset or fails as a closed handle does, never anything else.
TEST_F(PWin32FileApiTest, ReadsRacingACloseSucceedOrFindTheHandleClosed)
{
    constexpr int cThreads = 8;
    const std::string data = "0123456789abcdefghijklmnopqrstuvwxyz";
    ASSERT_TRUE(WriteWhole(Path(u"race.txt"), data));
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        HANDLE file = Open(u"race.txt", GENERIC_READ, FILE_SHARE_READ);
        // The file is opened anew in each round, because the round ends with the handle closed.
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
        std::atomic<int> started{0}, wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < cThreads; ++t)
            threads.emplace_back([&, t] {
                started.fetch_add(1);
                for (int i = 0; i < 200; ++i) {
                    // Offsets run from 0 to 29, so a read of 6 ends at byte 35 of 36 at the
                    // latest. Every successful read must therefore be a full one, and a short
                    // count is an error.
                    const DWORD at = DWORD((t + i) % 30);
                    // The offset travels with the call, so a read does not depend on where the
                    // other threads have left the handle's shared position.
                    OVERLAPPED where{};
                    where.Offset = at;
                    char got[6] = {};
                    DWORD done = 0;
                    if (ReadFile(file, got, 6, &done, &where)) {
                        // Two ways to be wrong: fewer than 6 bytes, or 6 bytes that are not those
                        // at this offset.
                        if (done != 6 || data.compare(at, 6, got, 6) != 0) wrong.fetch_add(1);
                    } else if (GetLastError() == ERROR_INVALID_HANDLE) {
                        return;  // closed: the value may name another object later
                    } else {
                        wrong.fetch_add(1);
                    }
                }
            });
        while (started.load() < cThreads) std::this_thread::yield();
        // Closed only when every thread has started, so that the close falls among the reads. It
        // must itself succeed although other threads are using the handle.
        EXPECT_TRUE(CloseHandle(file));
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(wrong.load(), 0);
    }
}

// Eight threads read one handle at its own position: each call takes the next bytes, so the
// records they get together are every record of the file exactly once.
TEST_F(PWin32FileApiTest, ThreadsReadingOneHandleShareItsPosition)
{
    constexpr int cThreads = 8;
    // 4000 records of 8 bytes each, 32000 bytes in all, so the threads have enough to read to get
    // in each other's way.
    constexpr int cRecords = cThreads * 500;
    std::string data;
    for (int i = 0; i < cRecords; ++i) {
        std::string record = std::to_string(i);
        // Padded with blanks to a fixed width, so record i starts at byte 8 * i and one read takes
        // exactly one record. std::stoi stops at the blanks when the number is read back.
        record.resize(8, ' ');
        data += record;
    }
    ASSERT_TRUE(WriteWhole(Path(u"records.txt"), data));
    HANDLE file = Open(u"records.txt", GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    // One list for each thread, all made before the threads start, so each thread appends to its
    // own without a lock.
    std::vector<std::vector<int>> seen(cThreads);
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < cThreads; ++t)
        threads.emplace_back([&, t] {
            char record[8];
            DWORD done = 0;
            // No offset is given, so the read uses the handle's own position and moves it on.
            // Reading and moving must be one step, or two threads could get the same record.
            while (ReadFile(file, record, sizeof record, &done, nullptr) && done == sizeof record)
                seen[t].push_back(std::stoi(std::string(record, sizeof record)));
            // The file's size is a multiple of 8, so the last read should find 0 bytes. Any other
            // count here means that a record was cut in pieces.
            if (done != 0) failed.fetch_add(1);
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(failed.load(), 0);
    std::vector<int> all;
    for (const std::vector<int>& one : seen) all.insert(all.end(), one.begin(), one.end());
    // Which thread gets which record is left to chance, so the lists are joined and sorted before
    // they are compared with 0 to 3999.
    std::sort(all.begin(), all.end());
    // Guards the indexing below. With the right size, a record read twice also means one missing,
    // and the comparison stops at the first place that differs.
    ASSERT_EQ(all.size(), size_t(cRecords));
    for (int i = 0; i < cRecords; ++i) ASSERT_EQ(all[size_t(i)], i);
}

// Eight threads each open, read and close files of their own in a loop, and between them read
// one shared handle: every read gives its own file's bytes, however often the others open and
// close.
TEST_F(PWin32FileApiTest, ThreadsOpeningAndClosingReadTheirOwnFiles)
{
    constexpr int cThreads = 8;
    const std::string shared = "shared file bytes";
    ASSERT_TRUE(WriteWhole(Path(u"shared.txt"), shared));
    for (int t = 0; t < cThreads; ++t)
        ASSERT_TRUE(WriteWhole(Path(u"own" + std::u16string(1, char16_t(u'0' + t)) + u".txt"), "own " + std::to_string(t)));
    // Stays open for the whole test, so the threads opening and closing handles around it would
    // show if its handle came to stand for another file.
    HANDLE common = Open(u"shared.txt", GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(common, INVALID_HANDLE_VALUE) << GetLastError();
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < cThreads; ++t)
        threads.emplace_back([&, t] {
            const std::u16string leaf = u"own" + std::u16string(1, char16_t(u'0' + t)) + u".txt";
            const std::string expected = "own " + std::to_string(t);
            for (int i = 0; i < 100; ++i) {
                // Opened and closed in every pass, a hundred times in each of eight threads, so
                // that handle values are given out and returned under load.
                HANDLE own = Open(leaf, GENERIC_READ, FILE_SHARE_READ);
                if (own == INVALID_HANDLE_VALUE) {
                    wrong.fetch_add(1);
                    continue;
                }
                char got[32] = {};
                DWORD done = 0;
                // The buffer is larger than the file, so one read gives all of it, and a handle
                // mixed up with another thread's would show a different digit.
                if (!ReadFile(own, got, sizeof got, &done, nullptr) || std::string(got, done) != expected) wrong.fetch_add(1);
                OVERLAPPED at{};
                at.Offset = DWORD(i % 7);
                // Offsets 0 to 6 plus 4 bytes stay within the 17 bytes of the shared text, so each
                // read must be full. The explicit offset keeps the threads from depending on each
                // other's position.
                if (!ReadFile(common, got, 4, &done, &at) || done != 4 || shared.compare(i % 7, 4, got, 4) != 0)
                    wrong.fetch_add(1);
                if (!CloseHandle(own)) wrong.fetch_add(1);
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_TRUE(CloseHandle(common));
}

// Every call finds its object by handle and kind: a handle of another kind, or one closed, is
// refused as invalid and touches nothing.
TEST_F(PWin32FileApiTest, CallsRefuseHandlesOfAnotherKindOrClosed)
{
    ASSERT_TRUE(WriteWhole(Path(u"kind.txt"), "0123456789"));
    HANDLE file = Open(u"kind.txt", GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    // A valid handle that is no file, so the refusals below come from its kind and not from a bad
    // value.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    char got[4] = {};
    // Not 0 on purpose: the check after the first refused read shows that ReadFile clears the
    // count even when it fails.
    DWORD done = 7;
    LARGE_INTEGER size{}, where{};
    where.QuadPart = 3;
    // Cleared before each refusal, so that an error left by an earlier call cannot pass for the
    // one expected.
    SetLastError(0);
    EXPECT_FALSE(ReadFile(event, got, 4, &done, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(done, 0u);
    SetLastError(0);
    EXPECT_FALSE(GetFileSizeEx(event, &size));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    SetLastError(0);
    // The other way round: a file handle is no event.
    EXPECT_FALSE(SetEvent(file));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    // The refusals moved nothing: the file still reads from its start.
    ASSERT_TRUE(ReadFile(file, got, 4, &done, nullptr)) << GetLastError();
    EXPECT_EQ(std::string(got, done), "0123");
    // Position 3 in "0123456789", so the next four bytes are "3456".
    ASSERT_TRUE(SetFilePointerEx(file, where, nullptr, FILE_BEGIN));
    ASSERT_TRUE(ReadFile(file, got, 4, &done, nullptr));
    EXPECT_EQ(std::string(got, done), "3456");
    EXPECT_TRUE(CloseHandle(event));
    EXPECT_TRUE(CloseHandle(file));
    SetLastError(0);
    EXPECT_FALSE(ReadFile(file, got, 4, &done, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

// Checks what the read-only attribute stops: opening for writing, deleting, overwriting and being
// replaced by a move. Reading stays possible, as does writing through the handle that created the
// file.
TEST_F(PWin32FileApiTest, ReadOnlyFilesRefuseWritingAndDeletion)
{
    ASSERT_TRUE(WriteWhole(Path(u"ro.txt"), "keep"));
    ASSERT_TRUE(WriteWhole(Path(u"other.txt"), "other"));
    ASSERT_TRUE(SetFileAttributesW(W(Path(u"ro.txt")), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_READONLY), Plain(GetFileAttributesW(W(Path(u"ro.txt")))));

    ExpectRefusalOrNone(OpenResult(Open(u"ro.txt", GENERIC_WRITE, 0)), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFileW(W(Path(u"ro.txt"))));
    EXPECT_EQ(DWORD(ERROR_ACCESS_DENIED), GetLastError());
    HANDLE file = Open(u"ro.txt", GENERIC_READ, FILE_SHARE_READ);
    EXPECT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
    // Checked here because the next step may empty the file under Wine.
    EXPECT_EQ("keep", ReadWhole(Path(u"ro.txt")));
    // Only reading is asked for, but CREATE_ALWAYS would replace the content, so the attribute
    // refuses it all the same.
    ExpectRefusalOrNone(OpenResult(Open(u"ro.txt", GENERIC_READ, 0, CREATE_ALWAYS)), ERROR_ACCESS_DENIED);

    // A file created read-only can still be written through the handle that made it.
    file = Open(u"new-ro.txt", GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_READONLY);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(file, "made", 4, &done, nullptr));
    CloseHandle(file);
    EXPECT_EQ("made", ReadWhole(Path(u"new-ro.txt")));
    EXPECT_TRUE(GetFileAttributesW(W(Path(u"new-ro.txt"))) & FILE_ATTRIBUTE_READONLY);

    // Where Wine lets this through, ro.txt is from now on the former other.txt. Either way a file
    // of that name exists for the steps below.
    ExpectRefusalOrNone(CallResult(MoveFileExW(W(Path(u"other.txt")), W(Path(u"ro.txt")), MOVEFILE_REPLACE_EXISTING)),
                        ERROR_ACCESS_DENIED);
    // The attribute has to be cleared first, since the same deletion was refused above while it
    // was set.
    ASSERT_TRUE(SetFileAttributesW(W(Path(u"ro.txt")), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileW(W(Path(u"ro.txt"))));
}

// The C runtime's tests answer from the read-only attribute alone: these tests run as root on
// the native build, where the host's own access check would let every write through.
TEST_F(PWin32FileApiTest, RuntimeWriteAccessFollowsTheReadOnlyAttribute)
{
    ASSERT_TRUE(WriteWhole(Path(u"rw.txt"), "rw"));
    ASSERT_TRUE(WriteWhole(Path(u"ro.txt"), "ro"));
    // Giving read permission without write permission is how the runtime sets the read-only
    // attribute, as the next check confirms.
    ASSERT_EQ(0, _wchmod(W(Path(u"ro.txt")), _S_IREAD));
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_READONLY), Plain(GetFileAttributesW(W(Path(u"ro.txt")))));
    ASSERT_TRUE(CreateDirectoryW(W(Path(u"folder")), nullptr));

    // The mode asks for existence with 0, writing with 2, reading with 4 and both with 6. The
    // error counts only in rows whose result is -1.
    struct Row { const char* name; const char16_t* leaf; int mode; int result; int error; };
    const Row rows[] = {
        {"writable file, write", u"rw.txt", 2, 0, 0},
        {"writable file, read and write", u"rw.txt", 6, 0, 0},
        {"read-only file, exists", u"ro.txt", 0, 0, 0},
        {"read-only file, read", u"ro.txt", 4, 0, 0},
        {"read-only file, write", u"ro.txt", 2, -1, EACCES},
        {"read-only file, read and write", u"ro.txt", 6, -1, EACCES},
        {"folder, write", u"folder", 2, 0, 0},
        {"missing file", u"none.txt", 2, -1, ENOENT},
        {"missing folder on the way", u"none\\x.txt", 0, -1, ENOENT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A successful call need not touch errno, so it is cleared here and compared only for the
        // rows that fail.
        errno = 0;
        EXPECT_EQ(row.result, _waccess(W(Path(row.leaf)), row.mode));
        if (row.result != 0) {
            EXPECT_EQ(row.error, errno);
        }
    }

    // Adding the write permission clears the attribute again, so the same question about writing
    // that failed in the table is now answered with 0.
    EXPECT_EQ(0, _wchmod(W(Path(u"ro.txt")), _S_IREAD | _S_IWRITE));
    EXPECT_EQ(0, _waccess(W(Path(u"ro.txt")), 2));
    EXPECT_TRUE(WriteWhole(Path(u"ro.txt"), "written"));
    errno = 0;
    EXPECT_EQ(-1, _wchmod(W(Path(u"none.txt")), _S_IREAD));
    EXPECT_EQ(ENOENT, errno);
}

// Setting attributes replaces the whole set, so each row must also lose what the row before had
// set.
TEST_F(PWin32FileApiTest, AttributesRoundTrip)
{
    ASSERT_TRUE(WriteWhole(Path(u"f.txt"), ""));
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_ARCHIVE), GetFileAttributesW(W(Path(u"f.txt"))));  // as every new file has
    const DWORD rows[] = {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE,
                          FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_NORMAL};
    for (DWORD attributes : rows) {
        SCOPED_TRACE(attributes);
        ASSERT_TRUE(SetFileAttributesW(W(Path(u"f.txt")), attributes));
        // Both sides go through Plain, so SYSTEM with ARCHIVE is compared as SYSTEM alone. The
        // third row leaves the file read-only, which does not stop the fourth from changing its
        // attributes.
        EXPECT_EQ(Plain(attributes), Plain(GetFileAttributesW(W(Path(u"f.txt")))));
    }
    ASSERT_TRUE(CreateDirectoryW(W(Path(u"dir")), nullptr));
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_DIRECTORY), GetFileAttributesW(W(Path(u"dir"))));
    // The folder bit is not passed, yet it stays: it says what the object is and cannot be set or
    // cleared here.
    ASSERT_TRUE(SetFileAttributesW(W(Path(u"dir")), FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN), GetFileAttributesW(W(Path(u"dir"))));
    EXPECT_FALSE(SetFileAttributesW(W(Path(u"none")), FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), GetLastError());

    // Overwriting a hidden file is refused unless the caller asks for a hidden file again (Wine
    // does not refuse).
    ASSERT_TRUE(SetFileAttributesW(W(Path(u"f.txt")), FILE_ATTRIBUTE_HIDDEN));
    // Overwriting adds the archive bit to the attributes asked for, which is why the check below
    // expects both.
    HANDLE file = Open(u"f.txt", GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN);
    EXPECT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE), GetFileAttributesW(W(Path(u"f.txt"))));
    ExpectRefusalOrNone(OpenResult(Open(u"f.txt", GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL)),
                        ERROR_ACCESS_DENIED);
}

// Locks bytes 10 to 19 through one handle and tries the edges of that range through both. The
// position is set before every read and write, because under Wine a call expected to fail may have
// moved it.
TEST_F(PWin32FileApiTest, ByteRangeLocksBindOtherHandles)
{
    ASSERT_TRUE(WriteWhole(Path(u"lock.bin"), std::string(64, 'a')));
    // Both handles share reading and writing, so that only the lock, and not the sharing check,
    // can refuse anything below.
    HANDLE owner = Open(u"lock.bin", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    HANDLE other = Open(u"lock.bin", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(INVALID_HANDLE_VALUE, owner);
    ASSERT_NE(INVALID_HANDLE_VALUE, other);
    // Offset and length are each given as a low and a high half: from byte 10, 10 bytes long.
    ASSERT_TRUE(LockFile(owner, 10, 0, 10, 0));
    EXPECT_FALSE(LockFile(owner, 15, 0, 10, 0));  // overlapping, even on the same handle
    EXPECT_EQ(DWORD(ERROR_LOCK_VIOLATION), GetLastError());
    // Bytes 0 to 10: the last one alone is enough to overlap.
    EXPECT_FALSE(LockFile(other, 0, 0, 11, 0));
    EXPECT_EQ(DWORD(ERROR_LOCK_VIOLATION), GetLastError());
    EXPECT_TRUE(LockFile(other, 20, 0, 5, 0));  // adjacent regions do not overlap

    char buffer[8];
    DWORD done = 0;
    LARGE_INTEGER at;
    // A read of 4 bytes from 8 covers 8 to 11. It starts outside the locked range, but two of its
    // bytes lie within.
    at.QuadPart = 8;
    ASSERT_TRUE(SetFilePointerEx(other, at, nullptr, FILE_BEGIN));
    ExpectRefusalOrNone(CallResult(ReadFile(other, buffer, 4, &done, nullptr)), ERROR_LOCK_VIOLATION);
    at.QuadPart = 18;
    ASSERT_TRUE(SetFilePointerEx(other, at, nullptr, FILE_BEGIN));
    ExpectRefusalOrNone(CallResult(WriteFile(other, "zz", 2, &done, nullptr)), ERROR_LOCK_VIOLATION);
    at.QuadPart = 0;
    ASSERT_TRUE(SetFilePointerEx(other, at, nullptr, FILE_BEGIN));
    EXPECT_TRUE(ReadFile(other, buffer, 8, &done, nullptr));  // outside the region
    at.QuadPart = 12;
    ASSERT_TRUE(SetFilePointerEx(owner, at, nullptr, FILE_BEGIN));
    EXPECT_TRUE(ReadFile(owner, buffer, 4, &done, nullptr));  // the owner itself may

    // The start is right but the length is not; a lock cannot be released in part, and the failed
    // attempt leaves it whole.
    EXPECT_FALSE(UnlockFile(owner, 10, 0, 5, 0));  // only the region as locked
    EXPECT_TRUE(UnlockFile(owner, 10, 0, 10, 0));
    // The same read as the one refused before, now that the range is free.
    at.QuadPart = 8;
    ASSERT_TRUE(SetFilePointerEx(other, at, nullptr, FILE_BEGIN));
    EXPECT_TRUE(ReadFile(other, buffer, 4, &done, nullptr));
    CloseHandle(owner);
    CloseHandle(other);
}

// Repeats the sharing and lock checks with a second process, whose exit result is the error code
// it met, or 0. Bytes 40 to 59 are locked here throughout the first part.
TEST_F(PWin32FileApiTest, AnotherProcessSeesSharingAndLocks)
{
    ASSERT_TRUE(WriteWhole(Path(u"cross.bin"), std::string(100, 'c')));
    const std::u16string path = Path(u"cross.bin");
    HANDLE file = Open(u"cross.bin", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    ASSERT_TRUE(LockFile(file, 40, 0, 20, 0));
    EXPECT_EQ(DWORD(ERROR_LOCK_VIOLATION), RunHelper({u"lock", path, u"50", u"5"}));
    ExpectRefusalOrNone(RunHelper({u"read", path, u"30", u"20"}), ERROR_LOCK_VIOLATION);
    // Byte 59 is the last one locked; the read below stops at byte 39, just before the first.
    ExpectRefusalOrNone(RunHelper({u"write", path, u"59", u"1"}), ERROR_LOCK_VIOLATION);
    EXPECT_EQ(0u, RunHelper({u"read", path, u"0", u"40"}));
    EXPECT_EQ(0u, RunHelper({u"lock", path, u"60", u"10"}));  // the helper's lock ends with it
    // Bytes 60 to 69 are those the helper had locked, so reading them here shows that its lock is
    // gone.
    LARGE_INTEGER at;
    at.QuadPart = 60;
    ASSERT_TRUE(SetFilePointerEx(file, at, nullptr, FILE_BEGIN));
    char buffer[10];
    DWORD done = 0;
    EXPECT_TRUE(ReadFile(file, buffer, 10, &done, nullptr));
    EXPECT_EQ(10u, done);
    // The lock is never released by a call of its own: closing the handle ends it, and the helper
    // can then lock the same bytes it was refused at first.
    CloseHandle(file);
    EXPECT_EQ(0u, RunHelper({u"lock", path, u"50", u"5"}));

    // This handle shares reading only. The helper's first request is refused and its second
    // passes; after the close the first kind of access goes through as well.
    file = Open(u"cross.bin", GENERIC_READ, FILE_SHARE_READ);
    EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), RunHelper({u"open", path, u"40000000", u"3", u"3"}));
    EXPECT_EQ(0u, RunHelper({u"open", path, u"80000000", u"3", u"3"}));
    CloseHandle(file);
    EXPECT_EQ(0u, RunHelper({u"open", path, u"40000000", u"0", u"3"}));
}

TEST_F(PWin32FileApiTest, DeleteOnCloseRemovesTheName)
{
    HANDLE file = Open(u"scratch.tmp", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS,
                       FILE_FLAG_DELETE_ON_CLOSE | FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(file, "spill", 5, &done, nullptr));
    // The attributes can be asked for by name although the open handle shares nothing.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(W(Path(u"scratch.tmp"))));
    // This is the only handle to the file, so closing it is what removes the name; no DeleteFileW
    // is called.
    CloseHandle(file);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(W(Path(u"scratch.tmp"))));

    // It needs the right to delete: a read-only file cannot be opened so.
    ASSERT_TRUE(WriteWhole(Path(u"ro.tmp"), "x"));
    ASSERT_TRUE(SetFileAttributesW(W(Path(u"ro.tmp")), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(INVALID_HANDLE_VALUE,
              Open(u"ro.tmp", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING,
                   FILE_FLAG_DELETE_ON_CLOSE));
    EXPECT_EQ(DWORD(ERROR_ACCESS_DENIED), GetLastError());
}

// Walks through the errors that tell apart an existing name, a missing leaf, a missing parent, a
// folder in use and a call meant for the other kind of object. The folder holds one file during
// the middle part.
TEST_F(PWin32FileApiTest, FolderCreationAndRemoval)
{
    EXPECT_TRUE(CreateDirectoryW(W(Path(u"d")), nullptr));
    EXPECT_FALSE(CreateDirectoryW(W(Path(u"d")), nullptr));
    EXPECT_EQ(DWORD(ERROR_ALREADY_EXISTS), GetLastError());
    EXPECT_FALSE(CreateDirectoryW(W(Path(u"x\\y")), nullptr));
    EXPECT_EQ(DWORD(ERROR_PATH_NOT_FOUND), GetLastError());
    ASSERT_TRUE(WriteWhole(Path(u"d\\f.txt"), "f"));

    EXPECT_FALSE(RemoveDirectoryW(W(Path(u"d"))));
    EXPECT_EQ(DWORD(ERROR_DIR_NOT_EMPTY), GetLastError());
    // Each removal call refuses the other kind with its own error: a file given to
    // RemoveDirectoryW is "not a directory", a folder given to DeleteFileW is an access denied.
    EXPECT_FALSE(RemoveDirectoryW(W(Path(u"d\\f.txt"))));
    EXPECT_EQ(DWORD(ERROR_DIRECTORY), GetLastError());
    EXPECT_FALSE(DeleteFileW(W(Path(u"d"))));
    EXPECT_EQ(DWORD(ERROR_ACCESS_DENIED), GetLastError());
    // A folder opens only with FILE_FLAG_BACKUP_SEMANTICS; without the flag it is refused like a
    // forbidden file.
    EXPECT_EQ(INVALID_HANDLE_VALUE, Open(u"d", GENERIC_READ, FILE_SHARE_READ));
    EXPECT_EQ(DWORD(ERROR_ACCESS_DENIED), GetLastError());
    EXPECT_FALSE(DeleteFileW(W(Path(u"d\\none.txt"))));
    EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), GetLastError());
    EXPECT_FALSE(RemoveDirectoryW(W(Path(u"none\\d"))));
    EXPECT_EQ(DWORD(ERROR_PATH_NOT_FOUND), GetLastError());

    // The file has to go first, or the folder would be refused as not empty again.
    EXPECT_TRUE(DeleteFileW(W(Path(u"d\\f.txt"))));
    EXPECT_TRUE(RemoveDirectoryW(W(Path(u"d"))));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(W(Path(u"d"))));
}

TEST_F(PWin32FileApiTest, FileTimesRoundTripOnFilesAndFolders)
{
    ASSERT_TRUE(WriteWhole(Path(u"t.txt"), "t"));
    ASSERT_TRUE(CreateDirectoryW(W(Path(u"td")), nullptr));
    // 2012-03-04 05:06:07.777 UTC in 100 ns units since 1601.
    const ULONGLONG cWhen = 129752595677770000ull;
    // A FILETIME is two 32-bit halves, so the 64-bit count is split: the cast keeps the low half
    // and the shift brings down the high one.
    FILETIME when;
    when.dwLowDateTime = DWORD(cWhen);
    when.dwHighDateTime = DWORD(cWhen >> 32);
    FILETIME earlier = when;
    // One less in the high half is 2^32 units of 100 ns, about 429 seconds earlier, so the two
    // times cannot be confused.
    earlier.dwHighDateTime -= 1;
    // The flag in the second row is what allows a handle to a folder at all.
    const struct { const char16_t* leaf; DWORD flags; } rows[] = {
        {u"t.txt", FILE_ATTRIBUTE_NORMAL}, {u"td", FILE_FLAG_BACKUP_SEMANTICS}};
    for (const auto& row : rows) {
        SCOPED_TRACE(Narrow(row.leaf));
        HANDLE file = Open(row.leaf, GENERIC_WRITE, 0, OPEN_EXISTING, row.flags);
        ASSERT_NE(INVALID_HANDLE_VALUE, file) << GetLastError();
        FILETIME before, created, written;
        EXPECT_TRUE(GetFileTime(file, &before, nullptr, nullptr));
        // The arguments are the creation, last access and last write time. A null leaves that time
        // as it is.
        EXPECT_TRUE(SetFileTime(file, &earlier, nullptr, &when));
        EXPECT_TRUE(GetFileTime(file, &created, nullptr, &written));
        CloseHandle(file);
        EXPECT_EQ(when.dwLowDateTime, written.dwLowDateTime);
        EXPECT_EQ(when.dwHighDateTime, written.dwHighDateTime);
        // Wine keeps no creation time of its own (it reports one of the others); Windows keeps the
        // one set.
        auto same = [](const FILETIME& a, const FILETIME& b) {
            return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
        };
        EXPECT_TRUE(same(created, earlier) || same(created, before) || same(created, when));

        // The same times are then read by name from the folder's listing, after the handle is
        // closed, and must agree with what the handle reported.
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(W(Path(row.leaf)), &data);
        ASSERT_NE(INVALID_HANDLE_VALUE, find);
        FindClose(find);
        EXPECT_EQ(when.dwLowDateTime, data.ftLastWriteTime.dwLowDateTime);
        EXPECT_EQ(created.dwLowDateTime, data.ftCreationTime.dwLowDateTime);
    }
    HANDLE reader = Open(u"t.txt", GENERIC_READ, FILE_SHARE_READ);
    // Setting times needs a handle opened with write access; this one has only reading.
    ExpectRefusalOrNone(CallResult(SetFileTime(reader, nullptr, nullptr, &when)), ERROR_ACCESS_DENIED);
    CloseHandle(reader);
}

TEST_F(PWin32FileApiTest, ReadsLeaveTheLastAccessTime)
{
    // Wine reads through the host, which updates the time as its mount says; Windows and the
    // stand-in keep it.
    if (RunsUnderWine()) GTEST_SKIP() << "Wine updates the last-access time as the host does";
    ASSERT_TRUE(WriteWhole(Path(u"a.txt"), std::string(10000, 'a')));
    // Years old and before the last write: a host mounted with relatime would update it now.
    const ULONGLONG cWritten = 129752595677770000ull, cAccessed = cWritten - 10000000000ull;
    // The access time lies 10000000000 units of 100 ns, or 1000 seconds, before the write time.
    const FILETIME written = {DWORD(cWritten), DWORD(cWritten >> 32)};
    const FILETIME accessed = {DWORD(cAccessed), DWORD(cAccessed >> 32)};
    HANDLE file = Open(u"a.txt", GENERIC_WRITE, 0);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << GetLastError();
    EXPECT_TRUE(SetFileTime(file, nullptr, &accessed, &written));
    // Opened with a share mode of 0, so it must be closed before the file can be read below.
    CloseHandle(file);

    // This read is the access under test; comparing the content makes sure that the file was
    // really read to its end.
    EXPECT_EQ(std::string(10000, 'a'), ReadWhole(Path(u"a.txt")));
    WIN32_FIND_DATAW data;
    // The listing gives the time without opening the file for another read.
    HANDLE find = FindFirstFileW(W(Path(u"a.txt")), &data);
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    FindClose(find);
    EXPECT_EQ(accessed.dwLowDateTime, data.ftLastAccessTime.dwLowDateTime);
    EXPECT_EQ(accessed.dwHighDateTime, data.ftLastAccessTime.dwHighDateTime);
}

TEST_F(PWin32FileApiTest, MovingAndCopying)
{
    ASSERT_TRUE(WriteWhole(Path(u"src.txt"), "source"));
    ASSERT_TRUE(WriteWhole(Path(u"dst.txt"), "destination"));
    // MOVEFILE_COPY_ALLOWED does not permit replacing. For the same clash the move and the copy
    // report different errors, and neither may touch the target.
    EXPECT_FALSE(MoveFileExW(W(Path(u"src.txt")), W(Path(u"dst.txt")), MOVEFILE_COPY_ALLOWED));
    EXPECT_EQ(DWORD(ERROR_ALREADY_EXISTS), GetLastError());
    EXPECT_FALSE(CopyFileW(W(Path(u"src.txt")), W(Path(u"dst.txt")), TRUE));
    EXPECT_EQ(DWORD(ERROR_FILE_EXISTS), GetLastError());
    EXPECT_EQ("destination", ReadWhole(Path(u"dst.txt")));

    // A copy takes the attributes along with the content, so the new file is read-only from the
    // start.
    ASSERT_TRUE(SetFileAttributesW(W(Path(u"src.txt")), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(CopyFileW(W(Path(u"src.txt")), W(Path(u"copy.txt")), TRUE));
    EXPECT_EQ("source", ReadWhole(Path(u"copy.txt")));
    EXPECT_TRUE(GetFileAttributesW(W(Path(u"copy.txt"))) & FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(SetFileAttributesW(W(Path(u"src.txt")), FILE_ATTRIBUTE_NORMAL));

    EXPECT_TRUE(MoveFileExW(W(Path(u"src.txt")), W(Path(u"dst.txt")), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ("source", ReadWhole(Path(u"dst.txt")));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(W(Path(u"src.txt"))));
    EXPECT_FALSE(MoveFileW(W(Path(u"src.txt")), W(Path(u"x.txt"))));
    EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), GetLastError());

    // A folder moves with its content; renaming a file to itself in another case is no clash.
    ASSERT_TRUE(CreateDirectoryW(W(Path(u"folder")), nullptr));
    ASSERT_TRUE(WriteWhole(Path(u"folder\\in.txt"), "in"));
    EXPECT_TRUE(MoveFileW(W(Path(u"folder")), W(Path(u"moved"))));
    EXPECT_EQ("in", ReadWhole(Path(u"moved\\in.txt")));
    EXPECT_TRUE(MoveFileW(W(Path(u"moved\\in.txt")), W(Path(u"moved\\IN.txt"))));
    // Read by the old spelling on purpose: names are found without regard to case.
    EXPECT_EQ("in", ReadWhole(Path(u"moved\\in.txt")));
}

TEST_F(PWin32FileApiTest, SymbolicLinksAreReparsePointsThatGoAlone)
{
    ASSERT_TRUE(CreateDirectoryW(W(Path(u"target")), nullptr));
    ASSERT_TRUE(WriteWhole(Path(u"target\\in.txt"), "in"));
    const DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    // Creating links may be forbidden or unsupported. The second condition also skips the test
    // where the call reports success but no link can be found.
    if (!CreateSymbolicLinkW(W(Path(u"folder")), W(Path(u"target")), flags | SYMBOLIC_LINK_FLAG_DIRECTORY) ||
        GetFileAttributesW(W(Path(u"folder"))) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "no symbolic links on this system";
    ASSERT_TRUE(CreateSymbolicLinkW(W(Path(u"file")), W(Path(u"target\\in.txt")), flags));
    // The target is given without the test folder: a relative target is resolved from the folder
    // the link lies in.
    ASSERT_TRUE(CreateSymbolicLinkW(W(Path(u"relative")), W(u"target\\in.txt"), flags));
    // The target does not exist, and creating the link does not check that.
    ASSERT_TRUE(CreateSymbolicLinkW(W(Path(u"dangling")), W(Path(u"missing")), flags));
    EXPECT_FALSE(CreateSymbolicLinkW(W(Path(u"file")), W(Path(u"target")), flags));
    EXPECT_EQ(DWORD(ERROR_ALREADY_EXISTS), GetLastError());

    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT),
              GetFileAttributesW(W(Path(u"folder"))) & ~DWORD(FILE_ATTRIBUTE_ARCHIVE));
    // The attributes asked for by name are those of the link, not of its target, which is why even
    // the dangling one has some. A link to a file must not carry the folder bit.
    for (const char16_t* leaf : {u"file", u"relative", u"dangling"}) {
        SCOPED_TRACE(Narrow(leaf));
        const DWORD attributes = GetFileAttributesW(W(Path(leaf)));
        ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
        EXPECT_EQ(DWORD(FILE_ATTRIBUTE_REPARSE_POINT), attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    }
    // Opening follows the link; the find record marks it.
    EXPECT_EQ("in", ReadWhole(Path(u"folder\\in.txt")));
    EXPECT_EQ("in", ReadWhole(Path(u"file")));
    EXPECT_EQ("in", ReadWhole(Path(u"relative")));
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(W(Path(u"folder")), &data);
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    FindClose(find);
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    // For a reparse point this field of the find record holds the tag that tells which kind it is.
    EXPECT_EQ(DWORD(IO_REPARSE_TAG_SYMLINK), data.dwReserved0);

    // Removing a link removes the link, never what it leads to.
    EXPECT_TRUE(RemoveDirectoryW(W(Path(u"folder"))));
    EXPECT_TRUE(DeleteFileW(W(Path(u"file"))));
    EXPECT_TRUE(DeleteFileW(W(Path(u"dangling"))));
    for (const char16_t* leaf : {u"folder", u"file", u"dangling"})
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(W(Path(leaf))));
    EXPECT_EQ("in", ReadWhole(Path(u"target\\in.txt")));
}

TEST_F(PWin32FileApiTest, TemporaryFileNames)
{
    WCHAR name[MAX_PATH];
    // The number 0 asks the system to choose one that gives an unused name, and to create the file
    // so that the name stays taken.
    const UINT number = GetTempFileNameW(W(mFolder), W(u"libjpeg_"), 0, name);
    ASSERT_NE(0u, number);
    const std::u16string made = U(name);
    // Only the first three characters of the prefix are used. The 4 stands for the separator and
    // "lib".
    EXPECT_EQ(Path(u"lib"), made.substr(0, mFolder.size() + 4));
    std::u16string extension = made.substr(made.size() - 4);
    // Brings A to Z to lower case by adding 32, so ".TMP" passes as well as ".tmp".
    for (char16_t& c : extension) c = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    EXPECT_EQ(u".tmp", extension);
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_ARCHIVE), GetFileAttributesW(name));
    EXPECT_EQ("", ReadWhole(made));

    // A given number only makes the name.
    EXPECT_EQ(0x1234u, GetTempFileNameW(W(mFolder), W(u"abc"), 0x1234, name));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(name));
    EXPECT_EQ(0u, GetTempFileNameW(W(Path(u"none")), W(u"abc"), 0, name));
    EXPECT_EQ(DWORD(ERROR_DIRECTORY), GetLastError());
}

// Lists the names that match, in the order the system gives them. The error is set on every path:
// to the reason the search did not start, with an empty list, or to the one that ended it,
// normally ERROR_NO_MORE_FILES. It is read before FindClose, which could replace it.
std::vector<std::u16string> FindAll(const std::u16string& pattern, DWORD* error)
{
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW(W(pattern), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        return names;
    }
    do names.push_back(U(data.cFileName));
    while (FindNextFileW(find, &data));
    *error = GetLastError();
    FindClose(find);
    return names;
}

TEST_F(PWin32FileApiTest, FindFileListsDotsFirstInAFixedOrder)
{
    // The name starts at byte 44 and has 260 units of 2 bytes, so the short name starts at 564;
    // its 14 units end at 592.
    static_assert(sizeof(WIN32_FIND_DATAW) == 592, "the SDK's layout");
    static_assert(offsetof(WIN32_FIND_DATAW, nFileSizeHigh) == 28, "the SDK's layout");
    static_assert(offsetof(WIN32_FIND_DATAW, cFileName) == 44, "the SDK's layout");
    static_assert(offsetof(WIN32_FIND_DATAW, cAlternateFileName) == 564, "the SDK's layout");
    for (const char16_t* leaf : {u"b", u"A", u"c.TXT", u"a1"}) ASSERT_TRUE(WriteWhole(Path(leaf), "12345"));
    ASSERT_TRUE(CreateDirectoryW(W(Path(u"Sub")), nullptr));
    ASSERT_TRUE(SetFileAttributesW(W(Path(u"b")), FILE_ATTRIBUTE_HIDDEN));

    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(W(Path(u"*")), &data);
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    std::vector<std::u16string> names;
    do {
        const std::u16string name = U(data.cFileName);
        names.push_back(name);
        SCOPED_TRACE(Narrow(name));
        if (name == u"." || name == u"..") {
            EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        }
        if (name == u"b") {
            EXPECT_EQ(DWORD(FILE_ATTRIBUTE_HIDDEN), Plain(data.dwFileAttributes));
        }
        if (name == u"Sub") {
            EXPECT_EQ(DWORD(FILE_ATTRIBUTE_DIRECTORY), data.dwFileAttributes);
        }
        if (name == u"a1") {
            EXPECT_EQ(5u, data.nFileSizeLow);
            EXPECT_EQ(0u, data.nFileSizeHigh);
        }
    } while (FindNextFileW(find, &data));
    // The loop also ends when a call fails, so this check tells a complete listing from a broken
    // one.
    EXPECT_EQ(DWORD(ERROR_NO_MORE_FILES), GetLastError());
    EXPECT_TRUE(FindClose(find));
    // Four files, one folder and the two dot entries. The check also guards the indexing below.
    ASSERT_EQ(7u, names.size());
    EXPECT_EQ(u".", names[0]);
    EXPECT_EQ(u"..", names[1]);
    // The order after the dots is not prescribed, so the rest is compared sorted. Sorting goes by
    // character code, which puts capital letters before small ones.
    std::vector<std::u16string> sorted(names.begin() + 2, names.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ((std::vector<std::u16string>{u"A", u"Sub", u"a1", u"b", u"c.TXT"}), sorted);

    DWORD error = 0;
    // "*.*" also matches names without a dot, so it must give the full list again.
    EXPECT_EQ(names, FindAll(Path(u"*.*"), &error));  // the same order every time
    EXPECT_EQ(std::vector<std::u16string>{u"c.TXT"}, FindAll(Path(u"*.txt"), &error));
    EXPECT_EQ(std::vector<std::u16string>{u"a1"}, FindAll(Path(u"A?"), &error));
    EXPECT_TRUE(FindAll(Path(u"*.none"), &error).empty());
    EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), error);
    EXPECT_TRUE(FindAll(Path(u"missing\\*"), &error).empty());
    EXPECT_EQ(DWORD(ERROR_PATH_NOT_FOUND), error);
    // A path that ends in a separator names nothing to search for, unlike the same path with "*"
    // below, which finds the dots even in an empty folder.
    EXPECT_TRUE(FindAll(Path(u"Sub\\"), &error).empty());
    EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), error);
    EXPECT_EQ((std::vector<std::u16string>{u".", u".."}), FindAll(Path(u"Sub\\*"), &error));
    EXPECT_EQ(std::vector<std::u16string>{u"Sub"}, FindAll(Path(u"sub"), &error));  // one object, by name
}

// COM started on the test's thread for the shell's link object, and stopped again.
struct ComScope
{
    ComScope() : result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope()
    {
        // Only a successful start may be undone. S_FALSE, for a thread where COM already runs,
        // counts as a success and needs its own CoUninitialize.
        if (SUCCEEDED(result)) CoUninitialize();
    }
    HRESULT result;
};

// Makes a link file to `target` with a description; the result of the first failing step.
HRESULT MakeLink(const std::u16string& link, const std::u16string& target, const std::u16string& description)
{
    IShellLinkW* shellLink = nullptr;
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                      reinterpret_cast<void**>(&shellLink));
    if (FAILED(result)) return result;
    shellLink->SetPath(W(target));
    shellLink->SetDescription(W(description));
    IPersistFile* file = nullptr;
    // Saving belongs to another interface of the same object. It comes with a reference of its
    // own, so both pointers are released.
    result = shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(result)) {
        result = file->Save(W(link), TRUE);
        file->Release();
    }
    shellLink->Release();
    return result;
}

TEST_F(PWin32FileApiTest, ShellLinksKeepTheirTargetAndDescription)
{
    // Declared before any interface pointer, so COM is stopped only after the test has released
    // them.
    ComScope com;
    ASSERT_TRUE(SUCCEEDED(com.result));
    ASSERT_TRUE(WriteWhole(Path(u"target.pdf"), "pdf"));
    ASSERT_TRUE(CreateDirectoryW(W(Path(u"folder")), nullptr));
    // The third target is never created: a link must keep the path of something that is not there.
    const struct { const char16_t* link; const char16_t* target; } rows[] = {
        {u"report.pdf.lnk", u"target.pdf"}, {u"folder.lnk", u"folder"}, {u"missing.lnk", u"gone.txt"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(Narrow(row.link));
        ASSERT_EQ(S_OK, MakeLink(Path(row.link), Path(row.target), u"about it"));

        IShellLinkW* shellLink = nullptr;
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                         reinterpret_cast<void**>(&shellLink)));
        IPersistFile* file = nullptr;
        ASSERT_EQ(S_OK, shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)));
        // Loaded into a new object, so the path and description below can only come from the saved
        // file.
        EXPECT_EQ(S_OK, file->Load(W(Path(row.link)), STGM_READ));
        // Resolving looks for the target, so it is tried only where there is one. SLR_NO_UI keeps
        // a dialog from holding up the test.
        if (GetFileAttributesW(W(Path(row.target))) != INVALID_FILE_ATTRIBUTES) {
            EXPECT_EQ(S_OK, shellLink->Resolve(GetDesktopWindow(), SLR_NO_UI | SLR_ANY_MATCH));
        }
        std::vector<WCHAR> path(32766);
        EXPECT_EQ(S_OK, shellLink->GetPath(path.data(), int(path.size()), nullptr, 0));
        EXPECT_EQ(Path(row.target), U(path.data()));
        WCHAR description[64];
        EXPECT_EQ(S_OK, shellLink->GetDescription(description, 64));
        EXPECT_EQ(u"about it", U(description));
        file->Release();
        shellLink->Release();

        // Asks the shell by name, and so checks that the saved file counts as a link to the shell
        // too; the same question below must say no for a plain file and a folder.
        SHFILEINFOW info;
        ASSERT_NE(0u, SHGetFileInfoW(W(Path(row.link)), 0, &info, sizeof info, SHGFI_ATTRIBUTES));
        EXPECT_TRUE(info.dwAttributes & SFGAO_LINK);
    }
    SHFILEINFOW info;
    ASSERT_NE(0u, SHGetFileInfoW(W(Path(u"target.pdf")), 0, &info, sizeof info, SHGFI_ATTRIBUTES));
    EXPECT_FALSE(info.dwAttributes & SFGAO_LINK);
    ASSERT_NE(0u, SHGetFileInfoW(W(Path(u"folder")), 0, &info, sizeof info, SHGFI_ATTRIBUTES));
    EXPECT_FALSE(info.dwAttributes & SFGAO_LINK);

    // Loading a file that is no link fails; saving replaces an existing file.
    IShellLinkW* shellLink = nullptr;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                     reinterpret_cast<void**>(&shellLink)));
    IPersistFile* file = nullptr;
    ASSERT_EQ(S_OK, shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)));
    EXPECT_TRUE(FAILED(file->Load(W(Path(u"target.pdf")), STGM_READ)));
    EXPECT_TRUE(FAILED(file->Load(W(Path(u"none.lnk")), STGM_READ)));
    file->Release();
    shellLink->Release();
    // The name does not end in .lnk and is used as it stands, so the former text is overwritten
    // with a link, as the next check shows.
    EXPECT_EQ(S_OK, MakeLink(Path(u"target.pdf"), Path(u"folder"), u""));
    EXPECT_NE("pdf", ReadWhole(Path(u"target.pdf")));
}

TEST_F(PWin32FileApiTest, SystemMessagesForTheCodesSet)
{
    const DWORD codes[] = {2, 3, 5, 18, 32, 33, 53, 67, 80, 87, 112, 122, 123, 131, 145, 158, 161, 183, 234, 267};
    for (DWORD code : codes) {
        SCOPED_TRACE(code);
        WCHAR text[512];
        // IGNORE_INSERTS leaves placeholders such as %1 in the text; no arguments are passed to
        // fill them.
        const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                            MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, 512, nullptr);
        // System messages end with a line break of two characters, so only a length above 2 shows
        // that there is text before it.
        EXPECT_GT(length, 2u);
    }
}

} // namespace
