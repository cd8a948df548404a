// Small-block allocation patterns through GAllocator against glibc malloc/free.
#include "GAllocator.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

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

struct OursHeap
{
    static void* Alloc(uint32_t n) { return GAllocator::GetInstance().Alloc(n); }
    static void Free(void* p, uint32_t n) { GAllocator::GetInstance().Free(p, n); }
};

struct PeerHeap
{
    static void* Alloc(uint32_t n) { return std::malloc(n); }
    static void Free(void* p, uint32_t) { std::free(p); }
};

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

void BM_SmallBlocks_Ours(benchmark::State& state) { RunPattern<OursHeap>(state); }
void BM_SmallBlocks_Peer(benchmark::State& state) { RunPattern<PeerHeap>(state); }

// Arg 0: LIFO order, 1: random order.
BENCHMARK(BM_SmallBlocks_Ours)->ArgName("random")->Arg(0)->Arg(1);
BENCHMARK(BM_SmallBlocks_Peer)->ArgName("random")->Arg(0)->Arg(1);
BENCHMARK(BM_SmallBlocks_Ours)->ArgName("random")->Arg(0)->Arg(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_SmallBlocks_Peer)->ArgName("random")->Arg(0)->Arg(1)->Threads(4)->UseRealTime();

} // namespace
