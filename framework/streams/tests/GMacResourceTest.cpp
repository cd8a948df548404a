// The resource-fork reader and its iterators over forks built in the published layout.
#include "GEncodingTestSupport.h"
#include "GException.h"
#include "GExceptionTestSupport.h"
#include "GMacResource.h"
#include "GMacResourceIterator.h"
#include "GMacResourceTestSupport.h"
#include "GMemoryInStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The parameter type takes only literals of four characters and their closing zero. Going through
// uint8_t keeps characters from 0x80 up from spreading their sign over the other bytes. "TEXT"
// gives 0x54455854.
constexpr uint32_t Code(const char (&type)[5])
{
    return uint32_t(uint8_t(type[0])) << 24 | uint32_t(uint8_t(type[1])) << 16 | uint32_t(uint8_t(type[2])) << 8 |
           uint8_t(type[3]);
}

GInStream* StreamOf(const std::string& bytes)
{
    return new GMemoryInStream(new GBuffer(reinterpret_cast<const unsigned char*>(bytes.data()), int32_t(bytes.size())));
}

std::string Bytes(const GBuffer& b) { return std::string(reinterpret_cast<const char*>(b.GetPtr()), size_t(b.GetLength())); }

/// The four type bytes in file order.
std::string TypeText(const GMacResourceType& type)
{
    // The number is kept with its bytes in file order, so the text is read from memory and not by
    // shifts. On a little-endian machine it therefore differs from what Code gives for the same
    // type.
    const uint32_t stored = type.GetResourceType();
    return std::string(reinterpret_cast<const char*>(&stored), 4);
}

// Pieces of 3 bytes make a five-byte resource arrive as 3 and 2, so the end of a resource also
// falls inside a piece.
std::string ReadAll(GInStream& stream)
{
    std::string all;
    GBuffer piece;
    while (stream.Read(piece, 3) > 0) all += Bytes(piece);
    return all;
}

// Five resources of three types, with and without a name, one with a negative ID and no data.
// "ICN#" stands between resources of type "POST", so types have to be grouped and not just listed.
// The layout's arrays follow this order, so index 0 there means "TEXT" 128.
class GMacResourceTest : public GEncodingTestBase
{
protected:
    const std::vector<GTestResource> mResources = {
        {"TEXT", 128, "Hello", "0123456789"},
        {"POST", 501, nullptr, "first"},
        {"POST", 502, "second", "2nd"},
        {"ICN#", -16455, nullptr, ""},
        {"POST", 503, nullptr, "third"},
    };
};

// The builder reports where it put the parts of the fork, and the reader's offsets and lengths are
// held against that report instead of fixed numbers.
TEST_F(GMacResourceTest, FixtureYieldsItsTypesResourcesAndNames)
{
    GTestForkLayout layout;
    const std::string fork = GBuildResourceFork(mResources, &layout);
    GMacResource reader(StreamOf(fork));
    // IsLoaded gives a state and not just true or false; 2 is the state after a header was read
    // without error.
    EXPECT_EQ(reader.GetHeader().IsLoaded(), 2);
    EXPECT_EQ(reader.GetHeader().GetDataOffset(), layout.dataOffset);
    EXPECT_EQ(reader.GetHeader().GetMapOffset(), layout.mapOffset);
    EXPECT_EQ(reader.GetHeader().GetDataLength(), layout.dataLength);
    EXPECT_EQ(reader.GetHeader().GetMapLength(), layout.mapLength);
    EXPECT_EQ(reader.GetMap().GetTypeListOffset(), layout.typeListOffset);
    ASSERT_EQ(reader.GetNumTypeItems(), 3);

    // The iterator gets a reference here, so the test keeps the stream and declares it first,
    // which lets it outlive the iterator. Other tests pass a pointer instead.
    std::unique_ptr<GInStream> source(StreamOf(fork));
    GMacResourceTypeIterator types(*source);
    const struct { const char* type; int32_t count; } expectedTypes[] = {{"TEXT", 1}, {"POST", 3}, {"ICN#", 1}};
    for (const auto& expected : expectedTypes) {
        ASSERT_TRUE(types.Next());
        EXPECT_EQ(TypeText(types.GetResourceType()), expected.type);
        EXPECT_EQ(types.GetResourceType().GetNumResources(), expected.count);
    }
    EXPECT_FALSE(types.Next());

    const GMacResourceData text = reader.GetData(Code("TEXT"), 128);
    EXPECT_EQ(text.GetResourceID(), 128);
    EXPECT_EQ(Bytes(text.GetName()), "Hello");
    // The offset points at the data itself, behind the four bytes of its length field.
    EXPECT_EQ(text.GetOffset(), layout.lengthFieldOffsets[0] + 4);
    EXPECT_EQ(text.GetLength(), 10u);
    // IDs are signed 16-bit numbers: -16455 is stored as 0xBFB9 and must not come back as 49081.
    EXPECT_EQ(reader.GetData(Code("ICN#"), -16455).GetResourceID(), -16455);

    // Resources of one type in list order, each with its data and name.
    GMacResourceDataIterator posts(StreamOf(fork), Code("POST"));
    const struct { int16_t id; const char* name; const char* data; } expectedPosts[] = {
        {501, "", "first"}, {502, "second", "2nd"}, {503, "", "third"}};
    // The second pass starts after Next has failed and Reset was called, and must find the same
    // three resources again.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& expected : expectedPosts) {
            SCOPED_TRACE(expected.id);
            ASSERT_TRUE(posts.Next());
            EXPECT_EQ(posts.GetResourceData().GetResourceID(), expected.id);
            EXPECT_EQ(Bytes(posts.GetResourceData().GetName()), expected.name);
            // Each call makes a new stream that the caller has to delete.
            std::unique_ptr<GInStream> data(posts.CreateData());
            ASSERT_TRUE(data);
            EXPECT_EQ(ReadAll(*data), expected.data);
        }
        EXPECT_FALSE(posts.Next());
        posts.Reset();
    }
}

// A lookup by type or ID that finds nothing returns a default entry and does not throw, so callers
// must compare the result before they use it. An index out of range is treated differently, as the
// last check shows.
TEST_F(GMacResourceTest, LookupsThatFindNothingGiveEmptyEntries)
{
    GMacResource reader(StreamOf(GBuildResourceFork(mResources)));
    const GMacResourceType missing = reader.GetType(Code("NONE"));
    EXPECT_EQ(missing, GMacResourceType());
    // An empty type from a failed lookup may be passed on, and the result is an empty entry again.
    EXPECT_EQ(reader.GetData(missing, 1), GMacResourceData());
    EXPECT_EQ(reader.GetData(Code("NONE"), 1), GMacResourceData());
    EXPECT_EQ(reader.GetDataAtIndex(Code("NONE"), 0), GMacResourceData());
    EXPECT_EQ(reader.GetData(Code("TEXT"), 999), GMacResourceData());
    GMacResourceDataIterator none(StreamOf(GBuildResourceFork(mResources)), Code("NONE"));
    EXPECT_FALSE(none.Next());
    // There are three types, so index 3 is the first one past the end.
    EXPECT_EQ(ExceptionIDOf([&] { reader.GetTypeAtIndex(3); }), 2453);
}

TEST_F(GMacResourceTest, AForkWithoutTypesHasNone)
{
    // The stored count of types is 0xFFFF.
    GMacResourceTypeIterator types(StreamOf(GBuildResourceFork({})));
    // The map stores the number of types less one. 0xFFFF plus one wraps to 0 in 16 bits; without
    // the wrap the iterator would expect 65536 types.
    EXPECT_FALSE(types.Next());
    GMacResource reader(StreamOf(GBuildResourceFork({})));
    EXPECT_EQ(reader.GetNumTypeItems(), 0);
    EXPECT_EQ(reader.GetType(Code("POST")), GMacResourceType());
}

TEST_F(GMacResourceTest, DamagedForksThrowUnexpectedEndOnEveryAccess)
{
    // Ten bytes are fewer than the 16 of the header, which holds two offsets and two lengths of
    // four bytes each.
    GMacResource tooShort(StreamOf("0123456789"));
    EXPECT_EQ(ExceptionIDOf([&] { tooShort.GetHeader(); }), 2453);
    // The second call must fail like the first, so a failed read may not leave a header behind
    // that looks usable.
    EXPECT_EQ(ExceptionIDOf([&] { tooShort.GetHeader(); }), 2453);
    // A copy keeps the failed state without reading again.
    GMacResource copy(tooShort);
    EXPECT_EQ(ExceptionIDOf([&] { copy.GetNumTypeItems(); }), 2453);

    // The header reads, the map beyond the end does not.
    std::string fork = GBuildResourceFork(mResources);
    // Byte 4 holds the offset of the map. Setting it to the size of the fork puts the map just
    // past the last byte and leaves the header readable.
    GPutBigEndian(fork, 4, uint32_t(fork.size()), 4);
    GMacResource noMap(StreamOf(fork));
    EXPECT_EQ(ExceptionIDOf([&] { noMap.GetHeader(); }), 0);
    EXPECT_EQ(ExceptionIDOf([&] { noMap.GetMap(); }), 2453);
    EXPECT_EQ(ExceptionIDOf([&] { noMap.GetMap(); }), 2453);
    // The failure of the map does not touch the state of the header.
    EXPECT_EQ(noMap.GetHeader().IsLoaded(), 2);

    // A name list cut off in the middle of a name.
    std::string cut = GBuildResourceFork({{"TEXT", 1, "a long name", "x"}});
    // The name keeps "a long n", while its length byte still says 11.
    cut.resize(cut.size() - 3);
    GMacResource cutName(StreamOf(cut));
    EXPECT_EQ(ExceptionIDOf([&] { cutName.GetData(Code("TEXT"), 1); }), 2453);
}

TEST_F(GMacResourceTest, ForgedLengthsAndOffsetsBeyond32BitsAreErrors)
{
    GTestForkLayout layout;
    const std::string fork = GBuildResourceFork(mResources, &layout);
    // A length that asks for far more than the fork holds.
    std::string forged = fork;
    // As a signed number this length is still positive, so a test for negative values alone would
    // let it through.
    GPutBigEndian(forged, layout.lengthFieldOffsets[0], 0x7FFFFFF0u, 4);
    GMacResource forgedLength(StreamOf(forged));
    EXPECT_EQ(ExceptionIDOf([&] { forgedLength.GetData(Code("TEXT"), 128); }), 2453);
    // Up to the fork's last byte is fine, one byte more is not.
    const uint32_t rest = uint32_t(fork.size()) - (layout.lengthFieldOffsets[0] + 4);
    for (const uint32_t length : {rest, rest + 1}) {
        SCOPED_TRACE(length);
        std::string bounded = fork;
        GPutBigEndian(bounded, layout.lengthFieldOffsets[0], length, 4);
        GMacResource reader(StreamOf(bounded));
        EXPECT_EQ(ExceptionIDOf([&] { reader.GetData(Code("TEXT"), 128); }), length == rest ? 0 : 2453);
    }

    // A data offset that wraps around 32 bits onto the real length field of "TEXT" 128.
    std::string wrapped = fork;
    GPutBigEndian(wrapped, 0, 0xFFFFFFF0u, 4);
    // A reference entry starts with two bytes of ID, two of name offset and one of attributes, so
    // its three-byte data offset begins at byte 5.
    GPutBigEndian(wrapped, layout.referenceOffsets[0] + 5, 0x20u, 3);  // 0xFFFFFFF0 + 0x20 = 0x1_0000_0010
    GMacResource wrapping(StreamOf(wrapped));
    // Cut to 32 bits the sum is 16, right behind the header, where a valid length field stands.
    // The lookup would then seem to succeed, so the carry has to be noticed for the error to come.
    EXPECT_EQ(ExceptionIDOf([&] { wrapping.GetData(Code("TEXT"), 128); }), 2453);
}

TEST_F(GMacResourceTest, CreateDataGivesExactlyTheResourceOrNothing)
{
    const std::string fork = GBuildResourceFork(mResources);
    GMacResourceDataIterator text(StreamOf(fork), Code("TEXT"));
    ASSERT_TRUE(text.Next());
    std::unique_ptr<GInStream> data(text.CreateData());
    ASSERT_TRUE(data);
    GBuffer buffer;
    // The fork goes on behind this resource, but a request for 100 bytes stops after its 10.
    EXPECT_EQ(data->Read(buffer, 100), 10);
    EXPECT_EQ(Bytes(buffer), "0123456789");
    EXPECT_EQ(data->Read(buffer, 100), -1);

    GMacResourceDataIterator empty(StreamOf(fork), Code("ICN#"));
    ASSERT_TRUE(empty.Next());
    // An empty resource is found by Next but has no stream, so callers must test the pointer
    // before reading.
    EXPECT_EQ(empty.CreateData(), nullptr);
}

// Entries are written to a dictionary as text and read back, and a copy filled from the full set
// of keys must equal the original.
TEST_F(GMacResourceTest, ParamsCarryEveryFieldAndTheName)
{
    GMacResource reader(StreamOf(GBuildResourceFork(mResources)));
    const GMacResourceData named = reader.GetData(Code("TEXT"), 128);
    GDict<GString, GString> params;
    named.GetParams(params);
    EXPECT_EQ(params.Get(GString("MacResourceID")), GString("128"));
    EXPECT_EQ(params.Get(GString("MacResourceOffset")).GetInt32(), int32_t(named.GetOffset()));
    EXPECT_EQ(params.Get(GString("MacResourceLength")), GString("10"));
    EXPECT_EQ(params.Get(GString("MacResourceName")), GString("Hello"));
    GMacResourceData copy;
    copy.SetParams(params);
    EXPECT_EQ(copy, named);

    GDict<GString, GString> unnamed;
    reader.GetData(Code("ICN#"), -16455).GetParams(unnamed);
    EXPECT_EQ(unnamed.Get(GString("MacResourceID")), GString("-16455"));
    EXPECT_EQ(unnamed.Get(GString("MacResourceName")), GString());
    // Find tells a key stored with an empty name from a key that was left out.
    EXPECT_TRUE(unnamed.Find(GString("MacResourceName")));

    // Only the keys present change; the ID is cut to 16 bits; offsets use all 32 bits.
    GDict<GString, GString> some;
    some.Put(GString("MacResourceID"), GString("65537"));
    some.Put(GString("MacResourceOffset"), GString("4294967295"));
    // The copy still holds the values of "TEXT" 128, so the length and name checked below are left
    // from before.
    copy.SetParams(some);
    // 65537 is 0x10001, and its low 16 bits are 1.
    EXPECT_EQ(copy.GetResourceID(), 1);
    EXPECT_EQ(copy.GetOffset(), 0xFFFFFFFFu);
    EXPECT_EQ(copy.GetLength(), 10u);
    EXPECT_EQ(Bytes(copy.GetName()), "Hello");
}

// Uses a reader and its copy in turn, to show that a lookup in one does not disturb the other's
// stream.
TEST_F(GMacResourceTest, CopiesReadTheirOwnStreamsAndCompareByHeaderAndMap)
{
    const std::string fork = GBuildResourceFork(mResources);
    GMacResource reader(StreamOf(fork));
    // Copied before the first lookup, so the copy has nothing loaded yet and must read the fork by
    // itself.
    GMacResource unread(reader);
    EXPECT_EQ(unread.GetData(Code("POST"), 502).GetLength(), 3u);
    EXPECT_EQ(reader.GetData(Code("POST"), 503).GetLength(), 5u);
    EXPECT_TRUE(reader == unread);
    GMacResource other(StreamOf(GBuildResourceFork({{"TEXT", 1, nullptr, "x"}})));
    EXPECT_TRUE(reader != other);
    // The target already belongs to another fork, and assignment has to replace that stream along
    // with the header and map, as the lookup by name below shows.
    other = reader;
    EXPECT_TRUE(other == reader);
    EXPECT_EQ(Bytes(other.GetData(Code("TEXT"), 128).GetName()), "Hello");
    // SetPosition returns the position reached.
    EXPECT_EQ(reader.SetPosition(5), 5u);
}

} // namespace
