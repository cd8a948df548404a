// A Type 1 font joined from its "POST" resources, and one resource read from a fork of a file.
#include "GException.h"
#include "GFileStreamTestSupport.h"
#include "GMacResourceInStream.h"
#include "GMacResourcePostInStream.h"
#include "GMacResourceTestSupport.h"
#include "GMemoryInStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The length is passed explicitly, so zero bytes inside a fork are kept. The callers in this test
// hand the new stream straight to a GMacResource and do not delete it.
GInStream* StreamOf(const std::string& bytes)
{
    return new GMemoryInStream(new GBuffer(reinterpret_cast<const unsigned char*>(bytes.data()), int32_t(bytes.size())));
}

/// Everything the stream delivers in pieces of `piece` bytes, and "|end" at its end mark.
std::string ReadAll(GInStream& stream, int32_t piece)
{
    std::string all;
    GBuffer buffer;
    // Zero and negative results both end the loop, so the mark says that reading stopped, not with
    // which value.
    for (int32_t got; (got = stream.Read(buffer, piece)) > 0;) {
        EXPECT_LE(got, piece);
        all.append(reinterpret_cast<const char*>(buffer.GetPtr()), size_t(got));
    }
    return all + "|end";
}

// Gives each test a file holding "DATAFORK", the bytes a font goes on with when a record sends the
// reader to the data fork.
class GMacResourcePostInStreamTest : public GFileStreamTestBase
{
protected:
    void SetUp() override
    {
        GFileStreamTestBase::SetUp();
        mDataFork = Path("font.pfb");
        SetContents(mDataFork, "DATAFORK");
    }

    GPathName mDataFork;
};

// One row: the resources to build and the text the joined stream should give, without the end
// mark, which is added at the comparison.
struct PostCase
{
    const char* name;
    std::vector<GTestResource> resources;
    std::string expected;
};

// The rows trace a walk that starts at ID 501 and goes up by one. Kinds 1 and 2 deliver their
// body, 0 and 3 are passed over, 4 changes to the data fork for good, and 5 or more ends, as does
// a missing ID. So in the row with kind 4, record 503 is never reached.
TEST_F(GMacResourcePostInStreamTest, JoinsTheRecordsInIDOrder)
{
    // Bytes of 0x80 are negative where char is signed and no ASCII text, so a reader that treats
    // binary records as text would show.
    const std::string binary(100, '\x80');
    const PostCase rows[] = {
        {"text, binary, end", {GPostRecord(501, 1, "0123456789"), GPostRecord(502, 2, binary), GPostRecord(503, 5, "x")},
         "0123456789" + binary},
        {"kept in ID order, not in list order", {GPostRecord(502, 1, "second"), GPostRecord(501, 1, "first ")},
         "first second"},
        {"comments and kind 3 passed over", {GPostRecord(501, 0, "ignored"), GPostRecord(502, 1, "abc"),
                                             GPostRecord(503, 3, ""), GPostRecord(504, 2, "def")}, "abcdef"},
        {"kind 4 goes on in the data fork", {GPostRecord(501, 1, "head:"), GPostRecord(502, 4, "unused"),
                                             GPostRecord(503, 1, "never")}, "head:DATAFORK"},
        {"a gap in the IDs ends", {GPostRecord(501, 1, "a"), GPostRecord(503, 1, "c")}, "a"},
        {"kinds above 5 end", {GPostRecord(501, 1, "a"), GPostRecord(502, 9, "b"), GPostRecord(503, 1, "c")}, "a"},
        {"a record without body is passed over", {GPostRecord(501, 1, ""), GPostRecord(502, 1, "x")}, "x"},
        {"a record without kind ends", {{"POST", 501, nullptr, "\x01"}, GPostRecord(502, 1, "x")}, ""},
        {"other types are not read", {{"TEXT", 501, nullptr, "\x01\x00text"}, GPostRecord(502, 1, "x")}, ""},
        {"no resource 501", {}, ""},
    };
    for (const PostCase& r : rows) {
        SCOPED_TRACE(r.name);
        const GMacResource resources(StreamOf(GBuildResourceFork(r.resources)));
        for (int32_t piece : {1, 7, 4096}) {
            SCOPED_TRACE(piece);
            // Reading uses the stream up, so each piece size gets a new one, while the three share
            // one set of resources. Pieces of 7 bytes also cross from one record into the next
            // within a single read.
            GMacResourcePostInStream font(GForkBase<PWinForkImp>(mDataFork), resources);
            EXPECT_EQ(ReadAll(font, piece), r.expected + "|end");
        }
    }
}

TEST_F(GMacResourcePostInStreamTest, ClonesGoOnWhereTheyWereMadeAndResetStartsAgain)
{
    const GMacResource resources(StreamOf(GBuildResourceFork(
        {GPostRecord(501, 1, "0123"), GPostRecord(502, 1, "4567"), GPostRecord(503, 4, "")})));
    GMacResourcePostInStream font(GForkBase<PWinForkImp>(mDataFork), resources);
    GBuffer buffer;
    // Six bytes take the four of record 501 and two of record 502, so the clone is made in the
    // middle of a record.
    ASSERT_EQ(font.Read(buffer, 6), 6);
    std::unique_ptr<GInStream> clone(font.CreateClone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(ReadAll(*clone, 5), "67DATAFORK|end");
    // The clone has already run to the end of the data fork, and the original must still go on
    // from byte 6.
    EXPECT_EQ(ReadAll(font, 3), "67DATAFORK|end");
    // The stream now stands in the data fork, so Reset has to lead back to the resources and to ID
    // 501.
    font.Reset();
    EXPECT_EQ(ReadAll(font, 100), "01234567DATAFORK|end");
}

TEST_F(GMacResourcePostInStreamTest, AForgedRecordLengthIsAnErrorNotAnAllocation)
{
    GTestForkLayout layout;
    std::string fork = GBuildResourceFork({GPostRecord(501, 1, "ok"), GPostRecord(502, 2, "binary")}, &layout);
    // Index 1 is the second resource in the list, record 502. Only its length field changes, so
    // the record is still found and the error comes from the length alone.
    GPutBigEndian(fork, layout.lengthFieldOffsets[1], 0xFFFFFFF0u, 4);
    const GMacResource resources(StreamOf(fork));
    GMacResourcePostInStream font(GForkBase<PWinForkImp>(mDataFork), resources);
    GBuffer buffer;
    // Asking for exactly two bytes stays within record 501, so the forged length is first needed
    // by the next read.
    EXPECT_EQ(font.Read(buffer, 2), 2);
    int32_t id = 0;
    try {
        font.Read(buffer, 100);
    } catch (const GException& e) {
        id = e.GetExceptionID();
    }
    EXPECT_EQ(id, 2453);
}

TEST_F(GMacResourcePostInStreamTest, OneResourceReadFromAForkOfAFile)
{
    // The wanted resource comes second, so its data does not start where the data section starts.
    const std::vector<GTestResource> resources = {{"TEXT", 1, nullptr, "skip me"}, {"TEXT", 2, nullptr, "wanted"}};
    const std::string bytes = GBuildResourceFork(resources);
    const GPathName file = Path("resources.rsrc");
    SetContents(file, bytes);
    const GForkBase<PWinForkImp> fork(file);
    const GMacResource reader(StreamOf(bytes));
    // The reader finds offset and length in a copy in memory, and the stream uses them on the
    // file. That works because both hold the same bytes.
    GMacResourceInStream stream(fork, reader.GetData(uint32_t('T') << 24 | 'E' << 16 | 'X' << 8 | 'T', 2));
    EXPECT_EQ(ReadAll(stream, 4), "wanted|end");
    // Reset goes back to the start of the resource, not of the file.
    stream.Reset();
    EXPECT_EQ(ReadAll(stream, 100), "wanted|end");
}

} // namespace
