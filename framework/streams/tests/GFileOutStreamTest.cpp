/*
 * Writes files through GFileOutStream and checks the bytes that reached the disk, mostly with the
 * fixture's own Contents and otherwise through GFileInStream. The stream is opened by path, with
 * or without erasing, or over a GFile that is borrowed or handed over. Most streams live in an
 * inner block, because the file is judged after the destructor has run.
 */
#include "GFileInStream.h"
#include "GFileOutStream.h"
#include "GFileStreamTestSupport.h"

#include "GBuffer.h"
#include "GException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

class GFileOutStreamTest : public GFileStreamTestBase
{
};

TEST_F(GFileOutStreamTest, WithoutEraseWritesOverTheOldContent)
{
    const GPathName path = Path("data.bin");
    SetContents(path, "0123456789");
    {
        GFileOutStream out(path, false);
        EXPECT_EQ(out.GetLength(), 10);
        EXPECT_EQ(out.Write(GBuffer("abcd")), 4);
    }
    // The four new bytes cover positions 0 to 3; the other six stay, since nothing cuts the file
    // at the end of the writing.
    EXPECT_EQ(Contents(path), "abcd456789");
}

TEST_F(GFileOutStreamTest, EraseReplacesTheContentAndMakesMissingFolders)
{
    const GPathName old = Path("data.bin");
    SetContents(old, "0123456789");
    {
        GFileOutStream out(old, true);
        EXPECT_EQ(out.GetLength(), 0);
        out.Write(GBuffer("new"));
        EXPECT_EQ(out.GetLength(), 3);
    }
    EXPECT_EQ(Contents(old), "new");

    const GPathName deep = Path("a/b/c.bin");
    {
        GFileOutStream out(deep, true);
        out.Write(GBuffer("deep"));
    }
    EXPECT_EQ(Contents(deep), "deep");
    // Opening alone must create both the folder and the file, even without erase and without a
    // write. Contents would give "<code>" if the file were missing, so the empty string proves
    // that it exists.
    const GPathName kept = Path("x/y.bin");
    { GFileOutStream out(kept, false); }
    EXPECT_EQ(Contents(kept), "");
    // Stays 0 if nothing is thrown, which then fails the comparison. The path is relative, unlike
    // those that Path builds.
    int32_t id = 0;
    try {
        GFileOutStream out(GPathName("dir/a.bin"), true);
    } catch (const GException& e) {
        id = e.GetExceptionID();
    }
    EXPECT_EQ(id, 40068);
}

TEST_F(GFileOutStreamTest, SkipMovesPastTheEndAndResetGoesBack)
{
    const GPathName path = Path("data.bin");
    {
        GFileOutStream out(path, true);
        EXPECT_EQ(out.Skip(5), 5);
        // A negative skip returns 0 and leaves the position at 5, so "x" becomes byte 5 and the
        // length 6.
        EXPECT_EQ(out.Skip(-2), 0);
        out.Write(GBuffer("x"));
        EXPECT_EQ(out.GetLength(), 6);
        out.Reset();
        out.Write(GBuffer("ab"));
        out.Flush();
    }
    const std::string bytes = Contents(path);
    // Stops the test before bytes[5] is read from a shorter string. Bytes 2 to 4 were skipped and
    // not written, so their values are not compared.
    ASSERT_EQ(bytes.size(), 6u);
    EXPECT_EQ(bytes.substr(0, 2), "ab");
    EXPECT_EQ(bytes[5], 'x');
}

TEST_F(GFileOutStreamTest, BorrowedAndTakenOverFiles)
{
    const GPathName path = Path("data.bin");
    SetContents(path, "0123456789");
    GFile file(path, false);
    file.Open(PWin32FileImp::cModeRead | PWin32FileImp::cModeWrite | PWin32FileImp::cModeOpenAlways);
    // A position other than 0 shows that the stream rewinds the file itself: two bytes written
    // leave GetPos at 2, where carrying on from 7 would leave 9.
    file.SetPos(7);
    {
        GFileOutStream out(&file);  // borrowed: written from 0, left open
        out.Write(GBuffer("ab"));
    }
    EXPECT_TRUE(IsHeldOpen(path));
    EXPECT_EQ(file.GetPos(), 2);
    file.Close();
    EXPECT_EQ(Contents(path), "ab23456789");

    GAutoPtr<GFile, GDeletePtr> holder(new GFile(path, false));
    holder->Open(PWin32FileImp::cModeWrite | PWin32FileImp::cModeOpenAlways);
    holder->SetPos(4);
    {
        GFileOutStream out(holder);
        // The constructor takes the ownership out of the holder, so the holder must not delete the
        // file object as well.
        EXPECT_FALSE(holder.IsOwner());
        out.Write(GBuffer("XY"));
    }
    EXPECT_FALSE(IsHeldOpen(path));  // the stream owned the file object and closed it
    EXPECT_EQ(Contents(path), "XY23456789");
}

TEST_F(GFileOutStreamTest, WrittenFilesReadBackThroughAnInputStream)
{
    const GPathName path = Path("round.bin");
    GBuffer all;
    // Every byte value is written, line feeds and 0x1A included, so a translation as in text mode
    // would show.
    for (int i = 0; i < 256; ++i) all += static_cast<unsigned char>(i);
    {
        GFileOutStream out(path, true);
        EXPECT_EQ(out.Write(all), 256);
        EXPECT_EQ(out.Write(all), 256);
    }
    GFileInStream in(path);
    EXPECT_EQ(in.GetLength(), 512);
    GBuffer back, piece;
    while (in.Read(piece, 100) > 0) back += piece;
    EXPECT_EQ(back, all + all);
}

TEST_F(GFileOutStreamTest, WrittenBytesReadBackThroughTwoInterleavedClones)
{
    GBuffer data;
    // i * 31 alone would repeat every 256 bytes; the added i / 256 makes each block of 256 differ
    // from the next, so a misplaced block shows.
    for (int i = 0; i < 70000; ++i) data += static_cast<unsigned char>(i * 31 + i / 256);
    for (bool erase : {true, false}) {
        SCOPED_TRACE(erase ? "erase" : "keep");
        const GPathName path = Path(erase ? "erase.bin" : "keep.bin");
        // The old file is 10000 bytes longer than the data. With erase it must shrink to 70000,
        // without it the last 10000 'z' must remain.
        SetContents(path, std::string(80000, 'z'));
        {
            GFileOutStream out(path, erase);
            // 17 writes of 4099 bytes make 69683, and the eighteenth brings the last 317.
            for (int32_t at = 0; at < data.GetLength(); at += 4099)
                out.Write(GBuffer(data.GetRawData() + at, std::min(4099, data.GetLength() - at)));
            out.Flush();
        }
        GFileInStream first(path);
        std::unique_ptr<GInStream> second(first.CreateClone());
        GBuffer a, b, piece;
        bool more = true;
        // After the first round step stays between 13 and 1009, so the second stream's count of
        // 1013 - step is at least 4. Both counts must stay above 0, or a read could look like the
        // end.
        for (int32_t step = 1; more; step = step % 997 + 13) {
            more = false;
            // The comma keeps both assignments under the if. The loop ends with the first round in
            // which neither stream gives anything.
            if (first.Read(piece, step) > 0) a += piece, more = true;
            if (second->Read(piece, 1013 - step) > 0) b += piece, more = true;
        }
        const GBuffer expected = erase ? data : data + GBuffer(std::string(10000, 'z').c_str());
        EXPECT_EQ(a, expected);
        EXPECT_EQ(b, expected);
    }
}

} // namespace
