/*
 * Moves a read cursor over a borrowed GBuffer by reads, skips, steps back and clones, then appends
 * to a buffer through an output stream. The input bytes equal their own indexes, so the first byte
 * of a read tells where the cursor stood. Calls within a test build on one another, because they
 * move the same cursor.
 */
#include "GMemoryInStream.h"

#include "GBuffer.h"
#include "GEncodingTestSupport.h"
#include "GMemoryOutStream.h"

#include <gtest/gtest.h>

namespace {

GBuffer Range(int n)
{
    GBuffer b;
    for (int i = 0; i < n; ++i) b += static_cast<unsigned char>(i);
    return b;
}

} // namespace

TEST(GMemoryInStreamTest, ReadsInPiecesThenEndsWithEmptyBuffer)
{
    const GBuffer data = Range(10);
    GMemoryInStream in(data);
    GBuffer out;
    EXPECT_EQ(in.Read(out, 4), 4);
    EXPECT_EQ(ToBytes(out), ToBytes(Range(4)));
    EXPECT_EQ(in.Read(out, 100), 6);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(in.Read(out, 1), -1);
    EXPECT_EQ(out.GetLength(), 0);
    EXPECT_EQ(in.Read(out, 1), -1);
}

TEST(GMemoryInStreamTest, CountOfZeroOrLessDeliversNothing)
{
    const GBuffer data = Range(10);
    GMemoryInStream in(data);
    GBuffer out("x");
    // A zero count gives -1 and empties the buffer even though ten bytes are waiting, so -1 alone
    // does not prove the end of the data.
    EXPECT_EQ(in.Read(out, 0), -1);
    EXPECT_EQ(out.GetLength(), 0);
    EXPECT_EQ(in.Read(out, -3), -1);
    EXPECT_EQ(in.Read(out, 1), 1);
    EXPECT_EQ(out[0], 0);
}

TEST(GMemoryInStreamTest, UnreadStopsAtTheStart)
{
    const GBuffer data = Range(10);
    GMemoryInStream in(data);
    GBuffer out;
    in.Read(out, 3);
    EXPECT_EQ(in.Unread(5), 3);
    EXPECT_EQ(in.Read(out, 1), 1);
    EXPECT_EQ(out[0], 0);
}

TEST(GMemoryInStreamTest, RollBackReturnsToThePointOnce)
{
    const GBuffer data = Range(10);
    GMemoryInStream in(data);
    GBuffer out;
    in.Read(out, 2);
    in.SetRollBackPoint();
    in.Read(out, 5);
    // The result is the signed distance from the point to the cursor: marked at 2, read on to 7,
    // so 5.
    EXPECT_EQ(in.RollBack(), 5);
    in.Read(out, 1);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(in.RollBack(), -1);

    in.Reset();
    in.Skip(6);
    in.SetRollBackPoint();
    in.Unread(4);
    // Marked at 6 and stepped back to 2, so the distance is negative and the cursor moves forward
    // again.
    EXPECT_EQ(in.RollBack(), -4);
    in.Read(out, 1);
    EXPECT_EQ(out[0], 6);
}

TEST(GMemoryInStreamTest, SkipStopsAtTheEnd)
{
    const GBuffer data = Range(10);
    GMemoryInStream in(data);
    // Cut to 32 bits this count would be 5, so a result of 10 shows that the full 64-bit value is
    // used.
    EXPECT_EQ(in.Skip((1LL << 32) + 5), 10);
    EXPECT_EQ(in.Skip(1), 0);
    in.Reset();
    EXPECT_EQ(in.Skip(-5), 0);
}

TEST(GMemoryInStreamTest, CloneKeepsTheOldBytesAndPosition)
{
    GBuffer data = Range(10);
    GMemoryInStream in(data);
    in.Skip(4);
    GInStream* clone = in.CreateClone();
    // Ten new bytes replace the old ten, so position 4 of the borrowing stream still lies inside
    // the buffer.
    data.SetLength(0);
    data += "zzzzzzzzzz";
    GBuffer out;
    EXPECT_EQ(clone->Read(out, 2), 2);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(in.Read(out, 1), 1);
    EXPECT_EQ(out[0], 'z');  // the borrowed buffer is read as it is now
    delete clone;
}

TEST(GMemoryInStreamTest, OutStreamAppendsAndResetKeepsTheBytes)
{
    GBuffer target;
    target += static_cast<unsigned char>(1);
    GMemoryOutStream out(target);
    EXPECT_EQ(out.Write(Bytes({2, 3})), 2);
    EXPECT_EQ(out.Write(Bytes({4, 5})), 2);
    out.Reset();
    out.Flush();
    EXPECT_EQ(out.Skip(3), 0);
    EXPECT_EQ(ToBytes(target), (std::vector<unsigned char>{1, 2, 3, 4, 5}));
}
