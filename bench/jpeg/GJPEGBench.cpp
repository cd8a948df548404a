// Decoding and encoding an 8-bit RGB 4000 x 3000 image (12 megapixels) through the DCT filters,
// read from memory and delivered in pieces of 64 KB, against libjpeg-turbo's own calls on the
// same bytes: a memory source or destination, and one row at a time, as a plain program does.
#include "GBenchImage.h"
#include "GBuffer.h"
#include "GDCTDecode.h"
#include "GDCTEncode.h"
#include "GMemoryInStream.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace {

constexpr int32_t cWidth = 4000;
constexpr int32_t cHeight = 3000;
// Given to both encoders, so that they quantise for the same setting and their times can be
// compared.
constexpr int32_t cQuality = 85;

// The picture is built on the first call and kept for the rest of the process. The encode
// benchmarks call this ahead of their loops, so computing its 4000 * 3000 * 3 = 36,000,000 bytes
// is not timed.
const GBuffer& Image()
{
    static const GBuffer image = WavesImage(cWidth, cHeight);
    return image;
}

// Both decode benchmarks read this one stream, which the filter's own encoder makes. A change to
// GDCTEncode therefore changes the input of the peer as well, and decode times from before and
// after it are not comparable.
const GBuffer& Encoded()
{
    static const GBuffer jpeg = [] {
        GMemoryInStream source(Image());
        GDCTEncode encode(source, cWidth, cHeight, 3, GDCTEnums::cAutomatic, cQuality);
        GBuffer all, piece;
        while (encode.Read(piece, 1 << 20) > 0) all += piece;
        return all;
    }();
    return jpeg;
}

// Pulls the filter in pieces of at most 65536 bytes until Read gives zero or less. The summed
// length goes to DoNotOptimize in the callers, which keeps the work from being dropped.
int64_t Drain(GInStream& filter)
{
    GBuffer piece;
    int64_t total = 0;
    while (filter.Read(piece, 65536) > 0) total += piece.GetLength();
    return total;
}

void DecodeOurs(benchmark::State& state)
{
    const GBuffer& jpeg = Encoded();
    for (auto _ : state) {
        // The filter reads from the source, so the source is declared first and destroyed last.
        // Both are made anew in each iteration, as a drained pair has nothing left to deliver, and
        // their set-up is part of the time.
        GMemoryInStream source(jpeg);
        GDCTDecode decode(source, GDCTEnums::cAutomatic);
        benchmark::DoNotOptimize(Drain(decode));
    }
    // Items are pixels, 12,000,000 per iteration. The iteration count is 64 bits wide and comes
    // first, so the product is too; in 32 bits it would overflow from 179 iterations on.
    state.SetItemsProcessed(state.iterations() * cWidth * cHeight);
}

void DecodePeer(benchmark::State& state)
{
    const GBuffer& jpeg = Encoded();
    GBuffer row;
    // One row of 4000 * 3 = 12000 bytes, reused for each scanline; the stream must decode to
    // cWidth pixels of three components to fit it.
    row.SetLength(cWidth * 3);
    for (auto _ : state) {
        jpeg_decompress_struct info;
        jpeg_error_mgr error;
        // The error manager has to be in place before jpeg_create_decompress, which may already
        // report through it. The standard one ends the process on a fatal error, so the calls
        // below need no checks.
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, jpeg.GetRawData(), static_cast<unsigned long>(jpeg.GetLength()));
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        int64_t total = 0;
        while (info.output_scanline < info.output_height) {
            JSAMPROW pointer = row.GetWritePtr();
            // The call returns the number of rows it delivered and advances output_scanline, which
            // ends the loop. One row adds 1 * 4000 * 3 = 12000, the whole image 36,000,000.
            total += jpeg_read_scanlines(&info, &pointer, 1) * cWidth * 3;
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * cWidth * cHeight);
}

void EncodeOurs(benchmark::State& state)
{
    const GBuffer& image = Image();
    for (auto _ : state) {
        GMemoryInStream source(image);
        GDCTEncode encode(source, cWidth, cHeight, 3, GDCTEnums::cAutomatic, cQuality);
        benchmark::DoNotOptimize(Drain(encode));
    }
    state.SetItemsProcessed(state.iterations() * cWidth * cHeight);
}

void EncodePeer(benchmark::State& state)
{
    const GBuffer& image = Image();
    for (auto _ : state) {
        jpeg_compress_struct info;
        jpeg_error_mgr error;
        info.err = jpeg_std_error(&error);
        jpeg_create_compress(&info);
        // A null pointer and a zero size make jpeg_mem_dest allocate the buffer and enlarge it as
        // needed. It belongs to the caller afterwards, hence the free at the end of the iteration.
        unsigned char* out = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&info, &out, &size);
        info.image_width = cWidth;
        info.image_height = cHeight;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        // Needs in_color_space to be set already, and resets the other parameters, so the marker
        // flags and the quality must follow it.
        jpeg_set_defaults(&info);
        info.write_Adobe_marker = TRUE;
        info.write_JFIF_header = FALSE;
        // TRUE keeps the quantisation table entries within 1 to 255, as baseline JPEG requires.
        jpeg_set_quality(&info, cQuality, TRUE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            // JSAMPROW is not const, but the compressor only reads the row. jpeg_write_scanlines
            // advances next_scanline, so row 2 starts at byte 2 * 12000 = 24000.
            JSAMPROW pointer = const_cast<unsigned char*>(image.GetRawData()) + info.next_scanline * cWidth * 3;
            jpeg_write_scanlines(&info, &pointer, 1);
        }
        // Writes out what is still buffered and sets out and size to their final values, so size
        // is read only after it.
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        benchmark::DoNotOptimize(size);
        std::free(out);
    }
    state.SetItemsProcessed(state.iterations() * cWidth * cHeight);
}

} // namespace

static void BM_JPEGDecode_Ours(benchmark::State& s) { DecodeOurs(s); }
static void BM_JPEGDecode_Peer(benchmark::State& s) { DecodePeer(s); }
static void BM_JPEGEncode_Ours(benchmark::State& s) { EncodeOurs(s); }
static void BM_JPEGEncode_Peer(benchmark::State& s) { EncodePeer(s); }
BENCHMARK(BM_JPEGDecode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JPEGDecode_Peer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JPEGEncode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JPEGEncode_Peer)->Unit(benchmark::kMillisecond);
