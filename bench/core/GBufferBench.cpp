// GBuffer appends and sub-buffer searches against std::string and memmem.
#include "GBuffer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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

// Text whose letters come as in prose, the most common ones most often: each byte is the
// lowest of two draws from a space and 26 letters ordered by frequency.
std::string MakeProse(int64_t bytes)
{
    static const char cByFrequency[] = " etaoinshrdlucmfwypvbgkqjxz";
    std::string text(static_cast<size_t>(bytes), ' ');
    uint32_t seed = 4242;
    auto draw = [&] { return ((seed = seed * 1103515245u + 12345u) >> 16) % 27; };
    for (char& c : text) c = cByFrequency[std::min(draw(), draw())];
    return text;
}

// Pattern shapes made of the text's common bytes, found only at the text's end: 4, 16, 64 and
// 300 bytes of the six most common, and a periodic one ("et" repeated, then "a").
std::string MakeCommonPattern(int64_t shape)
{
    if (shape == 4) {
        std::string periodic;
        for (int i = 0; i < 32; ++i) periodic += "et";
        return periodic + "a";
    }
    static const size_t cLengths[] = {4, 16, 64, 300};
    std::string pattern(cLengths[shape], ' ');
    uint32_t seed = 99 + static_cast<uint32_t>(shape);
    for (char& c : pattern) c = " etaoi"[((seed = seed * 1103515245u + 12345u) >> 16) % 6];
    return pattern;
}

std::string MakeCommonText(const benchmark::State& state)
{
    std::string text = MakeProse(state.range(0));
    const std::string pattern = MakeCommonPattern(state.range(1));
    text.replace(text.size() - pattern.size(), pattern.size(), pattern);
    return text;
}

void BM_BufferFindCommon_Ours(benchmark::State& state)
{
    const std::string in = MakeCommonText(state);
    const std::string p = MakeCommonPattern(state.range(1));
    const GBuffer text(reinterpret_cast<const unsigned char*>(in.data()), static_cast<int32_t>(in.size()));
    const GBuffer pattern(reinterpret_cast<const unsigned char*>(p.data()), static_cast<int32_t>(p.size()));
    for (auto _ : state) benchmark::DoNotOptimize(text.FindSubBuffer(pattern, 0, false));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_BufferFindCommon_Peer(benchmark::State& state)
{
    const std::string text = MakeCommonText(state);
    const std::string pattern = MakeCommonPattern(state.range(1));
    for (auto _ : state) benchmark::DoNotOptimize(memmem(text.data(), text.size(), pattern.data(), pattern.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Arguments: the text's size, the pattern's shape (0-3: 4 to 300 bytes, 4: periodic).
BENCHMARK(BM_BufferFindCommon_Ours)->ArgsProduct({{1 << 16, 1 << 20}, {0, 1, 2, 3, 4}});
BENCHMARK(BM_BufferFindCommon_Peer)->ArgsProduct({{1 << 16, 1 << 20}, {0, 1, 2, 3, 4}});
BENCHMARK(BM_BufferAppend_Ours)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20);
BENCHMARK(BM_BufferAppend_Peer)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20);
BENCHMARK(BM_BufferFind_Ours)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20);
BENCHMARK(BM_BufferFind_Peer)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20);

} // namespace
