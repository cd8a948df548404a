// The joining, alternating, interleaving and padded streams, each over memory streams.
#include "GInStreamAlternator.h"
#include "GInStreamConnector.h"
#include "GInterleavedInStream.h"
#include "GPaddedInStream.h"

#include "GEncodingTestSupport.h"
#include "GMemoryInStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

GBuffer Of(const std::string& s)
{
    return GBuffer(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int32_t>(s.size()));
}

/// The text of each read of the given counts, "-1" for an end.
std::vector<std::string> Reads(GInStream& in, std::initializer_list<int32_t> counts)
{
    // Collects a whole run of reads, so a case can state both where the pieces break and where the
    // end falls.
    std::vector<std::string> out;
    GBuffer piece;
    for (int32_t count : counts) {
        const int32_t got = in.Read(piece, count);
        // A read that gives nothing must also leave the buffer empty, with no bytes of the read
        // before.
        EXPECT_EQ(got > 0 ? got : 0, piece.GetLength());
        out.push_back(got > 0 ? Text(piece) : std::to_string(got));
    }
    return out;
}

using Strings = std::vector<std::string>;

/// A memory stream that owns its bytes.
GInStream* Stream(const std::string& s) { return new GMemoryInStream(new GBuffer(Of(s))); }

/// Counts its destruction.
class Watched : public GMemoryInStream
{
public:
    Watched(const std::string& s, int* deaths) : GMemoryInStream(new GBuffer(Of(s))), mDeaths(deaths) {}
    // The counter must outlive the stream, so tests declare it before any Watched object.
    ~Watched() override { ++*mDeaths; }
    int* mDeaths;
};

} // namespace

TEST(GInStreamConnectorTest, JoinsStreamsOneAfterTheOther)
{
    struct Case { std::vector<std::string> parts; std::initializer_list<int32_t> counts; Strings reads; };
    // A single read runs across joins and over empty parts, so counts of 2 give "cd" from two
    // streams. A zero count gives -1 here without ending the stream: "x" still follows it.
    const Case cases[] = {
        {{"abc", "", "defg"}, {10, 10}, {"abcdefg", "-1"}},
        {{"abc", "", "defg"}, {2, 2, 2, 2}, {"ab", "cd", "ef", "g"}},
        {{}, {5}, {"-1"}},
        {{"", ""}, {5}, {"-1"}},
        {{"x"}, {0, 1, 1}, {"-1", "x", "-1"}},
    };
    for (const Case& c : cases) {
        GTable<GInStream*> streams;
        for (const std::string& part : c.parts) streams.Append(Stream(part));
        // With true the connector deletes its parts, which nothing else here does.
        GInStreamConnector in(streams, true);
        EXPECT_EQ(Reads(in, c.counts), c.reads);
    }
}

TEST(GInStreamConnectorTest, ResetCloneAndOwnership)
{
    int deaths = 0;
    Watched a("abc", &deaths), b("de", &deaths);
    GTable<GInStream*> streams;
    streams.Append(&a);
    streams.Append(&b);
    {
        // The inner scope destroys the connector and its clone while a and b still live, so the
        // count after it shows whether either was deleted.
        GInStreamConnector in(streams, false);
        // Stops inside the second part, so the clone has to copy both the current part and the
        // place in it.
        EXPECT_EQ(Reads(in, {4}), Strings{"abcd"});
        std::unique_ptr<GInStream> clone(in.CreateClone());
        ASSERT_TRUE(clone);
        EXPECT_EQ(Reads(*clone, {5}), Strings{"e"});
        // The clone has already read its "e"; getting it here too shows that the two do not share
        // a position.
        EXPECT_EQ(Reads(in, {5}), Strings{"e"});
        // Has to rewind the finished first part as well as the current one.
        in.Reset();
        EXPECT_EQ(Reads(in, {10}), Strings{"abcde"});
    }
    EXPECT_EQ(deaths, 0);  // borrowed
    GTable<GInStream*> owned;
    owned.Append(new Watched("a", &deaths));
    owned.Append(new Watched("b", &deaths));
    // Destroyed without a read, so ownership may not depend on having reached a part.
    delete new GInStreamConnector(owned, true);
    EXPECT_EQ(deaths, 2);
}

TEST(GInStreamAlternatorTest, TakesTurnsUntilTheFirstShortStream)
{
    struct Case { std::string a; int32_t chunkA; std::string b; int32_t chunkB; std::initializer_list<int32_t> counts; Strings reads; };
    // Each stream gives its chunk in turn: with 2 and 1, six bytes are AB, u, CD, v. Reads of one
    // byte keep the place within a turn. With "AB" and "uv" both streams run out on a turn's edge,
    // and the empty third turn is the end.
    const Case cases[] = {
        {"ABCDEF", 2, "uvwxyz", 1, {6}, {"ABuCDv"}},
        {"ABCDEF", 2, "uvwxyz", 1, {1, 1, 1, 1}, {"A", "B", "u", "C"}},
        // B ends in the middle of its second turn: that turn's bytes come, then the end.
        {"ABCDEF", 2, "uvw", 2, {100, 1}, {"ABuvCDw", "-1"}},
        {"AB", 2, "uv", 2, {100, 1}, {"ABuv", "-1"}},
    };
    for (const Case& c : cases) {
        GTable<GInStreamAlternator::tInStream> entries;
        entries.Append({Stream(c.a), true, c.chunkA});
        entries.Append({Stream(c.b), true, c.chunkB});
        GInStreamAlternator in(entries);
        EXPECT_EQ(Reads(in, c.counts), c.reads) << c.a << "/" << c.b;
    }
    // Braces, because round brackets would make this a function declaration. With no entries there
    // is no stream to take a turn, and the read must end at once.
    GInStreamAlternator empty{GTable<GInStreamAlternator::tInStream>()};
    EXPECT_EQ(Reads(empty, {3}), Strings{"-1"});
}

TEST(GInStreamAlternatorTest, CloneAndResetKeepTheTurn)
{
    GTable<GInStreamAlternator::tInStream> entries;
    entries.Append({Stream("ABCDEF"), true, 2});
    entries.Append({Stream("uvwxyz"), true, 1});
    GInStreamAlternator in(entries);
    EXPECT_EQ(Reads(in, {3}), Strings{"ABu"});
    std::unique_ptr<GInStream> clone(in.CreateClone());
    ASSERT_TRUE(clone);
    // Goes on with the first stream's second turn, CD, and leaves the original to read its own C
    // next.
    EXPECT_EQ(Reads(*clone, {3}), Strings{"CDv"});
    EXPECT_EQ(Reads(in, {1}), Strings{"C"});
    // The original stands halfway through CD. Rewinding the streams but not the turn would give
    // "AuBC", as one byte would be left of that turn.
    in.Reset();
    EXPECT_EQ(Reads(in, {4}), Strings{"ABuC"});
}

TEST(GInterleavedInStreamTest, PlanesBecomeInterleavedSamples)
{
    struct Case { std::string data; int32_t planes, block, sample; std::initializer_list<int32_t> counts; Strings reads; };
    // The data holds `block` bytes of each plane in turn, and the output takes one sample from
    // each: abcd, ABCD, 0123 becomes aA0, bB1 and so on. A read may stop inside such a group, as
    // the count of 5 does. In "abcdABC" the second plane lacks a partner for d, so d is dropped. A
    // single plane passes through unchanged, short last block included.
    const Case cases[] = {
        {"abcdABCD0123", 3, 4, 1, {12, 1}, {"aA0bB1cC2dD3", "-1"}},
        {"abcdABCD0123", 3, 4, 1, {5, 100}, {"aA0bB", "1cC2dD3"}},
        // Two rounds of blocks of 2.
        {"abAB01cdCD23", 3, 2, 1, {100}, {"aA0bB1cC2dD3"}},
        // Two-byte samples change their byte order.
        {"\x12\x34\x56\x78", 2, 2, 2, {4}, {"\x34\x12\x78\x56"}},
        // Only whole samples present in every plane.
        {"abcdABC", 2, 4, 1, {100}, {"aAbBcC"}},
        {"abcd", 1, 3, 1, {10}, {"abcd"}},
        {"", 2, 4, 1, {10}, {"-1"}},
    };
    for (const Case& c : cases) {
        GInterleavedInStream in(Stream(c.data), c.planes, c.block, c.sample);
        EXPECT_EQ(Reads(in, c.counts), c.reads) << c.data;
    }
    GInterleavedInStream in(Stream("abAB01cdCD23"), 3, 2, 1);
    // The first read takes the whole round abAB01 from the source, and "0bB1" stays behind in this
    // object. Counts of 0 and -1 give -1 and use up none of it.
    EXPECT_EQ(Reads(in, {2, 0, -1}), (Strings{"aA", "-1", "-1"}));
    std::unique_ptr<GInStream> clone(in.CreateClone());
    // The clone goes on where the source stands, after the first round.
    EXPECT_EQ(Reads(*clone, {100}), Strings{"cC2dD3"});
    // Must also discard the held "0bB1", or the next read would start with it.
    in.Reset();
    EXPECT_EQ(Reads(in, {3}), Strings{"aA0"});
}

TEST(GPaddedInStreamTest, PadsUpToAMultipleOfTheBlock)
{
    struct Case { std::string data; uint32_t block; std::initializer_list<int32_t> counts; Strings reads; };
    // 13 bytes with a block of 8 need 3 pad bytes to reach 16. Data already at a multiple gets no
    // extra block, and empty data gets no padding. The counts 14, 1, 1 split the padding over
    // three reads, so its progress must be kept too.
    const Case cases[] = {
        {"0123456789abc", 8, {100, 1}, {"0123456789abc...", "-1"}},
        {"0123456789abc", 8, {10, 10, 10}, {"0123456789", "abc...", "-1"}},
        {"0123456789abcdef", 8, {100, 1}, {"0123456789abcdef", "-1"}},
        {"0123456789abc", 8, {14, 1, 1, 5}, {"0123456789abc.", ".", ".", "-1"}},
        {"", 8, {4}, {"-1"}},
        {"ab", 1, {4}, {"ab"}},
    };
    for (const Case& c : cases) {
        const GBuffer data = Of(c.data);
        GMemoryInStream source(data);
        GPaddedInStream in(source, c.block, '.');
        EXPECT_EQ(Reads(in, c.counts), c.reads) << c.data;
    }
}

TEST(GPaddedInStreamTest, LeavesTheCallersStreamAndClonesAtItsPlace)
{
    const GBuffer data = Of("0123456789abc");
    GMemoryInStream source(data);
    GBuffer piece;
    // Moves the caller's stream to 3, so that its place differs from the start where the padded
    // stream begins.
    source.Read(piece, 3);
    GPaddedInStream in(source, 8, '.');
    EXPECT_EQ(Reads(in, {10}), Strings{"0123456789"});
    std::unique_ptr<GInStream> clone(in.CreateClone());
    // Three data bytes are left at place 10, yet the padding is still 3, not the 5 that counting
    // from the clone's own start would give.
    EXPECT_EQ(Reads(*clone, {10}), Strings{"abc..."});
    EXPECT_EQ(Reads(in, {10}), Strings{"abc..."});
    // The caller's stream goes on from 3, untouched by the reads of the padded stream and its
    // clone.
    EXPECT_EQ(Reads(source, {2}), Strings{"34"});
}
