// Decoding a 300 dpi A4 fax page (2480 x 3508) of Group 4 data written by libtiff: our
// two-dimensional reader against libtiff's own decoder reading the same data as a strip.
#include "GBuffer.h"
#include "GCCITTEncode.h"
#include "GCCITTParams.h"
#include "GCCITTTwoDDecoder.h"
#include "GMemoryInStream.h"
#include "GMemoryTIFF.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int32_t cWidth = 2480;
constexpr int32_t cHeight = 3508;
constexpr int32_t cRowBytes = (cWidth + 7) / 8;

/// Lines of text: glyphs of random strokes in rows of words, margins and paragraph gaps, so that
/// runs and modes vary as on a scanned letter.
std::vector<uint8_t> PageRows()
{
    std::vector<uint8_t> rows(static_cast<size_t>(cRowBytes) * cHeight, 0);
    std::mt19937 random(11);
    const auto set = [&](int32_t x, int32_t y) {
        rows[static_cast<size_t>(y) * cRowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    };
    for (int32_t line = 200; line + 40 < cHeight - 200; line += (random() % 9 == 0) ? 110 : 55) {
        int32_t x = 180;
        while (x + 30 < cWidth - 180) {
            if (random() % 6 == 0) {
                x += 25;  // a space between words
                continue;
            }
            const int32_t w = 14 + static_cast<int32_t>(random() % 14), h = 24 + static_cast<int32_t>(random() % 14);
            const uint32_t shape = random();
            for (int32_t y = 0; y < h; ++y)
                for (int32_t dx = 0; dx < w; ++dx) {
                    const bool stem = (shape & 1) && dx < 4;
                    const bool bar = (shape & 2) && (y > h / 2 - 2 && y < h / 2 + 2);
                    const bool bowl = (shape & 4) && std::abs((dx - w / 2) * (dx - w / 2) + (y - h / 2) * (y - h / 2) - w * w / 5) < w;
                    const bool speck = random() % 200 == 0;
                    if (stem || bar || bowl || speck) set(x + dx, line + 40 - h + y);
                }
            x += w + 4;
        }
    }
    return rows;
}

const std::vector<uint8_t>& Page()
{
    static const std::vector<uint8_t> data = [] {
        const std::vector<uint8_t> rows = PageRows();
        GBuffer in(rows.data(), static_cast<int32_t>(rows.size()));
        GMemoryInStream source(in);
        GCCITTEncode encoder(source, -1, false, false, cWidth, cHeight, false, true, 0);
        std::vector<uint8_t> out;
        GBuffer piece;
        while (encoder.Read(piece, 65536) > 0) out.insert(out.end(), piece.GetRawData(), piece.GetRawData() + piece.GetLength());
        return out;
    }();
    return data;
}

void BM_FaxG4Page_Ours(benchmark::State& state)
{
    std::vector<uint8_t> row(cRowBytes);
    for (auto _ : state) {
        GCCITTTwoDDecoder decoder(Page(), cWidth, -1, false);
        int32_t good = 0;
        for (int32_t y = 0; y < cHeight; ++y) good += decoder.DecodeRow(row.data()) == GCCITTRowResult::Good;
        if (good != cHeight) state.SkipWithError("rows lost");
        benchmark::DoNotOptimize(row.data());
    }
}

void BM_FaxG4Page_Peer(benchmark::State& state)
{
    GCCITTParams params;
    params.mK = -1;
    params.mColumns = cWidth;
    params.mBlackIs1 = true;
    std::vector<uint8_t> rows(static_cast<size_t>(cRowBytes) * cHeight);
    // The file is made once; each pass decodes its strip anew.
    GMemoryTIFF file("bench");
    GCCITTCoding::ForDecoding(params, false).OpenForDecoding(file, params, Page(), cHeight);
    for (auto _ : state) {
        if (TIFFReadEncodedStrip(file.GetHandle(), 0, rows.data(), static_cast<tmsize_t>(rows.size())) < 0)
            state.SkipWithError("libtiff failed");
        benchmark::DoNotOptimize(rows.data());
    }
}

BENCHMARK(BM_FaxG4Page_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FaxG4Page_Peer)->Unit(benchmark::kMillisecond);

} // namespace
