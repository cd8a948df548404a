// GBuffer appends and sub-buffer searches against std::string.
#include "GBuffer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Words of 1 to 12 letters, about `bytes` bytes in all, from a fixed pseudo-random sequence.
std::vector<std::string> MakeWords(int64_t bytes)
{
    std::vector<std::string> words;
    uint32_t seed = 12345;
    for (int64_t total = 0; total < bytes;) {
        seed = seed * 1103515245u + 12345u;
        std::string w(1 + (seed >> 16) % 12, 'a');
        for (char& c : w) c = static_cast<char>('a' + (seed = seed * 1103515245u + 12345u) % 26);
        total += static_cast<int64_t>(w.size());
        words.push_back(std::move(w));
    }
    return words;
}

// A text of `bytes` letters from a four-letter alphabet, so that partial matches are frequent,
// with the pattern only at its very end.
std::string MakeHaystack(int64_t bytes, const std::string& pattern)
{
    std::string text(static_cast<size_t>(bytes), 'a');
    uint32_t seed = 777;
    for (char& c : text) c = static_cast<char>('a' + ((seed = seed * 1103515245u + 12345u) >> 16) % 4);
    text.replace(text.size() - pattern.size(), pattern.size(), pattern);
    return text;
}

const std::string cPattern = "abcdabcdx";

void BM_BufferAppend_Ours(benchmark::State& state)
{
    const auto words = MakeWords(state.range(0));
    for (auto _ : state) {
        GBuffer text;
        for (const std::string& w : words)
            text.AppendByteArray(reinterpret_cast<const unsigned char*>(w.data()), static_cast<int32_t>(w.size()));
        benchmark::DoNotOptimize(text.GetRawData());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_BufferAppend_Peer(benchmark::State& state)
{
    const auto words = MakeWords(state.range(0));
    for (auto _ : state) {
        std::string text;
        for (const std::string& w : words) text.append(w);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_BufferFind_Ours(benchmark::State& state)
{
    const std::string in = MakeHaystack(state.range(0), cPattern);
    const GBuffer text(reinterpret_cast<const unsigned char*>(in.data()), static_cast<int32_t>(in.size()));
    const GBuffer pattern(cPattern.c_str());
    for (auto _ : state) benchmark::DoNotOptimize(text.FindSubBuffer(pattern, 0, false));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_BufferFind_Peer(benchmark::State& state)
{
    const std::string text = MakeHaystack(state.range(0), cPattern);
    const std::string pattern = cPattern;
    for (auto _ : state) benchmark::DoNotOptimize(text.find(pattern, 0));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_BufferAppend_Ours)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20);
BENCHMARK(BM_BufferAppend_Peer)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20);
BENCHMARK(BM_BufferFind_Ours)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20);
BENCHMARK(BM_BufferFind_Peer)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20);

} // namespace
