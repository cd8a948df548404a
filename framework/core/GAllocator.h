// framework/core/GAllocator.h - the process-wide block allocator and its pages.
#ifndef FRAMEWORK_CORE_GALLOCATOR_H
#define FRAMEWORK_CORE_GALLOCATOR_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

/// The pages that blocks of up to 1024 bytes come from.
namespace GAllocatorPages {
// A page holds blocks of one size class, and is aligned to its size, so a block's page is its
// address with the low bits cleared.
constexpr uint32_t cPageSize = 65536;
// The page's header: the owner's line, and the line that other threads write.
constexpr uint32_t cPageHeader = 128;
// The size classes: every multiple of 8 up to 64 bytes, then four to each doubling up to 1024,
// as the fastest allocators have them. A thread then has a few dozen pages, not hundreds, so
// that their headers stay in the caches and their blocks lie close together. A class's blocks
// have its largest size. Class 0 is not used.
constexpr int32_t cClasses = 25;

constexpr uint32_t cMaxWords = 1024 / 8;

struct ClassTable
{
    uint8_t ofWord[cMaxWords + 1];  // by the request rounded up to a multiple of 8, over 8
    uint16_t size[cClasses];
};

constexpr ClassTable MakeClassTable()
{
    ClassTable table{};
    int32_t c = 0;
    for (uint32_t size = 8; size <= 1024;) {
        table.size[++c] = static_cast<uint16_t>(size);
        uint32_t power = 64;
        while (power * 2 <= size) power *= 2;
        size += size < 64 ? 8 : power / 4;
    }
    for (uint32_t word = 0, k = 1; word <= 1024 / 8; ++word) {
        while (table.size[k] < 8 * word) ++k;
        table.ofWord[word] = static_cast<uint8_t>(k);
    }
    return table;
}

inline constexpr ClassTable cClassTable = MakeClassTable();
static_assert(cClassTable.size[cClasses - 1] == 1024, "the classes end at the largest page size");
// Frees a thread counts on its own before it adds them to the shared counter.
constexpr int32_t cFreeCountBatch = 65536;

// Where a page's header lies in it: one of 32 places a header apart, chosen by the page's
// address, so that the headers and first blocks of a thread's pages do not all fall into the
// same cache sets. Blocks follow the header to the end of the page.
constexpr uint32_t cHeaderPlaces = 32;
inline uintptr_t PageBase(const void* inPage) { return reinterpret_cast<uintptr_t>(inPage) & ~uintptr_t(cPageSize - 1); }
inline uint32_t OffsetInPage(const void* inPage) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(inPage) & (cPageSize - 1)); }
inline uint32_t HeaderOffset(uintptr_t base) { return static_cast<uint32_t>(base / cPageSize % cHeaderPlaces) * cPageHeader; }

// A free block's first bytes hold the next free block (null ends the list): every block is
// at least 8 bytes and aligned to 8, so the link is a pointer on both builds.
inline void* LoadLink(const void* block)
{
    void* next;
    std::memcpy(&next, block, sizeof next);
    return next;
}

inline void StoreLink(void* block, void* next) { std::memcpy(block, &next, sizeof next); }

// A free block is poisoned beyond its link, so that a use after its Free is still reported.
// AddressSanitizer keeps one state for each aligned 8-byte granule, and a block may share
// granules with its neighbours, which other threads may be using: only the granules wholly
// inside the block and past its link change, so no thread ever writes a granule that another
// block shares, and the link stays readable by the thread that walks the list.
inline void PoisonedSpan(void* block, uint32_t size, char*& begin, char*& end)
{
    const uintptr_t first = (reinterpret_cast<uintptr_t>(block) + sizeof(void*) + 7) & ~uintptr_t(7);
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

} // namespace GAllocatorPages

/// A lock of the allocator's. Taken at once when free, as a plain lock is, but a waiter that was
/// woken and still found it taken asks for it, and the holder's release then hands it straight
/// to the longest waiter: no caller, however often it releases and takes the lock again, keeps
/// a waiting thread out for more than one turn after it asked. A waiter spins briefly, then
/// sleeps. Not re-entrant. Named lock/unlock for the standard scope locks. Made at compile time,
/// so that a lock of static storage is usable before any constructor runs and at any time
/// after: what a sleeper needs lives with the sleeper.
class GAllocatorLock
{
public:
    constexpr GAllocatorLock() = default;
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
            WakeOldest();
        }
    }

private:
    static constexpr uint32_t cHeld = 1;
    static constexpr uint32_t cHandOver = 2;  // a waiter asked; never without cHeld

    /// A sleeper, on its own stack; defined with the code.
    struct Waiter;

    void LockSlow();
    void HandOver();
    void WakeOldest();
    /// The sleepers' queue: held for a few steps only, by a waiter and by a waking release.
    void TakeQueue();
    void LeaveQueue() { mQueueTaken.store(false, std::memory_order_release); }

    std::atomic<uint32_t> mWord{0};
    std::atomic<int32_t> mSleepers{0};
    std::atomic<bool> mQueueTaken{false};
    Waiter* mOldest = nullptr;  // the sleepers, oldest first; under the queue
    Waiter* mNewest = nullptr;
};

/// The process-wide block allocator. Blocks carry no header: Free must be given the size that
/// was passed to Alloc. Sizes up to 1024 bytes come from pages of their size class (see
/// GAllocatorPages); larger ones come straight from the heap. Blocks of 4096 bytes and more
/// start on a 64-byte cache line. Keeps a 10 MB reserve that its new-handler gives back when the
/// heap runs out.
///
/// Each thread has pages of its own per size: it allocates from them and frees into them with
/// no lock and no atomic operation. A page's blocks come first from its free list, last in first
/// out, then from the part of the page never used yet, in address order. A block freed on
/// another thread is pushed onto its page's list of remote frees, which the owner takes over
/// when its own list runs dry. A page whose blocks all came back is kept, as a spare for any
/// size or as its size's page to allocate from, until the next ReleaseFreeLists (another
/// thread's at that thread's next call): a thread that frees and allocates a working set again
/// and again then never asks the heap for its pages anew. When a thread ends, its pages still
/// in use wait for the next thread that needs a page of their size. Frees are counted per thread and added to the
/// free counter in batches, under the allocator's own lock.
class GAllocator
{
public:
    /// The process's allocator: made at compile time, so that it is there before any
    /// constructor runs, and never destroyed, so that threads still running at exit may use it.
    /// Its run-time set-up (the reserve, the new-handler) is done at its first slow call, or at
    /// the latest while static objects are built.
    static GAllocator& GetInstance();

    /// A block of at least `size` bytes (size > 0), aligned to 8; one of 4096 bytes or more,
    /// to 64.
    void* Alloc(uint32_t size);
    /// Gives back a block of `size` bytes; a null block is ignored.
    void Free(void* block, uint32_t size);
    /// A block of `newSize` bytes that starts with the first `keep` bytes of `block` (a block of
    /// `size` bytes, or null), which is given back and counted as a free. Blocks beyond the page
    /// sizes are resized on the heap, in place where it can, so growing one copies nothing. On a
    /// throw the block stays as it was.
    void* Realloc(void* block, uint32_t size, uint32_t newSize, uint32_t keep);
    /// Gives wholly free pages back to the heap, the largest sizes first, at most `count` of
    /// them (-1, 0 or less: all): the calling thread's, those of ended threads, and those of
    /// threads without pages of their own; every other thread gives back its own at its next
    /// call. Returns the bytes given back.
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

    /// A page of blocks, and a thread's pages; defined with the code.
    struct Page;
    struct ThreadHeap;

protected:
    static constexpr uint32_t cMaxListSize = 1024;
    static constexpr uint32_t cReserveSize = 10485760;
    static constexpr int32_t cAutoReleaseCount = 10000000;

    /// Another allocator than the process's, set up at once; the process's is set up first.
    GAllocator();
    ~GAllocator();
    GAllocator(const GAllocator&) = delete;
    GAllocator& operator=(const GAllocator&) = delete;

    /// Sets the process's allocator up, once, whichever thread comes first.
    static void SetUpProcess();
    /// The size class of a request of up to cMaxListSize bytes.
    static int32_t ClassOf(uint32_t size) { return GAllocatorPages::cClassTable.ofWord[(size + 7) / 8]; }
    static Page* PageOf(const void* block)
    {
        const uintptr_t base = GAllocatorPages::PageBase(block);
        return reinterpret_cast<Page*>(base + GAllocatorPages::HeaderOffset(base));
    }
    /// The page's first free block, else the next of its never-used end; null when it has none.
    static void* PopBlock(Page* page);
    static void NewHandler();
    /// A heap block from the raw heap, retried through the installed new-handler like
    /// ::operator new; throws std::bad_alloc when no handler is installed.
    static void* HeapAlloc(size_t size);
    /// HeapAlloc's retries for a heap block resized; the block is unchanged when it throws.
    static void* HeapRealloc(void* block, size_t size);
    static void HeapFree(void* block);
    /// A page's memory, aligned to its size, with HeapAlloc's retries, and its release.
    static void* PageAlloc();
    static void PageFree(Page* page);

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

    /// Adds the calling thread's count of frees to the counter.
    void FlushFreeCount();
    /// The calling thread's pages for this allocator, made on first use and current with the
    /// latest release; null when the thread has none (its end has begun, or no memory was left).
    ThreadHeap* UseHeap();
    /// The calling thread's heap for this allocator as it is, or null; made current.
    ThreadHeap* OwnHeap();

    /// The free counter and the registry of heaps; held for a few steps only, never together
    /// with another of the allocator's locks, and never across a heap request.
    GAllocatorLock mLock;
    std::atomic<bool> mMoreMemoryFree{false};
    int32_t mFreeCounter = 0;
    /// Pages made and not yet given back.
    std::atomic<int32_t> mPages{0};
    /// Pages that ended threads left with blocks in use, per size, linked through their next
    /// page; changed under mAbandonLock, looked at without it to pass empty sizes.
    GAllocatorLock mAbandonLock;
    std::atomic<Page*> mAbandoned[GAllocatorPages::cClasses] = {};
    /// The pages of threads that have none of their own, used under mSharedLock: blocks of
    /// other threads come back to them as remote frees.
    GAllocatorLock mSharedLock;
    ThreadHeap* mShared;
    /// A value no other allocator holds and no earlier release of this one held: taken anew
    /// by every ReleaseFreeLists. A heap whose stamp differs gives its free pages back first,
    /// and a heap of another allocator never matches it, so the fast paths ask one question.
    /// Read by every call, so it starts a line that nothing else uses (the object's size
    /// rounds up to the line).
    alignas(64) std::atomic<uintptr_t> mStamp;
    /// The process's allocator's first stamp; every other is taken after it.
    static constexpr uintptr_t cProcessStamp = 1;

    static std::new_handler sOldNewHandler;
    static void* sReservedBuffer;
    /// The raw heap; tests put a failing one in place to drive the new-handler.
    static void* (*sRawHeapAlloc)(size_t);
    static void* (*sRawHeapRealloc)(void*, size_t);
    static void* (*sRawPageAlloc)(size_t);
    static void (*sRawPageFree)(void*);

    /// Read by every call from every file: __thread, which the compilers read directly, where a
    /// thread_local from another file would cost a call to its initialisation wrapper; in the
    /// threads' static block (initial-exec), so that the fast paths reach it in two steps, not
    /// three (a module loaded later takes its few bytes from the space the system keeps spare
    /// for that). The thread's heap for the allocator it used last, else sNoHeap.
    static __thread ThreadHeap* tHeap __attribute__((tls_model("initial-exec")));
    /// Never any allocator's and never written: its stamp matches none, so the fast paths
    /// need not ask whether the thread has a heap.
    static ThreadHeap sNoHeap;
    /// A page with no blocks, never written: a heap's sizes without a page of their own point
    /// to it for Alloc, which then need not ask whether there is a page.
    static Page sNoBlocks;

private:
    /// The process's allocator, with no destructor to run at exit.
    union Process;
    struct ProcessMade {};
    /// The process's: its stamp is the first, and its shared pages' heap is a static one.
    constexpr explicit GAllocator(ProcessMade);
    /// A stamp no allocator has held before (0 is none).
    static uintptr_t NewStamp();
    /// Takes the reserve and puts the new-handler in place.
    void SetUp();

#if defined(__ELF__)
    // Bound inside its module, so that the inlined fast paths address it directly.
    __attribute__((visibility("hidden")))
#endif
    static Process sProcess;
    static ThreadHeap sProcessShared;
    static const bool sSetUpAtStart;

    void* AllocSlow(uint32_t size);
    void FreeSlow(void* block, uint32_t size);
    /// After a free into one of the heap's own pages that took its count to 0: moves
    /// a page that was full back among those with free blocks, and one wholly free out of its
    /// size.
    void Relist(ThreadHeap& heap, Page* page);
    /// A block of size class c from the heap's pages; `shared` is the lock it is used under,
    /// left while a new page is made.
    void* AllocFrom(ThreadHeap& heap, int32_t c, std::unique_lock<GAllocatorLock>* shared);
    /// A page for class c: one an ended thread left, a spare, or a new one.
    Page* NewPage(ThreadHeap& heap, int32_t c, std::unique_lock<GAllocatorLock>* shared);
    /// Makes a wholly free page hand out its blocks from the start again.
    static void Rewind(Page* page);
    /// Makes `page` (or none) the page class c allocates from.
    static void SetCurrent(ThreadHeap& heap, int32_t c, Page* page);
    /// Gives a wholly free page to the heap's spares.
    static void Retire(ThreadHeap& heap, Page* page);
    /// Gives the heap's spares and its wholly free pages back, largest size first, while
    /// `count` (pages, -1: all) lasts; returns the bytes.
    uint32_t ReleasePages(ThreadHeap& heap, int32_t& count);
    /// Every page of the heap goes: wholly free ones to the heap, the others to the pages left
    /// for other threads.
    void Abandon(ThreadHeap& heap);
    /// Every page of the heap goes back to the heap, whatever is still in use.
    static void DropPages(ThreadHeap& heap);
    /// Under mLock: adds the heap's frees to the counter. True when they took it past the
    /// automatic release count and the caller may release: the counter is then reset, and the
    /// caller calls ReleaseFreeLists(-1). Otherwise such a counter waits for the next slow free.
    bool CountFrees(ThreadHeap& heap, bool mayRelease);
    /// A block of another thread's page, freed by this heap's thread: chained in its pending
    /// frees of the size.
    static void PendRemoteFree(ThreadHeap& heap, Page* page, void* block);
    /// Pushes every pending chain onto its page's remote list.
    static void FlushPending(ThreadHeap& heap);
    /// Counts the free of a heap block: on the heap's budget, or reported under mLock.
    void CountHeapFree();
    ThreadHeap* MakeHeap();
    /// Drops the calling thread's heaps of allocators that are gone.
    static void DropLostHeaps();
    /// Makes `first` the thread's value that ends its heaps; false when it cannot be set.
    static bool SetThreadHeaps(ThreadHeap* first);
    /// Run when a thread with heaps ends: gives each back and unregisters it.
    static void EndThreadHeaps(void* first);
};

struct GAllocator::Page
{
    // The owner's line: changed by the owning thread only, or under the lock that stands for
    // the owner (the shared pages', the abandoned pages').
    void* freeHead;       // the first free block; null: none
    unsigned char* bump;  // the first block never used
    unsigned char* end;   // past the last block
    int32_t used;        // blocks out, remote frees not yet taken over included; 1 on the
                         // full ring, which keeps the count in usedWhenFull
    uint32_t blockSize;
    int32_t list;        // which of its heap's lists holds it
    int32_t usedWhenFull;
    Page* previous;
    Page* next;
    // Read by every free, changed only when the page changes hands; null while abandoned.
    std::atomic<ThreadHeap*> owner;
    // Written by other threads: the blocks they freed, the last first (null: none).
    alignas(64) std::atomic<void*> remote;

    static constexpr int32_t cCurrent = 0;
    static constexpr int32_t cAvailable = 1;  // has free blocks
    static constexpr int32_t cFull = 2;       // had none when last looked at
    static constexpr int32_t cSpare = 3;
    static constexpr int32_t cAbandoned = 4;
};

// On lines of its own: its first line is written by every free, and a neighbour's data on it
// would bounce between two cores.
struct alignas(64) GAllocator::ThreadHeap
{
    // The allocator's stamp when this heap last met it; 0 once the allocator is gone.
    std::atomic<uintptr_t> stamp;
    int32_t budget;   // frees this heap may still count before it reports them
    int32_t granted;  // the budget at the last report: granted - budget frees are unreported
    std::atomic<GAllocator*> allocator;  // null once the allocator is gone
    Page* spares;
    void* heapBlock;  // what the heap gave, the heap aligned inside it
    ThreadHeap* nextOfThread;  // the thread's heaps, one per allocator
    ThreadHeap* previous;      // the registry of every heap, under its lock
    ThreadHeap* next;
    Page* current[GAllocatorPages::cClasses];  // the page each size allocates from
    // current[] by the request rounded up to a multiple of 8, over 8, as Alloc looks it up;
    // sNoBlocks where current[] is null.
    Page* direct[GAllocatorPages::cMaxWords + 1];
    // Rings of the size's other pages: with free blocks, and without when last looked at.
    Page* available[GAllocatorPages::cClasses];
    Page* full[GAllocatorPages::cClasses];
    // Blocks this thread freed into another thread's page, chained here and pushed onto that
    // page's remote list in one step once the size's next free is to another page, or 32 wait:
    // many threads freeing blocks of one owner then meet on its pages' lists a batch at a time.
    struct Pending
    {
        Page* page;
        void* head;  // the latest block
        void* tail;  // the first block
        int32_t count;
    };
    Pending pending[GAllocatorPages::cClasses];
};

constexpr GAllocator::GAllocator(ProcessMade) : mShared(&sProcessShared), mStamp(cProcessStamp) {}

union GAllocator::Process
{
    constexpr Process() : allocator(ProcessMade{}) {}
    ~Process() {}
    GAllocator allocator;
};

// inlines

inline GAllocator& GAllocator::GetInstance() { return sProcess.allocator; }

inline void* GAllocator::PopBlock(Page* page)
{
    if (void* block = page->freeHead) {
        void* next = GAllocatorPages::LoadLink(block);
        // Freed long ago, the next block is rarely in the caches: its line is on its way by the
        // time the next call, and its caller, need it.
        __builtin_prefetch(next, 1);
        page->freeHead = next;
        ++page->used;
        GAllocatorPages::UnpoisonBlock(block, page->blockSize);
        return block;
    }
    if (page->bump < page->end) {
        unsigned char* block = page->bump;
        page->bump += page->blockSize;
        ++page->used;
#ifdef G_ALLOCATOR_POISON
        ASAN_UNPOISON_MEMORY_REGION(block, page->blockSize);  // after a rewind
#endif
        return block;
    }
    return nullptr;
}

inline void* GAllocator::Alloc(uint32_t size)
{
    if (size <= cMaxListSize) {
        ThreadHeap* heap = tHeap;
        if (heap->stamp.load(std::memory_order_relaxed) == mStamp.load(std::memory_order_relaxed)) {
            if (void* block = PopBlock(heap->direct[(size + 7) / 8])) return block;
        }
        return AllocSlow(size);
    }
    return LargeAlloc(size);
}

inline void GAllocator::Free(void* block, uint32_t size)
{
    if (!block) return;
    if (size <= cMaxListSize) {
        ThreadHeap* heap = tHeap;
        if (heap->stamp.load(std::memory_order_relaxed) == mStamp.load(std::memory_order_relaxed)) {
            Page* page = PageOf(block);
            if (page->owner.load(std::memory_order_relaxed) == heap) {
                // Counted in the test that the budget lasts. A budget at rest is never below 0:
                // a spent one is put back to 0, and the slow path counts and reports the free.
                if (--heap->budget >= 0) {
                    GAllocatorPages::PoisonBlock(block, page->blockSize);
                    GAllocatorPages::StoreLink(block, page->freeHead);
                    page->freeHead = block;
                    if (--page->used == 0) Relist(*heap, page);
                    return;
                }
                heap->budget = 0;
            }
        }
    }
    FreeSlow(block, size);
}

#endif // FRAMEWORK_CORE_GALLOCATOR_H
