/*
 * Holds ReadInPlace to the results of Read. For each kind of stream the main test makes two alike,
 * takes both through one list of steps, then drains them together and compares counts and bytes.
 * ReadInPlace may point at bytes the stream already holds or use the caller's spare buffer, and
 * the table of kinds says where the spare must stay empty. The other tests cover the pointers that
 * memory lends, the piece size of the default Skip, and the tokenizer's separators between
 * Initialize and Finalize.
 */
#include "GInStream.h"
#include "GFileStreamTestSupport.h"
#include "GStreamTestSupport.h"

#include "GBuffer.h"
#include "GBufferedInStreamDecorator.h"
#include "GFileInStream.h"
#include "GFlateDecode.h"
#include "GFlateEncode.h"
#include "GInStreamTokenizer.h"
#include "GMemoryInStream.h"
#include "GPartialInStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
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
        // Recorded before the end is checked, so a read that finds nothing counts as well.
        mCounts.push_back(count);
        const __int64 n = count < mLength - mPosition ? count : mLength - mPosition;
        // Cleared first, so a read at the end leaves an empty buffer.
        buffer.Clear();
        if (n <= 0) return -1;
        // Only the length matters to Skip, so the bytes are not given values.
        buffer.SetLength(static_cast<int32_t>(n));
        mPosition += n;
        return static_cast<int32_t>(n);
    }
    void Reset() override { mPosition = 0; }

    __int64 mLength;
    __int64 mPosition = 0;
    std::vector<int32_t> mCounts;
};

/// One step done alike to two streams over the same data, one reading with Read and the other
/// with ReadInPlace; the steps after the reads need a GBufferedInStream.
struct Step
{
    enum Kind { cRead, cSkip, cReset, cUnread, cSetPoint, cRollBack } kind;
    // The byte count for cRead, cSkip and cUnread; the other kinds ignore it.
    int32_t n;
};

std::string Bytes(const unsigned char* p, int32_t n)
{
    // Zero and the -1 of an end give an empty string without touching the pointer.
    return n > 0 ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

/// Runs the steps, then reads both to their ends in pieces of changing sizes; every read must give
/// the same result and bytes. With `lends`, the in-place bytes never pass through `spare`.
void RunInLockstep(GInStream& byRead, GInStream& inPlace, const std::vector<Step>& steps, bool lends)
{
    GBuffer out, spare;
    const auto read = [&](int32_t n) {
        SCOPED_TRACE(n);
        // Starts as a non-null pointer, so the nullptr check below proves that ReadInPlace cleared
        // it and did not just leave it alone.
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>("x");
        const int32_t expected = byRead.Read(out, n);
        const int32_t got = inPlace.ReadInPlace(bytes, n, spare);
        EXPECT_EQ(got, expected);
        if (got > 0) {
            EXPECT_EQ(Bytes(bytes, got), Bytes(out.GetRawData(), expected));
        } else {
            EXPECT_EQ(bytes, nullptr);
        }
        // Checked after each read, including those at the end, since one fallback to copying would
        // fill the spare.
        if (lends) {
            EXPECT_TRUE(spare.IsEmpty());
        }
        return got;
    };
    for (const Step& step : steps) {
        // Null for streams that are not buffered; the unread and roll-back steps use these
        // unchecked, so a list may hold such steps only for buffered kinds.
        auto* a = dynamic_cast<GBufferedInStream*>(&byRead);
        auto* b = dynamic_cast<GBufferedInStream*>(&inPlace);
        switch (step.kind) {
        case Step::cRead: read(step.n); break;
        case Step::cSkip: EXPECT_EQ(inPlace.Skip(step.n), byRead.Skip(step.n)); break;
        case Step::cReset:
            byRead.Reset();
            inPlace.Reset();
            break;
        case Step::cUnread: EXPECT_EQ(b->Unread(step.n), a->Unread(step.n)); break;
        case Step::cSetPoint:
            a->SetRollBackPoint();
            b->SetRollBackPoint();
            break;
        case Step::cRollBack: EXPECT_EQ(b->RollBack(), a->RollBack()); break;
        }
    }
    // The sizes go from single bytes to more than 100000, and 0 and -1 are mixed in to show that
    // they do not disturb the place.
    const int32_t sizes[] = {1, 7, 4096, 100000, 3, 65536, 0, -1, 102400};
    for (int32_t i = 0;; ++i) {
        const int32_t n = sizes[i % 9];
        // The counts 0 and -1 also give nothing, so only a positive count may end the loop. One
        // round asks for 272043 bytes, so 300000 unread bytes last into a second round.
        if (read(n) <= 0 && n > 0) break;
    }
    // The end must hold when asked again.
    EXPECT_EQ(read(10), -1);
}

class GInStreamReadInPlaceTest : public GFileStreamTestBase
{
};

} // namespace

TEST_F(GInStreamReadInPlaceTest, GivesWhatReadGivesOnEveryKindOfStream)
{
    std::string text(300000, '\0');
    // A fixed seed gives the same letters, a to p, on each run. The shift uses the higher bits, as
    // the low bits of such a generator repeat after short cycles.
    uint32_t x = 7;
    for (char& c : text) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>((x >> 16) % 16 + 'a');
    }
    const GBuffer data = BytesOf(text);
    const GPathName path = Path("data.bin");
    // The file gets the same text as the memory buffer, so all the kinds but the empty one draw on
    // the same data.
    SetContents(path, text);
    const GBuffer empty;

    using Make = std::function<GInStream*()>;
    // The two flags are independent: a window of memory lends but cannot step back, while a
    // buffered file steps back but need not lend. The lambdas capture by reference, so data, path
    // and empty must outlive the streams.
    const struct
    {
        const char* name;
        Make make;
        bool lends;
        bool buffered;
    } kinds[] = {
        {"memory", [&] { return new GMemoryInStream(data); }, true, true},
        {"adopted memory", [&] { return new GMemoryInStream(new GBuffer(data)); }, true, true},
        {"empty memory", [&] { return new GMemoryInStream(empty); }, true, true},
        {"window of memory", [&] { return new GPartialInStream(new GMemoryInStream(data), 1000, 200000); }, true,
         false},
        {"file", [&] { return new GFileInStream(path); }, false, false},
        {"window of a file", [&] { return new GPartialInStream(new GFileInStream(path), 5, -1); }, false, false},
        {"buffered file", [&] { return new GBufferedInStreamDecorator(new GFileInStream(path), 4096); }, false, true},
        {"filter chain", [&] { return new GFlateDecode(new GFlateEncode(new GMemoryInStream(data), 6)); }, false,
         false},
        {"short reads", [&] { return new GShortReads(data); }, false, false},
    };
    // Skipping 1 << 20 goes past the 300000 bytes, so the read after it meets the end and the
    // Reset has to recover from there. The closing Reset puts the next steps, or the drain, at the
    // start.
    const std::vector<Step> reads = {{Step::cRead, 10},    {Step::cSkip, 5000}, {Step::cRead, 70000},
                                     {Step::cRead, 0},     {Step::cReset, 0},   {Step::cRead, 1},
                                     {Step::cSkip, 1 << 20}, {Step::cRead, 5},   {Step::cReset, 0}};
    // Stepping back over bytes that were lent, and a roll-back point behind a step back.
    const std::vector<Step> back = {{Step::cSetPoint, 0}, {Step::cRead, 10},   {Step::cUnread, 4},
                                    {Step::cRead, 6},     {Step::cRead, 5000}, {Step::cRollBack, 0},
                                    {Step::cRead, 3},     {Step::cUnread, 100}, {Step::cRead, 2},
                                    {Step::cSetPoint, 0}, {Step::cRead, 3000}, {Step::cUnread, 3500},
                                    {Step::cRollBack, 0}, {Step::cRollBack, 0}, {Step::cRead, 8}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::vector<Step> steps = reads;
        // Some of these steps ask for more than can be had, such as stepping back 100 after 3
        // bytes; the test asks only that both streams answer alike.
        if (kind.buffered) steps.insert(steps.end(), back.begin(), back.end());
        // Two separate streams, as reading a shared one would move the place for both.
        const std::unique_ptr<GInStream> byRead(kind.make()), inPlace(kind.make());
        RunInLockstep(*byRead, *inPlace, steps, kind.lends);
    }
}

TEST(GInStreamTest, MemoryLendsItsOwnBytes)
{
    const GBuffer data("0123456789");
    GMemoryInStream source(data);
    GBuffer spare;
    const unsigned char* bytes = nullptr;
    ASSERT_EQ(source.ReadInPlace(bytes, 4, spare), 4);
    // Comparing addresses, not contents, proves that nothing was copied.
    EXPECT_EQ(bytes, data.GetRawData());
    // 100 is cut to the 6 bytes left, lent from where the first read stopped.
    ASSERT_EQ(source.ReadInPlace(bytes, 100, spare), 6);
    EXPECT_EQ(bytes, data.GetRawData() + 4);
    EXPECT_EQ(source.ReadInPlace(bytes, 1, spare), -1);
    EXPECT_EQ(bytes, nullptr);
    // Stepping back still works after a read has met the end.
    EXPECT_EQ(source.Unread(3), 3);
    // A window from offset 2 of length 5 hands on the memory's pointer, cut to its own bounds.
    GPartialInStream window(new GMemoryInStream(data), 2, 5);
    ASSERT_EQ(window.ReadInPlace(bytes, 100, spare), 5);
    EXPECT_EQ(Bytes(bytes, 5), "23456");
    EXPECT_TRUE(spare.IsEmpty());
}

TEST(GInStreamTest, DefaultSkipReadsInPiecesOfAtMostOneMegabyte)
{
    // 3 MB of 5 are skipped in exactly three pieces; the end is not reached, so no further read is
    // recorded.
    CountedStream big(5 << 20);
    EXPECT_EQ(big.Skip(3 << 20), 3 << 20);
    EXPECT_EQ(big.mCounts, (std::vector<int32_t>{1048576, 1048576, 1048576}));

    CountedStream small(10);
    EXPECT_EQ(small.Skip(25), 10);
    // A negative count must return 0 without calling Read, or the size checked next would be more
    // than 2.
    EXPECT_EQ(small.Skip(-5), 0);
    EXPECT_EQ(small.mCounts.size(), 2u);  // 25, then the empty read at the end
}

TEST(GInStreamTest, TokenizerSeparatorsAreFilledAndEmptied)
{
    GInStreamTokenizer::Initialize();
    // A reference to the shared table, so the same name shows it filled here and emptied later.
    const auto& s = GInStreamTokenizer::cDefaultSeparators;
    // The order counts too: tab, backspace, vertical tab, CR, LF, NUL and space. Form feed, 12, is
    // not among them.
    EXPECT_EQ(std::vector<unsigned char>(s.GetData(), s.GetData() + s.GetCount()),
              (std::vector<unsigned char>{9, 8, 11, 13, 10, 0, 32}));
    GInStreamTokenizer::Finalize();
    EXPECT_EQ(s.GetCount(), 0);
}
