#include "GAllocator.h"

#include "GException.h"
#include "GRecursionLock.h"
#include "GSignal.h"

#include <cstdlib>
#include <cstring>

#include <pthread.h>


GAllocator* GAllocator::sInstance = nullptr;
__thread GAllocator::ThreadCache* GAllocator::tCache = nullptr;
std::new_handler GAllocator::sOldNewHandler = nullptr;
void* GAllocator::sReservedBuffer = nullptr;
void* (*GAllocator::sRawHeapAlloc)(size_t) = std::malloc;
void* (*GAllocator::sRawHeapRealloc)(void*, size_t) = std::realloc;

using namespace GAllocatorCache;

namespace {

// Pool links: 32-bit Windows stores the next block's address in a block's first four bytes;
// a 64-bit build stores the next block's offset from the chunk start plus 1 (0 ends the list).
constexpr bool cPointerLinks = sizeof(void*) == 4;

unsigned char* LoadLink(unsigned char* block, unsigned char* chunk)
{
    if constexpr (cPointerLinks) {
        unsigned char* next;
        std::memcpy(&next, block, sizeof next);
        return next;
    } else {
        uint32_t offset;
        std::memcpy(&offset, block, sizeof offset);
        return offset ? chunk + (offset - 1) : nullptr;
    }
}

void StoreLink(unsigned char* block, unsigned char* next, unsigned char* chunk)
{
    if constexpr (cPointerLinks) {
        std::memcpy(block, &next, sizeof next);
    } else {
        const uint32_t offset = next ? static_cast<uint32_t>(next - chunk) + 1 : 0;
        std::memcpy(block, &offset, sizeof offset);
    }
}

// Free-list blocks are at least 132 bytes, so they hold a full pointer on any build.
void* NextListBlock(void* block)
{
    void* next;
    std::memcpy(&next, block, sizeof next);
    return next;
}

void SetNextListBlock(void* block, void* next) { std::memcpy(block, &next, sizeof next); }

// The new-handler's entry count guards one thread against itself, so it is the thread's own:
// threads that run out at once take turns through the handler's lock instead.
thread_local int32_t tHandlerEntries = 1;

// Raised by every handler run that gave memory back and made its reserve again. A thread notes
// it before each heap attempt; one whose failure came before a recovery it then waited for
// retries at once, so that threads running out together free and remake the reserve once.
std::atomic<uint32_t> sRecoveries{0};
thread_local uint32_t tRecoveriesSeen = 0;

GAllocatorLock& HandlerLock()
{
    static GAllocatorLock* lock = new GAllocatorLock;  // never destroyed, like the registry's
    return *lock;
}

// Per thread, so that one thread's capture of an exception context never changes how another
// thread's allocations fail.
thread_local bool tFailFast = false;

using Locker = std::lock_guard<GAllocatorLock>;

GAllocatorLock& CacheRegistryLock()
{
    // Never destroyed: threads may end after the static objects are gone.
    static GAllocatorLock* lock = new GAllocatorLock;
    return *lock;
}

} // namespace

struct GAllocator::Depot
{
    static constexpr int32_t cScale = 4;  // a depot class holds four caches' worth

    // Changed under the class lock; a release looks without it to pass empty bins.
    std::atomic<uint16_t> count[cCacheClasses];
    void* slots[cScale * cCacheLayout.total];

    void** Bin(int32_t c) { return slots + cScale * cCacheLayout.offset[c]; }
    static int32_t Capacity(int32_t c) { return cScale * cCacheLayout.capacity[c]; }
};

namespace {

thread_local bool tCacheEnded = false;
GAllocator::ThreadCache* sCaches = nullptr;  // every live cache, under the registry lock

} // namespace

// ---- GAllocatorLock

void GAllocatorLock::LockSlow()
{
    // A holder keeps the lock for a few dozen instructions of list work: worth a short spin.
    for (int32_t spin = 0; spin < 256; ++spin) {
        uint32_t expected = 0;
        if (mWord.load(std::memory_order_relaxed) == 0 &&
            mWord.compare_exchange_strong(expected, cHeld, std::memory_order_acquire, std::memory_order_relaxed))
            return;
#if defined(__i386__) || defined(__x86_64__)
        __builtin_ia32_pause();
#endif
    }
    std::unique_lock<std::mutex> sleep(mSleep);
    Waiter me{nullptr, false};
    (mNewest ? mNewest->next : mOldest) = &me;
    mNewest = &me;
    mSleepers.fetch_add(1, std::memory_order_seq_cst);
    for (bool woken = false;; woken = true) {
        if (me.granted) break;  // handed over: held for this thread already, and unlinked
        uint32_t word = mWord.load(std::memory_order_seq_cst);
        if (word == 0) {
            if (mWord.compare_exchange_strong(word, cHeld, std::memory_order_acquire, std::memory_order_relaxed)) {
                Waiter** link = &mOldest;
                Waiter* previous = nullptr;
                while (*link != &me) {
                    previous = *link;
                    link = &previous->next;
                }
                *link = me.next;
                if (mNewest == &me) mNewest = previous;
                break;
            }
            continue;  // taken meanwhile: look again
        }
        // Woken and still shut out: the next release hands the lock over. Asked only while it
        // is held, so that a release is sure to see it.
        if (woken && !(word & cHandOver) &&
            !mWord.compare_exchange_strong(word, word | cHandOver, std::memory_order_relaxed, std::memory_order_relaxed))
            continue;
        mWake.wait(sleep);
    }
    mSleepers.fetch_sub(1, std::memory_order_relaxed);
}

void GAllocatorLock::HandOver()
{
    // Still held, so no one else takes it; the oldest sleeper gets it, and sees what this
    // holder wrote through the sleepers' mutex.
    std::lock_guard<std::mutex> sleep(mSleep);
    Waiter* oldest = mOldest;
    mOldest = oldest->next;
    if (!mOldest) mNewest = nullptr;
    oldest->granted = true;
    mWord.store(cHeld, std::memory_order_relaxed);
    mWake.notify_all();
}

void GAllocatorLock::WakeOne()
{
    // Under the sleepers' mutex, so that none is between its look at the word and its sleep.
    std::lock_guard<std::mutex> sleep(mSleep);
    mWake.notify_one();
}

// ---- GAllocatorChunk

GAllocatorChunk::GAllocatorChunk(uint32_t blockSize)
    : mMemory(static_cast<unsigned char*>(::operator new(cChunkSize)))
    , mFresh(mMemory)
    , mBlockSize(blockSize)
    , mNumFree(static_cast<int32_t>(cChunkSize / blockSize))
    , mNumBlocks(mNumFree)
{
}

GAllocatorChunk::~GAllocatorChunk() { ::operator delete(mMemory); }

void* GAllocatorChunk::AllocBlock()
{
    --mNumFree;
    unsigned char* block = mFreeHead;
    if (!block) {
        // Blocks never handed out are cut off the chunk's untouched end, so that a chunk costs
        // only the pages its blocks use.
        block = mFresh;
        mFresh += mBlockSize;
        return block;
    }
    mFreeHead = LoadLink(block, mMemory);
    return block;
}

void GAllocatorChunk::FreeBlock(void* block)
{
    unsigned char* bytes = static_cast<unsigned char*>(block);
    StoreLink(bytes, mFreeHead, mMemory);
    mFreeHead = bytes;
    ++mNumFree;
}

bool GAllocatorChunk::Contains(const void* block) const
{
    const unsigned char* bytes = static_cast<const unsigned char*>(block);
    return bytes >= mMemory && bytes < mMemory + cChunkSize;
}

// ---- GFixedSizeAllocator

GFixedSizeAllocator::~GFixedSizeAllocator()
{
    // Chunks with blocks still in use stay allocated: their blocks may be freed later.
    ReleaseFreeChunks();
}

void* GFixedSizeAllocator::AllocBlock()
{
    if (void* block = TakeBlock()) return block;
    AddChunk(new GAllocatorChunk(mBlockSize));
    return mAllocChunk->AllocBlock();
}

void* GFixedSizeAllocator::TakeBlock()
{
    if (!mAllocChunk || mAllocChunk->GetNumAvailable() == 0) {
        mAllocChunk = mChunks;
        while (mAllocChunk && mAllocChunk->GetNumAvailable() == 0) mAllocChunk = mAllocChunk->GetNext();
        if (!mAllocChunk) return nullptr;
    }
    return mAllocChunk->AllocBlock();
}

void GFixedSizeAllocator::AddChunk(GAllocatorChunk* chunk)
{
    chunk->SetNext(mChunks);
    mChunks = mAllocChunk = chunk;
}

void GFixedSizeAllocator::FreeBlock(void* block)
{
    if (!mFreeChunk || !mFreeChunk->Contains(block)) {
        mFreeChunk = mChunks;
        while (mFreeChunk && !mFreeChunk->Contains(block)) mFreeChunk = mFreeChunk->GetNext();
        if (!mFreeChunk) return;  // not one of this pool's blocks: outside the contract
    }
    mFreeChunk->FreeBlock(block);
}

uint32_t GFixedSizeAllocator::ReleaseFreeChunks()
{
    uint32_t released = 0;
    GAllocatorChunk* previous = nullptr;
    GAllocatorChunk* chunk = mChunks;
    while (chunk) {
        GAllocatorChunk* next = chunk->GetNext();
        if (chunk->IsFree()) {
            if (previous) previous->SetNext(next);
            else mChunks = next;
            delete chunk;
            released += GAllocatorChunk::cChunkSize;
        } else {
            previous = chunk;
        }
        chunk = next;
    }
    if (released) mAllocChunk = mFreeChunk = nullptr;
    return released;
}

// ---- GAllocator

GAllocator& GAllocator::CreateInstance()
{
    // First used while static objects are built, before any other thread of the module exists.
    if (!sInstance) sInstance = new GAllocator;
    return *sInstance;
}

GAllocator::GAllocator() : mDepot(new Depot{})
{
    static_assert(cCacheClasses == static_cast<int32_t>(cMaxListSize / 4 + 1), "one cache class per list size");
    for (uint32_t size = 4; size <= cMaxPoolSize; size += 4) mPools[size] = new GFixedSizeAllocator(size);
    if (!sReservedBuffer) sReservedBuffer = HeapAlloc(cReserveSize);
    sOldNewHandler = std::set_new_handler(&GAllocator::NewHandler);
}

GAllocator::~GAllocator()
{
    {
        // Caches of threads still alive cannot be reached safely; destroying an allocator in
        // use is outside the contract, so their blocks are dropped: pool blocks stay with
        // their chunks, list blocks go to the heap.
        Locker registry(CacheRegistryLock());
        for (ThreadCache* cache = sCaches; cache; cache = cache->next) {
            if (cache->owner != this) continue;
            if (cache == tCache) {
                GiveBack(*cache);
            } else {
                for (int32_t c = cMaxPoolSize / 4 + 1; c < cCacheClasses; ++c)
                    for (int32_t i = 0; i < cache->count[c]; ++i) {
                        UnpoisonBlock(cache->Bin(c)[i], 4u * c);
                        HeapFree(cache->Bin(c)[i]);
                    }
            }
            std::memset(cache->count, 0, sizeof cache->count);
            cache->bytes = 0;
            cache->owner = nullptr;
        }
    }
    ReleaseFreeLists(-1);
    std::set_new_handler(sOldNewHandler);
    HeapFree(sReservedBuffer);
    sReservedBuffer = nullptr;
    for (GFixedSizeAllocator* pool : mPools) delete pool;
    delete mDepot;
}

void* GAllocator::HeapAlloc(size_t size)
{
    for (;;) {
        tRecoveriesSeen = sRecoveries.load(std::memory_order_acquire);
        if (void* block = sRawHeapAlloc(size)) return block;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* GAllocator::HeapRealloc(void* block, size_t size)
{
    for (;;) {
        tRecoveriesSeen = sRecoveries.load(std::memory_order_acquire);
        if (void* resized = sRawHeapRealloc(block, size)) return resized;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void GAllocator::HeapFree(void* block) { std::free(block); }

namespace {

// How far into a heap block its next line starts. `raw` is at least 4-aligned, so the
// distance is 4 to 64, never 0: the byte before the line is the heap block's own.
size_t LineDistance(const void* raw, size_t line) { return line - (reinterpret_cast<uintptr_t>(raw) & (line - 1)); }

// The line-aligned block inside a heap block cLineSize bytes larger than it, its distance
// noted in the byte before it.
unsigned char* LineAlignedInside(unsigned char* raw, size_t line)
{
    const size_t distance = LineDistance(raw, line);
    raw[distance - 1] = static_cast<unsigned char>(distance);
    return raw + distance;
}

// A heap request for `size` bytes and a line more; one that no address space holds stays
// one, which the heap refuses like any other it cannot meet.
size_t WithLine(uint32_t size, size_t line)
{
    const size_t most = ~size_t(0);
    return size_t(size) > most - line ? most : size_t(size) + line;
}

unsigned char* HeapStartOf(void* block)
{
    auto* bytes = static_cast<unsigned char*>(block);
    return bytes - bytes[-1];
}

} // namespace

void* GAllocator::LargeAlloc(uint32_t size)
{
    if (size < cLineAlignedSize) return HeapAlloc(size);
    return LineAlignedInside(static_cast<unsigned char*>(HeapAlloc(WithLine(size, cLineSize))), cLineSize);
}

void GAllocator::LargeFree(void* block, uint32_t size)
{
    HeapFree(size < cLineAlignedSize ? block : HeapStartOf(block));
}

void* GAllocator::LargeRealloc(void* block, uint32_t size, uint32_t newSize, uint32_t keep)
{
    const bool aligned = size >= cLineAlignedSize;
    if (aligned != (newSize >= cLineAlignedSize)) {
        // Crossing the line rule moves the kept bytes anyway: into a new block, once, rather
        // than by the heap and again to the line (and a failed resize would leave them moved).
        void* fresh = LargeAlloc(newSize);
        std::memcpy(fresh, block, keep);
        LargeFree(block, size);
        return fresh;
    }
    if (!aligned) return HeapRealloc(block, newSize);
    unsigned char* const raw = HeapStartOf(block);
    const size_t distance = static_cast<size_t>(static_cast<unsigned char*>(block) - raw);
    auto* resized = static_cast<unsigned char*>(HeapRealloc(raw, WithLine(newSize, cLineSize)));
    // The heap kept the bytes at their distance from its block's start; a moved block's line
    // may lie elsewhere.
    const size_t wanted = LineDistance(resized, cLineSize);
    if (wanted != distance) std::memmove(resized + wanted, resized + distance, keep);
    resized[wanted - 1] = static_cast<unsigned char>(wanted);
    return resized + wanted;
}

GAllocator::ThreadCache* GAllocator::GetThreadCache()
{
    if (tCache || tCacheEnded) return tCache;
    void* heapBlock = std::malloc(sizeof(ThreadCache) + alignof(ThreadCache));
    if (!heapBlock) return nullptr;  // this thread goes on without a cache
    auto* cache = reinterpret_cast<ThreadCache*>(static_cast<unsigned char*>(heapBlock) + LineDistance(heapBlock, alignof(ThreadCache)));
    cache->heapBlock = heapBlock;
    cache->owner = nullptr;
    cache->epoch = 0;
    cache->budget = cache->granted = 0;
    cache->bytes = 0;
    std::memset(cache->count, 0, sizeof cache->count);
    std::memset(cache->lastMiss, 0, sizeof cache->lastMiss);
    // A thread-specific value, not a thread-local destructor: where thread-locals are emulated
    // (mingw) their storage may be gone before such a destructor runs.
    static const pthread_key_t key = [] {
        pthread_key_t made;
        if (pthread_key_create(&made, &GAllocator::EndThreadCache) != 0) std::abort();
        return made;
    }();
    if (pthread_setspecific(key, cache) != 0) {
        std::free(heapBlock);
        return nullptr;
    }
    Locker registry(CacheRegistryLock());
    cache->previous = nullptr;
    cache->next = sCaches;
    if (sCaches) sCaches->previous = cache;
    sCaches = cache;
    tCache = cache;
    return cache;
}

void GAllocator::EndThreadCache(void* value)
{
    auto* cache = static_cast<ThreadCache*>(value);
    tCache = nullptr;
    tCacheEnded = true;
    GAllocator* owner;
    {
        // Unregistered first, so that the give-back, a class at a time, holds no lock of the
        // registry's against the threads starting and ending meanwhile.
        Locker registry(CacheRegistryLock());
        owner = cache->owner;
        if (cache->previous) cache->previous->next = cache->next;
        else sCaches = cache->next;
        if (cache->next) cache->next->previous = cache->previous;
    }
    if (owner) owner->GiveBack(*cache);
    std::free(cache->heapBlock);
}

GAllocator::ThreadCache* GAllocator::UseCache()
{
    ThreadCache* cache = GetThreadCache();
    if (!cache) return nullptr;
    if (cache->owner != this) {
        if (GAllocator* other = cache->owner) other->GiveBack(*cache);
        Locker lock(mLock);
        cache->owner = this;
        cache->epoch = mReleaseEpoch.load(std::memory_order_relaxed);
        CountFrees(*cache, false);
    } else if (cache->epoch != mReleaseEpoch.load(std::memory_order_relaxed)) {
        // The release that asked for this has run already; parked in the depot, the blocks
        // reach the next release all the same, and every thread that met the release refills
        // from there by copying addresses, not by walking links written on other cores.
        GiveBack(*cache, true);
    }
    return cache;
}

bool GAllocator::CountFrees(ThreadCache& cache, bool mayRelease)
{
    // Under mLock.
    mFreeCounter += cache.granted - cache.budget;
    const bool release = mayRelease && mFreeCounter > cAutoReleaseCount;
    if (release) mFreeCounter = 0;
    // Near the release count every free reports at once, so that one thread meets it exactly.
    const int32_t left = cAutoReleaseCount - mFreeCounter;
    cache.budget = cache.granted = left <= 0 ? 0 : left < cFreeCountBatch ? left : cFreeCountBatch;
    return release;
}

void GAllocator::ReturnBlocks(void* const* blocks, int32_t n, uint32_t size)
{
    for (int32_t i = 0; i < n; ++i) {
        void* block = blocks[i];
        UnpoisonBlock(block, size);
        if (size <= cMaxPoolSize) {
            mPools[size]->FreeBlock(block);
        } else {
            SetNextListBlock(block, mFreeLists[size].load(std::memory_order_relaxed));
            mFreeLists[size].store(block, std::memory_order_relaxed);
        }
    }
}

void GAllocator::GiveBackClass(ThreadCache& cache, int32_t c, int32_t n, bool toDepot)
{
    const uint32_t size = 4u * static_cast<uint32_t>(c);
    void** bin = cache.Bin(c);
    // Oldest first, so that the shared side keeps the cache's LIFO order on top.
    const int32_t waiting = mDepot->count[c].load(std::memory_order_relaxed);
    const int32_t room = toDepot ? Depot::Capacity(c) - waiting : 0;
    const int32_t parked = n < room ? n : room;
    ReturnBlocks(bin, n - parked, size);
    std::memcpy(mDepot->Bin(c) + waiting, bin + (n - parked), static_cast<size_t>(parked) * sizeof(void*));
    mDepot->count[c].store(static_cast<uint16_t>(waiting + parked), std::memory_order_relaxed);
    const int32_t kept = cache.count[c] - n;
    std::memmove(bin, bin + n, static_cast<size_t>(kept) * sizeof(void*));
    cache.count[c] = static_cast<uint16_t>(kept);
    cache.bytes -= static_cast<uint32_t>(n) * size;
}

void GAllocator::Trim(ThreadCache& cache)
{
    // Refills of many classes outgrow the bound together. Whole classes given back would be
    // missed at once and refilled again; halves shrink the excess and keep the blocks in use.
    for (int32_t pass = 0; pass < 2 && cache.bytes > cCacheBytes / 2; ++pass) {
        for (int32_t c = cCacheClasses - 1; c > 0 && cache.bytes > cCacheBytes / 2; --c) {
            if (const int32_t n = pass == 0 ? cache.count[c] / 2 : cache.count[c]) {
                Locker lock(mClassLocks[c].mutex);
                GiveBackClass(cache, c, n, true);
                cache.lastMiss[c] = 0;  // neither full nor empty by its own use
            }
        }
    }
}

void GAllocator::EmptyDepot()
{
    // A bin seen empty is passed: what a cache parks there meanwhile waits for the next release,
    // as if it had come after this one.
    for (int32_t c = 1; c < cCacheClasses; ++c) {
        if (mDepot->count[c].load(std::memory_order_relaxed) == 0) continue;
        Locker lock(mClassLocks[c].mutex);
        ReturnBlocks(mDepot->Bin(c), mDepot->count[c].load(std::memory_order_relaxed), 4u * static_cast<uint32_t>(c));
        mDepot->count[c].store(0, std::memory_order_relaxed);
    }
}

void GAllocator::GiveBack(ThreadCache& cache, bool toDepot)
{
    for (int32_t c = 1; c < cCacheClasses; ++c) {
        if (cache.count[c]) {
            Locker lock(mClassLocks[c].mutex);
            GiveBackClass(cache, c, cache.count[c], toDepot);
        }
    }
    Locker lock(mLock);
    CountFrees(cache, false);
    cache.epoch = mReleaseEpoch.load(std::memory_order_relaxed);
}

void GAllocator::FlushThreadCache()
{
    EmptyDepot();  // first, so that this thread's latest blocks end on top
    if (ThreadCache* cache = tCache; cache && cache->owner == this) GiveBack(*cache);
}

void* GAllocator::AllocSlow(uint32_t size)
{
    if (size == 0) size = 1;  // outside the contract; served like 1 byte rather than crashing
    const int32_t index = GetIndex(size);
    const int32_t c = index / 4;
    ThreadCache* cache = UseCache();
    int32_t want = 1;
    if (cache) {
        want = cCacheLayout.capacity[c] / (cache->lastMiss[c] < 0 ? 1 : 2);
        cache->lastMiss[c] = -1;
    }
    void* got[64];
    int32_t n = 0;
    GAllocatorChunk* spare = nullptr;  // made outside the lock: its new-handler may release
    for (;;) {
        std::unique_lock<GAllocatorLock> lock(mClassLocks[c].mutex);
        if (const int32_t waiting = cache ? mDepot->count[c].load(std::memory_order_relaxed) : 0) {
            // The most recent first, as a cache pops them.
            n = waiting < want ? waiting : want;
            void** top = mDepot->Bin(c) + waiting;
            for (int32_t i = 0; i < n; ++i) got[i] = *--top;
            mDepot->count[c].store(static_cast<uint16_t>(waiting - n), std::memory_order_relaxed);
            UnpoisonBlock(got[0], static_cast<uint32_t>(index));
        } else if (size <= cMaxPoolSize) {
            GFixedSizeAllocator& pool = *mPools[index];
            while (n < want && (got[n] = pool.TakeBlock())) ++n;
            if (n == 0 && spare) {
                pool.AddChunk(spare);
                spare = nullptr;
                while (n < want && (got[n] = pool.TakeBlock())) ++n;
            }
        } else {
            std::atomic<void*>& head = mFreeLists[index];
            while (n < want && (got[n] = head.load(std::memory_order_relaxed))) head.store(NextListBlock(got[n++]), std::memory_order_relaxed);
        }
        if (n > 0 || size > cMaxPoolSize) break;
        lock.unlock();
        spare = new GAllocatorChunk(static_cast<uint32_t>(index));
    }
    delete spare;  // another thread filled the pool meanwhile
    if (n == 0) return HeapAlloc(static_cast<size_t>(index));
    // got[0] was the head: it is returned, the rest parked so that the next pops follow the
    // shared order.
    if (cache && cache->owner == this) {
        void** bin = cache->Bin(c);
        for (int32_t i = n - 1; i >= 1; --i) {
            bin[cache->count[c]++] = got[i];
            PoisonBlock(got[i], static_cast<uint32_t>(index));
        }
        cache->bytes += static_cast<uint32_t>(n - 1) * static_cast<uint32_t>(index);
    }
    return got[0];
}

void GAllocator::FreeSlow(void* block, uint32_t size)
{
    if (size == 0) size = 1;
    if (size > cMaxListSize) {
        LargeFree(block, size);
        CountHeapFree();
        return;
    }
    const int32_t index = GetIndex(size);
    const int32_t c = index / 4;
    ThreadCache* cache = UseCache();
    bool release = false;
    if (cache) {
        if (cache->count[c] >= cCacheLayout.capacity[c]) {
            const int32_t n = cache->lastMiss[c] > 0 ? cache->count[c] : (cache->count[c] + 1) / 2;
            cache->lastMiss[c] = 1;
            Locker lock(mClassLocks[c].mutex);
            GiveBackClass(*cache, c, n, true);
        }
        if (cache->bytes + static_cast<uint32_t>(index) > cCacheBytes) Trim(*cache);
        cache->Bin(c)[cache->count[c]++] = block;
        cache->bytes += static_cast<uint32_t>(index);
        PoisonBlock(block, static_cast<uint32_t>(index));
        // Reported once the budget is spent, as the fast path would: each report takes mLock.
        if (--cache->budget <= 0) {
            Locker lock(mLock);
            release = CountFrees(*cache, true);
        }
    } else {
        {
            Locker lock(mClassLocks[c].mutex);
            ReturnBlocks(&block, 1, static_cast<uint32_t>(index));
        }
        Locker lock(mLock);
        release = ++mFreeCounter > cAutoReleaseCount;
        if (release) mFreeCounter = 0;
    }
    if (release) ReleaseFreeLists(-1);
}

void GAllocator::CountHeapFree()
{
    ThreadCache* cache = UseCache();
    if (cache && cache->budget > 0) {
        --cache->budget;
        return;
    }
    bool release;
    {
        Locker lock(mLock);
        if (cache) {
            --cache->budget;  // this free, reported at once
            release = CountFrees(*cache, true);
        } else {
            release = ++mFreeCounter > cAutoReleaseCount;
            if (release) mFreeCounter = 0;
        }
    }
    if (release) ReleaseFreeLists(-1);
}

void* GAllocator::Realloc(void* block, uint32_t size, uint32_t newSize, uint32_t keep)
{
    if (!block) return Alloc(newSize);
    if (size > cMaxListSize && newSize > cMaxListSize) {
        void* resized = LargeRealloc(block, size, newSize, keep);
        CountHeapFree();
        return resized;
    }
    void* fresh = Alloc(newSize);
    std::memcpy(fresh, block, keep);
    Free(block, size);
    return fresh;
}

uint32_t GAllocator::ReleaseFreeLists(int32_t count)
{
    // No lock is held across the walk, each class's only while its list is unlinked, so that
    // threads refilling and giving back meet a release for one class at a time; releases on
    // several threads at once each give back what they unlink.
    // Other threads give their caches back at their next call.
    mReleaseEpoch.fetch_add(1, std::memory_order_relaxed);
    EmptyDepot();
    if (ThreadCache* cache = tCache; cache && cache->owner == this) GiveBack(*cache);
    uint32_t released = 0;
    // Only sizes above the pools' have lists, rounded to multiples of 4: the others stay empty.
    for (int32_t c = cCacheClasses - 1; c > static_cast<int32_t>(cMaxPoolSize / 4); --c) {
        const uint32_t size = 4u * static_cast<uint32_t>(c);
        // Taken off under the class lock, given to the heap after it, so that threads
        // refilling this size wait for the unlinking only.
        std::atomic<void*>& head = mFreeLists[size];
        if (!head.load(std::memory_order_relaxed)) continue;
        void* taken = nullptr;
        bool done = false;
        {
            Locker classLock(mClassLocks[c].mutex);
            while (void* block = head.load(std::memory_order_relaxed)) {
                head.store(NextListBlock(block), std::memory_order_relaxed);
                SetNextListBlock(block, taken);
                taken = block;
                released += size;
                // A count of 0 or below never reaches 0 here and so gives back everything.
                if (count != -1 && --count == 0) {
                    done = true;
                    break;
                }
            }
        }
        while (void* block = taken) {
            taken = NextListBlock(block);
            HeapFree(block);
        }
        if (done) return released;
    }
    for (int32_t c = 1; c <= static_cast<int32_t>(cMaxPoolSize / 4); ++c) {
        Locker classLock(mClassLocks[c].mutex);
        released += mPools[4 * c]->ReleaseFreeChunks();
    }
    return released;
}

void GAllocator::DoIdleTime() { ReleaseFreeLists(1000); }

void GAllocator::SetMoreMemoryFree(bool value) { mMoreMemoryFree.store(value, std::memory_order_release); }

bool GAllocator::SetFailFast(bool failFast)
{
    const bool previous = tFailFast;
    tFailFast = failFast;
    return previous;
}

void GAllocator::NewHandler()
{
    if (tFailFast) throw GMemoryException();
    GRecursionLock entry(tHandlerEntries);
    if (entry.IsClosed()) throw GMemoryException();  // entered while it runs already

    // Taken with none of the allocator's locks held (none is held across a heap request), so
    // receivers of the signal may allocate and free. The reserve is this lock's.
    std::lock_guard<GAllocatorLock> turn(HandlerLock());
    const uint32_t recoveries = sRecoveries.load(std::memory_order_relaxed);
    const bool recovered = recoveries != tRecoveriesSeen;
    // A request from outside HeapAlloc noted nothing: it retries once, then runs the steps.
    tRecoveriesSeen = recoveries;
    if (recovered) return;

    HeapFree(sReservedBuffer);
    sReservedBuffer = nullptr;

    GAllocator& allocator = GetInstance();
    allocator.SetMoreMemoryFree(false);
    // Receivers free what they can and say so through SetMoreMemoryFree(true).
    GSignal<GEmptyMessage>::GetOrCreate(GBasicSignals::cLowMemory)->Send(GEmptyMessage());
    allocator.ReleaseFreeLists(-1);

    bool oldHandlerHelped = false;
    if (sOldNewHandler) {
        try {
            sOldNewHandler();
            oldHandlerHelped = true;
        } catch (const std::bad_alloc&) {
        }
    }
    if (!allocator.GetMoreMemoryFree() && !oldHandlerHelped) throw GMemoryException();

    // Still inside the entry guard: when this fails too, the nested handler call throws.
    sReservedBuffer = HeapAlloc(cReserveSize);
    tRecoveriesSeen = sRecoveries.fetch_add(1, std::memory_order_release) + 1;
}
