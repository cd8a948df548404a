/*
 * Checks a message queue kept in a shared memory block by comparing its raw words and bytes with
 * what its methods report. Queues take fresh channel numbers, so no record leaks from one test
 * into the next. Appending moves the end offset in the second header word, and reading sets it
 * back to 8, just past the header. Some tests write foreign or damaged records straight into the
 * block, under its lock.
 */
#include "GPPIPCMessageQueue.h"

#include "GPPIPCTestSupport.h"
#include "GPlatformLayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

class GPPIPCMessageQueueTest : public GPPIPCTestBase
{
protected:
    // GoogleTest calls only this version, which hides that of the base class, so it must run the
    // base setup itself; otherwise the special identifiers would not be made.
    static void SetUpTestSuite()
    {
        GPPIPCTestBase::SetUpTestSuite();
        GPlatformLayer::Initialize();
    }
    static void TearDownTestSuite()
    {
        GPlatformLayer::Finalize();
        GPPIPCTestBase::TearDownTestSuite();
    }

    /// A queue of a channel that no other test uses.
    std::unique_ptr<GPPIPCMessageQueue> MakeQueue()
    {
        bool created = false;
        auto queue = std::make_unique<GPPIPCMessageQueue>(-1, mProcessID, ++sChannel, created);
        EXPECT_TRUE(created);
        return queue;
    }

    int32_t mProcessID = static_cast<int32_t>(GetCurrentProcessId());
    // Static because GoogleTest builds a new fixture object for each test; a plain member would
    // start at 30000 again and hand out the same channel.
    static inline int32_t sChannel = 30000;
};

std::vector<unsigned char> Raw(GSharedMemory& block, int32_t from, int32_t n)
{
    GSharedMemoryLocker lock(block);
    std::vector<unsigned char> bytes(static_cast<size_t>(n));
    block.SetPosition(from);
    block.ReadRaw(bytes.data(), n);
    return bytes;
}

void AddWord(std::vector<unsigned char>& bytes, int32_t value)
{
    const uint32_t u = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(u >> shift));
}

int32_t EndOffset(GSharedMemory& block)
{
    return Words(block, 2)[1];
}

GBuffer Payload(int32_t n, unsigned char fill = 'x')
{
    GBuffer data;
    for (int32_t i = 0; i < n; ++i) data += fill;
    return data;
}

} // namespace

TEST_F(GPPIPCMessageQueueTest, NameJoinsProcessAndChannel)
{
    const GBuffer id = GPPIPCMessageQueue::ConvertToMemoryID(4711, 815);
    EXPECT_EQ("P4711MQ815", std::string(reinterpret_cast<const char*>(id.GetPtr()), id.GetLength()));
}

// The sender's ID comes before the message ID; an empty payload makes a 20-byte record.
TEST_F(GPPIPCMessageQueueTest, RecordsArePackedInTheFixedLayout)
{
    auto queue = MakeQueue();
    EXPECT_EQ((std::vector<int32_t>{1, 8}), Words(*queue, 2));
    ASSERT_TRUE(queue->TryToAddRawMessage(11, 145, GBuffer("abc")));
    ASSERT_TRUE(queue->TryToAddRawMessage(12, 146, GBuffer()));

    std::vector<unsigned char> expected;
    // Version 1 and end 51, then the first record: kind 1, length 15, sender 11, message 145,
    // payload length 3. The length counts what follows its own word, 3 * 4 + 3 = 15, so the record
    // takes 8 + 15 = 23 bytes and the second starts at 31.
    for (int32_t w : {1, 51, 1, 15, 11, 145, 3}) AddWord(expected, w);
    expected.insert(expected.end(), {'a', 'b', 'c'});
    for (int32_t w : {1, 12, 12, 146, 0}) AddWord(expected, w);
    EXPECT_EQ(expected, Raw(*queue, 0, 51));

    ASSERT_TRUE(queue->TryToAddRawMessage(146, GBuffer("d")));
    GTable<GSmartPtr<GIPCMessage>> messages;
    queue->ReadPendingMessages(messages);
    ASSERT_EQ(3, messages.GetCount());
    EXPECT_EQ(mProcessID, messages[2]->GetSenderProcessID());
}

TEST_F(GPPIPCMessageQueueTest, AppendingOnceAddsNoSecondCopyFromAnySender)
{
    auto queue = MakeQueue();
    ASSERT_TRUE(queue->TryToAddRawMessageOnce(11, 145, GBuffer("job")));
    const int32_t end = EndOffset(*queue);
    // True means that the message is in the queue, not that it was added: the unmoved end offset
    // shows that the match on ID and payload ignored the sender.
    EXPECT_TRUE(queue->TryToAddRawMessageOnce(99, 145, GBuffer("job")));
    EXPECT_EQ(end, EndOffset(*queue));
    EXPECT_TRUE(queue->ContainsRawMessage(145, GBuffer("job")));
    EXPECT_FALSE(queue->ContainsRawMessage(146, GBuffer("job")));
    EXPECT_FALSE(queue->ContainsRawMessage(145, GBuffer("jo")));

    EXPECT_TRUE(queue->TryToAddRawMessageOnce(11, 145, GBuffer("jobs")));
    EXPECT_TRUE(queue->TryToAddRawMessageOnce(11, 146, GBuffer("job")));
    EXPECT_EQ(end + 24 + 23, EndOffset(*queue));
}

TEST_F(GPPIPCMessageQueueTest, AtMost32740PayloadBytesFit)
{
    // The limit follows from the layout: 8 bytes of header, 20 for the fixed part of a record and
    // 32740 of payload make 32768.
    EXPECT_TRUE(GPPIPCMessageQueue::RawDataFitsEmptyQueue(Payload(32740)));
    EXPECT_FALSE(GPPIPCMessageQueue::RawDataFitsEmptyQueue(Payload(32741)));

    auto queue = MakeQueue();
    EXPECT_FALSE(queue->TryToAddRawMessage(145, Payload(32741)));
    EXPECT_EQ(8, EndOffset(*queue));
    EXPECT_TRUE(queue->TryToAddRawMessage(145, Payload(32740)));
    EXPECT_EQ(32768, EndOffset(*queue));
    EXPECT_FALSE(queue->TryToAddRawMessage(146, GBuffer()));  // full
    EXPECT_FALSE(queue->TryToAddRawMessageOnce(146, GBuffer()));
    // The search for an equal message comes before the question of space, so a full queue still
    // answers true.
    EXPECT_TRUE(queue->TryToAddRawMessageOnce(145, Payload(32740)));  // already there
}

TEST_F(GPPIPCMessageQueueTest, ReadingTakesEveryMessageAndEmptiesTheQueue)
{
    auto queue = MakeQueue();
    ASSERT_TRUE(queue->TryToAddRawMessage(21, 145, GBuffer("first")));
    {
        // A record of another kind, which readers skip by its length.
        GSharedMemoryLocker lock(*queue);
        // EndOffset takes the lock a second time inside this scope, so the lock must allow nesting
        // in one thread.
        const int32_t end = EndOffset(*queue);
        queue->SetPosition(end);
        // Length 14 covers three words and the two payload bytes; the whole record is 8 + 14 = 22
        // bytes, which the end offset below must include.
        for (int32_t w : {2, 14, 21, 145, 2}) queue->Write(w);
        queue->WriteRaw("zz", 2);
        queue->SetPosition(4);
        queue->Write(end + 22);
    }
    ASSERT_TRUE(queue->TryToAddRawMessage(22, 146, GBuffer()));

    GTable<GSmartPtr<GIPCMessage>> messages;
    queue->ReadPendingMessages(messages);
    ASSERT_EQ(2, messages.GetCount());
    EXPECT_EQ(21, messages[0]->GetSenderProcessID());
    EXPECT_EQ(145, messages[0]->GetMessageID());
    EXPECT_TRUE(messages[0]->GetRawMessageData() == GBuffer("first"));
    EXPECT_EQ(22, messages[1]->GetSenderProcessID());
    EXPECT_EQ(146, messages[1]->GetMessageID());
    EXPECT_TRUE(messages[1]->GetRawMessageData().IsEmpty());
    EXPECT_EQ(8, EndOffset(*queue));

    // The table still holds two messages, so a count of 0 shows that reading replaces its contents
    // instead of appending.
    queue->ReadPendingMessages(messages);
    EXPECT_EQ(0, messages.GetCount());
}

// A damaged record ends the queue: the messages before it are read, and the rest is dropped
// with it rather than read again on every poll.
TEST_F(GPPIPCMessageQueueTest, ADamagedRecordEndsTheQueue)
{
    struct Row
    {
        const char* name;
        int32_t offset;  // in the second record
        int32_t value;
    };
    // Offset 4 is the record length and 16 the payload length. The next record lies 8 + length
    // bytes on, so a length of -8 would lead back to the same record forever. The second record
    // runs from 32 to 58, far short of what 400 claims.
    const Row rows[] = {{"payload longer than the record", 16, 5000},
                        {"negative payload length", 16, -1},
                        {"record length walking back", 4, -8},
                        {"record length past the end", 4, 400}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto queue = MakeQueue();
        ASSERT_TRUE(queue->TryToAddRawMessage(21, 145, GBuffer("kept")));
        const int32_t second = EndOffset(*queue);
        ASSERT_TRUE(queue->TryToAddRawMessage(21, 146, GBuffer("broken")));
        {
            GSharedMemoryLocker lock(*queue);
            queue->SetPosition(second + r.offset);
            queue->Write(r.value);
        }
        EXPECT_FALSE(queue->ContainsRawMessage(146, GBuffer("broken")));
        EXPECT_TRUE(queue->ContainsRawMessage(145, GBuffer("kept")));
        GTable<GSmartPtr<GIPCMessage>> messages;
        queue->ReadPendingMessages(messages);
        ASSERT_EQ(1, messages.GetCount());
        EXPECT_TRUE(messages[0]->GetRawMessageData() == GBuffer("kept"));
        EXPECT_EQ(8, EndOffset(*queue));
    }
}

TEST_F(GPPIPCMessageQueueTest, OpeningChecksTheVersion)
{
    const int32_t channel = ++sChannel;
    // Without the created argument the constructor only opens, so a channel with no queue throws
    // 2450.
    EXPECT_EQ(2450, ExceptionIDOf([&] { GPPIPCMessageQueue missing(-1, mProcessID, channel); }));
    bool created = false;
    GPPIPCMessageQueue queue(-1, mProcessID, channel, created);
    ASSERT_TRUE(created);
    {
        GPPIPCMessageQueue opened(-1, mProcessID, channel, created);
        EXPECT_FALSE(created);
    }
    // Overwrites the version word; both constructors must then refuse the block, as even the
    // creating one finds it already there.
    queue.SetPosition(0);
    queue.Write(int32_t(2));
    EXPECT_EQ(40154, ExceptionIDOf([&] { GPPIPCMessageQueue opened(-1, mProcessID, channel); }));
    EXPECT_EQ(40154, ExceptionIDOf([&] { GPPIPCMessageQueue opened(-1, mProcessID, channel, created); }));
}
