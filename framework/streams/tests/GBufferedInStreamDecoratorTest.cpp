/*
 * Checks how far a buffered reader can step back. The source holds ten bytes and the blocks four,
 * so the blocks are bytes 0 to 3, 4 to 7, and 8 and 9, and the reader can return within the
 * current block and the one before. Unread, roll back points, cloning and reset are first tried
 * one by one, then a table runs mixed sequences of steps.
 */
#include "GBufferedInStreamDecorator.h"

#include "GEncodingTestSupport.h"
#include "GMemoryInStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each byte equals its own offset, so the first byte of a read tells where the stream stood.
GBuffer Range(int n)
{
    GBuffer b;
    for (int i = 0; i < n; ++i) b += static_cast<unsigned char>(i);
    return b;
}

/// Counts the reads that reach the source.
class CountingStream : public GMemoryInStream
{
public:
    using GMemoryInStream::GMemoryInStream;
    int32_t Read(GBuffer& buffer, int32_t count) override
    {
        ++mReads;
        return GMemoryInStream::Read(buffer, count);
    }
    int mReads = 0;
};

class GBufferedInStreamDecoratorTest : public ::testing::Test
{
protected:
    // Members are initialised in the order of declaration, and each of these is built from the one
    // before, so the order must stay.
    const GBuffer mData = Range(10);
    CountingStream mSource{mData};
    GBufferedInStreamDecorator mIn{mSource, 4};
    GBuffer mOut;
};

} // namespace

TEST_F(GBufferedInStreamDecoratorTest, StepsBackWithinTheCurrentBlock)
{
    EXPECT_EQ(mIn.Read(mOut, 3), 3);
    EXPECT_EQ(mIn.Unread(3), 3);
    EXPECT_EQ(mIn.Read(mOut, 10), 10);
    EXPECT_EQ(ToBytes(mOut), ToBytes(mData));
}

TEST_F(GBufferedInStreamDecoratorTest, StepsBackIntoThePreviousBlockOnly)
{
    mIn.Read(mOut, 6);
    // The reader stands two bytes into the second block, and the first is still held, so all six
    // bytes can be taken back.
    EXPECT_EQ(mIn.Unread(6), 6);
    EXPECT_EQ(mIn.Read(mOut, 10), 10);
    EXPECT_EQ(ToBytes(mOut), ToBytes(mData));
    EXPECT_EQ(mIn.Unread(10), 6);  // two bytes of the third block and the whole second block
    EXPECT_EQ(mIn.Read(mOut, 1), 1);
    EXPECT_EQ(mOut[0], 4);
}

TEST_F(GBufferedInStreamDecoratorTest, RollBackPoints)
{
    mIn.SetRollBackPoint();
    mIn.Read(mOut, 2);
    EXPECT_EQ(mIn.RollBack(), 2);
    mIn.Read(mOut, 2);
    EXPECT_EQ(mOut[0], 0);
    // Rolling back uses up the point, so a second call finds none and returns -1.
    EXPECT_EQ(mIn.RollBack(), -1);
    mIn.SetRollBackPoint();
    // The point was set at byte 2. Stepping back to byte 1 passes it, which drops it.
    mIn.Unread(1);
    EXPECT_EQ(mIn.RollBack(), -1);
    mIn.SetRollBackPoint();
    EXPECT_EQ(mIn.RollBack(), 0);
}

TEST_F(GBufferedInStreamDecoratorTest, ZeroCountDoesNotTouchTheSource)
{
    // A count of zero returns -1, the same value as at the end, but without a read on the source.
    EXPECT_EQ(mIn.Read(mOut, 0), -1);
    EXPECT_EQ(mSource.mReads, 0);
}

TEST_F(GBufferedInStreamDecoratorTest, CloneContinuesFromTheSamePlace)
{
    mIn.Read(mOut, 5);
    GInStream* clone = mIn.CreateClone();
    ASSERT_NE(clone, nullptr);
    // The clone delivers the five bytes left, starting with 5, and the original still reads 5
    // afterwards, so their positions are separate.
    EXPECT_EQ(clone->Read(mOut, 10), 5);
    EXPECT_EQ(mOut[0], 5);
    EXPECT_EQ(mIn.Read(mOut, 1), 1);
    EXPECT_EQ(mOut[0], 5);
    delete clone;
    mIn.Reset();
    EXPECT_EQ(mIn.Read(mOut, 1), 1);
    EXPECT_EQ(mOut[0], 0);
}

TEST(GBufferedInStreamDecoratorTableTest, UnreadAndRollBackOverTenBytesInBlocksOfFour)
{
    // Steps: r<n> reads (expect the first byte or -1), u<n> unreads (expect the count moved),
    // s sets the point, b rolls back (expect its result).
    struct Step { char op; int32_t n; int32_t expect; };
    struct Case { const char* name; std::vector<Step> steps; };
    // Example: after reading 6 and stepping back 4 the stream is at byte 2. Reading 3 gives 2, 3,
    // 4 across the block edge, and the next byte is 5. When a roll back point lies too far behind,
    // RollBack goes as far as the blocks allow, here 6 bytes from 10 to 4, and the point is gone.
    const Case cases[] = {
        {"inside the block", {{'r', 3, 0}, {'u', 3, 3}, {'r', 1, 0}}},
        {"into the previous block", {{'r', 6, 0}, {'u', 6, 6}, {'r', 1, 0}}},
        {"not two blocks back", {{'r', 10, 0}, {'u', 10, 6}, {'r', 1, 4}}},
        {"a second unread stays in the previous block", {{'r', 6, 0}, {'u', 3, 3}, {'u', 5, 3}, {'r', 1, 0}}},
        {"back into the newer block after stepping back", {{'r', 6, 0}, {'u', 4, 4}, {'r', 3, 2}, {'r', 1, 5}}},
        {"at the start", {{'u', 1, 0}, {'r', 1, 0}}},
        {"past the end and back", {{'r', 10, 0}, {'r', 1, -1}, {'u', 1, 1}, {'r', 1, 9}}},
        {"roll back within the blocks", {{'r', 1, 0}, {'s', 0, 0}, {'r', 5, 1}, {'b', 0, 5}, {'r', 1, 1}}},
        {"roll back further than the blocks", {{'s', 0, 0}, {'r', 10, 0}, {'b', 0, 6}, {'r', 1, 4}, {'b', 0, -1}}},
        {"unread past the point drops it", {{'r', 2, 0}, {'s', 0, 0}, {'u', 1, 1}, {'b', 0, -1}}},
        {"unread within the point keeps it", {{'s', 0, 0}, {'r', 5, 0}, {'u', 2, 2}, {'b', 0, 3}, {'r', 1, 0}}},
        {"nothing read since the point", {{'r', 3, 0}, {'s', 0, 0}, {'b', 0, 0}, {'r', 1, 3}}},
    };
    GBuffer data;
    for (int i = 0; i < 10; ++i) data += static_cast<unsigned char>(i);
    for (const Case& c : cases) {
        GMemoryInStream source(data);
        GBufferedInStreamDecorator in(source, 4);
        GBuffer out;
        int step = 0;
        for (const Step& s : c.steps) {
            ++step;
            // Setting a point has no result, so the 's' steps compare this 0 with the 0 in the
            // table.
            int32_t got = 0;
            switch (s.op) {
            case 'r':
                got = in.Read(out, s.n) > 0 ? out[0] : -1;
                break;
            case 'u':
                got = in.Unread(s.n);
                break;
            case 's':
                in.SetRollBackPoint();
                break;
            case 'b':
                got = in.RollBack();
                break;
            }
            EXPECT_EQ(got, s.expect) << c.name << ", step " << step;
        }
    }
}
