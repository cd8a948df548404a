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
        while (table.GetCount() > 0) table.Remove(table.GetCount() - 1);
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
        while (!table.empty()) table.erase(table.end() - 1);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_TableAppendIterateRemove_Ours)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(BM_TableAppendIterateRemove_Peer)->Arg(16)->Arg(1024)->Arg(65536);

} // namespace
