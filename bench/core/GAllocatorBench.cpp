// Small-block allocation patterns through GAllocator against glibc malloc, jemalloc and mimalloc.
// jemalloc is linked from a copy of its archive whose standard entry points were renamed, and
// mimalloc is opened with local symbols, so that neither replaces the process's malloc.
#include "GAllocator.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

extern "C" void* mallocx(size_t size, int flags);
extern "C" void sdallocx(void* block, size_t size, int flags);

namespace {

constexpr int cBatch = 512;
// A batch past what a thread cache holds (about 1.2 MB of blocks against its 256 KB).
constexpr int cOverflowBatch = 8192;

// Sizes 4 to 1024, mostly small, the way framework objects come.
std::vector<uint32_t> MakeSizes(int count = cBatch)
{
    std::mt19937 random(12345);
    std::vector<uint32_t> sizes(count);
    for (uint32_t& s : sizes) s = (random() % 4 == 0) ? 132 + random() % 893 : 4 + random() % 125;
    return sizes;
}

// The order in which a batch is freed: LIFO, or a fixed random permutation.
std::vector<int> MakeOrder(bool randomOrder, int count = cBatch)
{
    std::vector<int> order(count);
    for (int i = 0; i < count; ++i) order[i] = count - 1 - i;
    if (randomOrder) std::shuffle(order.begin(), order.end(), std::mt19937(777));
    return order;
}

struct Ours
{
    static void* Alloc(uint32_t n) { return GAllocator::GetInstance().Alloc(n); }
    static void Free(void* p, uint32_t n) { GAllocator::GetInstance().Free(p, n); }
};

struct Glibc
{
    static void* Alloc(uint32_t n) { return std::malloc(n); }
    static void Free(void* p, uint32_t) { std::free(p); }
};

struct Jemalloc
{
    static void* Alloc(uint32_t n) { return mallocx(n, 0); }
    static void Free(void* p, uint32_t n) { sdallocx(p, n, 0); }
};

struct Mimalloc
{
    using AllocFn = void* (*)(size_t);
    using FreeFn = void (*)(void*, size_t);
    struct Api
    {
        AllocFn alloc = nullptr;
        FreeFn free = nullptr;
        Api()
        {
            if (void* library = dlopen("libmimalloc.so.2", RTLD_NOW | RTLD_LOCAL)) {
                alloc = reinterpret_cast<AllocFn>(dlsym(library, "mi_malloc"));
                free = reinterpret_cast<FreeFn>(dlsym(library, "mi_free_size"));
            }
            if (!alloc || !free) std::abort();
        }
    };
    static const Api sApi;
    static void* Alloc(uint32_t n) { return sApi.alloc(n); }
    static void Free(void* p, uint32_t n) { sApi.free(p, n); }
};

const Mimalloc::Api Mimalloc::sApi;

template <class Heap> void RunPattern(benchmark::State& state)
{
    static const std::vector<uint32_t> sizes = MakeSizes();
    const std::vector<int> order = MakeOrder(state.range(0) != 0);
    std::vector<void*> blocks(cBatch);
    for (auto _ : state) {
        for (int i = 0; i < cBatch; ++i) blocks[i] = Heap::Alloc(sizes[i]);
        benchmark::DoNotOptimize(blocks.data());
        for (int i : order) Heap::Free(blocks[i], sizes[i]);
    }
    state.SetItemsProcessed(state.iterations() * cBatch);
}

template <class Heap> void BM_SmallBlocks_Ours(benchmark::State& state) { RunPattern<Heap>(state); }
template <class Heap> void BM_SmallBlocks_Peer(benchmark::State& state) { RunPattern<Heap>(state); }

// Arg 0: LIFO order, 1: random order.
#define G_SMALL_BLOCKS(Name, Heap)                                                                   \
    BENCHMARK_TEMPLATE(Name, Heap)->ArgName("random")->Arg(0)->Arg(1);                               \
    BENCHMARK_TEMPLATE(Name, Heap)->ArgName("random")->Arg(0)->Arg(1)->Threads(4)->UseRealTime(); \
    BENCHMARK_TEMPLATE(Name, Heap)->ArgName("random")->Arg(0)->Arg(1)->Threads(8)->UseRealTime()

G_SMALL_BLOCKS(BM_SmallBlocks_Ours, Ours);
G_SMALL_BLOCKS(BM_SmallBlocks_Peer, Glibc);
G_SMALL_BLOCKS(BM_SmallBlocks_Peer, Jemalloc);
G_SMALL_BLOCKS(BM_SmallBlocks_Peer, Mimalloc);

// Each thread allocates a batch far larger than its cache, touches it and frees it in random
// order: the blocks go through the shared side on every round.
template <class Heap> void RunOverflow(benchmark::State& state)
{
    static const std::vector<uint32_t> sizes = MakeSizes(cOverflowBatch);
    static const std::vector<int> order = MakeOrder(true, cOverflowBatch);
    std::vector<void*> blocks(cOverflowBatch);
    for (auto _ : state) {
        for (int i = 0; i < cOverflowBatch; ++i) {
            blocks[i] = Heap::Alloc(sizes[i]);
            *static_cast<unsigned char*>(blocks[i]) = static_cast<unsigned char>(i);
        }
        benchmark::DoNotOptimize(blocks.data());
        for (int i : order) Heap::Free(blocks[i], sizes[i]);
    }
    state.SetItemsProcessed(state.iterations() * cOverflowBatch);
}

template <class Heap> void BM_CacheOverflow_Ours(benchmark::State& state) { RunOverflow<Heap>(state); }
template <class Heap> void BM_CacheOverflow_Peer(benchmark::State& state) { RunOverflow<Heap>(state); }

#define G_THREADS_1_TO_8(Name, Heap)                                                               \
    BENCHMARK_TEMPLATE(Name, Heap)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime()

G_THREADS_1_TO_8(BM_CacheOverflow_Ours, Ours);
G_THREADS_1_TO_8(BM_CacheOverflow_Peer, Glibc);
G_THREADS_1_TO_8(BM_CacheOverflow_Peer, Jemalloc);
G_THREADS_1_TO_8(BM_CacheOverflow_Peer, Mimalloc);

// Objects the way a document model makes them: a 48-byte header, an entry array of 24-byte
// entries growing 4, 8, 16, 32, two strings of 6 to 63 bytes per entry, and one object in 40
// with a buffer of 2 to 16 KB. Each thread keeps 1024 alive and replaces a random one per step,
// so that blocks are freed in no order related to their allocation.
struct MixedObject
{
    void* header;
    void* entries;
    uint32_t entryBytes;
    uint32_t stringCount;
    void* buffer;
    uint32_t bufferBytes;
    uint8_t lengths[64];
    void* strings[64];
};

// A cheap generator, so that the harness costs little beside the heap.
struct Random
{
    uint32_t state;
    uint32_t operator()()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

template <class Heap> int BuildMixed(MixedObject& object, Random& random)
{
    object.header = Heap::Alloc(48);
    std::memset(object.header, 0, 48);
    const uint32_t entryCount = 1 + random() % 32;
    object.entries = nullptr;
    int blocks = 1;
    for (uint32_t capacity = 4;; capacity *= 2) {
        // Grown as a table grows: a new array, the old entries copied, the old array freed.
        void* grown = Heap::Alloc(capacity * 24);
        if (object.entries) {
            std::memcpy(grown, object.entries, object.entryBytes);
            Heap::Free(object.entries, object.entryBytes);
        }
        object.entries = grown;
        object.entryBytes = capacity * 24;
        ++blocks;
        if (capacity >= entryCount) break;
    }
    object.stringCount = 2 * entryCount;
    for (uint32_t i = 0; i < object.stringCount; ++i) {
        const uint32_t length = 6 + random() % 58;
        object.strings[i] = Heap::Alloc(length);
        object.lengths[i] = static_cast<uint8_t>(length);
        std::memset(object.strings[i], 'a', length);
    }
    blocks += static_cast<int>(object.stringCount);
    object.buffer = nullptr;
    if (random() % 40 == 0) {
        object.bufferBytes = 2048 + random() % 14337;
        object.buffer = Heap::Alloc(object.bufferBytes);
        std::memset(object.buffer, 0, 256);
        ++blocks;
    }
    return blocks;
}

template <class Heap> void FreeMixed(MixedObject& object)
{
    for (uint32_t i = 0; i < object.stringCount; ++i) Heap::Free(object.strings[i], object.lengths[i]);
    Heap::Free(object.entries, object.entryBytes);
    Heap::Free(object.header, 48);
    if (object.buffer) Heap::Free(object.buffer, object.bufferBytes);
}

template <class Heap> void RunMixed(benchmark::State& state)
{
    constexpr int cLive = 1024;
    Random random{4321u + 7919u * static_cast<uint32_t>(state.thread_index())};
    std::vector<MixedObject> objects(cLive);
    for (MixedObject& object : objects) BuildMixed<Heap>(object, random);
    int64_t blocks = 0;
    for (auto _ : state) {
        for (int step = 0; step < 64; ++step) {
            MixedObject& object = objects[random() % cLive];
            FreeMixed<Heap>(object);
            blocks += BuildMixed<Heap>(object, random);
        }
    }
    for (MixedObject& object : objects) FreeMixed<Heap>(object);
    state.SetItemsProcessed(blocks);
}

template <class Heap> void BM_MixedObjects_Ours(benchmark::State& state) { RunMixed<Heap>(state); }
template <class Heap> void BM_MixedObjects_Peer(benchmark::State& state) { RunMixed<Heap>(state); }

G_THREADS_1_TO_8(BM_MixedObjects_Ours, Ours);
G_THREADS_1_TO_8(BM_MixedObjects_Peer, Glibc);
G_THREADS_1_TO_8(BM_MixedObjects_Peer, Jemalloc);
G_THREADS_1_TO_8(BM_MixedObjects_Peer, Mimalloc);

// One thread allocates, the other frees what it got: batches pass through a ring, published
// a whole batch at a time so that the ring's own cost stays small.
struct Ring
{
    static constexpr uint32_t cBatches = 8;
    struct Item { void* block; uint32_t size; };
    Item items[cBatches][cBatch];
    alignas(64) std::atomic<uint32_t> head{0};
    alignas(64) std::atomic<uint32_t> tail{0};

    static void Wait(int& spins)
    {
        if (++spins < 1000) __builtin_ia32_pause();
        else std::this_thread::yield();
    }
    Item* BeginPush()
    {
        const uint32_t h = head.load(std::memory_order_relaxed);
        for (int spins = 0; h - tail.load(std::memory_order_acquire) == cBatches;) Wait(spins);
        return items[h % cBatches];
    }
    void EndPush() { head.store(head.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
    const Item* BeginPop()
    {
        const uint32_t t = tail.load(std::memory_order_relaxed);
        for (int spins = 0; head.load(std::memory_order_acquire) == t;) Wait(spins);
        return items[t % cBatches];
    }
    void EndPop() { tail.store(tail.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
};

template <class Heap> void RunHandOver(benchmark::State& state)
{
    static const std::vector<uint32_t> sizes = MakeSizes();
    static Ring ring;
    if (state.thread_index() == 0) {
        for (auto _ : state) {
            Ring::Item* batch = ring.BeginPush();
            for (int i = 0; i < cBatch; ++i) batch[i] = {Heap::Alloc(sizes[i]), sizes[i]};
            ring.EndPush();
        }
    } else {
        for (auto _ : state) {
            const Ring::Item* batch = ring.BeginPop();
            for (int i = 0; i < cBatch; ++i) Heap::Free(batch[i].block, batch[i].size);
            ring.EndPop();
        }
    }
    state.SetItemsProcessed(state.iterations() * cBatch);
}

template <class Heap> void BM_HandOver_Ours(benchmark::State& state) { RunHandOver<Heap>(state); }
template <class Heap> void BM_HandOver_Peer(benchmark::State& state) { RunHandOver<Heap>(state); }

BENCHMARK_TEMPLATE(BM_HandOver_Ours, Ours)->Threads(2)->UseRealTime();
BENCHMARK_TEMPLATE(BM_HandOver_Peer, Glibc)->Threads(2)->UseRealTime();
BENCHMARK_TEMPLATE(BM_HandOver_Peer, Jemalloc)->Threads(2)->UseRealTime();
BENCHMARK_TEMPLATE(BM_HandOver_Peer, Mimalloc)->Threads(2)->UseRealTime();

} // namespace
