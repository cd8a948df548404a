/*
 * Checks shared memory blocks from the mapping itself up to use by several processes. A block is a
 * mapping that starts with a four-byte total size, followed by the payload, which is read and
 * written through a cursor; a mutex named after the same identifier guards it. The tests look at
 * the mapping and the mutex directly as well as through block objects, and start helper processes
 * to see what happens when a holder exits or is killed. Blocks made under one identifier refer to
 * the same memory, so each test uses an identifier of its own.
 */
#include "GException.h"
#include "GIPCTestSupport.h"
#include "GSharedMemory.h"
#include "GSharedMemoryTestSupport.h"
#include "PSystem.h"
#include "win32/PWin32SharedMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

const GBuffer cGlobal("Global\\");

/// A block identifier of its own for each test.
class GSharedMemoryTest : public GPlatformTestBase
{
protected:
    void SetUp() override
    {
        // Blocks are found by name across the whole system, so a fixed name could meet the block
        // of another test run.
        mName = UniqueShmID("Block");
        mID = GBuffer(mName.c_str());
    }

    /// The mutex namespace prefix of this system.
    static std::string Namespace()
    {
        const GBuffer& prefix = PWin32IPMutexImp::GetNamespacePrefix();
        return std::string(reinterpret_cast<const char*>(prefix.GetPtr()), static_cast<size_t>(prefix.GetLength()));
    }

    std::unique_ptr<GSharedMemory> Create(int32_t length, bool expectCreated = true)
    {
        // Starts at the opposite of the expected value, so the check passes only if the
        // constructor really sets it. When the constructor raises, the check is never reached.
        bool created = !expectCreated;
        auto block = std::make_unique<GSharedMemory>(cGlobal, mID, length, created);
        EXPECT_EQ(expectCreated, created);
        return block;
    }

    std::string mName;
    GBuffer mID;
};

/// Whether another thread can take the block mutex of the identifier without waiting.
bool OtherThreadCanLock(const GBuffer& id)
{
    bool taken = false;
    // A Windows mutex can be taken again by the thread that owns it, so a try on the calling
    // thread would succeed and prove nothing. The join comes before the result is read.
    std::thread([&] {
        GIPMutexBase<PWin32IPMutexImp> mutex(GIPPrefix::cSharedLockKind, id);
        taken = mutex.TryToLock(0);
        if (taken) mutex.Unlock();
    }).join();
    return taken;
}

std::string Payload(GSharedMemory& block)
{
    GBuffer bytes;
    // Moves the block's cursor, so a caller that goes on reading or writing must set the position
    // again.
    block.SetPosition(0);
    block.ReadBufferRaw(bytes, block.GetLength());
    return std::string(reinterpret_cast<const char*>(bytes.GetPtr()), static_cast<size_t>(bytes.GetLength()));
}

TEST_F(GSharedMemoryTest, MappingHoldsTheTotalSizeBeforeThePayload)
{
    {
        auto block = Create(32768);
        EXPECT_EQ(32768, block->GetLength());
        int32_t word = 0;
        ASSERT_TRUE(ReadMappingWord("Global\\HarShD" + mName, word));
        // The size word counts itself: 32768 payload bytes and 4 for the word make 32772.
        EXPECT_EQ(32772, word);
        EXPECT_TRUE(PWin32SharedMemory::Exists(cGlobal, GBuffer("HarShD") += mID));
        EXPECT_TRUE(MutexExists(Namespace() + "HarShL" + mName));
        EXPECT_EQ(std::string(32768, '\0'), Payload(*block));

        // An existing block cannot be joined with another length; this raises 40168 and leaves the
        // block as it is.
        EXPECT_EQ(40168, ExceptionIDOf([&] { Create(3084, false); }));
        auto same = Create(32768, false);
        GSharedMemory opened(cGlobal, mID);
        EXPECT_EQ(32768, opened.GetLength());
    }
    // All three objects are closed here, and the mapping goes with the last of them; opening
    // without a length then has nothing to find.
    EXPECT_FALSE(PWin32SharedMemory::Exists(cGlobal, GBuffer("HarShD") += mID));
    EXPECT_EQ(2450, ExceptionIDOf([&] { GSharedMemory missing(cGlobal, mID); }));
}

TEST_F(GSharedMemoryTest, TheLengthIsBoundedByTheViewNotByTheLengthWord)
{
    auto block = Create(64);
    const std::string mapping = "Global\\HarShD" + mName;
    // A page holds the whole view of 68 bytes on either system.
    for (int32_t word : {0x7FFFFFFF, -1, 3, 0}) {
        SCOPED_TRACE(word);
        ASSERT_TRUE(WriteMappingWord(mapping, word));
        EXPECT_EQ(64, block->GetLength());  // the creator's length is its own
        GSharedMemory opened(cGlobal, mID);
        EXPECT_GE(opened.GetLength(), 0);
        // However large the word claims to be, the payload must fit the one page that is mapped,
        // less the 4 bytes of the word.
        EXPECT_LE(opened.GetLength(), 4096 - 4);
        EXPECT_EQ(size_t(opened.GetLength()), Payload(opened).size());
        // Two bytes before the end there is no room for a four-byte value. With a length of 0 the
        // cursor even stands at -2, and the read has to raise there too.
        opened.SetPosition(opened.GetLength() - 2);
        int32_t value = 0;
        EXPECT_EQ(40161, ExceptionIDOf([&] { opened.Read(value); }));
        // Joining with a length compares it with the stored word, and none of these values is the
        // 68 that a payload of 64 calls for.
        EXPECT_EQ(40168, ExceptionIDOf([&] { Create(64, false); }));
    }
    // The right word again, 64 + 4, so a newly opened block reports the true length.
    ASSERT_TRUE(WriteMappingWord(mapping, 68));
    GSharedMemory opened(cGlobal, mID);
    EXPECT_EQ(64, opened.GetLength());
    ASSERT_TRUE(WriteMappingWord(mapping, 0x7FFFFFFF));
    EXPECT_EQ(64, opened.GetLength());  // fixed when it was opened
}

TEST_F(GSharedMemoryTest, BlockObjectsShareTheMutexAndCountTheirOwnLocks)
{
    auto a = Create(16);
    auto b = Create(16, false);
    {
        GSharedMemoryLocker outer(*a);
        {
            GSharedMemoryLocker inner(*a);
            // The thread now holds the mutex three times: twice through one object and once
            // through the other.
            GSharedMemoryLocker other(*b);
            EXPECT_FALSE(OtherThreadCanLock(mID));
        }
        EXPECT_FALSE(OtherThreadCanLock(mID));  // a still holds it
        a->Write(int32_t(7));                   // takes the lock it holds again
    }
    // Only the release of the outermost lock frees the mutex for other threads.
    EXPECT_TRUE(OtherThreadCanLock(mID));
    b->SetPosition(0);
    int32_t value = 0;
    b->Read(value);
    EXPECT_EQ(7, value);
}

TEST_F(GSharedMemoryTest, RawTransfersStopAtTheEndOfThePayload)
{
    auto block = Create(16);
    const unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    unsigned char to[8] = {};
    // Two of the 16 bytes are left, so a raw transfer of 4 moves 2 and reports that count.
    block->SetPosition(14);
    EXPECT_EQ(2, block->WriteRaw(bytes, 4));
    EXPECT_EQ(16, block->GetPosition());
    EXPECT_EQ(0, block->WriteRaw(bytes, 4));
    block->SetPosition(14);
    // A typed read takes the whole value or raises. The cursor stays at 14, which the raw read
    // below relies on.
    EXPECT_EQ(40161, ExceptionIDOf([&] { int32_t v; block->Read(v); }));
    EXPECT_EQ(14, block->GetPosition());
    EXPECT_EQ(2, block->ReadRaw(to, 4));
    EXPECT_EQ(1, to[0]);
    EXPECT_EQ(2, to[1]);
    // Before the start, exactly at the end and beyond it: raw transfers move nothing, raise
    // nothing and leave the cursor alone.
    for (int32_t position : {-1, 16, 17}) {
        block->SetPosition(position);
        EXPECT_EQ(0, block->ReadRaw(to, 4)) << position;
        EXPECT_EQ(0, block->WriteRaw(bytes, 4)) << position;
        EXPECT_EQ(position, block->GetPosition());
    }
    block->SetPosition(0);
    EXPECT_EQ(0, block->ReadRaw(to, 0));
    EXPECT_EQ(0, block->WriteRaw(bytes, -1));
    EXPECT_EQ(0, block->WriteBufferRaw(GBuffer()));
    // Old content must not survive a read of zero bytes.
    GBuffer read("old");
    EXPECT_EQ(0, block->ReadBufferRaw(read, 0));
    EXPECT_TRUE(read.IsEmpty());
    EXPECT_EQ(0, block->GetPosition());
}

TEST_F(GSharedMemoryTest, TypedValuesRoundTripInMachineOrder)
{
    auto block = Create(64);
    // The 0 and 0xFF bytes show that a buffer travels by its length and is not treated as text.
    const GBuffer data = Bytes({'a', 0, 0xFF, 'z'});
    block->Write(int32_t(-2));
    block->Write(data);
    block->Write(GBuffer());
    block->Write(int32_t(0x01020304));
    // An integer takes 4 bytes and a buffer 4 for its length plus its content: 4, then 4 + 4, then
    // 4 for the empty buffer, then 4, which makes 20.
    EXPECT_EQ(4 + 4 + 4 + 4 + 4, block->GetPosition());

    block->SetPosition(0);
    int32_t first = 0, last = 0;
    GBuffer read, empty("x");
    block->Read(first);
    block->Read(read);
    block->Read(empty);
    block->Read(last);
    EXPECT_EQ(-2, first);
    EXPECT_TRUE(read == data);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(0x01020304, last);

    // The integers lie in the payload as the machine stores them, the length before the bytes.
    unsigned char raw[12];
    block->SetPosition(0);
    ASSERT_EQ(12, block->ReadRaw(raw, 12));
    int32_t word = 0;
    std::memcpy(&word, raw, 4);
    EXPECT_EQ(-2, word);
    std::memcpy(&word, raw + 4, 4);
    EXPECT_EQ(4, word);
    EXPECT_EQ(0, std::memcmp(raw + 8, data.GetPtr(), 4));
}

TEST_F(GSharedMemoryTest, FailedTypedTransfersKeepTheCursor)
{
    auto block = Create(16);
    const GBuffer ten("0123456789");
    block->SetPosition(3);  // 13 bytes left: the 10 bytes fit, with their length word they do not
    EXPECT_EQ(40164, ExceptionIDOf([&] { block->Write(ten); }));
    EXPECT_EQ(3, block->GetPosition());
    int32_t word = 0;
    // The failed write left the cursor at 3, so this reads the length word that it had already
    // stored.
    block->Read(word);
    EXPECT_EQ(10, word);  // the length word was written

    // With 9 bytes left not even the 10 content bytes fit, which is found before the length word
    // is stored and gives another exception number than above.
    block->SetPosition(7);  // 9 bytes left: nothing is written
    EXPECT_EQ(40160, ExceptionIDOf([&] { block->Write(ten); }));
    EXPECT_EQ(7, block->GetPosition());
    block->SetPosition(13);
    EXPECT_EQ(40160, ExceptionIDOf([&] { block->Write(int32_t(1)); }));
    EXPECT_EQ(13, block->GetPosition());

    // Lengths that the rest of the payload cannot hold.
    for (int32_t length : {100, 13, -5}) {
        block->SetPosition(0);
        // After the length word 12 of the 16 bytes remain, so 13 is the smallest length that is
        // too large. A negative length has an exception number of its own.
        block->Write(length);
        block->SetPosition(0);
        GBuffer read;
        EXPECT_EQ(length < 0 ? 40163 : 40161, ExceptionIDOf([&] { block->Read(read); })) << length;
        EXPECT_EQ(0, block->GetPosition());
    }
}

TEST_F(GSharedMemoryTest, NewAfterTheLastCloseAndZeroed)
{
    auto first = Create(8);
    first->Write(GBuffer("abcd"));
    {
        auto second = Create(8, false);
        // Closes the creator's object while the second one still holds the block.
        first.reset();
        // The explicit size of 8 keeps the zero bytes of the length word, 4 with its low byte
        // first, in the expected text.
        EXPECT_EQ(std::string("\x04\0\0\0abcd", 8), Payload(*second));  // alive while one holds it
    }
    auto third = Create(8);
    EXPECT_EQ(std::string(8, '\0'), Payload(*third));
}

TEST_F(GSharedMemoryTest, AnotherProcessReadsAndWritesTheBlock)
{
    auto block = Create(64);
    block->Write(GBuffer("hello"));
    // The helper reads "hello", which ends at offset 9 (4 + 5), and writes the reversed text right
    // there, so two reads in a row return both.
    ASSERT_EQ(0u, RunShmHelper({"echo", "Global/", mName}));
    block->SetPosition(0);
    GBuffer first, second;
    block->Read(first);
    block->Read(second);
    EXPECT_TRUE(first == GBuffer("hello"));
    EXPECT_TRUE(second == GBuffer("olleh"));
}

TEST_F(GSharedMemoryTest, BlockOfADeadProcessLivesWhileHeldAndIsNewAfterwards)
{
    // The helper makes the block and dies holding it: nothing holds it any longer.
    ASSERT_EQ(0u, RunShmHelper({"fill", "Global/", mName, "8", "171"}));
    auto block = Create(8);
    EXPECT_EQ(std::string(8, '\0'), Payload(*block));

    // While this process holds it, the block outlives the helper that filled it.
    ASSERT_EQ(3u, RunShmHelper({"fill", "Global/", mName, "8", "171"}));
    EXPECT_EQ(std::string(8, '\xAB'), Payload(*block));
}

TEST_F(GSharedMemoryTest, SessionsHaveTheirOwnMappingsAndShareTheMutex)
{
    const GBuffer session("Session\\1\\");
    auto global = Create(8);
    bool created = false;
    GSharedMemory local(session, mID, 8, created);
    EXPECT_TRUE(created);
    global->Write(int32_t(5));
    // Same identifier, other prefix: the value written to the global block must not show up here.
    EXPECT_EQ(std::string(8, '\0'), Payload(local));
    int32_t word = 0;
    EXPECT_TRUE(ReadMappingWord("Session\\1\\HarShD" + mName, word));
    // 8 payload bytes and the size word of 4.
    EXPECT_EQ(12, word);
    EXPECT_TRUE(MutexExists(Namespace() + "HarShL" + mName));
    // The mutex name does not follow the block's prefix, so a lock taken in one session also holds
    // off users of the same identifier in another.
    EXPECT_FALSE(MutexExists("Session\\1\\HarShL" + mName));
    {
        GSharedMemoryLocker lock(local);
        EXPECT_FALSE(OtherThreadCanLock(mID));
    }
    EXPECT_TRUE(OtherThreadCanLock(mID));
}

TEST_F(GSharedMemoryTest, BlockLockOfAKilledProcessPassesToTheNextLocker)
{
    auto block = Create(8);
    const std::string flagName = UniqueShmID("Flag");
    bool created = false;
    GSharedMemory flag(cGlobal, GBuffer(flagName.c_str()), 4, created);
    // The helper takes the block's lock before it writes 1 to the flag, so reading 1 proves that
    // the lock is held.
    GIPCHelper helper({"holdblock", "Global/", mName, flagName});
    int32_t state = 0;
    for (int i = 0; i < 6000 && state != 1; ++i) {
        flag.SetPosition(0);
        flag.Read(state);
        if (state != 1) PSystem::MilliSleep(10);
    }
    ASSERT_EQ(1, state) << "the helper did not take the block's lock";
    GIPMutexBase<PWin32IPMutexImp> mutex(GIPPrefix::cSharedLockKind, mID);
    EXPECT_FALSE(mutex.TryToLock(0));
    EXPECT_FALSE(OtherThreadCanLock(mID));

    // The helper dies without unlocking. Windows then marks the mutex as abandoned and gives it to
    // the next thread that asks, which must count as a successful lock.
    helper.Kill();
    EXPECT_TRUE(mutex.TryToLock(0));  // abandoned, and so taken
    // Without this release the thread would keep the mutex, and the last check below would fail.
    mutex.Unlock();
    block->Write(int32_t(3));  // the block's own lock works again
    EXPECT_TRUE(OtherThreadCanLock(mID));
}

} // namespace
