// framework/core/GAllocator.h - the process-wide block allocator and its pools.
#ifndef FRAMEWORK_CORE_GALLOCATOR_H
#define FRAMEWORK_CORE_GALLOCATOR_H

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define G_ALLOCATOR_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define G_ALLOCATOR_POISON 1
#endif
#endif
#ifdef G_ALLOCATOR_POISON
#include <sanitizer/asan_interface.h>
#endif

/// The size classes of the thread caches and their bounds.
namespace GAllocatorCache {
// Thread caches hold blocks of the rounded sizes 4 to 1024, one class per multiple of 4.
constexpr int32_t cCacheClasses = 1024 / 4 + 1;
// A class holds at most 64 blocks and, above 16 blocks, at most 8 KB; a whole cache at most
// 256 KB. A full class gives its older half back and an empty one takes half its capacity, or
// all of it when the class ran full or empty the last time too: a thread that only frees or
// only allocates a size then moves it in the largest batches. A cache over its byte bound
// gives back the older half of each class, and whole classes only where halves were not enough.
constexpr uint32_t cCacheClassBytes = 8192;
constexpr uint32_t cCacheBytes = 262144;
// Frees a thread counts on its own before it adds them to the shared counter.
constexpr int32_t cFreeCountBatch = 65536;

struct CacheLayout
{
    uint16_t capacity[cCacheClasses];
    uint32_t offset[cCacheClasses];
    uint32_t total;
};

constexpr CacheLayout MakeCacheLayout()
{
    CacheLayout layout{};
    for (int32_t c = 1; c < cCacheClasses; ++c) {
        const uint32_t size = 4u * static_cast<uint32_t>(c);
        uint32_t n = cCacheClassBytes / size;
        n = n > 64 ? 64 : n < 16 ? 16 : n;
        layout.offset[c] = layout.total;
        layout.capacity[c] = static_cast<uint16_t>(n);
        layout.total += n;
    }
    return layout;
}

inline constexpr CacheLayout cCacheLayout = MakeCacheLayout();

// A block parked in a cache is poisoned, so that a use after its Free is still reported.
// AddressSanitizer keeps one state for each aligned 8-byte granule, and 4-byte blocks share
// granules with their neighbours, which other threads may be using: only the granules wholly
// inside the block change, so no thread ever writes a granule that another block shares.
inline void PoisonedSpan(void* block, uint32_t size, char*& begin, char*& end)
{
    const uintptr_t first = (reinterpret_cast<uintptr_t>(block) + 7) & ~uintptr_t(7);
    const uintptr_t last = (reinterpret_cast<uintptr_t>(block) + size) & ~uintptr_t(7);
    begin = reinterpret_cast<char*>(first);
    end = reinterpret_cast<char*>(last > first ? last : first);
}

inline void PoisonBlock(void* block, uint32_t size)
{
#ifdef G_ALLOCATOR_POISON
    char *begin, *end;
    PoisonedSpan(block, size, begin, end);
    if (end > begin) ASAN_POISON_MEMORY_REGION(begin, static_cast<size_t>(end - begin));
#else
    (void)block;
    (void)size;
#endif
}

inline void UnpoisonBlock(void* block, uint32_t size)
{
#ifdef G_ALLOCATOR_POISON
    char *begin, *end;
    PoisonedSpan(block, size, begin, end);
    if (end > begin) ASAN_UNPOISON_MEMORY_REGION(begin, static_cast<size_t>(end - begin));
#else
    (void)block;
    (void)size;
#endif
}

} // namespace GAllocatorCache

/// One 32 KB chunk of a pool, cut into blocks of one size. Freed blocks link through their first
/// four bytes: a pointer on 32-bit Windows, a 32-bit offset into the chunk on 64-bit builds,
/// where a 4-byte block cannot hold a pointer. Blocks never used yet follow the last one cut.
class GAllocatorChunk
{
public:
    static constexpr uint32_t cChunkSize = 32768;

    explicit GAllocatorChunk(uint32_t blockSize);
    ~GAllocatorChunk();
    GAllocatorChunk(const GAllocatorChunk&) = delete;
    GAllocatorChunk& operator=(const GAllocatorChunk&) = delete;

    /// A freed block, else the next one never used; the caller makes sure one is free.
    void* AllocBlock();
    void FreeBlock(void* block);
    bool Contains(const void* block) const;
    bool IsFree() const { return mNumFree == mNumBlocks; }
    int32_t GetNumAvailable() const { return mNumFree; }
    int32_t GetNumBlocks() const { return mNumBlocks; }
    GAllocatorChunk* GetNext() const { return mNext; }
    void SetNext(GAllocatorChunk* next) { mNext = next; }

private:
    unsigned char* mMemory;
    unsigned char* mFreeHead = nullptr;  // the last freed block
    unsigned char* mFresh;               // the first block never handed out
    uint32_t mBlockSize;
    int32_t mNumFree;
    int32_t mNumBlocks;
    GAllocatorChunk* mNext = nullptr;
};

/// A pool of same-size blocks over a list of chunks, with the last allocating and the last
/// releasing chunk cached.
class GFixedSizeAllocator
{
public:
    explicit GFixedSizeAllocator(uint32_t blockSize) : mBlockSize(blockSize) {}
    ~GFixedSizeAllocator();
    GFixedSizeAllocator(const GFixedSizeAllocator&) = delete;
    GFixedSizeAllocator& operator=(const GFixedSizeAllocator&) = delete;

    /// A free block, from a new chunk at the head of the list when every chunk is full.
    void* AllocBlock();
    /// A free block, or null when every chunk is full.
    void* TakeBlock();
    /// Puts a new chunk of this pool's block size at the head of the list, to allocate from.
    void AddChunk(GAllocatorChunk* chunk);
    void FreeBlock(void* block);
    /// Deletes every chunk whose blocks are all free; returns the bytes given back.
    uint32_t ReleaseFreeChunks();

    uint32_t GetBlockSize() const { return mBlockSize; }
    const GAllocatorChunk* GetFirstChunk() const { return mChunks; }

private:
    uint32_t mBlockSize;
    GAllocatorChunk* mChunks = nullptr;
    GAllocatorChunk* mAllocChunk = nullptr;
    GAllocatorChunk* mFreeChunk = nullptr;
};

/// A lock of the allocator's. Taken at once when free, as a plain lock is, but a waiter that was
/// woken and still found it taken asks for it, and the holder's release then hands it straight
/// to the longest waiter: no caller, however often it releases and takes the lock again, keeps
/// a waiting thread out for more than one turn after it asked. A waiter spins briefly, then
/// sleeps. Not re-entrant. Named lock/unlock for the standard scope locks.
class GAllocatorLock
{
public:
    GAllocatorLock() = default;
    GAllocatorLock(const GAllocatorLock&) = delete;
    GAllocatorLock& operator=(const GAllocatorLock&) = delete;

    void lock()
    {
        uint32_t expected = 0;
        if (!mWord.compare_exchange_strong(expected, cHeld, std::memory_order_acquire, std::memory_order_relaxed))
            LockSlow();
    }
    void unlock()
    {
        // Sequentially consistent with a sleeper's count and its look at the word, so that
        // either the sleeper sees the lock free or this sees the sleeper.
        uint32_t expected = cHeld;
        if (!mWord.compare_exchange_strong(expected, 0, std::memory_order_seq_cst, std::memory_order_relaxed)) {
            HandOver();
        } else if (mSleepers.load(std::memory_order_seq_cst) > 0) {
            WakeOne();
        }
    }

private:
    static constexpr uint32_t cHeld = 1;
    static constexpr uint32_t cHandOver = 2;  // a waiter asked; never without cHeld

    struct Waiter
    {
        Waiter* next;
        bool granted;
    };

    void LockSlow();
    void HandOver();
    void WakeOne();

    std::atomic<uint32_t> mWord{0};
    std::atomic<int32_t> mSleepers{0};
    std::mutex mSleep;
    std::condition_variable mWake;
    Waiter* mOldest = nullptr;  // the sleepers, oldest first; under mSleep
    Waiter* mNewest = nullptr;
};

/// The process-wide block allocator. Blocks carry no header: Free must be given the size that
/// was passed to Alloc. Sizes are rounded up to a multiple of 4; up to 128 bytes come from
/// pools, up to 1024 from one LIFO free list per size, larger ones straight from the heap.
/// Blocks of 4096 bytes and more start on a 64-byte cache line.
/// Keeps a 10 MB reserve that its new-handler gives back when the heap runs out.
///
/// Each thread keeps a small LIFO cache of free blocks per size up to 1024 bytes, so that most
/// calls take no lock: the cache is filled from and given back to the shared pools and lists in
/// batches under the lock of their size class, and given back whole when its thread ends and
/// when ReleaseFreeLists runs (another thread's cache at that thread's next call). A block may
/// be freed on any thread. Frees are counted per thread and added to the free counter in
/// batches, under the allocator's own lock.
class GAllocator
{
public:
    static GAllocator& GetInstance() { return sInstance ? *sInstance : CreateInstance(); }

    /// A block of at least `size` bytes (size > 0), aligned to 4; one of 4096 bytes or more,
    /// to 64.
    void* Alloc(uint32_t size);
    /// Gives back a block of `size` bytes; a null block is ignored.
    void Free(void* block, uint32_t size);
    /// A block of `newSize` bytes that starts with the first `keep` bytes of `block` (a block of
    /// `size` bytes, or null), which is given back and counted as a free. Blocks beyond the list
    /// sizes are resized on the heap, in place where it can, so growing one copies nothing. On a
    /// throw the block stays as it was.
    void* Realloc(void* block, uint32_t size, uint32_t newSize, uint32_t keep);
    /// Gives free-list blocks back to the heap, largest size first, at most `count` of them
    /// (-1, 0 or less: all), then, when the lists ran dry first, the pools' empty chunks.
    /// Returns the bytes given back.
    uint32_t ReleaseFreeLists(int32_t count);
    /// ReleaseFreeLists(1000); called on idle time.
    void DoIdleTime();
    bool GetMoreMemoryFree() const { return mMoreMemoryFree.load(std::memory_order_acquire); }
    void SetMoreMemoryFree(bool value);
    /// While set, the new-handler fails the calling thread's allocations at once with
    /// GMemoryException, spending no reserve and sending no low-memory signal; other threads are
    /// not affected. Returns the previous setting. Exceptions set it while they capture their
    /// context.
    static bool SetFailFast(bool failFast);

    /// A thread's cache; defined with the code.
    struct ThreadCache;

protected:

    static constexpr uint32_t cMaxPoolSize = 128;
    static constexpr uint32_t cMaxListSize = 1024;
    static constexpr uint32_t cReserveSize = 10485760;
    static constexpr int32_t cAutoReleaseCount = 10000000;

    GAllocator();
    ~GAllocator();
    GAllocator(const GAllocator&) = delete;
    GAllocator& operator=(const GAllocator&) = delete;

    static GAllocator& CreateInstance();
    static int32_t GetIndex(uint32_t size) { return static_cast<int32_t>((size + 3) & ~3u); }
    static void NewHandler();
    /// A heap block from the raw heap, retried through the installed new-handler like
    /// ::operator new; throws std::bad_alloc when no handler is installed.
    static void* HeapAlloc(size_t size);
    /// HeapAlloc's retries for a heap block resized; the block is unchanged when it throws.
    static void* HeapRealloc(void* block, size_t size);
    static void HeapFree(void* block);

    /// Heap blocks of this size and more start on a cache line, where the system's copies into
    /// them (file reads) and memcpy run fastest. The heap is asked for cLineSize bytes more, and
    /// the byte before the block holds its distance from the heap block's start; the size that
    /// Free and Realloc are given tells which kind a block is.
    static constexpr uint32_t cLineAlignedSize = 4096;
    static constexpr uint32_t cLineSize = 64;
    /// A block of more than cMaxListSize bytes from the heap, and its free and resize.
    static void* LargeAlloc(uint32_t size);
    static void LargeFree(void* block, uint32_t size);
    static void* LargeRealloc(void* block, uint32_t size, uint32_t newSize, uint32_t keep);

    /// Gives the calling thread's cache, its count of frees included, and the batches waiting
    /// between threads back to the pools and lists.
    void FlushThreadCache();
    /// The depot's blocks go back to the pools and lists, a class at a time.
    void EmptyDepot();

    /// The free counter and a cache's change of owner; held for a few steps only, never
    /// together with another of the allocator's locks, and never across a heap request.
    GAllocatorLock mLock;
    /// One lock per size class, on a line of its own: the class's pool or free list and its
    /// depot bin. The threads that a release sends back at once to refill then meet only where
    /// they refill the same size. Only one is held at a time, never across a heap request, so
    /// that the new-handler and the receivers of its signal run with none held.
    struct alignas(64) ClassLock
    {
        GAllocatorLock mutex;
    };
    ClassLock mClassLocks[GAllocatorCache::cCacheClasses];
    GFixedSizeAllocator* mPools[cMaxPoolSize + 1] = {};
    /// Changed under the class lock; a release looks at a head without it to pass empty lists.
    std::atomic<void*> mFreeLists[cMaxListSize + 1] = {};
    std::atomic<bool> mMoreMemoryFree{false};
    int32_t mFreeCounter = 0;
    /// Raised by every ReleaseFreeLists; a cache that saw an older value is given back first.
    /// Read by every call, so it starts a cache line that holds nothing written under a lock
    /// (the depot pointer after it never changes, and the object's size rounds up to the line).
    alignas(64) std::atomic<uint32_t> mReleaseEpoch{0};
    /// Free blocks on their way between threads, per size class as in a thread cache: a cache
    /// gives a full batch here and takes an empty one's fill from here first, so that blocks
    /// pass between threads without the pools' links being walked. Under the class locks.
    struct Depot;
    Depot* mDepot;

    static GAllocator* sInstance;
    static std::new_handler sOldNewHandler;
    static void* sReservedBuffer;
    /// The raw heap; tests put a failing one in place to drive the new-handler.
    static void* (*sRawHeapAlloc)(size_t);
    static void* (*sRawHeapRealloc)(void*, size_t);

private:
    /// The calling thread's cache, attached to and current with this allocator; null when the
    /// thread has none (its end has begun, or no memory was left for one).
    ThreadCache* UseCache();
    void* AllocSlow(uint32_t size);
    void FreeSlow(void* block, uint32_t size);
    /// Counts the free of a heap block: on the cache's budget, or reported under mLock.
    void CountHeapFree();
    /// Under the size's class lock: n blocks of the rounded size go back to their pool or list,
    /// the first first, so that the last ends on top.
    void ReturnBlocks(void* const* blocks, int32_t n, uint32_t size);
    /// Under class c's lock: the oldest n of the cache's blocks of size class c go to the depot
    /// when it has room, else back to the pools and lists.
    void GiveBackClass(ThreadCache& cache, int32_t c, int32_t n, bool toDepot);
    /// Brings a cache over its byte bound down to half of it, the older half of each class
    /// first, the largest sizes first.
    void Trim(ThreadCache& cache);
    /// Every block goes back, to the depot where it has room when `toDepot`, and the cache's
    /// frees are added to the counter.
    void GiveBack(ThreadCache& cache, bool toDepot = false);
    /// Under mLock: adds the cache's frees to the counter. True when they took it past the
    /// automatic release count and the caller may release: the counter is then reset, and the
    /// caller calls ReleaseFreeLists(-1). Otherwise such a counter waits for the next slow free.
    bool CountFrees(ThreadCache& cache, bool mayRelease);
    /// Read by every call from every file: __thread, which the compilers read directly, where a
    /// thread_local from another file would cost a call to its initialisation wrapper.
    static __thread ThreadCache* tCache;
    /// The calling thread's cache, made and registered on first use.
    static ThreadCache* GetThreadCache();
    /// Run when a thread with a cache ends: gives the cache back and unregisters it.
    static void EndThreadCache(void* cache);
};

// On lines of its own: its first line is written by every call, and a neighbour's data on it
// would bounce between two cores.
struct alignas(64) GAllocator::ThreadCache
{
    void* heapBlock;  // what the heap gave, the cache aligned inside it
    GAllocator* owner;
    uint32_t epoch;
    int32_t budget;   // frees this cache may still count before it reports them
    int32_t granted;  // the budget at the last report: granted - budget frees are unreported
    uint32_t bytes;
    ThreadCache* previous;
    ThreadCache* next;
    uint16_t count[GAllocatorCache::cCacheClasses];
    int8_t lastMiss[GAllocatorCache::cCacheClasses];  // +1: the class ran full last, -1: it ran empty
    void* slots[GAllocatorCache::cCacheLayout.total];

    void** Bin(int32_t c) { return slots + GAllocatorCache::cCacheLayout.offset[c]; }
};

// inlines

inline void* GAllocator::Alloc(uint32_t size)
{
    if (size <= cMaxListSize) {
        ThreadCache* cache = tCache;
        if (cache && cache->owner == this && cache->epoch == mReleaseEpoch.load(std::memory_order_relaxed)) {
            const int32_t c = static_cast<int32_t>((size + 3) >> 2);
            if (uint16_t n = cache->count[c]) {
                void* block = cache->Bin(c)[n - 1];
                cache->count[c] = static_cast<uint16_t>(n - 1);
                cache->bytes -= 4u * static_cast<uint32_t>(c);
                GAllocatorCache::UnpoisonBlock(block, 4u * static_cast<uint32_t>(c));
                return block;
            }
        }
        return AllocSlow(size);
    }
    return LargeAlloc(size);
}

inline void GAllocator::Free(void* block, uint32_t size)
{
    if (!block) return;
    if (size <= cMaxListSize) {
        ThreadCache* cache = tCache;
        if (cache && cache->owner == this && cache->epoch == mReleaseEpoch.load(std::memory_order_relaxed)) {
            const int32_t c = static_cast<int32_t>((size + 3) >> 2);
            const uint32_t rounded = 4u * static_cast<uint32_t>(c);
            const uint16_t n = cache->count[c];
            if (cache->budget > 0 && n < GAllocatorCache::cCacheLayout.capacity[c] &&
                cache->bytes + rounded <= GAllocatorCache::cCacheBytes) {
                --cache->budget;
                cache->Bin(c)[n] = block;
                cache->count[c] = static_cast<uint16_t>(n + 1);
                cache->bytes += rounded;
                GAllocatorCache::PoisonBlock(block, rounded);
                return;
            }
        }
    }
    FreeSlow(block, size);
}

#endif // FRAMEWORK_CORE_GALLOCATOR_H
