// Small-block allocation patterns through GAllocator against glibc malloc, jemalloc and mimalloc.
// jemalloc is linked from a copy of its archive whose standard entry points were renamed, and
// mimalloc is opened with local symbols, so that neither replaces the process's malloc.
#include "GAllocator.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

extern "C" void* mallocx(size_t size, int flags);
extern "C" void sdallocx(void* block, size_t size, int flags);

namespace {

constexpr int cBatch = 512;

// Sizes 4 to 1024, mostly small, the way framework objects come.
std::vector<uint32_t> MakeSizes()
{
    std::mt19937 random(12345);
    std::vector<uint32_t> sizes(cBatch);
    for (uint32_t& s : sizes) s = (random() % 4 == 0) ? 132 + random() % 893 : 4 + random() % 125;
    return sizes;
}

// The order in which a batch is freed: LIFO, or a fixed random permutation.
std::vector<int> MakeOrder(bool randomOrder)
{
    std::vector<int> order(cBatch);
    for (int i = 0; i < cBatch; ++i) order[i] = cBatch - 1 - i;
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
