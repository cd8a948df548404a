#include "GBufferedInStreamDecorator.h"

#include "GEncodingTestSupport.h"
#include "GMemoryInStream.h"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(mIn.RollBack(), -1);
    mIn.SetRollBackPoint();
    mIn.Unread(1);
    EXPECT_EQ(mIn.RollBack(), -1);
    mIn.SetRollBackPoint();
    EXPECT_EQ(mIn.RollBack(), 0);
}

TEST_F(GBufferedInStreamDecoratorTest, ZeroCountDoesNotTouchTheSource)
{
    EXPECT_EQ(mIn.Read(mOut, 0), -1);
    EXPECT_EQ(mSource.mReads, 0);
}

TEST_F(GBufferedInStreamDecoratorTest, CloneContinuesFromTheSamePlace)
{
    mIn.Read(mOut, 5);
    GInStream* clone = mIn.CreateClone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->Read(mOut, 10), 5);
    EXPECT_EQ(mOut[0], 5);
    EXPECT_EQ(mIn.Read(mOut, 1), 1);
    EXPECT_EQ(mOut[0], 5);
    delete clone;
    mIn.Reset();
    EXPECT_EQ(mIn.Read(mOut, 1), 1);
    EXPECT_EQ(mOut[0], 0);
}
