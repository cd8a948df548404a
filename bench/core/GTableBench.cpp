// GTable append, iterate and remove against std::vector.
#include "GTable.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_TableAppendIterateRemove_Ours(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        GTable<int32_t> table;
        for (int32_t i = 0; i < n; ++i) table.Append(i);
        int64_t sum = 0;
        for (int32_t v : table) sum += v;  // a walk that changes nothing needs no registration
        benchmark::DoNotOptimize(sum);
        // Each removed element is read, as a caller taking them off would: with nothing read,
        // the compiler drops the whole loop of trivial removals from the peer.
        int64_t removed = 0;
        while (table.GetCount() > 0) {
            const int32_t last = table.GetCount() - 1;
            removed += table[last];
            table.Remove(last);
        }
        benchmark::DoNotOptimize(removed);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_TableAppendIterateRemove_Peer(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        std::vector<int32_t> table;
        for (int32_t i = 0; i < n; ++i) table.push_back(i);
        int64_t sum = 0;
        for (int32_t v : table) sum += v;
        benchmark::DoNotOptimize(sum);
        int64_t removed = 0;
        while (!table.empty()) {
            removed += table.back();
            table.erase(table.end() - 1);
        }
        benchmark::DoNotOptimize(removed);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_TableAppendIterateRemove_Ours)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(BM_TableAppendIterateRemove_Peer)->Arg(16)->Arg(1024)->Arg(65536);

} // namespace
