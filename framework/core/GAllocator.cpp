#include "GAllocator.h"

#include "GException.h"
#include "GRecursionLock.h"
#include "GSignal.h"
#include "win32/PWin32CoreSupport.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <pthread.h>

#ifdef G_ALLOCATOR_POISON
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Pages come straight from the system, which starts every region on a 64 KB boundary: an
// aligned heap block would take twice the address space, which a 32-bit process runs short of.
// Under AddressSanitizer the pages are roots of the leak check, as heap blocks are, so that a
// heap block reached only from a block in a page is not reported as leaked.
void* SystemPageAlloc(size_t size)
{
    void* page = PWin32CoreSupport::AllocateRegion(static_cast<uint32_t>(size));
#ifdef G_ALLOCATOR_POISON
    if (page) __lsan_register_root_region(page, size);
#endif
    return page;
}

void SystemPageFree(void* page)
{
#ifdef G_ALLOCATOR_POISON
    __lsan_unregister_root_region(page, GAllocatorPages::cPageSize);
#endif
    PWin32CoreSupport::FreeRegion(page);
}

} // namespace

#if defined(__clang__)
#define G_CONSTANT_INITIALISED [[clang::require_constant_initialization]]
#else
#define G_CONSTANT_INITIALISED __constinit
#endif
G_CONSTANT_INITIALISED GAllocator::Process GAllocator::sProcess;
G_CONSTANT_INITIALISED GAllocator::ThreadHeap GAllocator::sProcessShared{};
const bool GAllocator::sSetUpAtStart = (SetUpProcess(), true);
GAllocator::ThreadHeap GAllocator::sNoHeap;
GAllocator::Page GAllocator::sNoBlocks;
__thread GAllocator::ThreadHeap* GAllocator::tHeap = &GAllocator::sNoHeap;
std::new_handler GAllocator::sOldNewHandler = nullptr;
void* GAllocator::sReservedBuffer = nullptr;
void* (*GAllocator::sRawHeapAlloc)(size_t) = std::malloc;
void* (*GAllocator::sRawHeapRealloc)(void*, size_t) = std::realloc;
void* (*GAllocator::sRawPageAlloc)(size_t) = SystemPageAlloc;
void (*GAllocator::sRawPageFree)(void*) = SystemPageFree;

using namespace GAllocatorPages;

namespace {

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

GAllocatorLock& HeapRegistryLock()
{
    // Never destroyed: threads may end after the static objects are gone.
    static GAllocatorLock* lock = new GAllocatorLock;
    return *lock;
}

// The calling thread's heaps, one per allocator it used, linked through nextOfThread; the
// first is also the thread-specific value whose destructor ends them.
thread_local GAllocator::ThreadHeap* tHeaps = nullptr;
thread_local bool tHeapsEnded = false;
GAllocator::ThreadHeap* sHeaps = nullptr;  // every heap of every allocator, under the registry lock

// Rings of pages, through their previous and next pages.
void Push(GAllocator::Page*& head, GAllocator::Page* page)
{
    if (!head) {
        page->previous = page->next = page;
    } else {
        page->next = head;
        page->previous = head->previous;
        head->previous->next = page;
        head->previous = page;
    }
    head = page;
}

void Remove(GAllocator::Page*& head, GAllocator::Page* page)
{
    if (page->next == page) {
        head = nullptr;
    } else {
        page->previous->next = page->next;
        page->next->previous = page->previous;
        if (head == page) head = page->next;
    }
}

// Takes over the page's remote frees: onto its own free list, and off its count of blocks out.
bool Collect(GAllocator::Page* page)
{
    // Looked at first, so that a page without remote frees costs no locked exchange.
    if (!page->remote.load(std::memory_order_relaxed)) return false;
    void* head = page->remote.exchange(nullptr, std::memory_order_acquire);
    if (!head) return false;
    void* last = head;
    int32_t n = 1;
    for (void* next; (next = LoadLink(last)) != nullptr; ++n) last = next;
    StoreLink(last, page->freeHead);
    page->freeHead = head;
    page->used -= n;
    return true;
}

void Format(GAllocator::Page* page, int32_t c, GAllocator::ThreadHeap* owner)
{
    const uint32_t size = cClassTable.size[c];
    page->freeHead = nullptr;
    page->bump = reinterpret_cast<unsigned char*>(page) + cPageHeader;
    page->end = page->bump + (cPageSize - OffsetInPage(page->bump)) / size * size;
    page->used = 0;
    page->blockSize = size;
    page->remote.store(nullptr, std::memory_order_relaxed);
    page->owner.store(owner, std::memory_order_relaxed);
}

// Pushes a chain of blocks of the page, from `head` to `tail`, onto its remote list. After the
// push the owner may hand them out again, and the page may go: the caller touches it no more.
void PushRemote(GAllocator::Page* page, void* head, void* tail)
{
    void* old = page->remote.load(std::memory_order_relaxed);
    do {
        StoreLink(tail, old);
    } while (!page->remote.compare_exchange_weak(old, head, std::memory_order_release, std::memory_order_relaxed));
}

// A block freed by a thread that does not own its page, poisoned before the push.
void RemoteFree(GAllocator::Page* page, void* block)
{
    PoisonBlock(block, page->blockSize);
    PushRemote(page, block, block);
}

// A page on its size's ring of full pages keeps its count of blocks out aside and counts 1,
// so that a free finds both reasons to relist a page, its last block back and its ring, in
// one test for 0. The count is put back before anything else looks at it.
void MarkFull(GAllocator::Page* page)
{
    page->list = GAllocator::Page::cFull;
    page->usedWhenFull = page->used;
    page->used = 1;
}

// The caller gives the page its next list.
void UnmarkFull(GAllocator::Page* page) { page->used = page->usedWhenFull; }

// Unlinks a ring into a chain ending in null, so that its pages may be moved while it is walked.
GAllocator::Page* TakeRing(GAllocator::Page*& head)
{
    GAllocator::Page* first = head;
    if (first) first->previous->next = nullptr;
    head = nullptr;
    return first;
}

} // namespace

// ---- GAllocatorLock

struct GAllocatorLock::Waiter
{
    Waiter* next = nullptr;
    bool granted = false;    // handed the lock; under the queue
    bool signalled = false;  // under mutex
    std::mutex mutex;
    std::condition_variable wake;

    // Under the queue, so that the waiter cannot leave before this is done.
    void Signal()
    {
        std::lock_guard<std::mutex> guard(mutex);
        signalled = true;
        wake.notify_one();
    }
};

void GAllocatorLock::TakeQueue()
{
    for (int32_t spin = 0; mQueueTaken.exchange(true, std::memory_order_acquire); ++spin) {
        // A holder keeps it for a few steps, unless it was preempted.
        while (mQueueTaken.load(std::memory_order_relaxed)) {
            if (++spin < 64) {
#if defined(__i386__) || defined(__x86_64__)
                __builtin_ia32_pause();
#endif
            } else {
                std::this_thread::yield();
            }
        }
    }
}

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
    Waiter me;
    TakeQueue();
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
        // The own mutex is taken before the queue is left, so that a release that finds this
        // waiter signals it only once it sleeps.
        std::unique_lock<std::mutex> sleep(me.mutex);
        LeaveQueue();
        while (!me.signalled) me.wake.wait(sleep);
        me.signalled = false;
        sleep.unlock();
        TakeQueue();
    }
    mSleepers.fetch_sub(1, std::memory_order_relaxed);
    LeaveQueue();
}

void GAllocatorLock::HandOver()
{
    // Still held, so no one else takes it; the oldest sleeper gets it, and sees what this
    // holder wrote through the queue.
    TakeQueue();
    Waiter* oldest = mOldest;
    mOldest = oldest->next;
    if (!mOldest) mNewest = nullptr;
    oldest->granted = true;
    mWord.store(cHeld, std::memory_order_relaxed);
    oldest->Signal();
    LeaveQueue();
}

void GAllocatorLock::WakeOldest()
{
    // Under the queue, so that no sleeper is between its look at the word and its sleep.
    TakeQueue();
    if (mOldest) mOldest->Signal();
    LeaveQueue();
}


// ---- GAllocator

uintptr_t GAllocator::NewStamp()
{
    static std::atomic<uintptr_t> stamps{cProcessStamp};
    return stamps.fetch_add(1, std::memory_order_relaxed) + 1;
}

void GAllocator::SetUpProcess()
{
    // The first of any thread's calls takes the turn; the others wait for it to end.
    static const bool done = (sProcess.allocator.SetUp(), true);
    (void)done;
}

void GAllocator::SetUp()
{
    if (!sReservedBuffer) sReservedBuffer = HeapAlloc(cReserveSize);
    sOldNewHandler = std::set_new_handler(&GAllocator::NewHandler);
}

GAllocator::GAllocator()
{
    static_assert(sizeof(Page) <= cPageHeader, "the page header fits before the first block");
    // Its handler comes after the process's in the chain, whichever was used first.
    SetUpProcess();
    mShared = new ThreadHeap{};
    mStamp.store(NewStamp(), std::memory_order_relaxed);
    SetUp();
}

GAllocator::~GAllocator()
{
    // Destroying an allocator in use is outside the contract: its pages go whatever they hold.
    // Heaps of other threads still alive are let go, and their threads drop their pages.
    {
        Locker registry(HeapRegistryLock());
        for (ThreadHeap* heap = sHeaps; heap;) {
            ThreadHeap* next = heap->next;
            if (heap->allocator.load(std::memory_order_relaxed) == this) {
                if (heap->previous) heap->previous->next = next;
                else sHeaps = next;
                if (next) next->previous = heap->previous;
                heap->allocator.store(nullptr, std::memory_order_relaxed);
                heap->stamp.store(0, std::memory_order_relaxed);
            }
            heap = next;
        }
    }
    // The calling thread's own heap goes at once.
    DropLostHeaps();
    for (int32_t c = 1; c < cClasses; ++c)
        for (Page* page = mAbandoned[c].load(std::memory_order_relaxed); page;) {
            Page* next = page->next;
            PageFree(page);
            page = next;
        }
    DropPages(*mShared);
    delete mShared;
    std::set_new_handler(sOldNewHandler);
    HeapFree(sReservedBuffer);
    sReservedBuffer = nullptr;
}

namespace {

// Tries the raw heap, and on failure the installed new-handler, as ::operator new does.
template <class Attempt> void* WithRetries(Attempt attempt)
{
    for (;;) {
        tRecoveriesSeen = sRecoveries.load(std::memory_order_acquire);
        if (void* block = attempt()) return block;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

} // namespace

void* GAllocator::HeapAlloc(size_t size)
{
    return WithRetries([size] { return sRawHeapAlloc(size); });
}

void* GAllocator::HeapRealloc(void* block, size_t size)
{
    return WithRetries([block, size] { return sRawHeapRealloc(block, size); });
}

void GAllocator::HeapFree(void* block) { std::free(block); }

void* GAllocator::PageAlloc()
{
    return WithRetries([] { return sRawPageAlloc(cPageSize); });
}

void GAllocator::PageFree(Page* page)
{
    void* memory = reinterpret_cast<void*>(PageBase(page));
#ifdef G_ALLOCATOR_POISON
    // The heap may hand this memory to anyone, whole.
    ASAN_UNPOISON_MEMORY_REGION(memory, cPageSize);
#endif
    sRawPageFree(memory);
}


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


bool GAllocator::SetThreadHeaps(ThreadHeap* first)
{
    // A thread-specific value, not a thread-local destructor: where thread-locals are emulated
    // (mingw) their storage may be gone before such a destructor runs.
    static const pthread_key_t key = [] {
        pthread_key_t made;
        if (pthread_key_create(&made, &GAllocator::EndThreadHeaps) != 0) std::abort();
        return made;
    }();
    return pthread_setspecific(key, first) == 0;
}

void GAllocator::DropLostHeaps()
{
    // Heaps of allocators that are gone: their pages are no one's.
    for (ThreadHeap** link = &tHeaps; *link;) {
        ThreadHeap* heap = *link;
        if (!heap->allocator.load(std::memory_order_relaxed)) {
            *link = heap->nextOfThread;
            DropPages(*heap);
            if (tHeap == heap) tHeap = &sNoHeap;
            std::free(heap->heapBlock);
        } else {
            link = &heap->nextOfThread;
        }
    }
    SetThreadHeaps(tHeaps);
}

GAllocator::ThreadHeap* GAllocator::OwnHeap()
{
    if (tHeap->allocator.load(std::memory_order_relaxed) == this) return tHeap;
    for (ThreadHeap* heap = tHeaps; heap; heap = heap->nextOfThread)
        if (heap->allocator.load(std::memory_order_relaxed) == this) return tHeap = heap;
    return nullptr;
}

GAllocator::ThreadHeap* GAllocator::MakeHeap()
{
    SetUpProcess();
    DropLostHeaps();
    void* heapBlock = std::malloc(sizeof(ThreadHeap) + alignof(ThreadHeap));
    if (!heapBlock) return nullptr;  // this thread goes on with the shared pages
    auto* heap = reinterpret_cast<ThreadHeap*>(static_cast<unsigned char*>(heapBlock) + LineDistance(heapBlock, alignof(ThreadHeap)));
    std::memset(static_cast<void*>(heap), 0, sizeof *heap);
    std::fill(std::begin(heap->direct), std::end(heap->direct), &sNoBlocks);
    heap->heapBlock = heapBlock;
    heap->nextOfThread = tHeaps;
    if (!SetThreadHeaps(heap)) {
        std::free(heapBlock);
        return nullptr;
    }
    tHeaps = heap;
    {
        Locker registry(HeapRegistryLock());
        heap->allocator.store(this, std::memory_order_relaxed);
        heap->next = sHeaps;
        if (sHeaps) sHeaps->previous = heap;
        sHeaps = heap;
    }
    Locker lock(mLock);
    CountFrees(*heap, false);
    heap->stamp.store(mStamp.load(std::memory_order_relaxed), std::memory_order_relaxed);
    return heap;
}

void GAllocator::EndThreadHeaps(void* first)
{
    tHeap = &sNoHeap;
    tHeaps = nullptr;
    tHeapsEnded = true;
    for (auto* heap = static_cast<ThreadHeap*>(first); heap;) {
        ThreadHeap* next = heap->nextOfThread;
        GAllocator* allocator;
        {
            // Unregistered first, so that the give-back holds no lock of the registry's against
            // the threads starting and ending meanwhile.
            Locker registry(HeapRegistryLock());
            allocator = heap->allocator.load(std::memory_order_relaxed);
            if (allocator) {
                if (heap->previous) heap->previous->next = heap->next;
                else sHeaps = heap->next;
                if (heap->next) heap->next->previous = heap->previous;
            }
        }
        if (allocator) {
            FlushPending(*heap);
            allocator->Abandon(*heap);
            Locker lock(allocator->mLock);
            allocator->CountFrees(*heap, false);
        } else {
            DropPages(*heap);
        }
        std::free(heap->heapBlock);
        heap = next;
    }
}

GAllocator::ThreadHeap* GAllocator::UseHeap()
{
    ThreadHeap* heap = OwnHeap();
    if (!heap) {
        if (tHeapsEnded || !(heap = MakeHeap())) return nullptr;
        tHeap = heap;
    }
    const uintptr_t stamp = mStamp.load(std::memory_order_relaxed);
    if (heap->stamp.load(std::memory_order_relaxed) != stamp) {
        // A release ran since this thread's last call: its free pages go back now, and its
        // frees into other threads' pages reach them.
        heap->stamp.store(stamp, std::memory_order_relaxed);
        FlushPending(*heap);
        int32_t all = -1;
        ReleasePages(*heap, all);
    }
    return heap;
}

bool GAllocator::CountFrees(ThreadHeap& heap, bool mayRelease)
{
    // Under mLock.
    mFreeCounter += heap.granted - heap.budget;
    const bool release = mayRelease && mFreeCounter > cAutoReleaseCount;
    if (release) mFreeCounter = 0;
    // Near the release count every free reports at once, so that one thread meets it exactly.
    const int32_t left = cAutoReleaseCount - mFreeCounter;
    heap.budget = heap.granted = left <= 0 ? 0 : left < cFreeCountBatch ? left : cFreeCountBatch;
    return release;
}

void GAllocator::FlushFreeCount()
{
    if (ThreadHeap* heap = UseHeap()) {
        Locker lock(mLock);
        CountFrees(*heap, false);
    }
}

void GAllocator::Retire(ThreadHeap& heap, Page* page)
{
#ifdef G_ALLOCATOR_POISON
    // A spare may take another size, whose blocks lie across these ones' poisoned spans.
    ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<unsigned char*>(page) + cPageHeader, cPageSize - cPageHeader - OffsetInPage(page));
#endif
    page->list = Page::cSpare;
    page->next = heap.spares;
    heap.spares = page;
}

void GAllocator::Rewind(Page* page)
{
    // Its free list runs in the order the blocks were freed, which scatters the next round's
    // blocks over the page: handed out in address order again, they are written in one sweep
    // that the processor sees coming.
    page->freeHead = nullptr;
    page->bump = reinterpret_cast<unsigned char*>(page) + cPageHeader;
#ifdef G_ALLOCATOR_POISON
    // Every block is free, links included: PopBlock unpoisons each as it hands it out.
    ASAN_POISON_MEMORY_REGION(page->bump, static_cast<size_t>(page->end - page->bump));
#endif
}

void GAllocator::SetCurrent(ThreadHeap& heap, int32_t c, Page* page)
{
    heap.current[c] = page;
    for (uint32_t word = cClassTable.size[c - 1] / 8 + (c > 1); word <= cClassTable.size[c] / 8u; ++word) heap.direct[word] = page ? page : &sNoBlocks;
}

void GAllocator::Relist(ThreadHeap& heap, Page* page)
{
    const int32_t c = ClassOf(page->blockSize);
    if (page->list == Page::cFull) {
        UnmarkFull(page);
        --page->used;  // the free that took the stand-in count to 0
        Remove(heap.full[c], page);
        Push(heap.available[c], page);
        page->list = Page::cAvailable;
    }
    // The size's current page stays, so that a size used in turns does not take a page and
    // give it back again each time.
    if (page->used == 0) {
        if (page->list == Page::cAvailable) {
            Remove(heap.available[c], page);
            Retire(heap, page);
        } else if (page->list == Page::cCurrent) {
            Rewind(page);
        }
    }
}

GAllocator::Page* GAllocator::NewPage(ThreadHeap& heap, int32_t c, std::unique_lock<GAllocatorLock>* shared)
{
    if (!shared && mAbandoned[c].load(std::memory_order_relaxed)) {
        Page* page;
        {
            Locker lock(mAbandonLock);
            page = mAbandoned[c].load(std::memory_order_relaxed);
            if (page) mAbandoned[c].store(page->next, std::memory_order_relaxed);
        }
        if (page) {
            page->owner.store(&heap, std::memory_order_relaxed);
            Collect(page);
            return page;
        }
    }
    if (Page* page = heap.spares) {
        heap.spares = page->next;
        Format(page, c, &heap);
        return page;
    }
    // No allocator lock is held across a heap request, so that the new-handler and the
    // receivers of its signal may allocate and free.
    if (shared) shared->unlock();
    auto* memory = static_cast<unsigned char*>(PageAlloc());
    auto* page = reinterpret_cast<Page*>(memory + HeaderOffset(reinterpret_cast<uintptr_t>(memory)));
    if (shared) shared->lock();
    mPages.fetch_add(1, std::memory_order_relaxed);
    Format(page, c, &heap);
    return page;
}

void* GAllocator::AllocFrom(ThreadHeap& heap, int32_t c, std::unique_lock<GAllocatorLock>* shared)
{
    for (;;) {
        bool stale = false;  // direct[] still names the page that was current
        if (Page* page = heap.current[c]) {
            if (void* block = PopBlock(page)) return block;
            if (Collect(page)) continue;
            heap.current[c] = nullptr;  // direct[] follows with the next page
            stale = true;
            MarkFull(page);
            Push(heap.full[c], page);
        }
        Page* next = heap.available[c];
        if (next) {
            // The one that has had blocks free longest: it has gathered the most, and the
            // next change of page comes later.
            next = next->previous;
            Remove(heap.available[c], next);
        } else {
            // A few of the pages found full may have had blocks freed on other threads since:
            // looked at in turn, so that the cost stays bounded however many there are.
            for (int32_t i = 0; i < 4 && heap.full[c] && !next; ++i) {
                Page* page = heap.full[c];
                UnmarkFull(page);
                if (Collect(page)) {
                    Remove(heap.full[c], page);
                    next = page;
                } else {
                    MarkFull(page);
                    heap.full[c] = page->next;
                }
            }
        }
        if (!next) {
            // The handler's receivers may allocate while the heap is asked: not from a full page.
            if (stale) SetCurrent(heap, c, nullptr);
            next = NewPage(heap, c, shared);
            // The handler's receivers may have allocated this size meanwhile.
            if (Page* page = heap.current[c]) {
                page->list = Page::cAvailable;
                Push(heap.available[c], page);
            }
        }
        next->list = Page::cCurrent;
        SetCurrent(heap, c, next);
    }
}

void* GAllocator::AllocSlow(uint32_t size)
{
    if (size == 0) size = 1;  // outside the contract; served like 1 byte rather than crashing
    const int32_t c = ClassOf(size);
    // A heap that met the current stamp is this allocator's and has nothing to give back.
    ThreadHeap* heap = tHeap;
    if (heap->stamp.load(std::memory_order_relaxed) == mStamp.load(std::memory_order_relaxed)) return AllocFrom(*heap, c, nullptr);
    if ((heap = UseHeap())) return AllocFrom(*heap, c, nullptr);
    std::unique_lock<GAllocatorLock> lock(mSharedLock);
    return AllocFrom(*mShared, c, &lock);
}

void GAllocator::FreeSlow(void* block, uint32_t size)
{
    if (size > cMaxListSize) {
        LargeFree(block, size);
        CountHeapFree();
        return;
    }
    ThreadHeap* heap = UseHeap();
    Page* page = PageOf(block);
    bool release = false;
    if (heap) {
        if (page->owner.load(std::memory_order_relaxed) == heap) {
            PoisonBlock(block, page->blockSize);
            StoreLink(block, page->freeHead);
            page->freeHead = block;
            if (--page->used == 0) Relist(*heap, page);
        } else {
            PendRemoteFree(*heap, page, block);
        }
        // Reported once the budget is spent, as the fast path would: each report takes mLock.
        if (--heap->budget <= 0) {
            Locker lock(mLock);
            release = CountFrees(*heap, true);
        }
    } else {
        RemoteFree(page, block);
        Locker lock(mLock);
        release = ++mFreeCounter > cAutoReleaseCount;
        if (release) mFreeCounter = 0;
    }
    if (release) ReleaseFreeLists(-1);
}

void GAllocator::PendRemoteFree(ThreadHeap& heap, Page* page, void* block)
{
    // The block stays counted in its page's blocks out until the owner takes the chain over,
    // so the page outlives the chain.
    PoisonBlock(block, page->blockSize);
    ThreadHeap::Pending& pending = heap.pending[ClassOf(page->blockSize)];
    if (pending.page != page) {
        if (pending.page) PushRemote(pending.page, pending.head, pending.tail);
        pending.page = page;
        pending.tail = block;
        pending.count = 0;
    } else {
        StoreLink(block, pending.head);
    }
    pending.head = block;
    if (++pending.count == 32) {
        PushRemote(page, pending.head, pending.tail);
        pending.page = nullptr;
    }
}

void GAllocator::FlushPending(ThreadHeap& heap)
{
    for (ThreadHeap::Pending& pending : heap.pending) {
        if (pending.page) PushRemote(pending.page, pending.head, pending.tail);
        pending.page = nullptr;
    }
}

void GAllocator::CountHeapFree()
{
    ThreadHeap* heap = UseHeap();
    if (heap && heap->budget > 0) {
        --heap->budget;
        return;
    }
    bool release;
    {
        Locker lock(mLock);
        if (heap) {
            --heap->budget;  // this free, reported at once
            release = CountFrees(*heap, true);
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

uint32_t GAllocator::ReleasePages(ThreadHeap& heap, int32_t& count)
{
    // A count of 0 or below never reaches 0 here and so gives back everything.
    const auto spend = [&count] { return count == -1 || --count != 0; };
    uint32_t released = 0;
    bool going = true;
    const auto give = [&](Page* page) {
        PageFree(page);
        mPages.fetch_sub(1, std::memory_order_relaxed);
        released += cPageSize;
        going = spend();
    };
    while (going && heap.spares) {
        Page* page = heap.spares;
        heap.spares = page->next;
        give(page);
    }
    for (int32_t c = cClasses - 1; c > 0 && going; --c) {
        for (Page* page = TakeRing(heap.full[c]); page;) {
            Page* next = page->next;
            UnmarkFull(page);
            const bool freed = Collect(page);
            if (going && page->used == 0) {
                give(page);
            } else if (freed) {
                page->list = Page::cAvailable;
                Push(heap.available[c], page);
            } else {
                MarkFull(page);
                Push(heap.full[c], page);
            }
            page = next;
        }
        for (Page* page = TakeRing(heap.available[c]); page;) {
            Page* next = page->next;
            Collect(page);
            if (going && page->used == 0) give(page);
            else Push(heap.available[c], page);
            page = next;
        }
        if (Page* page = heap.current[c]; page && going) {
            Collect(page);
            if (page->used == 0) {
                SetCurrent(heap, c, nullptr);
                give(page);
            }
        }
    }
    return released;
}

void GAllocator::Abandon(ThreadHeap& heap)
{
    const auto leave = [this](Page* page, int32_t c) {
        Collect(page);
        if (page->used == 0) {
            PageFree(page);
            mPages.fetch_sub(1, std::memory_order_relaxed);
            return;
        }
        // Blocks freed from here on wait in the remote list for the thread that adopts it.
        page->owner.store(nullptr, std::memory_order_relaxed);
        page->list = Page::cAbandoned;
        Locker lock(mAbandonLock);
        page->next = mAbandoned[c].load(std::memory_order_relaxed);
        mAbandoned[c].store(page, std::memory_order_relaxed);
    };
    for (int32_t c = 1; c < cClasses; ++c) {
        for (Page** ring : {&heap.full[c], &heap.available[c]})
            for (Page* page = TakeRing(*ring); page;) {
                Page* next = page->next;
                if (ring == &heap.full[c]) UnmarkFull(page);
                leave(page, c);
                page = next;
            }
        if (Page* page = heap.current[c]) {
            SetCurrent(heap, c, nullptr);
            leave(page, c);
        }
    }
    while (Page* page = heap.spares) {
        heap.spares = page->next;
        PageFree(page);
        mPages.fetch_sub(1, std::memory_order_relaxed);
    }
}

void GAllocator::DropPages(ThreadHeap& heap)
{
    for (int32_t c = 1; c < cClasses; ++c) {
        for (Page** ring : {&heap.full[c], &heap.available[c]})
            for (Page* page = TakeRing(*ring); page;) {
                Page* next = page->next;
                PageFree(page);
                page = next;
            }
        if (Page* page = heap.current[c]) PageFree(page);
        SetCurrent(heap, c, nullptr);
    }
    while (Page* page = heap.spares) {
        heap.spares = page->next;
        PageFree(page);
    }
}

uint32_t GAllocator::ReleaseFreeLists(int32_t count)
{
    // Other threads give their free pages back at their next call.
    mStamp.store(NewStamp(), std::memory_order_relaxed);
    uint32_t released = 0;
    if (ThreadHeap* heap = OwnHeap()) {
        heap->stamp.store(mStamp.load(std::memory_order_relaxed), std::memory_order_relaxed);
        FlushPending(*heap);
        released += ReleasePages(*heap, count);
    }
    if (count == 0 && released) return released;
    // Pages of ended threads, one size at a time under their lock, so that adopting threads
    // wait for one size's walk only.
    for (int32_t c = cClasses - 1; c > 0; --c) {
        if (!mAbandoned[c].load(std::memory_order_relaxed)) continue;
        Page* gone = nullptr;
        bool done = false;
        {
            Locker lock(mAbandonLock);
            for (Page* previous = nullptr, *page = mAbandoned[c].load(std::memory_order_relaxed); page && !done;) {
                Page* next = page->next;
                Collect(page);
                if (page->used == 0) {
                    if (previous) previous->next = next;
                    else mAbandoned[c].store(next, std::memory_order_relaxed);
                    page->next = gone;
                    gone = page;
                    released += cPageSize;
                    done = count != -1 && --count == 0;
                } else {
                    previous = page;
                }
                page = next;
            }
        }
        while (Page* page = gone) {
            gone = page->next;
            PageFree(page);
            mPages.fetch_sub(1, std::memory_order_relaxed);
        }
        if (done) return released;
    }
    std::unique_lock<GAllocatorLock> lock(mSharedLock);
    return released + ReleasePages(*mShared, count);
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
