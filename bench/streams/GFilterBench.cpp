// The Flate and run-length filters against qpdf's pipelines and raw zlib over the same data.
// qpdf's headers offer no ASCII85, LZW or predictor pipelines, so those filters have no peer here.
#include "GFlateDecode.h"
#include "GFlateEncode.h"
#include "GMemoryInStream.h"
#include "GRunLengthDecode.h"
#include "GRunLengthEncode.h"

#include <benchmark/benchmark.h>
#include <qpdf/Pl_Discard.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_RunLength.hh>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace {

const int32_t cSize = 4 << 20;
const int32_t cRead = 65536;

/// Text-like bytes with runs, the same for every benchmark.
const GBuffer& Data()
{
    static const GBuffer data = [] {
        GBuffer b;
        b.SetLength(cSize);
        uint32_t x = 1;
        for (int32_t i = 0; i < cSize; ++i) {
            x = x * 1103515245u + 12345u;
            b[i] = static_cast<unsigned char>((x >> 20) % 3 == 0 ? ' ' : 'a' + (x >> 16) % 20);
        }
        return b;
    }();
    return data;
}

GBuffer Deflated(int level)
{
    uLongf n = compressBound(cSize);
    GBuffer out;
    out.SetLength(static_cast<int32_t>(n));
    compress2(out.GetWritePtr(), &n, Data().GetPtr(), cSize, level);
    out.SetLength(static_cast<int32_t>(n));
    return out;
}

int64_t Drain(GInStream& in)
{
    GBuffer out;
    int64_t total = 0;
    int32_t got;
    while ((got = in.Read(out, cRead)) > 0) total += got;
    return total;
}

int64_t ThroughQPDF(Pipeline& first, const GBuffer& input)
{
    for (int32_t at = 0; at < input.GetLength(); at += cRead) {
        const int32_t n = input.GetLength() - at < cRead ? input.GetLength() - at : cRead;
        first.write(input.GetPtr() + at, static_cast<size_t>(n));
    }
    first.finish();
    return input.GetLength();
}

void BM_FlateDecode_Ours(benchmark::State& state)
{
    const GBuffer packed = Deflated(6);
    for (auto _ : state) {
        GMemoryInStream source(packed);
        GFlateDecode decoder(source);
        benchmark::DoNotOptimize(Drain(decoder));
    }
    state.SetBytesProcessed(state.iterations() * cSize);
}

void BM_FlateDecode_Peer(benchmark::State& state)
{
    const GBuffer packed = Deflated(6);
    for (auto _ : state) {
        Pl_Discard sink;
        Pl_Flate inflate("inflate", &sink, Pl_Flate::a_inflate);
        benchmark::DoNotOptimize(ThroughQPDF(inflate, packed));
    }
    state.SetBytesProcessed(state.iterations() * cSize);
}

void BM_FlateDecode_RawZLib(benchmark::State& state)
{
    const GBuffer packed = Deflated(6);
    std::vector<unsigned char> out(cSize);
    for (auto _ : state) {
        uLongf n = cSize;
        benchmark::DoNotOptimize(uncompress(out.data(), &n, packed.GetPtr(), static_cast<uLong>(packed.GetLength())));
    }
    state.SetBytesProcessed(state.iterations() * cSize);
}

void BM_FlateEncode_Ours(benchmark::State& state)
{
    for (auto _ : state) {
        GMemoryInStream source(Data());
        GFlateEncode encoder(source, 6);
        benchmark::DoNotOptimize(Drain(encoder));
    }
    state.SetBytesProcessed(state.iterations() * cSize);
}

void BM_FlateEncode_Peer(benchmark::State& state)
{
    Pl_Flate::setCompressionLevel(6);
    for (auto _ : state) {
        Pl_Discard sink;
        Pl_Flate deflate("deflate", &sink, Pl_Flate::a_deflate);
        benchmark::DoNotOptimize(ThroughQPDF(deflate, Data()));
    }
    state.SetBytesProcessed(state.iterations() * cSize);
}

void BM_FlateEncode_RawZLib(benchmark::State& state)
{
    std::vector<unsigned char> out(compressBound(cSize));
    for (auto _ : state) {
        uLongf n = static_cast<uLongf>(out.size());
        benchmark::DoNotOptimize(compress2(out.data(), &n, Data().GetPtr(), cSize, 6));
    }
    state.SetBytesProcessed(state.iterations() * cSize);
}

GBuffer RunLengthCoded()
{
    GMemoryInStream source(Data());
    GRunLengthEncode encoder(source);
    GBuffer all, out;
    while (encoder.Read(out, cRead) > 0) all += out;
    return all;
}

void BM_RunLengthDecode_Ours(benchmark::State& state)
{
    const GBuffer coded = RunLengthCoded();
    for (auto _ : state) {
        GMemoryInStream source(coded);
        GRunLengthDecode decoder(source);
        benchmark::DoNotOptimize(Drain(decoder));
    }
    state.SetBytesProcessed(state.iterations() * cSize);
}

void BM_RunLengthDecode_Peer(benchmark::State& state)
{
    const GBuffer coded = RunLengthCoded();
    for (auto _ : state) {
        Pl_Discard sink;
        Pl_RunLength decoder("decode", &sink, Pl_RunLength::a_decode);
        benchmark::DoNotOptimize(ThroughQPDF(decoder, coded));
    }
    state.SetBytesProcessed(state.iterations() * cSize);
}

void BM_RunLengthEncode_Ours(benchmark::State& state)
{
    for (auto _ : state) {
        GMemoryInStream source(Data());
        GRunLengthEncode encoder(source);
        benchmark::DoNotOptimize(Drain(encoder));
    }
    state.SetBytesProcessed(state.iterations() * cSize);
}

void BM_RunLengthEncode_Peer(benchmark::State& state)
{
    for (auto _ : state) {
        Pl_Discard sink;
        Pl_RunLength encoder("encode", &sink, Pl_RunLength::a_encode);
        benchmark::DoNotOptimize(ThroughQPDF(encoder, Data()));
    }
    state.SetBytesProcessed(state.iterations() * cSize);
}

} // namespace

BENCHMARK(BM_FlateDecode_Ours);
BENCHMARK(BM_FlateDecode_Peer);
BENCHMARK(BM_FlateDecode_RawZLib);
BENCHMARK(BM_FlateEncode_Ours);
BENCHMARK(BM_FlateEncode_Peer);
BENCHMARK(BM_FlateEncode_RawZLib);
BENCHMARK(BM_RunLengthDecode_Ours);
BENCHMARK(BM_RunLengthDecode_Peer);
BENCHMARK(BM_RunLengthEncode_Ours);
BENCHMARK(BM_RunLengthEncode_Peer);
