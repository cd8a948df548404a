// GDict put and find against std::unordered_map, with integer and byte-string keys.
#include "GDict.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

/// Distinct keys in a scattered order, the same for both sides.
std::vector<int32_t> IntKeys(int64_t n)
{
    std::vector<int32_t> keys;
    keys.reserve(static_cast<size_t>(n));
    // A fixed seed gives both sides the same keys in the same order on every run.
    uint32_t x = 12345;
    for (int64_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        // The low 12 bits of the key are those of i, since the low 12 bits of x repeat after 4096
        // steps. The upper 20 bits come from x, XORed with i shifted past the low part. For i = 0,
        // x is 0xD3DC167E and the key 0xD3DC1000. The mixing is done on unsigned values, and the
        // casts keep just the lower 32 bits, so about half the keys are negative.
        keys.push_back(static_cast<int32_t>((x & 0xFFFFF000u) | static_cast<uint32_t>(i & 0xFFF)) ^ static_cast<int32_t>(i << 12));
    }
    return keys;
}

/// Preference-style names: a group word and a number.
std::vector<std::string> TextKeys(int64_t n)
{
    static const char* const cWords[] = {"General", "Export", "PrinterName", "LastFolder", "Window"};
    std::vector<std::string> keys;
    keys.reserve(static_cast<size_t>(n));
    // The number alone makes the key unique; the word adds a prefix shared by a fifth of the keys,
    // so comparing two of them often runs well into the text. For i = 7 the key is
    // "PrinterName/7", as 7 % 5 is 2.
    for (int64_t i = 0; i < n; ++i) keys.push_back(std::string(cWords[i % 5]) + "/" + std::to_string(i));
    return keys;
}

// Gives the GBuffer side the same bytes, in the same order, as the std::string side hashes. It is
// called ahead of the timed loops, so the conversion is not part of any result.
std::vector<GBuffer> Buffers(const std::vector<std::string>& keys)
{
    std::vector<GBuffer> out;
    out.reserve(keys.size());
    for (const std::string& k : keys)
        out.emplace_back(reinterpret_cast<const unsigned char*>(k.data()), static_cast<int32_t>(k.size()));
    return out;
}

// A new dictionary is filled in each iteration, so the time includes its construction, its growth
// from empty and its destruction at the end of the loop body. Neither side reserves room
// beforehand; doing so on one side only would make the pair incomparable.
void BM_DictPutInt_Ours(benchmark::State& state)
{
    const auto keys = IntKeys(state.range(0));
    for (auto _ : state) {
        GDict<int32_t, int32_t> dict;
        for (int32_t k : keys) dict.Put(k, k);
        benchmark::DoNotOptimize(dict.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DictPutInt_Peer(benchmark::State& state)
{
    const auto keys = IntKeys(state.range(0));
    for (auto _ : state) {
        std::unordered_map<int32_t, int32_t> dict;
        for (int32_t k : keys) dict[k] = k;
        benchmark::DoNotOptimize(dict.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The dictionary is filled once before timing, and then the keys are looked up in the order they
// were put. Each lookup is a hit; misses are not measured. Summing the results and handing over
// the sum keeps the lookups from being optimised away.
void BM_DictFindInt_Ours(benchmark::State& state)
{
    const auto keys = IntKeys(state.range(0));
    GDict<int32_t, int32_t> dict;
    for (int32_t k : keys) dict.Put(k, k);
    for (auto _ : state) {
        int64_t found = 0;
        for (int32_t k : keys) found += dict.Find(k);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DictFindInt_Peer(benchmark::State& state)
{
    const auto keys = IntKeys(state.range(0));
    std::unordered_map<int32_t, int32_t> dict;
    for (int32_t k : keys) dict[k] = k;
    for (auto _ : state) {
        int64_t found = 0;
        // count gives 1 for a key that is present, so the sum ends at the number of keys looked
        // up.
        for (int32_t k : keys) found += dict.count(k);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The key buffers exist before timing starts; the loop measures what Put does with a ready key,
// including whatever the dictionary needs to keep it.
void BM_DictPutBuffer_Ours(benchmark::State& state)
{
    const auto keys = Buffers(TextKeys(state.range(0)));
    for (auto _ : state) {
        GDict<GBuffer, int32_t> dict;
        for (const GBuffer& k : keys) dict.Put(k, 1);
        benchmark::DoNotOptimize(dict.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DictPutBuffer_Peer(benchmark::State& state)
{
    const auto keys = TextKeys(state.range(0));
    for (auto _ : state) {
        std::unordered_map<std::string, int32_t> dict;
        for (const std::string& k : keys) dict[k] = 1;
        benchmark::DoNotOptimize(dict.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Lookups use the very buffers that were put, so hashing and comparing run over the full key bytes
// of a present entry, as in the peer.
void BM_DictFindBuffer_Ours(benchmark::State& state)
{
    const auto keys = Buffers(TextKeys(state.range(0)));
    GDict<GBuffer, int32_t> dict;
    for (const GBuffer& k : keys) dict.Put(k, 1);
    for (auto _ : state) {
        int64_t found = 0;
        for (const GBuffer& k : keys) found += dict.Find(k);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DictFindBuffer_Peer(benchmark::State& state)
{
    const auto keys = TextKeys(state.range(0));
    std::unordered_map<std::string, int32_t> dict;
    for (const std::string& k : keys) dict[k] = 1;
    for (auto _ : state) {
        int64_t found = 0;
        for (const std::string& k : keys) found += dict.count(k);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// 1024 keys show the cost in a small table, 1048576 keys in a large one. Both sides of a pair need
// the same arguments, as the results are compared line by line.
BENCHMARK(BM_DictPutInt_Ours)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DictPutInt_Peer)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DictFindInt_Ours)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DictFindInt_Peer)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DictPutBuffer_Ours)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DictPutBuffer_Peer)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DictFindBuffer_Ours)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DictFindBuffer_Peer)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

} // namespace
