// The read-ahead stream's own executable, so that ThreadSanitizer runs it with the core's tests.
#include "GReadAheadStream.h"

#include "GException.h"
#include "GExceptionTestSupport.h"
#include "GFileInStream.h"
#include "GFileStreamTestSupport.h"
#include "GMemoryInStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// The standard fixes the output of mt19937 for a given seed, so a failure comes back with the same
// bytes.
GBuffer Pattern(int32_t n, uint32_t seed)
{
    GBuffer b;
    b.SetLength(n);
    std::mt19937 random(seed);
    unsigned char* p = b.GetWritePtr();
    for (int32_t i = 0; i < n; ++i) p[i] = static_cast<unsigned char>(random());
    return b;
}

/// A memory stream that throws 2453 once `failAt` bytes have been read, and can be slowed down.
class FailingStream : public GMemoryInStream
{
public:
    // A negative failAt switches the exception off.
    FailingStream(const GBuffer& data, int32_t failAt, int sleepMs = 0) : GMemoryInStream(data), mFailAt(failAt), mSleepMs(sleepMs) {}
    int32_t Read(GBuffer& buffer, int32_t count) override
    {
        ++mReads;
        if (mSleepMs) std::this_thread::sleep_for(std::chrono::milliseconds(mSleepMs));
        // Looks at the bytes delivered by earlier calls, so a read that crosses the limit still
        // succeeds and the next one throws.
        if (mFailAt >= 0 && mRead >= mFailAt) throw GSimpleException(2453);
        const int32_t got = GMemoryInStream::Read(buffer, count);
        if (got > 0) mRead += got;
        return got;
    }
    void Reset() override
    {
        GMemoryInStream::Reset();
        mRead = 0;
    }
    // Atomic because the reader's thread counts here while the test's thread takes the value.
    // Reset leaves it alone, unlike mRead, which starts again from 0 and so arms the failure anew.
    std::atomic<int> mReads{0};
    int32_t mFailAt;
    int mSleepMs;
    int32_t mRead = 0;
};

class GReadAheadStreamTest : public GFileStreamTestBase
{
protected:
    // Gives the bytes as text, or the bare result as a number when nothing was delivered, so one
    // comparison covers both.
    static std::string Read(GInStream& in, int32_t count)
    {
        GBuffer piece;
        const int32_t got = in.Read(piece, count);
        return got > 0 ? Text(piece) : std::to_string(got);
    }
};

} // namespace

TEST_F(GReadAheadStreamTest, DeliversTheSourceAndEndsWithZero)
{
    const GBuffer data("0123456789");
    GMemoryInStream source(data);
    // Two blocks of 4 bytes hold less than the ten bytes asked for next, so that read has to take
    // blocks that were filled again while it ran.
    GReadAheadStream in(source, 4, 2);
    EXPECT_EQ(Read(in, 100), "0123456789");
    // The end is reported as 0 here, although the memory stream below reports -1; a count of 0 is
    // what gives -1.
    EXPECT_EQ(Read(in, 100), "0");
    EXPECT_EQ(Read(in, 0), "-1");
    in.Reset();
    EXPECT_EQ(Read(in, 3), "012");
    EXPECT_EQ(in.Skip(5), 5);
    EXPECT_EQ(Read(in, 100), "89");

    const GBuffer empty;
    GMemoryInStream none(empty);
    GReadAheadStream nothing(none, 4, 2);
    EXPECT_EQ(Read(nothing, 10), "0");
    EXPECT_EQ(nothing.Skip(10), 0);
}

TEST_F(GReadAheadStreamTest, SkipTakesTheFilledBlocksThenSkipsTheSource)
{
    const GBuffer data = Pattern(100000, 1);
    GMemoryInStream source(data);
    GReadAheadStream in(source, 16, 3);
    // Ends inside the first block of 16, so the next read must start at its sixth byte.
    EXPECT_EQ(in.Skip(5), 5);
    GBuffer piece;
    ASSERT_EQ(in.Read(piece, 1), 1);
    EXPECT_EQ(piece[0], data[5]);
    // Far more than the 48 bytes that three blocks can hold, so most of the way has to be skipped
    // in the source itself. The position goes from 6 to 50006.
    EXPECT_EQ(in.Skip(50000), 50000);
    ASSERT_EQ(in.Read(piece, 10), 10);
    EXPECT_EQ(Text(piece), Text(GBuffer(data.GetRawData() + 50006, 10)));
    // The read of 10 left the position at 50016, so a larger count is cut to the 49984 bytes that
    // remain.
    EXPECT_EQ(in.Skip(1000000), 100000 - 50016);
    EXPECT_EQ(in.Read(piece, 1), 0);
}

TEST_F(GReadAheadStreamTest, ASourceExceptionReachesTheConsumerAfterTheBytesBeforeIt)
{
    const GBuffer data = Pattern(100, 2);
    FailingStream source(data, 8);
    GReadAheadStream in(source, 4, 4);
    GBuffer piece;
    // Two blocks of 4 arrive before the source throws. The read returns those 8 bytes and the
    // exception waits for the next call.
    EXPECT_EQ(in.Read(piece, 100), 8);
    EXPECT_EQ(ExceptionIDOf([&] { in.Read(piece, 1); }), 2453);
    // The exception is not used up by being thrown once; it comes again until Reset.
    EXPECT_EQ(ExceptionIDOf([&] { in.Skip(1); }), 2453);
    // Reset starts over.
    source.mFailAt = -1;
    in.Reset();
    EXPECT_EQ(in.Read(piece, 1000), 100);
    EXPECT_EQ(Text(piece), Text(data));
}

TEST_F(GReadAheadStreamTest, ResetInTheMiddleDropsTheFilledBlocks)
{
    const GBuffer data = Pattern(4096, 3);
    FailingStream source(data, -1);
    GReadAheadStream in(source, 16, 3);
    GBuffer piece;
    // Stops 4 bytes into the second block, with the reader free to be further on. Bytes left in
    // the blocks would show up in the read after Reset.
    ASSERT_EQ(in.Read(piece, 20), 20);
    in.Reset();
    ASSERT_EQ(in.Read(piece, 40), 40);
    EXPECT_EQ(Text(piece), Text(GBuffer(data.GetRawData(), 40)));
    std::unique_ptr<GInStream> clone(in.CreateClone());
    ASSERT_TRUE(clone);
    // The clone stands where the consumer does, not where the reader got to.
    ASSERT_EQ(clone->Read(piece, 10), 10);
    EXPECT_EQ(Text(piece), Text(GBuffer(data.GetRawData() + 40, 10)));
}

TEST_F(GReadAheadStreamTest, DestructionWhileTheReaderWaitsOrReads)
{
    const GBuffer data = Pattern(1 << 20, 4);
    // Without a delay the reader soon has its three blocks full and waits; with 2 ms per read,
    // deletion can meet it inside a read.
    for (int sleep : {0, 2}) {
        FailingStream source(data, -1, sleep);
        auto* in = new GReadAheadStream(source, 64, 3);
        GBuffer piece;
        in->Read(piece, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        delete in;
        // Reading the whole megabyte in blocks of 64 takes 1 << 14 reads, so a lower count shows
        // that the reader stopped early. The source outlives the stream and can still be asked.
        EXPECT_LT(source.mReads.load(), 1 << 14);  // it waited for a free block, not reading on
    }
}

TEST_F(GReadAheadStreamTest, AFileOfSeveralMegabytesWithRandomReadsSkipsAndResets)
{
    const int32_t size = 5 * 1024 * 1024 + 123;
    const GBuffer data = Pattern(size, 5);
    const GPathName path = Path("big.bin");
    SetContents(path, std::string(reinterpret_cast<const char*>(data.GetRawData()), static_cast<size_t>(size)));
    std::mt19937 random(6);
    for (int round = 0; round < 3; ++round) {
        // Blocks of 1 to 100000 bytes and 1 to 4 of them, so a single block has to work too. The
        // fixed seed repeats the same choices on each run.
        GReadAheadStream in(new GFileInStream(path), 1 + static_cast<int32_t>(random() % 100000), 1 + static_cast<int32_t>(random() % 4));
        int64_t position = 0;
        GBuffer piece;
        bool ok = true;
        while (ok) {
            const uint32_t what = random() % 10;
            if (what == 0) {
                const __int64 skipped = in.Skip(random() % 300000);
                ASSERT_LE(position + skipped, size);
                position += skipped;
                continue;
            }
            // Resets happen in the second round alone, about once in 80 turns. A pass over the
            // file takes roughly 50 turns, so the loop still reaches the end.
            if (what == 1 && round == 1 && random() % 8 == 0) {
                in.Reset();
                position = 0;
                continue;
            }
            const int32_t count = 1 + static_cast<int32_t>(random() % 200000);
            const int32_t got = in.Read(piece, count);
            if (got <= 0) {
                // No bytes may be reported at the exact end of the file and nowhere before it.
                EXPECT_EQ(position, size);
                break;
            }
            // A read is filled completely however the blocks are cut; just the end of the file may
            // shorten it.
            ASSERT_EQ(got, std::min<int64_t>(count, size - position));
            // A mismatch ends the loop, because the later reads would fail as well and bury the
            // first position.
            ok = std::memcmp(piece.GetRawData(), data.GetRawData() + position, static_cast<size_t>(got)) == 0;
            EXPECT_TRUE(ok) << "at " << position;
            position += got;
        }
        if (round == 2) {
            // Destroyed mid-read: the reader may be inside a file read.
            GReadAheadStream early(new GFileInStream(path), 4096, 2);
            // Goes past the first block of 4096, so the reader has a block to fill again when the
            // stream is destroyed.
            early.Read(piece, 5000);
        }
    }
}

TEST_F(GReadAheadStreamTest, EightStreamsAtOnce)
{
    const GBuffer data = Pattern(300000, 7);
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int t = 0; t < 8; ++t) {
        // The number t is copied because the loop changes it while the threads run; the data is
        // shared and just read.
        threads.emplace_back([&, t] {
            GReadAheadStream in(new GMemoryInStream(data), 1000 + t * 333, 2 + t % 3);
            GBuffer all, piece;
            // Even threads count as reset from the start and read straight through. Odd ones reset
            // once, after 100000 bytes.
            bool reset = t % 2 == 0;
            while (in.Read(piece, 777 * (t + 1)) > 0) {
                all += piece;
                if (!reset && all.GetLength() > 100000) {
                    in.Reset();
                    // Drops the first pass, so that the comparison sees the data once and not a
                    // piece of it twice.
                    all.Clear();
                    reset = true;
                }
            }
            if (all == data) ++good;
        });
    }
    // The threads use data and good by reference, so they must end before the count is taken and
    // before these go out of scope.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(good.load(), 8);
}
