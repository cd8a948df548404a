/*
 * Tests the message queue that a process keeps in a shared memory block, from two sides: messages
 * pass through the queue object, while a raw view of the same block reads and plants single words.
 * The block holds a version word, an end offset at 4 and packed records from offset 8. Appending
 * moves the end offset on; a read hands out the records and puts it back to 8. The expected
 * numbers follow from that layout, so a change of format shows up here first. Later tests damage
 * words on purpose and check what readers and writers still make of the queue.
 */
#include "GIPCMessageQueue.h"
#include "GIPCTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

/// A queue of this process in the global namespace, made anew for each test, and a raw view of
/// its payload.
class GIPCMessageQueueTest : public GIPCTestBase
{
protected:
    // The queue comes before the raw view, which opens the block by name and gives no size. The
    // created flag must be true, since a block that already held records would upset the exact
    // offsets the tests expect.
    void SetUp() override
    {
        mRegistration = UniqueRegistrationID();
        bool created = false;
        mQueue = std::make_unique<GIPCMessageQueue>(-1, ThisProcessID(), mRegistration, created);
        ASSERT_TRUE(created);
        mRaw = std::make_unique<GRawBlock>(SessionPrefix(-1), QueueID());
    }

    GBuffer QueueID() const { return GIPCMessageQueue::ConvertToMemoryID(ThisProcessID(), mRegistration); }

    // Drains the queue, so a second call finds nothing unless something was added in between. The
    // table starts with one message in it: if the read appended instead of replacing, the size
    // checks would come out one too high.
    std::vector<GSmartPtr<GIPCMessage>> Read()
    {
        GTable<GSmartPtr<GIPCMessage>> table;
        table.Append(GSmartPtr<GIPCMessage>(new GIPCMessage));  // emptied first
        mQueue->ReadPendingMessages(table);
        std::vector<GSmartPtr<GIPCMessage>> out;
        for (int32_t i = 0; i < table.GetCount(); ++i) out.push_back(table[i]);
        return out;
    }

    int32_t mRegistration = 0;
    std::unique_ptr<GIPCMessageQueue> mQueue;
    std::unique_ptr<GRawBlock> mRaw;
};

TEST_F(GIPCMessageQueueTest, IdentifierJoinsProcessAndRegistration)
{
    // Both numbers are plain decimals without padding, and a registration of 0 is still written
    // out.
    EXPECT_TRUE(GIPCMessageQueue::ConvertToMemoryID(1234, 5678) == GBuffer("P1234MQ5678"));
    EXPECT_TRUE(GIPCMessageQueue::ConvertToMemoryID(7, 0) == GBuffer("P7MQ0"));
}

TEST_F(GIPCMessageQueueTest, NewQueueAndItsRecordsAsStored)
{
    EXPECT_EQ(GIPCMessageQueue::cQueueSize, mRaw->GetLength());
    EXPECT_EQ((std::vector<int32_t>{1, 8}), mRaw->Words(0, 2));

    const GBuffer data = Bytes({0, 1, 0xFF, 'x', 0});
    ASSERT_TRUE(mQueue->TryToAddRawMessage(4321, 77, data));
    ASSERT_TRUE(mQueue->TryToAddRawMessage(88, GBuffer()));
    // A record is five words and then its data: kind, count of bytes after the length word,
    // sender, message ID, data length. Five data bytes make 20 + 5 = 25 bytes with a length word
    // of 12 + 5 = 17, and no data makes 20, so the end offset is 53.
    EXPECT_EQ(8 + 25 + 20, mRaw->Word(4));
    EXPECT_EQ((std::vector<int32_t>{1, 17, 4321, 77, 5}), mRaw->Words(8, 5));
    // The data begins at 8 + 20 = 28 and has 5 bytes, so the next record starts at 33: records are
    // not aligned.
    EXPECT_EQ(ToBytes(data), mRaw->BytesAt(28, 5));
    // The empty message is 20 bytes, sent as this process.
    EXPECT_EQ((std::vector<int32_t>{1, 12, ThisProcessID(), 88, 0}), mRaw->Words(33, 5));

    const auto messages = Read();
    ASSERT_EQ(2u, messages.size());
    EXPECT_EQ(4321, messages[0]->GetSenderProcessID());
    EXPECT_EQ(77, messages[0]->GetMessageID());
    EXPECT_TRUE(messages[0]->GetRawMessageData() == data);
    EXPECT_EQ(ThisProcessID(), messages[1]->GetSenderProcessID());
    EXPECT_EQ(88, messages[1]->GetMessageID());
    EXPECT_TRUE(messages[1]->GetRawMessageData().IsEmpty());
    EXPECT_EQ(8, mRaw->Word(4));
    EXPECT_TRUE(Read().empty());
}

TEST_F(GIPCMessageQueueTest, RecordsOfOtherKindsAreSkippedByTheirLength)
{
    ASSERT_TRUE(mQueue->TryToAddRawMessage(1, 10, Bytes({'a'})));
    // A record of kind 7 with 16 bytes after its length word, then a message.
    mRaw->SetWords(29, {7, 16, 0, 0, 0, 0, 1, 12, 2, 11, 0});
    // Raw writes leave the end offset alone, so it is moved by hand. The message before takes 21
    // bytes, up to 29; the planted record takes 8 + 16 = 24, up to 53; the last message ends at
    // 73.
    mRaw->SetWord(4, 29 + 24 + 20);
    const auto messages = Read();
    ASSERT_EQ(2u, messages.size());
    EXPECT_EQ(10, messages[0]->GetMessageID());
    EXPECT_EQ(11, messages[1]->GetMessageID());
    EXPECT_EQ(2, messages[1]->GetSenderProcessID());
}

TEST_F(GIPCMessageQueueTest, FullQueueRefusesWhatNoLongerFits)
{
    GBuffer largest;
    largest.SetLength(GIPCMessageQueue::cMaxDataLength);
    // 32768 bytes less 8 for the header and 20 for the words before the data.
    EXPECT_EQ(32740, GIPCMessageQueue::cMaxDataLength);
    EXPECT_TRUE(GIPCMessageQueue::RawDataFitsEmptyQueue(largest));
    GBuffer tooLarge;
    tooLarge.SetLength(32741);
    EXPECT_FALSE(GIPCMessageQueue::RawDataFitsEmptyQueue(tooLarge));
    EXPECT_FALSE(mQueue->TryToAddRawMessage(1, 2, tooLarge));

    ASSERT_TRUE(mQueue->TryToAddRawMessage(1, 2, largest));
    EXPECT_EQ(32768, mRaw->Word(4));
    // Even a record without data needs 20 bytes, and none are left. A full queue is reported by
    // the result, not by an exception.
    EXPECT_FALSE(mQueue->TryToAddRawMessage(1, 3, GBuffer()));
    ASSERT_EQ(1u, Read().size());

    // Behind a record of 100 bytes there is room for 32660 more: a record of 32640 data bytes.
    GBuffer data(GBuffer("x"));
    data.SetLength(80);
    ASSERT_TRUE(mQueue->TryToAddRawMessage(1, 4, data));
    GBuffer rest;
    rest.SetLength(32641);
    // One byte too many: 108 + 20 + 32641 = 32769. The refusal must leave the end offset at 108,
    // or a reader would run on into bytes that are no record.
    EXPECT_FALSE(mQueue->TryToAddRawMessage(1, 5, rest));
    EXPECT_EQ(108, mRaw->Word(4));
    rest.SetLength(32640);
    // 108 + 20 + 32640 = 32768: the end offset may equal the block's length.
    EXPECT_TRUE(mQueue->TryToAddRawMessage(1, 5, rest));
    EXPECT_EQ(32768, mRaw->Word(4));
}

TEST_F(GIPCMessageQueueTest, OnceAddsNothingWhileAnIdenticalMessageIsQueued)
{
    const GBuffer data = Bytes({1, 2, 3});
    ASSERT_TRUE(mQueue->TryToAddRawMessageOnce(10, 5, data));
    const int32_t end = mRaw->Word(4);
    // True means that the message is in the queue, whether added now or found there. The result
    // does not tell the two apart, hence the look at the end offset.
    EXPECT_TRUE(mQueue->TryToAddRawMessageOnce(11, 5, data));  // any sender
    EXPECT_TRUE(mQueue->TryToAddRawMessageOnce(5, data));
    EXPECT_EQ(end, mRaw->Word(4));
    EXPECT_TRUE(mQueue->TryToAddRawMessageOnce(10, 5, Bytes({1, 2})));
    EXPECT_TRUE(mQueue->TryToAddRawMessageOnce(10, 6, data));
    EXPECT_TRUE(mQueue->TryToAddRawMessageOnce(10, 5, GBuffer()));
    // Other data, another ID and empty data each count as a different message: three beside the
    // first.
    EXPECT_EQ(4u, Read().size());
    EXPECT_TRUE(mQueue->TryToAddRawMessageOnce(10, 5, data));  // read, so queued again
    EXPECT_EQ(1u, Read().size());
}

TEST_F(GIPCMessageQueueTest, OpeningChecksTheVersion)
{
    mQueue->TryToAddRawMessage(1, 2, GBuffer());
    {
        GIPCMessageQueue opened(-1, ThisProcessID(), mRegistration);
        // Starts as true, so the false below must have been written by the constructor.
        bool created = true;
        GIPCMessageQueue again(-1, ThisProcessID(), mRegistration, created);
        EXPECT_FALSE(created);
        EXPECT_EQ(28, mRaw->Word(4));  // opening leaves the queue as it is
    }
    for (int32_t version : {2, -1, 0}) {
        SCOPED_TRACE(version);
        mRaw->SetWord(0, version);
        // A version word of 0 is refused as well: an existing block is not taken for a fresh one.
        EXPECT_EQ(40154, ExceptionIDOf([&] { GIPCMessageQueue opened(-1, ThisProcessID(), mRegistration); }));
        bool created = true;
        EXPECT_EQ(40154, ExceptionIDOf([&] { GIPCMessageQueue made(-1, ThisProcessID(), mRegistration, created); }));
        // The flag is set even though the constructor throws.
        EXPECT_FALSE(created);
    }
    // A missing queue has an exception ID of its own, so a caller can tell it from one with a
    // foreign version.
    EXPECT_EQ(2450, ExceptionIDOf([&] { GIPCMessageQueue missing(-1, ThisProcessID(), UniqueRegistrationID()); }));
}

/// A damaged queue: the words written at offset 4 (the end offset first) and from offset 8 on.
struct DamagedQueue
{
    const char* name;
    std::vector<int32_t> header;
    std::vector<int32_t> records;
    /// The message IDs read before the damage.
    std::vector<int32_t> read;
};

TEST_F(GIPCMessageQueueTest, DamageEndsTheQueueAndTheReadEmptiesIt)
{
    // Where {1} is expected, message 1 fills offsets 8 to 28 and the damage starts at 28. A length
    // of 13 there reaches 28 + 8 + 13 = 49, one byte past the end offset of 48. The huge end
    // offset is so close to the int32_t limit that adding a record's 20 bytes to it would
    // overflow.
    const std::vector<DamagedQueue> rows = {
        {"length below 12", {8 + 20 + 8}, {1, 12, 9, 1, 0, 1, 11, 9, 2, 0}, {1}},
        {"length 0", {8 + 20 + 8}, {1, 12, 9, 1, 0, 2, 0}, {1}},
        {"negative length", {8 + 20 + 8}, {1, 12, 9, 1, 0, 1, -20, 9, 2, 0}, {1}},
        {"length past the end offset", {8 + 20 + 20}, {1, 12, 9, 1, 0, 1, 13, 9, 2, 0}, {1}},
        {"data longer than the record", {8 + 20 + 20}, {1, 12, 9, 1, 0, 1, 12, 9, 2, 1}, {1}},
        {"negative data length", {8 + 20}, {1, 12, 9, 1, -1}, {}},
        {"a piece of a record at the end", {8 + 20 + 4}, {1, 12, 9, 1, 0, 1}, {1}},
        {"end offset before the records", {4}, {1, 12, 9, 1, 0}, {}},
        {"end offset past the block", {32772}, {1, 12, 9, 1, 0}, {}},
        {"huge end offset", {0x7FFFFFF0}, {1, 12, 9, 1, 0}, {}},
    };
    for (const DamagedQueue& row : rows) {
        SCOPED_TRACE(row.name);
        mRaw->SetWords(4, row.header);
        mRaw->SetWords(8, row.records);
        // Message 1 is found when it lies before the damage; otherwise the once form appends.
        EXPECT_TRUE(mQueue->TryToAddRawMessageOnce(9, 1, GBuffer()));
        if (!row.read.empty()) {
            EXPECT_EQ(row.header[0], mRaw->Word(4));
        }
        // The once form may have written to the block, so the damage is planted anew for the read.
        mRaw->SetWords(4, row.header);
        mRaw->SetWords(8, row.records);
        std::vector<int32_t> ids;
        for (const auto& message : Read()) ids.push_back(message->GetMessageID());
        EXPECT_EQ(row.read, ids);
        // Whatever follows the damage is dropped; if it stayed, later reads would stop at the same
        // place again.
        EXPECT_EQ(8, mRaw->Word(4));
        EXPECT_TRUE(Read().empty());
    }
}

TEST_F(GIPCMessageQueueTest, AppendingBehindADamagedEndOffsetStartsTheQueueAgain)
{
    // Each value lies outside 8 to 32768, the range of a valid end offset. The new record goes to
    // offset 8 and ends at 8 + 20 + 1 = 29.
    for (int32_t end : {0, 7, 32769, -8}) {
        SCOPED_TRACE(end);
        mRaw->SetWord(4, end);
        EXPECT_TRUE(mQueue->TryToAddRawMessage(3, 21, Bytes({5})));
        EXPECT_EQ(29, mRaw->Word(4));
        const auto messages = Read();
        ASSERT_EQ(1u, messages.size());
        EXPECT_EQ(21, messages[0]->GetMessageID());
    }
}

TEST_F(GIPCMessageQueueTest, AWriterNeverAppendsBehindDamage)
{
    struct Row
    {
        const char* name;
        int32_t version;
        std::vector<int32_t> header;   // from offset 4
        std::vector<int32_t> records;  // from offset 8
        std::vector<int32_t> read;     // the message IDs read after the append of 30
    };
    // Whole records before the damage are kept and the append takes the place of the rest: in the
    // second row message 30 follows message 1. With a bad version or end offset nothing is kept.
    const std::vector<Row> rows = {
        {"a bad record first", 1, {8 + 20 + 20}, {1, 5, 9, 1, 0, 1, 12, 9, 2, 0}, {30}},
        {"a bad record second", 1, {8 + 20 + 20}, {1, 12, 9, 1, 0, 1, -3, 9, 2, 0}, {1, 30}},
        {"a version word of another format", 2, {8 + 20}, {1, 12, 9, 1, 0}, {30}},
        {"a version word of zero", 0, {8 + 20}, {1, 12, 9, 1, 0}, {30}},
        {"an end offset past the block", 1, {0x7FFFFFFF}, {1, 12, 9, 1, 0}, {30}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        mRaw->SetWord(0, row.version);
        mRaw->SetWords(4, row.header);
        mRaw->SetWords(8, row.records);
        // Starts as the opposite of the expected value, so FindRecord has to write it.
        bool intact = true;
        EXPECT_FALSE(GIPCMessageQueue::FindRecord(*mQueue, 30, GBuffer(), intact));
        EXPECT_FALSE(intact);  // a message not found there may still be hidden from the reader
        ASSERT_TRUE(mQueue->TryToAddRawMessage(9, 30, GBuffer()));
        // The append also puts the version word right; otherwise the reader would treat the queue
        // as empty and drop the new message.
        EXPECT_EQ(1, mRaw->Word(0));
        EXPECT_TRUE(GIPCMessageQueue::FindRecord(*mQueue, 30, GBuffer(), intact));
        std::vector<int32_t> ids;
        for (const auto& message : Read()) ids.push_back(message->GetMessageID());
        EXPECT_EQ(row.read, ids);
        EXPECT_FALSE(GIPCMessageQueue::FindRecord(*mQueue, 30, GBuffer(), intact));
        EXPECT_TRUE(intact);  // now the message is gone because it was read
    }
}

TEST_F(GIPCMessageQueueTest, ADamagedVersionReadsAsAnEmptyQueueWrittenAfresh)
{
    ASSERT_TRUE(mQueue->TryToAddRawMessage(9, 1, GBuffer()));
    // The end offset and the record stay well formed, so the version word alone makes the reader
    // discard them. The message is lost, but both header words are valid again for the next
    // append.
    mRaw->SetWord(0, 77);
    EXPECT_TRUE(Read().empty());
    EXPECT_EQ((std::vector<int32_t>{1, 8}), mRaw->Words(0, 2));
}

TEST_F(GIPCMessageQueueTest, ParsedRecordsAreBoundedByTheirBytes)
{
    // The reader of the bytes alone: a message, then a record whose length overruns them.
    const int32_t words[] = {1, 13, 6, 30, 1, 0x41, 1, 100, 6, 31, 0};
    // Five words and one data byte, 21 bytes. The byte is the low one of the word 0x41, which
    // comes first in memory on this platform.
    GBuffer records(reinterpret_cast<const unsigned char*>(words), 4 * 5 + 1);
    GTable<GSmartPtr<GIPCMessage>> out;
    EXPECT_TRUE(GIPCMessageQueue::ParseRecords(records, out));
    ASSERT_EQ(1, out.GetCount());
    EXPECT_TRUE(out[0]->GetRawMessageData() == Bytes({0x41}));
    GBuffer twoRecords(reinterpret_cast<const unsigned char*>(words), 21);
    // The second record is joined on directly after byte 21. Its length of 100 overruns the 12
    // bytes that follow its length word, so the result is false, yet the message before it is
    // still delivered.
    twoRecords.AppendByteArray(reinterpret_cast<const unsigned char*>(words + 6), 20);
    EXPECT_FALSE(GIPCMessageQueue::ParseRecords(twoRecords, out));
    EXPECT_EQ(2, out.GetCount());  // appended to what was there
}

} // namespace
