#include "GAllocator.h"
#include "GAllocatorIdler.h"
#include "GException.h"
#include "GFastAllocatable.h"
#include "GRecursionLock.h"
#include "GRefCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A private allocator whose internals a test can see. The process-wide statics it shares with
// the real instance (reserve, handler chain, raw heap) are saved and put back around each test.
// Its views first give the calling thread's cache back, so that they see every free block.
class TestAllocator : public GAllocator
{
public:
    using GAllocator::FlushThreadCache;
    using GAllocator::EmptyDepot;
    using GAllocator::GetIndex;
    using GAllocator::NewHandler;
    using GAllocator::cReserveSize;
    using GAllocator::sOldNewHandler;
    using GAllocator::sRawHeapAlloc;
    using GAllocator::sRawHeapRealloc;
    using GAllocator::sReservedBuffer;

    TestAllocator() = default;
    ~TestAllocator() = default;

    const GFixedSizeAllocator* Pool(int32_t size)
    {
        FlushThreadCache();
        return mPools[size];
    }
    void* ListHead(int32_t size)
    {
        FlushThreadCache();
        return mFreeLists[size].load();
    }
    int32_t ListLength(int32_t size)
    {
        FlushThreadCache();
        int32_t n = 0;
        for (void* block = mFreeLists[size].load(); block; std::memcpy(&block, block, sizeof block)) ++n;
        return n;
    }
    // The blocks other threads can reach: the list and the batches between threads.
    int32_t SharedListLength(int32_t size)
    {
        EmptyDepot();
        int32_t n = 0;
        for (void* block = mFreeLists[size].load(); block; std::memcpy(&block, block, sizeof block)) ++n;
        return n;
    }
    int32_t FreeCounter()
    {
        FlushThreadCache();
        return mFreeCounter;
    }
    void SetFreeCounter(int32_t value)
    {
        FlushThreadCache();
        mFreeCounter = value;
        FlushThreadCache();  // the thread's next report comes as the new count requires
    }
};

class GAllocatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GAllocator::GetInstance();  // the real instance exists before ours, as in the process
        mSavedReserve = TestAllocator::sReservedBuffer;
        mSavedHandler = std::get_new_handler();
        mSavedOld = TestAllocator::sOldNewHandler;
        TestAllocator::sReservedBuffer = nullptr;
        mAllocator = new TestAllocator;
    }

    void TearDown() override
    {
        TestAllocator::sRawHeapAlloc = std::malloc;
        TestAllocator::sRawHeapRealloc = std::realloc;
        delete mAllocator;
        TestAllocator::sReservedBuffer = mSavedReserve;
        TestAllocator::sOldNewHandler = mSavedOld;
        std::set_new_handler(mSavedHandler);
    }

    // Whether `block` lies in one of the chunks of the pool for `poolSize`.
    bool FromPool(const void* block, int32_t poolSize)
    {
        for (const GAllocatorChunk* c = mAllocator->Pool(poolSize)->GetFirstChunk(); c; c = c->GetNext())
            if (c->Contains(block)) return true;
        return false;
    }

    TestAllocator* mAllocator = nullptr;
    void* mSavedReserve = nullptr;
    std::new_handler mSavedHandler = nullptr;
    std::new_handler mSavedOld = nullptr;
};

TEST_F(GAllocatorTest, SizeClassesFollowTheRoundedSize)
{
    struct Row { uint32_t request; int32_t pool; int32_t list; };
    const Row rows[] = {
        {0, 4, 0}, {1, 4, 0}, {4, 4, 0}, {125, 128, 0}, {128, 128, 0},
        {129, 0, 132}, {132, 0, 132}, {1021, 0, 1024}, {1024, 0, 1024},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.request);
        void* block = mAllocator->Alloc(r.request);
        if (r.pool) {
            EXPECT_TRUE(FromPool(block, r.pool));
            mAllocator->Free(block, r.request);
        } else {
            EXPECT_EQ(TestAllocator::GetIndex(r.request), r.list);
            mAllocator->Free(block, r.request);
            EXPECT_EQ(mAllocator->ListHead(r.list), block);  // parked on its size's list
            EXPECT_EQ(mAllocator->Alloc(r.request), block);  // and reused first
            mAllocator->Free(block, r.request);
        }
    }
}

TEST_F(GAllocatorTest, LargeBlocksGoStraightToTheHeapUnrounded)
{
    size_t requested = 0;
    static size_t* sSeen;
    sSeen = &requested;
    TestAllocator::sRawHeapAlloc = [](size_t n) { *sSeen = n; return std::malloc(n); };
    void* block = mAllocator->Alloc(1025);
    EXPECT_EQ(requested, 1025u);
    mAllocator->Free(block, 1025);
    for (int32_t size = 0; size <= 1024; ++size) ASSERT_EQ(mAllocator->ListHead(size), nullptr);
}

TEST_F(GAllocatorTest, LargeBlocksStartOnACacheLineThroughEveryResize)
{
    // Sizes across the list, plain heap and line-aligned kinds. A neighbour taken after each
    // step keeps the heap from growing the block in place, so that it moves too and its line
    // may lie at another distance from the heap block's start.
    const uint32_t steps[] = {5000, 2000, 4096, 9000, 30000, 4095, 600, 6000, 100000, 70000, 1025, 8000, 12000, 20000};
    const auto pattern = [](uint32_t i) { return static_cast<unsigned char>(i * 131 + 7); };
    std::vector<std::pair<void*, uint32_t>> neighbours;
    uint32_t size = 4096;
    auto* block = static_cast<unsigned char*>(mAllocator->Alloc(size));
    for (uint32_t i = 0; i < size; ++i) block[i] = pattern(i);
    for (const uint32_t newSize : steps) {
        const uint32_t keep = std::min(size, newSize);
        block = static_cast<unsigned char*>(mAllocator->Realloc(block, size, newSize, keep));
        if (newSize >= 4096) EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u) << newSize;
        for (uint32_t i = 0; i < keep; ++i) ASSERT_EQ(block[i], pattern(i)) << size << " to " << newSize << " at " << i;
        for (uint32_t i = keep; i < newSize; ++i) block[i] = pattern(i);
        const uint32_t other = 4000 + 16 * static_cast<uint32_t>(neighbours.size());
        neighbours.emplace_back(mAllocator->Alloc(other), other);
        if (other >= 4096) EXPECT_EQ(reinterpret_cast<uintptr_t>(neighbours.back().first) % 64, 0u);
        size = newSize;
    }
    mAllocator->Free(block, size);
    for (const auto& [neighbour, bytes] : neighbours) mAllocator->Free(neighbour, bytes);
}

TEST_F(GAllocatorTest, FreeOfNullIsIgnoredAndNotCounted)
{
    mAllocator->Free(nullptr, 16);
    EXPECT_EQ(mAllocator->FreeCounter(), 0);
    mAllocator->Free(mAllocator->Alloc(16), 16);
    EXPECT_EQ(mAllocator->FreeCounter(), 1);
}

TEST_F(GAllocatorTest, TenMillionFirstFreeReleasesEverything)
{
    void* block = mAllocator->Alloc(200);
    mAllocator->Free(block, 200);
    EXPECT_EQ(mAllocator->ListLength(200), 1);
    mAllocator->SetFreeCounter(10000000 - 1);
    mAllocator->Free(mAllocator->Alloc(200), 200);  // the 10,000,000th: still parked
    EXPECT_EQ(mAllocator->ListLength(200), 1);
    EXPECT_EQ(mAllocator->FreeCounter(), 10000000);
    mAllocator->Free(mAllocator->Alloc(200), 200);  // the 10,000,001st
    EXPECT_EQ(mAllocator->ListLength(200), 0);
    EXPECT_EQ(mAllocator->FreeCounter(), 0);
}

TEST_F(GAllocatorTest, ReleaseOneTakesTheHeadOfTheLargestListOnly)
{
    void* a = mAllocator->Alloc(300);
    void* b = mAllocator->Alloc(300);
    void* c = mAllocator->Alloc(800);
    void* small = mAllocator->Alloc(8);
    mAllocator->Free(small, 8);  // leaves a wholly free pool chunk
    mAllocator->Free(a, 300);
    mAllocator->Free(b, 300);
    mAllocator->Free(c, 800);

    EXPECT_EQ(mAllocator->ReleaseFreeLists(1), 800u);
    EXPECT_EQ(mAllocator->ListLength(800), 0);
    EXPECT_EQ(mAllocator->ListLength(300), 2);
    EXPECT_NE(mAllocator->Pool(8)->GetFirstChunk(), nullptr);  // pools untouched

    EXPECT_EQ(mAllocator->ReleaseFreeLists(1), 300u);
    EXPECT_EQ(mAllocator->ListHead(300), a);  // b was the head (LIFO)
}

TEST_F(GAllocatorTest, ReleaseZeroGivesBackEverythingLikeMinusOne)
{
    for (int32_t count : {0, -1}) {
        SCOPED_TRACE(count);
        void* a = mAllocator->Alloc(300);
        void* b = mAllocator->Alloc(132);
        void* small = mAllocator->Alloc(12);
        mAllocator->Free(a, 300);
        mAllocator->Free(b, 132);
        mAllocator->Free(small, 12);
        EXPECT_EQ(mAllocator->ReleaseFreeLists(count), 300u + 132u + GAllocatorChunk::cChunkSize);
        EXPECT_EQ(mAllocator->Pool(12)->GetFirstChunk(), nullptr);
    }
}

TEST_F(GAllocatorTest, EmptyChunkStaysUntilTheNextRelease)
{
    void* block = mAllocator->Alloc(64);
    mAllocator->Free(block, 64);
    ASSERT_NE(mAllocator->Pool(64)->GetFirstChunk(), nullptr);
    EXPECT_TRUE(mAllocator->Pool(64)->GetFirstChunk()->IsFree());
    mAllocator->DoIdleTime();  // lists are empty, so the pools are visited
    EXPECT_EQ(mAllocator->Pool(64)->GetFirstChunk(), nullptr);
}

TEST_F(GAllocatorTest, ReallocKeepsTheLeadingBytesAndCountsOneFree)
{
    // Pool to list, list to heap, heap to heap both ways, heap to pool.
    struct Row { uint32_t size; uint32_t newSize; uint32_t keep; };
    const Row rows[] = {{16, 200, 16}, {300, 5000, 300}, {5000, 90000, 5000}, {90000, 3000, 3000}, {3000, 100, 100}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.size);
        auto* block = static_cast<unsigned char*>(mAllocator->Alloc(r.size));
        for (uint32_t i = 0; i < r.size; ++i) block[i] = static_cast<unsigned char>(i * 7);
        const int32_t frees = mAllocator->FreeCounter();
        auto* resized = static_cast<unsigned char*>(mAllocator->Realloc(block, r.size, r.newSize, r.keep));
        EXPECT_EQ(mAllocator->FreeCounter(), frees + 1);
        uint32_t differing = 0;
        for (uint32_t i = 0; i < r.keep; ++i) differing += resized[i] != static_cast<unsigned char>(i * 7);
        EXPECT_EQ(differing, 0u);
        std::memset(resized, 0, r.newSize);  // the whole new size is usable
        mAllocator->Free(resized, r.newSize);
    }
    void* fresh = mAllocator->Realloc(nullptr, 0, 40, 0);  // no block: a plain Alloc
    EXPECT_TRUE(FromPool(fresh, 40));
    mAllocator->Free(fresh, 40);
}

// ---- thread caches

TEST_F(GAllocatorTest, FreedBlockWaitsInTheThreadCacheAndComesBackFirst)
{
    for (uint32_t size : {8u, 300u}) {
        SCOPED_TRACE(size);
        void* a = mAllocator->Alloc(size);
        void* b = mAllocator->Alloc(size);
        mAllocator->Free(a, size);
        mAllocator->Free(b, size);
        EXPECT_EQ(mAllocator->SharedListLength(300), 0);  // parked in this thread's cache
        EXPECT_EQ(mAllocator->Alloc(size), b);
        EXPECT_EQ(mAllocator->Alloc(size), a);
        mAllocator->Free(a, size);
        mAllocator->Free(b, size);
    }
}

TEST_F(GAllocatorTest, ThreadEndGivesItsCacheBackWhole)
{
    std::vector<void*> blocks;
    for (int i = 0; i < 5; ++i) blocks.push_back(mAllocator->Alloc(500));
    // Freed on another thread than the one that allocated them.
    std::thread([&] {
        for (void* block : blocks) mAllocator->Free(block, 500);
        EXPECT_EQ(mAllocator->SharedListLength(500), 0);
    }).join();
    EXPECT_EQ(mAllocator->SharedListLength(500), 5);
    EXPECT_EQ(mAllocator->ListHead(500), blocks.back());  // the last freed on top
    EXPECT_EQ(mAllocator->FreeCounter(), 5);              // its frees were counted
}

TEST_F(GAllocatorTest, ReleaseReachesAnotherThreadsCacheAtItsNextCall)
{
    std::mutex gate;
    std::condition_variable signal;
    int step = 0;
    std::thread other([&] {
        void* block = mAllocator->Alloc(700);
        mAllocator->Free(block, 700);  // parked in this thread's cache
        {
            std::unique_lock<std::mutex> lock(gate);
            step = 1;
            signal.notify_all();
            signal.wait(lock, [&] { return step == 2; });
        }
        mAllocator->Free(mAllocator->Alloc(16), 16);  // the next call gives the cache back first
        std::unique_lock<std::mutex> lock(gate);
        step = 3;
        signal.notify_all();
        signal.wait(lock, [&] { return step == 4; });
    });
    {
        std::unique_lock<std::mutex> lock(gate);
        signal.wait(lock, [&] { return step == 1; });
    }
    mAllocator->ReleaseFreeLists(0);
    EXPECT_EQ(mAllocator->SharedListLength(700), 0);  // out of reach until then
    {
        std::unique_lock<std::mutex> lock(gate);
        step = 2;
        signal.notify_all();
        signal.wait(lock, [&] { return step == 3; });
    }
    EXPECT_EQ(mAllocator->SharedListLength(700), 1);
    EXPECT_EQ(mAllocator->ReleaseFreeLists(0), 700u);
    {
        std::unique_lock<std::mutex> lock(gate);
        step = 4;
        signal.notify_all();
    }
    other.join();
}

TEST_F(GAllocatorTest, CacheClassIsBoundedAndGivesItsOlderHalfBack)
{
    std::vector<void*> blocks;
    for (int i = 0; i < 40; ++i) blocks.push_back(mAllocator->Alloc(1024));
    for (void* block : blocks) mAllocator->Free(block, 1024);
    // A 1 KB class keeps at most 16 blocks: the rest went back, oldest first, in batches.
    EXPECT_GE(mAllocator->SharedListLength(1024), 24);
    EXPECT_EQ(mAllocator->ListLength(1024), 40);
    EXPECT_EQ(mAllocator->ListHead(1024), blocks.back());
}

TEST_F(GAllocatorTest, CacheOverItsByteBoundKeepsHalfOfEveryClass)
{
    // Twenty 1 KB-ish classes of 16 blocks each: the cache meets its 256 KB bound at the 17th.
    std::vector<std::pair<void*, uint32_t>> blocks;
    for (uint32_t size = 1024; size > 1024 - 20 * 4; size -= 4)
        for (int i = 0; i < 16; ++i) blocks.emplace_back(mAllocator->Alloc(size), size);
    for (auto& [block, size] : blocks) mAllocator->Free(block, size);
    // Every class then gave its older half back and keeps the newer half, the largest too.
    EXPECT_EQ(mAllocator->SharedListLength(1024), 8);
    EXPECT_EQ(mAllocator->SharedListLength(1024 - 15 * 4), 8);
    EXPECT_EQ(mAllocator->SharedListLength(1024 - 19 * 4), 0);  // freed after the bound was met
    EXPECT_EQ(mAllocator->ListLength(1024), 16);
}

// Threads pass blocks of every class to each other and free them while one releases the
// free lists again and again; each block's pattern proves no block was handed out twice.
TEST(GAllocatorThreadTest, ThreadsFreeEachOthersBlocksWhileOneReleases)
{
    GAllocator& allocator = GAllocator::GetInstance();
    constexpr int cThreads = 8;
    constexpr int cRounds = 4000;
    struct Parcel { unsigned char* block; uint32_t size; unsigned char mark; };
    std::mutex lock;
    std::vector<Parcel> shared;
    std::atomic<int> running{cThreads};
    std::atomic<int> damaged{0};
    auto check = [&](const Parcel& p) {
        for (uint32_t i = 0; i < p.size; ++i)
            if (p.block[i] != p.mark) {
                ++damaged;
                break;
            }
        allocator.Free(p.block, p.size);
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < cThreads; ++t) {
        threads.emplace_back([&, t] {
            uint32_t seed = 1234u + static_cast<uint32_t>(t);
            for (int round = 0; round < cRounds; ++round) {
                seed = seed * 1103515245u + 12345u;
                const uint32_t size = 4 + (seed >> 8) % 1021;
                Parcel p{static_cast<unsigned char*>(allocator.Alloc(size)), size, static_cast<unsigned char>(seed >> 24)};
                std::memset(p.block, p.mark, size);
                Parcel taken{};
                {
                    std::lock_guard<std::mutex> guard(lock);
                    shared.push_back(p);
                    if (shared.size() > 64) {
                        const size_t pick = (seed >> 4) % shared.size();
                        taken = shared[pick];
                        shared[pick] = shared.back();
                        shared.pop_back();
                    }
                }
                if (taken.block) check(taken);
                if (t == 0 && round % 16 == 0) allocator.ReleaseFreeLists(0);
            }
            --running;
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (const Parcel& p : shared) check(p);
    EXPECT_EQ(damaged.load(), 0);
    EXPECT_EQ(running.load(), 0);
}

// Short-lived threads end with a class of their cache full while others allocate and free
// and one releases the free lists again and again: what an ending thread gives back is
// handed out again, and never twice at once.
TEST(GAllocatorThreadTest, ThreadsEndingWithFullCachesRaceAllocationsAndReleases)
{
    GAllocator& allocator = GAllocator::GetInstance();
    std::atomic<bool> stop{false};
    std::atomic<int> damaged{0};
    // Fills n blocks of `size` with a mark, checks the marks, frees them all.
    auto cycle = [&](uint32_t size, int n, unsigned char mark) {
        std::vector<unsigned char*> blocks;
        for (int i = 0; i < n; ++i) {
            blocks.push_back(static_cast<unsigned char*>(allocator.Alloc(size)));
            std::memset(blocks.back(), mark, size);
        }
        for (unsigned char* block : blocks) {
            for (uint32_t i = 0; i < size; ++i)
                if (block[i] != mark) {
                    ++damaged;
                    break;
                }
            allocator.Free(block, size);
        }
    };
    std::vector<std::thread> steady;
    steady.emplace_back([&] {
        while (!stop) {
            allocator.ReleaseFreeLists(0);
            std::this_thread::yield();
        }
    });
    for (int t = 0; t < 3; ++t)
        steady.emplace_back([&, t] {
            for (uint32_t round = 0; !stop; ++round) cycle(8 + 60 * ((round + t) % 16), 24, static_cast<unsigned char>(t));
        });
    for (int wave = 0; wave < 12; ++wave) {
        std::vector<std::thread> ending;
        for (int t = 0; t < 4; ++t)
            ending.emplace_back([&, t] {
                // 64 blocks is the bound of the small classes and more than a 1 KB class holds.
                cycle(t % 2 ? 64 : 1024, 64, static_cast<unsigned char>(100 + t));
                cycle(t % 2 ? 64 : 1024, 64, static_cast<unsigned char>(200 + t));
            });
        for (std::thread& thread : ending) thread.join();
    }
    stop = true;
    for (std::thread& thread : steady) thread.join();
    EXPECT_EQ(damaged.load(), 0);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(GAllocatorDeathTest, UseOfACachedBlockIsReported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (uint32_t size : {24u, 400u}) {
        SCOPED_TRACE(size);
        EXPECT_DEATH(
            {
                GAllocator& allocator = GAllocator::GetInstance();
                auto* block = static_cast<volatile unsigned char*>(allocator.Alloc(size));
                allocator.Free(const_cast<unsigned char*>(block), size);
                // The middle lies in the granules wholly inside the block, which are poisoned.
                block[size / 2] = 1;
            },
            "use-after-poison");
    }
}
#endif

TEST(GAllocatorChunkTest, BlockCountIsChunkSizeOverBlockSize)
{
    struct Row { uint32_t size; int32_t blocks; };
    for (const Row& r : {Row{4, 8192}, Row{12, 2730}, Row{128, 256}}) {
        SCOPED_TRACE(r.size);
        GAllocatorChunk chunk(r.size);
        EXPECT_EQ(chunk.GetNumBlocks(), r.blocks);
        // Every block comes out once, in address order, inside the chunk.
        std::vector<unsigned char*> blocks;
        while (chunk.GetNumAvailable() > 0) blocks.push_back(static_cast<unsigned char*>(chunk.AllocBlock()));
        ASSERT_EQ(static_cast<int32_t>(blocks.size()), r.blocks);
        for (size_t i = 1; i < blocks.size(); ++i) ASSERT_EQ(blocks[i] - blocks[i - 1], static_cast<ptrdiff_t>(r.size));
        EXPECT_TRUE(chunk.Contains(blocks.back() + r.size - 1));
        EXPECT_FALSE(chunk.Contains(blocks.front() + GAllocatorChunk::cChunkSize));
        for (unsigned char* b : blocks) chunk.FreeBlock(b);
        EXPECT_TRUE(chunk.IsFree());
    }
}

TEST(GFixedSizeAllocatorTest, FullChunkOpensANewOneAtTheHead)
{
    GFixedSizeAllocator pool(128);
    EXPECT_EQ(pool.TakeBlock(), nullptr);  // takes from chunks there are, opens none
    std::vector<void*> blocks;
    for (int i = 0; i < 256; ++i) blocks.push_back(pool.AllocBlock());
    EXPECT_EQ(pool.TakeBlock(), nullptr);
    blocks.push_back(pool.AllocBlock());
    const GAllocatorChunk* head = pool.GetFirstChunk();
    ASSERT_NE(head->GetNext(), nullptr);
    EXPECT_TRUE(head->Contains(blocks.back()));
    EXPECT_EQ(head->GetNext()->GetNext(), nullptr);
    // Freeing the first chunk's blocks frees that chunk only; releasing deletes it alone.
    for (int i = 0; i < 256; ++i) pool.FreeBlock(blocks[i]);
    EXPECT_EQ(pool.ReleaseFreeChunks(), GAllocatorChunk::cChunkSize);
    EXPECT_EQ(pool.GetFirstChunk(), head);
    EXPECT_EQ(head->GetNext(), nullptr);
    pool.FreeBlock(blocks.back());
}

// ---- the new-handler, driven by an injected failing heap

int gOldHandlerCalls;
void SucceedingOldHandler() { ++gOldHandlerCalls; }
void FailingOldHandler()
{
    ++gOldHandlerCalls;
    throw std::bad_alloc();
}
void* FailingHeap(size_t) { return nullptr; }

TEST_F(GAllocatorTest, NewHandlerGivesBackTheReserveAndMakesItAgain)
{
    ASSERT_NE(TestAllocator::sReservedBuffer, nullptr);
    void* parked = mAllocator->Alloc(500);
    mAllocator->Free(parked, 500);
    gOldHandlerCalls = 0;
    TestAllocator::sOldNewHandler = SucceedingOldHandler;

    // The first heap attempt fails; the handler runs, then the retry succeeds.
    static int sFailures;
    sFailures = 1;
    TestAllocator::sRawHeapAlloc = [](size_t n) -> void* { return sFailures-- > 0 ? nullptr : std::malloc(n); };
    void* block = mAllocator->Alloc(5000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(gOldHandlerCalls, 1);
    EXPECT_NE(TestAllocator::sReservedBuffer, nullptr);  // a new reserve was made
    EXPECT_EQ(GAllocator::GetInstance().GetMoreMemoryFree(), false);
    mAllocator->Free(block, 5000);
}

TEST_F(GAllocatorTest, NewHandlerThrowsWhenNothingHelped)
{
    gOldHandlerCalls = 0;
    TestAllocator::sOldNewHandler = FailingOldHandler;
    TestAllocator::sRawHeapAlloc = FailingHeap;
    try {
        mAllocator->Alloc(4096);
        FAIL() << "no exception";
    } catch (const GMemoryException& e) {
        EXPECT_EQ(e.GetExceptionID(), 2451);
        EXPECT_STREQ(e.what(), "bad allocation");
    }
    EXPECT_EQ(gOldHandlerCalls, 1);
    EXPECT_EQ(TestAllocator::sReservedBuffer, nullptr);  // the reserve stays given back
    // The allocator is consistent and its lock free afterwards.
    TestAllocator::sRawHeapAlloc = std::malloc;
    void* block = mAllocator->Alloc(64);
    mAllocator->Free(block, 64);
}

TEST_F(GAllocatorTest, NewHandlerNoOldHandlerThrowsAsStdBadAlloc)
{
    TestAllocator::sOldNewHandler = nullptr;
    TestAllocator::sRawHeapAlloc = FailingHeap;
    EXPECT_THROW(mAllocator->Alloc(2000), std::bad_alloc);
}

TEST_F(GAllocatorTest, TheLargestRequestsAskTheHeapForNoLessThanTheirSize)
{
    // The line a large block is taken with must not wrap a request near the top of the range
    // into a small one (32-bit builds), for a new block or a resize.
    static size_t sLeast;
    sLeast = ~size_t(0);
    TestAllocator::sOldNewHandler = nullptr;
    TestAllocator::sRawHeapAlloc = [](size_t n) -> void* { sLeast = std::min(sLeast, n); return nullptr; };
    TestAllocator::sRawHeapRealloc = [](void*, size_t n) -> void* { sLeast = std::min(sLeast, n); return nullptr; };
    EXPECT_THROW(mAllocator->Alloc(0xFFFFFFF0u), std::bad_alloc);
    EXPECT_GE(sLeast, size_t(0xFFFFFFF0u));
    TestAllocator::sRawHeapAlloc = std::malloc;
    void* block = mAllocator->Alloc(8192);
    sLeast = ~size_t(0);
    EXPECT_THROW(mAllocator->Realloc(block, 8192, 0xFFFFFFF0u, 8192), std::bad_alloc);
    EXPECT_GE(sLeast, size_t(0xFFFFFFF0u));
    mAllocator->Free(block, 8192);
}

TEST_F(GAllocatorTest, NewHandlerReenteredWhileRunningThrowsAtOnce)
{
    // The old handler succeeds, so the handler makes its reserve again; that allocation fails
    // too and enters the handler a second time, which must throw without freeing anything.
    gOldHandlerCalls = 0;
    TestAllocator::sOldNewHandler = SucceedingOldHandler;
    TestAllocator::sRawHeapAlloc = FailingHeap;
    EXPECT_THROW(TestAllocator::NewHandler(), GMemoryException);
    EXPECT_EQ(gOldHandlerCalls, 1);  // the nested entry did not reach the old handler
    // The entry counter came back: a later run goes through its steps again.
    TestAllocator::sRawHeapAlloc = std::malloc;
    TestAllocator::NewHandler();
    EXPECT_EQ(gOldHandlerCalls, 2);
    EXPECT_NE(TestAllocator::sReservedBuffer, nullptr);
}

TEST_F(GAllocatorTest, ReallocOnTheHeapRetriesThroughTheNewHandlerAndKeepsTheBlockOnFailure)
{
    gOldHandlerCalls = 0;
    TestAllocator::sOldNewHandler = SucceedingOldHandler;
    static int sFailures;
    sFailures = 1;
    TestAllocator::sRawHeapRealloc = [](void* p, size_t n) -> void* { return sFailures-- > 0 ? nullptr : std::realloc(p, n); };
    auto* block = static_cast<unsigned char*>(mAllocator->Alloc(2000));
    std::memset(block, 0x5A, 2000);
    block = static_cast<unsigned char*>(mAllocator->Realloc(block, 2000, 4000, 2000));
    EXPECT_EQ(gOldHandlerCalls, 1);
    EXPECT_EQ(block[1999], 0x5A);

    TestAllocator::sOldNewHandler = FailingOldHandler;
    TestAllocator::sRawHeapRealloc = [](void*, size_t) -> void* { return nullptr; };
    EXPECT_THROW(mAllocator->Realloc(block, 4000, 4090, 4000), GMemoryException);
    EXPECT_EQ(block[0], 0x5A);  // still the caller's, whole
    EXPECT_EQ(block[1999], 0x5A);
    // Growing onto a line takes a new block: its failure keeps the old one as well.
    TestAllocator::sRawHeapAlloc = FailingHeap;
    EXPECT_THROW(mAllocator->Realloc(block, 4000, 8000, 4000), GMemoryException);
    EXPECT_EQ(block[0], 0x5A);
    EXPECT_EQ(block[1999], 0x5A);
    mAllocator->Free(block, 4000);
}

// ---- small bases

struct Counted : GRefCount
{
    explicit Counted(int* deaths) : mDeaths(deaths) {}
    ~Counted() override { ++*mDeaths; }
    int* mDeaths;
};

TEST(GRefCountTest, ReleaseFromOneDeletesOnce)
{
    int deaths = 0;
    Counted* object = new Counted(&deaths);
    EXPECT_EQ(object->GetRefCount(), 0);
    object->Acquire();
    object->Acquire();
    object->Release();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(object->GetRefCount(), 1);
    object->Release();
    EXPECT_EQ(deaths, 1);
}

struct Fast : GFastAllocatable
{
    virtual ~Fast() = default;
    char payload[40];
};
struct FastDerived : Fast
{
    char more[200];
};

TEST(GFastAllocatableTest, SizedDeleteReturnsTheDerivedSize)
{
    // Through the base pointer, the sized delete must see the derived object's size, or the
    // 200-odd-byte block would land on the wrong free list.
    Fast* object = new FastDerived;
    delete object;
    Fast* again = new FastDerived;
    EXPECT_EQ(static_cast<void*>(again), static_cast<void*>(object));  // LIFO reuse of the same list
    delete again;
    alignas(Fast) unsigned char place[sizeof(Fast)];
    Fast* placed = new (place) Fast;
    EXPECT_EQ(static_cast<void*>(placed), static_cast<void*>(place));
    placed->~Fast();
}

TEST(GRecursionLockTest, NestedLockIsClosedAndCounterComesBack)
{
    int32_t counter = 1;
    {
        GRecursionLock outer(counter);
        EXPECT_TRUE(outer.IsOpen());
        {
            GRecursionLock inner(counter);
            EXPECT_TRUE(inner.IsClosed());
            EXPECT_FALSE(inner.IsOpen());
        }
        EXPECT_TRUE(outer.IsOpen());
    }
    EXPECT_EQ(counter, 1);
}

} // namespace

namespace {

// ---- the low-memory signal and the idler

class Freer : public GReceiver<GEmptyMessage>
{
public:
    explicit Freer(bool reports) : mReports(reports) { Subscribe(GBasicSignals::cLowMemory); }
    ~Freer() override { UnSubscribe(GBasicSignals::cLowMemory); }
    void Receive(int32_t, const GEmptyMessage&) override
    {
        ++mCalls;
        if (mReports) GAllocator::GetInstance().SetMoreMemoryFree(true);
    }
    int mCalls = 0;
    bool mReports;
};

TEST_F(GAllocatorTest, LowMemoryReceiverThatFreesLetsTheRequestSucceed)
{
    TestAllocator::sOldNewHandler = nullptr;
    Freer freer(true);
    static int sFailures;
    sFailures = 1;
    TestAllocator::sRawHeapAlloc = [](size_t n) -> void* { return sFailures-- > 0 ? nullptr : std::malloc(n); };
    void* block = mAllocator->Alloc(3000);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(freer.mCalls, 1);
    mAllocator->Free(block, 3000);
}

TEST_F(GAllocatorTest, LowMemoryReceiverThatFreesNothingEndsInGMemoryException)
{
    TestAllocator::sOldNewHandler = nullptr;
    Freer freer(false);
    TestAllocator::sRawHeapAlloc = FailingHeap;
    EXPECT_THROW(mAllocator->Alloc(3000), GMemoryException);
    EXPECT_EQ(freer.mCalls, 1);
}

// A receiver of the low-memory signal that allocates and frees through the allocator, as a
// receiver that frees memory does: it would wait for ever on a lock the handler's thread held.
class Spender : public GReceiver<GEmptyMessage>
{
public:
    Spender() { Subscribe(GBasicSignals::cLowMemory); }
    ~Spender() override { UnSubscribe(GBasicSignals::cLowMemory); }
    void Receive(int32_t, const GEmptyMessage&) override
    {
        GAllocator& allocator = GAllocator::GetInstance();
        for (uint32_t size : {24u, 600u, 3000u}) allocator.Free(allocator.Alloc(size), size);
        ++mCalls;
    }
    std::atomic<int> mCalls{0};
};

// Threads run out of memory at once, again and again: one thread at a time gives memory back,
// a thread that waited for a recovery retries, the reserve is freed and made again once per
// recovery, and no thread's run is taken for another's nested entry.
TEST_F(GAllocatorTest, HeapFailuresOnManyThreadsAtOnceRecoverOrThrowAsTheHandlerSays)
{
    static thread_local bool tFailNext = false;  // this thread's next raw heap request fails
    static std::atomic<int> sReservesMade;
    static std::atomic<int> sOldCalls;
    static std::atomic<bool> sOldHelps;
    TestAllocator::sRawHeapAlloc = [](size_t n) -> void* {
        if (tFailNext) {
            tFailNext = false;
            return nullptr;
        }
        if (n == TestAllocator::cReserveSize) ++sReservesMade;
        return std::malloc(n);
    };
    TestAllocator::sOldNewHandler = [] {
        ++sOldCalls;
        if (!sOldHelps) throw std::bad_alloc();
    };
    Spender spender;
    constexpr int cRequests = 30;
    // Every request of every thread meets one failure; returns the requests that threw.
    auto run = [&](int threads) {
        std::atomic<int> threw{0};
        std::atomic<int> wrong{0};
        std::vector<std::thread> running;
        for (int t = 0; t < threads; ++t)
            running.emplace_back([&, t] {
                for (int i = 0; i < cRequests; ++i) {
                    const uint32_t size = 1100u + static_cast<uint32_t>((t * 131 + i * 977) % 7000);
                    tFailNext = true;
                    try {
                        auto* block = static_cast<unsigned char*>(mAllocator->Alloc(size));
                        std::memset(block, t, size);
                        mAllocator->Free(block, size);
                    } catch (const GMemoryException&) {
                        ++threw;
                    } catch (...) {
                        ++wrong;
                    }
                    tFailNext = false;
                }
            });
        for (std::thread& thread : running) thread.join();
        EXPECT_EQ(wrong.load(), 0);
        return threw.load();
    };
    for (int threads : {2, 5, 16}) {
        SCOPED_TRACE(threads);
        // The old handler helps: every failure recovers, and every run that gave memory back
        // made one reserve again.
        sOldHelps = true;
        sOldCalls = 0;
        sReservesMade = 0;
        const int callsBefore = spender.mCalls;
        EXPECT_EQ(run(threads), 0);
        EXPECT_GE(sOldCalls.load(), 1);
        EXPECT_EQ(sReservesMade.load(), sOldCalls.load());
        EXPECT_EQ(spender.mCalls - callsBefore, sOldCalls.load());
        EXPECT_NE(TestAllocator::sReservedBuffer, nullptr);
        // Nothing helps: every request throws, and the reserve stays given back.
        sOldHelps = false;
        sOldCalls = 0;
        sReservesMade = 0;
        EXPECT_EQ(run(threads), threads * cRequests);
        EXPECT_EQ(sOldCalls.load(), threads * cRequests);
        EXPECT_EQ(sReservesMade.load(), 0);
        EXPECT_EQ(TestAllocator::sReservedBuffer, nullptr);
    }
    // A later single failure still runs the handler's steps and recovers.
    sOldHelps = true;
    sOldCalls = 0;
    tFailNext = true;
    void* block = mAllocator->Alloc(5000);
    EXPECT_EQ(sOldCalls.load(), 1);
    EXPECT_NE(TestAllocator::sReservedBuffer, nullptr);
    mAllocator->Free(block, 5000);
}

TEST(GAllocatorIdlerTest, IdleSendTrimsTheFreeLists)
{
    GAllocator& allocator = GAllocator::GetInstance();
    allocator.ReleaseFreeLists(-1);
    allocator.Free(allocator.Alloc(900), 900);
    GAllocatorIdler::SetInstance(new GAllocatorIdler);
    void* again = allocator.Alloc(900);  // reused from the list: nothing was trimmed yet
    allocator.Free(again, 900);
    GBasicSignals::DevoteTimeToIdlers();
    EXPECT_EQ(allocator.ReleaseFreeLists(1), 0u);  // the idler gave the parked block back
    GAllocatorIdler::SetInstance(nullptr);
    EXPECT_EQ(GAllocatorIdler::GetInstance(), nullptr);
}

} // namespace
