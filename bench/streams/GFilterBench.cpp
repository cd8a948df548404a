// The stream filters against qpdf's pipelines and raw zlib over the same data. qpdf installs no
// headers of its ASCII85, LZW and predictor pipelines, so those run as qpdf runs them when it reads
// a PDF: a stream object with the filter and its parameters, piped into a sink.
#include "GASCII85Decode.h"
#include "GASCII85Encode.h"
#include "GFlateDecode.h"
#include "GFlateEncode.h"
#include "GLZWDecode.h"
#include "GLZWTestEncoder.h"
#include "GMemoryInStream.h"
#include "GPNGPredictor.h"
#include "GRunLengthDecode.h"
#include "GRunLengthEncode.h"
#include "GTIFFPredictor.h"

#include <benchmark/benchmark.h>
#include <qpdf/Pl_Count.hh>
#include <qpdf/Pl_Discard.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_RunLength.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <zlib.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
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

int64_t Drain(GInStream& in, int32_t step = cRead)
{
    GBuffer out;
    int64_t total = 0;
    int32_t got;
    while ((got = in.Read(out, step)) > 0) total += got;
    return total;
}

/// A stream object of an empty PDF holding coded data, decoded by qpdf on each Decode.
class GQPDFStream
{
public:
    GQPDFStream(const GBuffer& coded, const char* filter, const char* parameters)
    {
        mPDF.emptyPDF();
        mStream = QPDFObjectHandle::newStream(&mPDF);
        mStream.replaceStreamData(
            std::string(reinterpret_cast<const char*>(coded.GetPtr()), static_cast<size_t>(coded.GetLength())),
            QPDFObjectHandle::newName(filter), QPDFObjectHandle::parse(parameters));
    }

    int64_t Decode()
    {
        Pl_Discard sink;
        Pl_Count count("count", &sink);
        if (!mStream.pipeStreamData(&count, 0, qpdf_dl_all)) return -1;
        return count.getCount();
    }

private:
    QPDF mPDF;
    QPDFObjectHandle mStream;
};

/// Both sides must decode the whole data, or the figures compare different work.
void CheckDecoded(benchmark::State& state, int64_t decoded, int64_t expected)
{
    if (decoded != expected) state.SkipWithError("decoded a different length");
}

// The filters read their sources in pieces of this size.
const int32_t cFlateChunk = 102400;

int64_t ThroughQPDF(Pipeline& first, const GBuffer& input, int32_t piece = cRead)
{
    for (int32_t at = 0; at < input.GetLength(); at += piece) {
        const int32_t n = input.GetLength() - at < piece ? input.GetLength() - at : piece;
        first.write(input.GetPtr() + at, static_cast<size_t>(n));
    }
    first.finish();
    return input.GetLength();
}

// Read in pieces of the argument's size: zlib's cost per call (its window update, its slow path near
// the end of the output) shows in short reads, which the raw loop pays per read and our decoder
// per piece it inflates ahead of them.
void BM_FlateDecode_Ours(benchmark::State& state)
{
    const GBuffer packed = Deflated(6);
    const int32_t step = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        GMemoryInStream source(packed);
        GFlateDecode decoder(source);
        CheckDecoded(state, Drain(decoder, step), cSize);
    }
    state.SetBytesProcessed(state.iterations() * cSize);
}

void BM_FlateDecode_Peer(benchmark::State& state)
{
    const GBuffer packed = Deflated(6);
    for (auto _ : state) {
        Pl_Discard sink;
        Pl_Flate inflate("inflate", &sink, Pl_Flate::a_inflate);
        // The input in the pieces that our decoder takes from a memory source: one of 102400
        // bytes, then the rest.
        inflate.write(packed.GetPtr(), static_cast<size_t>(cFlateChunk));
        inflate.write(packed.GetPtr() + cFlateChunk, static_cast<size_t>(packed.GetLength() - cFlateChunk));
        inflate.finish();
        benchmark::DoNotOptimize(sink);
    }
    state.SetBytesProcessed(state.iterations() * cSize);
}

// zlib's own streaming loop, as the filters drive it: the source read straight from the data, in
// pieces of the filters' 102400 bytes (the decoder: one such piece, then the rest), and the output
// in pieces of the argument's size into one reused buffer.

int64_t ZLibStream(z_stream& z, const GBuffer& input, int32_t step, bool deflating)
{
    // Not zero-filled: the filters' buffers are not either.
    const std::unique_ptr<unsigned char[]> out(new unsigned char[static_cast<size_t>(step)]);
    const unsigned char* next = input.GetPtr();
    const unsigned char* const end = next + input.GetLength();
    int64_t total = 0;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        z.next_out = out.get();
        z.avail_out = static_cast<uInt>(step);
        while (z.avail_out > 0 && result != Z_STREAM_END) {
            if (z.avail_in == 0 && next < end) {
                const int32_t piece = deflating || next == input.GetPtr() ? cFlateChunk : INT32_MAX;
                const int32_t n = end - next < piece ? static_cast<int32_t>(end - next) : piece;
                z.next_in = const_cast<unsigned char*>(next);
                z.avail_in = static_cast<uInt>(n);
                next += n;
            }
            result = deflating ? deflate(&z, next == end ? Z_FINISH : Z_NO_FLUSH) : inflate(&z, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END) return -1;
        }
        total += step - static_cast<int32_t>(z.avail_out);
        benchmark::DoNotOptimize(out.get());
    }
    return total;
}

void BM_FlateDecode_RawZLib(benchmark::State& state)
{
    const GBuffer packed = Deflated(6);
    const int32_t step = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        z_stream z = {};
        inflateInit(&z);
        CheckDecoded(state, ZLibStream(z, packed, step, false), cSize);
        inflateEnd(&z);
    }
    state.SetBytesProcessed(state.iterations() * cSize);
}

// One call over all of the data: what no stream can do, shown for the cost of streaming itself.
void BM_FlateDecode_ZLibOneShot(benchmark::State& state)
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
    const int32_t step = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        GMemoryInStream source(Data());
        GFlateEncode encoder(source, 6);
        benchmark::DoNotOptimize(Drain(encoder, step));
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
    const int32_t step = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        z_stream z = {};
        deflateInit(&z, 6);
        benchmark::DoNotOptimize(ZLibStream(z, Data(), step, true));
        deflateEnd(&z);
    }
    state.SetBytesProcessed(state.iterations() * cSize);
}

void BM_FlateEncode_ZLibOneShot(benchmark::State& state)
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

GBuffer Encoded(GInStream& encoder)
{
    GBuffer all, out;
    while (encoder.Read(out, cRead) > 0) all += out;
    return all;
}

void BM_ASCII85Decode_Ours(benchmark::State& state)
{
    GMemoryInStream plain(Data());
    GASCII85Encode encoder(plain);
    const GBuffer coded = Encoded(encoder);
    for (auto _ : state) {
        GMemoryInStream source(coded);
        GASCII85Decode decoder(source);
        CheckDecoded(state, Drain(decoder), cSize);
    }
    state.SetBytesProcessed(state.iterations() * cSize);
}

void BM_ASCII85Decode_Peer(benchmark::State& state)
{
    GMemoryInStream plain(Data());
    GASCII85Encode encoder(plain);
    GQPDFStream stream(Encoded(encoder), "/ASCII85Decode", "null");
    for (auto _ : state) CheckDecoded(state, stream.Decode(), cSize);
    state.SetBytesProcessed(state.iterations() * cSize);
}

void BM_LZWDecode_Ours(benchmark::State& state)
{
    const GBuffer coded = LZWTestEncode(Data(), true);
    for (auto _ : state) {
        GMemoryInStream source(coded);
        GLZWDecode decoder(source, true);
        CheckDecoded(state, Drain(decoder), cSize);
    }
    state.SetBytesProcessed(state.iterations() * cSize);
}

void BM_LZWDecode_Peer(benchmark::State& state)
{
    GQPDFStream stream(LZWTestEncode(Data(), true), "/LZWDecode", "null");
    for (auto _ : state) CheckDecoded(state, stream.Decode(), cSize);
    state.SetBytesProcessed(state.iterations() * cSize);
}

// 8-bit RGB rows; the predicted rows are deflated at level 0, so that zlib only copies them and
// the predictor's work is what the pair compares.
const int32_t cColumns = 1024;
const int32_t cColours = 3;
const int32_t cImageSize = cSize / (cColumns * cColours) * (cColumns * cColours);

GBuffer Stored(GInStream& rows)
{
    const GBuffer predicted = Encoded(rows);
    GMemoryInStream source(predicted);
    GFlateEncode encoder(source, 0);
    return Encoded(encoder);
}

GBuffer Image() { return GBuffer(Data().GetPtr(), cImageSize); }

/// PNG rows all with the tag of the argument (2 Up, 4 Paeth), read as PDF's predictor 15 reads them.
GBuffer PNGCoded(int64_t tag)
{
    const GBuffer image = Image();
    GMemoryInStream source(image);
    if (tag == 2) {
        GPNGUpEncode rows(source, cColumns, cColours, 8);
        return Stored(rows);
    }
    GPNGPaethEncode rows(source, cColumns, cColours, 8);
    return Stored(rows);
}

/// Inflating then undoing the predictor, as a PDF reader chains the two filters.
template <class Decoder>
void PredictorDecodeOurs(benchmark::State& state, const GBuffer& coded)
{
    for (auto _ : state) {
        GMemoryInStream source(coded);
        Decoder decoder(new GFlateDecode(source), cColumns, cColours, 8);
        CheckDecoded(state, Drain(decoder), cImageSize);
    }
    state.SetBytesProcessed(state.iterations() * cImageSize);
}

void BM_PNGPredictorDecode_Ours(benchmark::State& state)
{
    PredictorDecodeOurs<GPNGOptiDecode>(state, PNGCoded(state.range(0)));
}

void BM_PNGPredictorDecode_Peer(benchmark::State& state)
{
    GQPDFStream stream(PNGCoded(state.range(0)), "/FlateDecode",
                       "<< /Predictor 15 /Columns 1024 /Colors 3 /BitsPerComponent 8 >>");
    for (auto _ : state) CheckDecoded(state, stream.Decode(), cImageSize);
    state.SetBytesProcessed(state.iterations() * cImageSize);
}

GBuffer TIFFCoded()
{
    const GBuffer image = Image();
    GMemoryInStream source(image);
    GTIFFPred2Encode rows(source, cColumns, cColours, 8);
    return Stored(rows);
}

void BM_TIFFPredictorDecode_Ours(benchmark::State& state) { PredictorDecodeOurs<GTIFFPred2Decode>(state, TIFFCoded()); }

void BM_TIFFPredictorDecode_Peer(benchmark::State& state)
{
    GQPDFStream stream(TIFFCoded(), "/FlateDecode", "<< /Predictor 2 /Columns 1024 /Colors 3 /BitsPerComponent 8 >>");
    for (auto _ : state) CheckDecoded(state, stream.Decode(), cImageSize);
    state.SetBytesProcessed(state.iterations() * cImageSize);
}

} // namespace

// Flate in reads of 4 KB, 64 KB and 1 MB against zlib's streaming loop in the same pieces.
BENCHMARK(BM_FlateDecode_Ours)->Arg(4096)->Arg(cRead)->Arg(1 << 20);
BENCHMARK(BM_FlateDecode_RawZLib)->Arg(4096)->Arg(cRead)->Arg(1 << 20);
BENCHMARK(BM_FlateDecode_Peer);
BENCHMARK(BM_FlateDecode_ZLibOneShot);
BENCHMARK(BM_FlateEncode_Ours)->Arg(4096)->Arg(cRead)->Arg(1 << 20);
BENCHMARK(BM_FlateEncode_RawZLib)->Arg(4096)->Arg(cRead)->Arg(1 << 20);
BENCHMARK(BM_FlateEncode_Peer);
BENCHMARK(BM_FlateEncode_ZLibOneShot);
BENCHMARK(BM_RunLengthDecode_Ours);
BENCHMARK(BM_RunLengthDecode_Peer);
BENCHMARK(BM_RunLengthEncode_Ours);
BENCHMARK(BM_RunLengthEncode_Peer);
BENCHMARK(BM_ASCII85Decode_Ours);
BENCHMARK(BM_ASCII85Decode_Peer);
BENCHMARK(BM_LZWDecode_Ours);
BENCHMARK(BM_LZWDecode_Peer);
BENCHMARK(BM_PNGPredictorDecode_Ours)->Arg(2)->Arg(4);
BENCHMARK(BM_PNGPredictorDecode_Peer)->Arg(2)->Arg(4);
BENCHMARK(BM_TIFFPredictorDecode_Ours);
BENCHMARK(BM_TIFFPredictorDecode_Peer);
