/*
 * Reads small files through GFileInStream and checks what its clones share and what they keep
 * apart: one open file between them, but a read position for each. The fixture's base makes a
 * folder for each test, fills the files and tells through IsHeldOpen whether a handle is left. The
 * tests follow the file's lifetime, the values returned at the end of the data, the exception for
 * a missing file, and two threads reading at once.
 */
#include "GFileInStream.h"
#include "GFileStreamTestSupport.h"
#include "GStreamTestSupport.h"

#include "GBuffer.h"
#include "GException.h"
#include "win32/PWin32SystemException.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

namespace {

class GFileInStreamTest : public GFileStreamTestBase
{
protected:
    // Turns a negative result into "<end>", so that the end of the data cannot be mistaken for a
    // read that gave an empty piece.
    static std::string ReadText(GInStream& stream, int32_t count)
    {
        GBuffer piece;
        const int32_t got = stream.Read(piece, count);
        return got < 0 ? "<end>" : Text(piece);
    }
};

TEST_F(GFileInStreamTest, ClonesShareOneOpenFileAndKeepTheirOwnPositions)
{
    const GPathName path = Path("data.txt");
    SetContents(path, "abcdefghij");
    auto first = std::make_unique<GFileInStream>(path);
    EXPECT_EQ(ReadText(*first, 2), "ab");
    std::unique_ptr<GInStream> clone(first->CreateClone());
    auto* fileClone = static_cast<GFileInStream*>(clone.get());
    EXPECT_EQ(fileClone->GetFile().Get(), first->GetFile().Get());
    EXPECT_EQ(first->GetFile().GetCount(), 2);

    // Both streams stand at 2 after the first "ab". With a shared position the clone would get
    // "fgh" here instead of "cde".
    EXPECT_EQ(ReadText(*first, 3), "cde");
    EXPECT_EQ(ReadText(*clone, 3), "cde");
    EXPECT_EQ(ReadText(*first, 3), "fgh");
    EXPECT_EQ(ReadText(*clone, 3), "fgh");

    // The clone reads on after the stream that opened the file has gone; the last one closes it.
    first.reset();
    EXPECT_TRUE(IsHeldOpen(path));
    EXPECT_EQ(ReadText(*clone, 3), "ij");
    clone.reset();
    EXPECT_FALSE(IsHeldOpen(path));
}

TEST_F(GFileInStreamTest, EndResetSkipAndLength)
{
    const GPathName path = Path("data.txt");
    SetContents(path, "0123456789");
    GFileInStream stream(path);
    EXPECT_EQ(stream.GetLength(), 10);
    // A count of 0 gives a negative result even with all 10 bytes ahead, and it moves nothing: the
    // skip of 4 below still lands on "45".
    EXPECT_EQ(ReadText(stream, 0), "<end>");
    EXPECT_EQ(stream.Skip(-3), 0);
    EXPECT_EQ(stream.Skip(4), 4);
    EXPECT_EQ(ReadText(stream, 2), "45");
    // Four bytes skipped and two read leave 4 of the 10, so Skip returns what it could pass and
    // not the 100 asked for.
    EXPECT_EQ(stream.Skip(100), 4);
    // Old content shows that a read at the end empties the caller's buffer instead of leaving it
    // as it was.
    GBuffer piece("stale");
    EXPECT_EQ(stream.Read(piece, 5), -1);
    EXPECT_TRUE(piece.IsEmpty());
    EXPECT_EQ(stream.Skip(1), 0);
    stream.Reset();
    EXPECT_EQ(ReadText(stream, 3), "012");

    // Sharing an open file starts at its first byte.
    GFileInStream shared(stream.GetFile());
    EXPECT_EQ(ReadText(shared, 2), "01");
}

TEST_F(GFileInStreamTest, AMissingFileThrowsWithItsPathAndLeavesNothingOpen)
{
    const GPathName path = Path("missing.txt");
    try {
        GFileInStream stream(path);
        ADD_FAILURE() << "no exception";
    } catch (const PWin32SystemException& e) {
        // 2 is the Windows code ERROR_FILE_NOT_FOUND.
        EXPECT_EQ(e.GetSystemErrorCode(), 2);
        const std::string description = UTF8Of(e.GetFullDescription());
        EXPECT_NE(description.find("missing.txt"), std::string::npos) << description;
    }
    EXPECT_FALSE(IsHeldOpen(path));
}

TEST_F(GFileInStreamTest, ClonesReadingFromTwoThreadsEachSeeTheWholeFile)
{
    std::string content;
    // Reads of 7 bytes against a pattern of 26 letters start at a different letter from one read
    // to the next, so a piece lost or read twice shows. The 3000 bytes make 428 full reads and one
    // of 4.
    for (int i = 0; i < 3000; ++i) content += char('a' + i % 26);
    const GPathName path = Path("big.txt");
    SetContents(path, content);
    GFileInStream stream(path);
    std::unique_ptr<GInStream> clone(stream.CreateClone());
    std::string seen[2];
    auto readAll = [](GInStream* in, std::string* out) {
        GBuffer piece;
        while (in->Read(piece, 7) > 0) *out += Text(piece);
    };
    std::thread one(readAll, &stream, &seen[0]);
    std::thread two(readAll, clone.get(), &seen[1]);
    // Both threads must be joined before the strings are compared, and before the streams and
    // strings they use go out of scope.
    one.join();
    two.join();
    EXPECT_EQ(seen[0], content);
    EXPECT_EQ(seen[1], content);
}

} // namespace
