/*
 * Real files are opened, read, written, locked, copied and deleted through GFile, and the outcome
 * is checked from three sides: the object's own state, the bytes on disk, and what a helper
 * process gets when it opens the same file. The tests centre on state that outlives a single call:
 * the cached position and length, the handle that copies share, and the pending switch from a
 * read-only to a writable handle. Content is mostly read back after the GFile has been closed or
 * destroyed, because an open writable handle can keep other readers out.
 */
#include "GFile.h"
#include "GFileTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// These bits are combined into the mode for Open. A plain cWrite puts off the writable handle
// until the first write, while adding cOpenAlways asks for it at once; cCreateAlways empties an
// existing file.
constexpr int32_t cRead = 1, cWrite = 2, cOpenAlways = 4, cCreateAlways = 8, cShareReadToo = 16, cShareWrite = 32;

// The openers return 0 when the helper process gets the file and 32, a sharing violation, when a
// handle held here keeps it out.
class GFileTest : public GFileTestBase
{
protected:
    /// What another process gets when it opens the file for reading and shares reading.
    DWORD SecondReader(const GPathName& path) { return RunHelper({u"open", Native(path), u"80000000", u"1", u"3"}); }
    /// What another process gets when it opens the file for reading and shares nothing.
    DWORD SecondExclusiveOpener(const GPathName& path)
    {
        return RunHelper({u"open", Native(path), u"80000000", u"0", u"3"});
    }
    // Each byte is the digit of its own offset, so the text that a read returns also shows where
    // it began. The write is checked with EXPECT because ASSERT needs a function that returns
    // void.
    GPathName TenBytes(const std::string& leaf)
    {
        const GPathName path = Path(leaf);
        EXPECT_TRUE(WriteWhole(Native(path), "0123456789"));
        return path;
    }
};

TEST_F(GFileTest, WritesAndReadsThroughTheCachedPosition)
{
    const GPathName path = Path("new/deeper/data.bin");
    GFile file(path, false);
    file.Open(cRead | cWrite | cOpenAlways);  // the missing folders are made
    EXPECT_TRUE(file.GetIsOpen());
    EXPECT_FALSE(file.GetReopenWritable());
    EXPECT_EQ(file.Write(GBuffer("hello world")), 11);
    EXPECT_EQ(file.GetPos(), 11);
    EXPECT_EQ(file.GetLength(), 11);

    file.SetPos(6);
    EXPECT_EQ(file.GetPos(), 6);
    // The buffer starts with old content to show that a read replaces it, even one that returns no
    // bytes.
    GBuffer got("stale");
    // Of the 100 bytes asked for, only 11 - 6 = 5 are left, and a short read is not an error.
    EXPECT_EQ(file.Read(got, 100), 5);
    EXPECT_EQ(Text(got), "world");
    EXPECT_EQ(file.Read(got, 100), 0);  // at the end
    EXPECT_TRUE(got.IsEmpty());

    file.SetPos(0);
    got = GBuffer("stale");
    EXPECT_EQ(file.Read(got, 0), 0);
    EXPECT_TRUE(got.IsEmpty());
    EXPECT_EQ(file.Read(got, 5), 5);
    EXPECT_EQ(Text(got), "hello");
    EXPECT_EQ(file.Write(GBuffer()), 0);
}

TEST_F(GFileTest, WritesPastTheCachedLengthRaiseIt)
{
    const GPathName path = TenBytes("a.bin");
    {
        GFile file(path, false);
        file.Open(cRead | cWrite | cOpenAlways);
        EXPECT_EQ(file.GetLength(), 10);
        // Writing two bytes at 2 ends at 4, inside the ten bytes, so the length stays. Three bytes
        // at 8 end at 11 and raise it.
        file.SetPos(2);
        file.Write(GBuffer("ab"));
        EXPECT_EQ(file.GetLength(), 10);
        file.SetPos(8);
        file.Write(GBuffer("xyz"));
        EXPECT_EQ(file.GetLength(), 11);
        EXPECT_EQ(file.GetPos(), 11);
    }
    EXPECT_EQ(ReadWhole(Native(path)), "01ab4567xyz");
}

TEST_F(GFileTest, OpenModesKeepOrReplaceTheContent)
{
    struct Row { const char* name; int32_t mode; const char* content; };
    // Two bytes are written at the start of ten. Without cCreateAlways the other eight survive;
    // with it the file is emptied first and only "ab" is left.
    const Row rows[] = {
        {"write, open or create", cWrite | cOpenAlways, "ab23456789"},
        {"write, open or create, truncate", cWrite | cOpenAlways | cCreateAlways, "ab"},
        {"write, create always", cWrite | cCreateAlways, "ab"},
        {"write, share writing", cWrite | cShareWrite, "ab23456789"},
        {"plain write", cWrite, "ab23456789"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The file is written anew for every row, so no mode sees what the one before it left
        // behind.
        const GPathName path = TenBytes("modes.bin");
        {
            GFile file(path, false);
            file.Open(r.mode);
            EXPECT_EQ(file.Write(GBuffer("ab")), 2);
        }
        EXPECT_EQ(ReadWhole(Native(path)), r.content);
    }
    // A truncating open makes the missing folders too.
    const GPathName deep = Path("x/y/z.bin");
    GFile file(deep, false);
    file.Open(cWrite | cOpenAlways | cCreateAlways);
    EXPECT_EQ(file.GetLength(), 0);
}

TEST_F(GFileTest, FailedOpensThrowTheWindowsCodeWithThePathAndStayClosed)
{
    ASSERT_TRUE(CreateDirectoryW(W(Native(Path("folder"))), nullptr));
    // The context names the path that failed: the folder when making the folder failed.
    struct Row { const char* name; const char* leaf; int32_t mode; int32_t code; const char* context; };
    // The codes are those of Windows: 2 file not found, 3 path not found, 5 access denied, 123
    // invalid name. Only a mode with cOpenAlways makes folders first, so a plain write into a
    // missing folder ends in 3, while "a|b/c.bin" already fails at its folder.
    const Row rows[] = {
        {"missing file", "missing.bin", cRead, 2, "missing.bin"},
        {"missing folder", "none/missing.bin", cRead, 3, "none/missing.bin"},
        {"missing folder, plain write", "none/missing.bin", cWrite, 3, "none/missing.bin"},
        {"forbidden name", "a<b.bin", cWrite | cOpenAlways | cCreateAlways, 123, "a<b.bin"},
        {"forbidden folder name", "a|b/c.bin", cWrite | cOpenAlways, 123, "a|b"},
        {"a folder", "folder", cRead, 5, "folder"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const GPathName path = Path(r.leaf);
        GFile file(path, false);
        std::string description;
        try {
            file.Open(r.mode);
            ADD_FAILURE() << "no exception";
        } catch (const PWin32SystemException& e) {
            EXPECT_EQ(e.GetSystemErrorCode(), r.code);
            description = Text(e.GetFullDescription());
        }
        EXPECT_NE(description.find(Narrow(Native(Path(r.context)))), std::string::npos) << description;
        EXPECT_FALSE(file.GetIsOpen());
        EXPECT_FALSE(file.GetReopenWritable());
        GBuffer got;
        // The failed open must leave no usable handle behind, so a read has to raise a system
        // error too.
        EXPECT_NE(SystemErrorOf([&] { file.Read(got, 1); }), 0);
    }
}

TEST_F(GFileTest, AReadThatWindowsRefusesThrowsWithThePath)
{
    // Never opened, and opened for writing only (4: not a plain write, which opens for reading).
    struct Row { const char* name; int32_t mode; int32_t code; };
    // Mode 0 means that Open is not called at all, which gives 6, invalid handle. The handle
    // opened only for writing gives 5, access denied.
    const Row rows[] = {{"closed", 0, 6}, {"write only", cWrite | cOpenAlways, 5}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const GPathName path = TenBytes(std::string("refused-") + (r.mode ? "w" : "c") + ".bin");
        GFile file(path, false);
        if (r.mode) file.Open(r.mode);
        GBuffer got("stale");
        std::string description;
        try {
            file.Read(got, 4);
            ADD_FAILURE() << "no exception";
        } catch (const PWin32SystemException& e) {
            EXPECT_EQ(e.GetSystemErrorCode(), r.code);
            description = Text(e.GetFullDescription());
        }
        EXPECT_NE(description.find(Narrow(Native(path))), std::string::npos) << description;
        // The old content is gone although the read threw, so a caller cannot take it for data
        // from the file.
        EXPECT_TRUE(got.IsEmpty());
    }
}

TEST_F(GFileTest, AWriteThatWindowsRefusesThrowsAndMovesNothing)
{
    const GPathName path = TenBytes("read-only-handle.bin");
    GFile file(path, false);
    file.Open(cRead);
    // A file opened with cRead alone is not reopened for writing, so Windows refuses with 5.
    // Position and length must change only after a write that succeeded.
    EXPECT_EQ(SystemErrorOf([&] { file.Write(GBuffer("ab")); }), 5);
    EXPECT_EQ(file.GetPos(), 0);
    EXPECT_EQ(file.GetLength(), 10);
    file.Close();
    EXPECT_EQ(ReadWhole(Native(path)), "0123456789");
}

TEST_F(GFileTest, PlainWriteModeHoldsAReadOnlyHandleUntilTheFirstWrite)
{
    const GPathName path = TenBytes("lazy.bin");
    {
        GFile file(path, false);
        file.Open(cWrite);
        EXPECT_TRUE(file.GetReopenWritable());
        // The second reader lets others read but not write. It gets the file while the handle here
        // is read-only, and 32 as soon as that handle can write.
        EXPECT_EQ(SecondReader(path), 0u);
        EXPECT_EQ(file.Write(GBuffer("ab")), 2);
        EXPECT_FALSE(file.GetReopenWritable());
        EXPECT_EQ(SecondReader(path), 32u);
    }
    EXPECT_EQ(ReadWhole(Native(path)), "ab23456789");

    // An empty write reopens as well.
    GFile file(path, false);
    file.Open(cWrite);
    EXPECT_EQ(file.Write(GBuffer()), 0);
    EXPECT_FALSE(file.GetReopenWritable());
    EXPECT_EQ(SecondReader(path), 32u);
}

TEST_F(GFileTest, ReopenInReadOnlyModeNeedsTheReadBit)
{
    const GPathName path = TenBytes("reopen.bin");
    {
        GFile file(path, false);
        file.Open(cWrite | cOpenAlways);
        // Without cRead in the mode the call changes nothing: the writable handle stays, as the
        // helper's 32 shows.
        file.ReopenInReadOnlyMode();
        EXPECT_FALSE(file.GetReopenWritable());
        EXPECT_EQ(SecondReader(path), 32u);
    }
    GFile file(path, false);
    file.Open(cRead | cWrite | cOpenAlways);
    file.SetPos(4);
    file.Write(GBuffer("ab"));
    // With cRead the writable handle is exchanged for a read-only one, the position returns to 0,
    // and the next write has to reopen the file.
    file.ReopenInReadOnlyMode();
    EXPECT_TRUE(file.GetReopenWritable());
    EXPECT_EQ(file.GetPos(), 0);
    EXPECT_EQ(SecondReader(path), 0u);
    GBuffer got;
    EXPECT_EQ(file.Read(got, 7), 7);
    EXPECT_EQ(Text(got), "0123ab6");
    // The writable handle starts at 0; the write goes where the reads left off.
    file.Write(GBuffer("X"));
    EXPECT_FALSE(file.GetReopenWritable());
    EXPECT_EQ(SecondReader(path), 32u);
    file.Close();
    // Seven bytes were read after the reopen, so the X lands at offset 7 and replaces the digit 7.
    EXPECT_EQ(ReadWhole(Native(path)), "0123ab6X89");
}

TEST_F(GFileTest, AFailedReopenPutsThePreviousHandleBack)
{
    const GPathName path = TenBytes("blocked.bin");
    GFile file(path, false);
    file.Open(cWrite);
    // Another reader that shares only reading keeps writers out.
    HANDLE blocker = CreateFileW(W(Native(path)), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(blocker, INVALID_HANDLE_VALUE);
    // The first write needs a writable handle, which the blocker's share mode forbids. The old
    // read-only handle must survive the failure, along with the pending reopen.
    EXPECT_EQ(SystemErrorOf([&] { file.Write(GBuffer("ab")); }), 32);
    EXPECT_TRUE(file.GetIsOpen());
    EXPECT_TRUE(file.GetReopenWritable());
    GBuffer got;
    EXPECT_EQ(file.Read(got, 4), 4);
    EXPECT_EQ(Text(got), "0123");
    CloseHandle(blocker);
    // With the blocker gone the same write succeeds. It goes to offset 4, where the read above
    // ended, and gives "0123ab6789".
    EXPECT_EQ(file.Write(GBuffer("ab")), 2);
    file.Close();
    EXPECT_EQ(ReadWhole(Native(path)), "0123ab6789");
}

TEST_F(GFileTest, ReopenAtMovesToAnotherFileOrStaysWhereItWas)
{
    const GPathName first = Path("first.txt"), second = Path("second.txt");
    ASSERT_TRUE(WriteWhole(Native(first), "aaaa"));
    ASSERT_TRUE(WriteWhole(Native(second), "bbbbbb"));
    GFile file(first, false);
    file.Open(cRead);
    GBuffer got;
    EXPECT_EQ(file.GetLength(), 4);
    EXPECT_EQ(file.Read(got, 2), 2);

    file.ReopenAt(second);
    EXPECT_EQ(file.GetFilePath(), second);
    EXPECT_EQ(file.GetLength(), 4);  // the cached length stays
    // The position stays at 2 across the move, and the second file has six bytes, so four are left
    // to read.
    EXPECT_EQ(file.Read(got, 10), 4);  // from the cached position
    EXPECT_EQ(Text(got), "bbbb");

    // Paths are compared without regard to case, and the stored path keeps its first spelling.
    file.ReopenAt(Path("SECOND.TXT"));  // the same path: nothing happens
    EXPECT_EQ(Text(file.GetFilePath().GetLeaf()), "second.txt");

    EXPECT_EQ(SystemErrorOf([&] { file.ReopenAt(Path("missing.txt")); }), 2);
    EXPECT_TRUE(file.GetIsOpen());
    EXPECT_EQ(file.GetFilePath(), second);
    file.SetPos(0);
    // All six bytes arrive although the cached length was 4, so that length does not limit a read.
    EXPECT_EQ(file.Read(got, 10), 6);
    EXPECT_EQ(Text(got), "bbbbbb");
}

TEST_F(GFileTest, ByteRangeLocksAreSeenByAnotherProcess)
{
    const GPathName path = TenBytes("locked.bin");
    GFile file(path, false);
    // The sharing bits let the helper open the file while it is held here, so its result tells
    // about the lock and not about the open.
    file.Open(cRead | cWrite | cShareWrite | cShareReadToo);
    // Three bytes from offset 2 are locked, that is 2 to 4. Byte 3 is therefore refused with 33, a
    // lock violation, while bytes 6 and 7 are free.
    file.SetRegionLocked(2, 3, true);
    EXPECT_EQ(RunHelper({u"lock", Native(path), u"3", u"1"}), 33u);
    EXPECT_EQ(RunHelper({u"lock", Native(path), u"6", u"2"}), 0u);
    file.SetRegionLocked(2, 3, false);
    EXPECT_EQ(RunHelper({u"lock", Native(path), u"3", u"1"}), 0u);
    // Windows says 158 (not locked); Wine says 33.
    EXPECT_GT(SystemErrorOf([&] { file.SetRegionLocked(2, 3, false); }), 0);
}

TEST_F(GFileTest, CopiesShareOneHandleThatTheLastOneCloses)
{
    const GPathName path = TenBytes("shared.bin");
    // The pointer lets the original be destroyed while its copy is still in use.
    auto first = std::make_unique<GFile>(path, false);
    first->Open(cRead);
    {
        GFile copy(*first);
        first.reset();
        GBuffer got;
        EXPECT_EQ(copy.Read(got, 3), 3);
        EXPECT_EQ(Text(got), "012");
        // An opener that shares nothing fails while any read handle is open, so 32 means the
        // shared handle is still held and 0 means it was closed.
        EXPECT_EQ(SecondExclusiveOpener(path), 32u);
    }
    EXPECT_EQ(SecondExclusiveOpener(path), 0u);

    // Assignment gives up the handle it held.
    const GPathName other = Path("other.bin");
    ASSERT_TRUE(WriteWhole(Native(other), "xyz"));
    GFile a(path, false);
    a.Open(cRead);
    GFile b(other, false);
    b.Open(cRead);
    // Before this, a was the only holder of its handle, so the assignment closes it. The path is
    // taken over together with the other handle.
    a = b;
    EXPECT_EQ(SecondExclusiveOpener(path), 0u);
    EXPECT_EQ(SecondExclusiveOpener(other), 32u);
    EXPECT_EQ(a.GetFilePath(), other);
    GBuffer got;
    EXPECT_EQ(a.Read(got, 10), 3);
    EXPECT_EQ(Text(got), "xyz");
}

TEST_F(GFileTest, DeleteWhenDestroyedRemovesTheFileWithItsLastHolder)
{
    // The flag works even if the file is never opened: destroying the object is enough.
    const GPathName never = TenBytes("never.bin");
    { GFile file(never, true); }
    EXPECT_FALSE(GFileSystem::FileExists(never));

    const GPathName opened = TenBytes("opened.bin");
    auto file = std::make_unique<GFile>(opened, true);
    file->Open(cRead);
    {
        GFile copy(*file);
        // The copy still holds the file, so destroying the original must not delete it yet.
        file.reset();
        EXPECT_TRUE(GFileSystem::FileExists(opened));
    }
    EXPECT_FALSE(GFileSystem::FileExists(opened));
}

TEST_F(GFileTest, LengthOfAFileThatIsNotOpen)
{
    // A closed GFile looks the length up on disk, and -1 stands for a missing file, which keeps it
    // apart from an empty one.
    EXPECT_EQ(GFile(Path("missing.bin"), false).GetLength(), -1);
    EXPECT_EQ(GFile(TenBytes("ten.bin"), false).GetLength(), 10);

    const GPathName big = Path("big.bin");
    // Five GiB is 5,368,709,120, more than 32 bits can hold. A length cut to 32 bits would come
    // out as 1,073,741,824.
    const long long size = 5LL << 30;
    HANDLE handle = CreateFileW(W(Native(big)), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end;
    end.QuadPart = size;
    // Moving the end of the file sets the size without writing five GiB of data.
    EXPECT_TRUE(SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) && SetEndOfFile(handle));
    // This handle shares nothing, so it has to be closed before GFile can open the file.
    CloseHandle(handle);
    EXPECT_EQ(GFile(big, false).GetLength(), size);
    GFile file(big, false);
    file.Open(cRead);
    EXPECT_EQ(file.GetLength(), size);
}

} // namespace
