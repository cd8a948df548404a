#include "GInStream.h"

#include "GBuffer.h"
#include "GInStreamTokenizer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

/// A stream of `length` bytes that only has the default Skip, recording each Read count.
class CountedStream : public GInStream
{
public:
    explicit CountedStream(__int64 length) : mLength(length) {}
    GInStream* CreateClone() const override { return nullptr; }
    int32_t Read(GBuffer& buffer, int32_t count) override
    {
        mCounts.push_back(count);
        const __int64 n = count < mLength - mPosition ? count : mLength - mPosition;
        buffer.Clear();
        if (n <= 0) return -1;
        buffer.SetLength(static_cast<int32_t>(n));
        mPosition += n;
        return static_cast<int32_t>(n);
    }
    void Reset() override { mPosition = 0; }

    __int64 mLength;
    __int64 mPosition = 0;
    std::vector<int32_t> mCounts;
};

} // namespace

TEST(GInStreamTest, DefaultSkipReadsInPiecesOfAtMostOneMegabyte)
{
    CountedStream big(5 << 20);
    EXPECT_EQ(big.Skip(3 << 20), 3 << 20);
    EXPECT_EQ(big.mCounts, (std::vector<int32_t>{1048576, 1048576, 1048576}));

    CountedStream small(10);
    EXPECT_EQ(small.Skip(25), 10);
    EXPECT_EQ(small.Skip(-5), 0);
    EXPECT_EQ(small.mCounts.size(), 2u);  // 25, then the empty read at the end
}

TEST(GInStreamTest, TokenizerSeparatorsAreFilledAndEmptied)
{
    GInStreamTokenizer::Initialize();
    const auto& s = GInStreamTokenizer::cDefaultSeparators;
    EXPECT_EQ(std::vector<unsigned char>(s.GetData(), s.GetData() + s.GetCount()),
              (std::vector<unsigned char>{9, 8, 11, 13, 10, 0, 32}));
    GInStreamTokenizer::Finalize();
    EXPECT_EQ(s.GetCount(), 0);
}
