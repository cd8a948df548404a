// Decodes each input, as one embedded page stream, with jbig2dec's library and with ours; when
// both decode it without a complaint (a warning there, damage here), the pages must be the same.
// Known differences are left out: jbig2dec ends a striped page at its last region, where ours
// takes the height its end-of-stripe segments give (only jbig2dec's rows are compared); it
// refines against the whole page, not the page's rectangle under the region (only a region
// covering the page is compared); and it leaves a segment whose data is cut short undecoded,
// waiting for more, where ours decodes what there is; and of two pages in one stream it gives
// the first where ours gives the last (such streams are not compared). A halftone region
// whose default pixel is 1 must start all black; jbig2dec fills it with bytes of value 1, so
// that only every eighth pixel starts black. A Huffman-coded text region with refinement
// carries its refinement AT pixels and codes each refinement in arithmetic data of its own
// after BMSIZE; jbig2dec reads no AT pixels there and decodes the refinements from the
// region's first coded byte (such streams are not compared). An intermediate halftone region
// only keeps its bitmap for a refinement region to use; jbig2dec draws it on the page (such
// streams are not compared).
#include "JBIG2FuzzSupport.h"
#include "JBIG2Stream.h"

#include <cstdlib>
#include <cstring>

extern "C" {
#include <jbig2.h>
}

namespace {

// jbig2dec's memory, capped so that a huge page is refused there as it is here.
struct CappedAllocator {
    Jbig2Allocator base;
    size_t used;
};
constexpr size_t kCap = size_t(256) << 20;
constexpr uint64_t kPixels = uint64_t(1) << 20;
constexpr uint32_t kSymbols = 1u << 16;

void* Alloc(Jbig2Allocator* a, size_t size)
{
    auto* c = reinterpret_cast<CappedAllocator*>(a);
    if (size > kCap - c->used) return nullptr;
    auto* p = static_cast<size_t*>(std::malloc(size + 16));
    if (!p) return nullptr;
    *p = size;
    c->used += size;
    return reinterpret_cast<char*>(p) + 16;
}

void Free(Jbig2Allocator* a, void* p)
{
    if (!p) return;
    auto* c = reinterpret_cast<CappedAllocator*>(a);
    auto* block = reinterpret_cast<size_t*>(static_cast<char*>(p) - 16);
    c->used -= *block;
    std::free(block);
}

void* Realloc(Jbig2Allocator* a, void* p, size_t size)
{
    if (!p) return Alloc(a, size);
    const size_t old = *reinterpret_cast<size_t*>(static_cast<char*>(p) - 16);
    void* q = Alloc(a, size);
    if (!q) return nullptr;
    std::memcpy(q, p, old < size ? old : size);
    Free(a, p);
    return q;
}

void OnMessage(void* data, const char*, Jbig2Severity severity, uint32_t)
{
    if (severity == JBIG2_SEVERITY_WARNING || severity == JBIG2_SEVERITY_FATAL) *static_cast<bool*>(data) = true;
}

uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// False for streams with a segment cut short or a refinement region without a reference that
// does not cover the page exactly.
bool Comparable(const uint8_t* data, size_t size)
{
    size_t p = 0;
    uint32_t pageWidth = 0, pageHeight = 0, pages = 0;
    while (p + 6 <= size) {
        const uint32_t number = U32(data + p);
        const uint8_t type = data[p + 4] & 0x3F;
        const bool longPage = data[p + 4] & 0x40;
        uint32_t count = data[p + 5] >> 5;
        p += 6;
        if (count == 7) {
            if (p + 3 > size) return true;
            count = U32(data + p - 1) & 0x1FFFFFFF;
            p += 3 + (count + 8) / 8;
        }
        p += size_t(count) * (number <= 256 ? 1 : number <= 65536 ? 2 : 4) + (longPage ? 4 : 1);
        if (p + 4 > size) return true;
        uint32_t length = U32(data + p);
        p += 4;
        if (type == 48 && p + 8 <= size) pageWidth = U32(data + p), pageHeight = U32(data + p + 4);
        // A second page: jbig2dec gives the first, ours the last.
        if (type == 48 && ++pages > 1) return false;
        if ((type == 40 || type == 42 || type == 43) && count == 0 && p + 16 <= size &&
            (U32(data + p) != pageWidth || U32(data + p + 4) != pageHeight || U32(data + p + 8) != 0 ||
             U32(data + p + 12) != 0))
            return false;
        if ((type == 20 || type == 22 || type == 23) && p + 18 <= size && (data[p + 17] & 0x80)) return false;
        // An intermediate halftone region is kept for a refinement; jbig2dec draws it on the page.
        if (type == 20) return false;
        if ((type == 4 || type == 6 || type == 7) && p + 19 <= size && (data[p + 18] & 3) == 3) return false;
        // Pages and regions past our limit end our page where jbig2dec goes on.
        const bool region = type == 4 || type == 6 || type == 7 || (type >= 20 && type <= 23 && type != 21) ||
                            type == 36 || type == 38 || type == 39 || type == 40 || type == 42 || type == 43;
        if ((region || type == 48) && p + 8 <= size) {
            const uint64_t w = U32(data + p), h = U32(data + p + 4);
            if (w * (h == 0xFFFFFFFFu ? 0x8000 : h) > kPixels) return false;
        }
        // So are dictionaries, grids and symbol counts past it, which jbig2dec takes its time over.
        if (type == 16 && p + 7 <= size && (uint64_t(U32(data + p + 3)) + 1) * data[p + 1] * data[p + 2] > kPixels)
            return false;
        if ((type == 20 || type == 22 || type == 23) && p + 26 <= size &&
            uint64_t(U32(data + p + 18)) * U32(data + p + 22) > kPixels)
            return false;
        if (type == 0 && p + 2 + 16 + 8 <= size) {
            const size_t at = (data[p + 1] & 1) ? 0 : ((data[p] >> 2) & 3) == 0 ? 8 : 2;
            const size_t rat = (data[p + 1] & 2) && !(data[p] & 0x10) ? 4 : 0;
            if (p + 2 + at + rat + 8 <= size && U32(data + p + 2 + at + rat + 4) > kSymbols) return false;
        }
        if ((type == 4 || type == 6 || type == 7) && p + 17 + 2 + 2 + 4 + 4 <= size) {
            const uint32_t flags = uint32_t(data[p + 17]) << 8 | data[p + 18];
            const size_t at = (flags & 2) && !(flags & 0x8000) ? 4 : 0;
            const size_t q = p + 19 + ((flags & 1) ? 2 : 0) + at;
            if (q + 4 <= size && U32(data + q) > kSymbols) return false;
        }
        // An immediate generic region of unknown length ends with its end marker and row count.
        if (length == 0xFFFFFFFFu && (type == 38 || type == 39) && p + 18 <= size) {
            const bool mmr = data[p + 17] & 1;
            const uint8_t end = mmr ? 0x00 : 0xAC, before = mmr ? 0x00 : 0xFF;
            size_t q = p + 18 + (mmr ? 0 : (data[p + 17] & 6) == 0 ? 8 : 2) + 1;
            while (q < size && !(data[q] == end && data[q - 1] == before)) ++q;
            if (q + 4 >= size) return true;
            length = uint32_t(q + 5 - p);
        }
        if (length == 0xFFFFFFFFu) return true;
        if (length > size - p) return false;
        p += length;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Pages of a million pixels show every path; larger ones only take longer.
    JBIG2Bitmap::SetMaxPixels(kPixels);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Ours runs on every input: whatever is compared, it must end, within its limits.
    JBIG2Stream decoder(new JBIG2FuzzInput(data, size), nullptr);
    decoder.Restart();
    const JBIG2Bitmap* ours = decoder.GetPage();
    // Damaged data (a malformed MMR row above all) is decoded each its own way, so nothing is
    // compared, and jbig2dec is not run: ours drops a bitmap past its limit or a region whose
    // data ran out, where jbig2dec decodes on without a bound, reading 0xFF past the end (a text
    // region refining symbols into bitmaps of billions of pixels took it minutes).
    if (decoder.IsDamaged() || !Comparable(data, size)) return 0;
    CappedAllocator allocator{{Alloc, Free, Realloc}, 0};
    bool complained = false;
    Jbig2Ctx* ctx = jbig2_ctx_new(&allocator.base, JBIG2_OPTIONS_EMBEDDED, nullptr, OnMessage, &complained);
    if (!ctx) return 0;
    Jbig2Image* theirs = nullptr;
    if (jbig2_data_in(ctx, data, size) == 0 && jbig2_complete_page(ctx) == 0) theirs = jbig2_page_out(ctx);
    if (theirs && !complained) {
        if (!ours || ours->GetWidth() != theirs->width || ours->GetHeight() < theirs->height) abort();
        for (uint32_t y = 0; y < theirs->height; ++y)
            for (uint32_t x = 0; x < theirs->width; ++x)
                if (ours->GetPixel(x, y) != ((theirs->data[size_t(y) * theirs->stride + x / 8] >> (7 - x % 8)) & 1))
                    abort();
    }
    if (theirs) jbig2_release_page(ctx, theirs);
    jbig2_ctx_free(ctx);
    return 0;
}
