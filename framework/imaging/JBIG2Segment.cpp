// framework/imaging/JBIG2Segment.cpp
#include "JBIG2Segment.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace {

// Makes, sizes and draws one-bit bitmaps whose memory is paid for from a shared budget. Create
// checks the size against the limits, takes the cost and then allocates; the destructor gives back
// what mCharged recorded, and Expand raises that charge as it adds rows. Combine draws byte by
// byte, with FetchByte lining the source bits up with the destination bytes, and GetSlice is a
// Create followed by a Combine at a negative offset. The pixel limit belongs to the whole process,
// so it is atomic.
std::atomic<uint64_t> gMaxPixels{JBIG2Bitmap::kMaxPixels};

// Eight source bits from bit s on (s may lie before or after the row: those bits are 0).
uint8_t FetchByte(const uint8_t* row, uint32_t line, int64_t s)
{
    // Rounds towards minus infinity so that shift stays within 0 to 7: s = -3 gives index -1 and
    // shift 5, hence three zero bits followed by the row's first five pixels.
    const int64_t index = s >= 0 ? s / 8 : -((-s + 7) / 8);
    const int shift = int(s - index * 8);
    const uint32_t hi = index >= 0 && index < line ? row[index] : 0;
    const uint32_t lo = index + 1 >= 0 && index + 1 < line ? row[index + 1] : 0;
    return uint8_t((hi << shift) | (lo >> (8 - shift)));
}

} // namespace

uint64_t JBIG2Bitmap::SetMaxPixels(uint64_t pixels)
{
    return gMaxPixels.exchange(std::min(pixels, kMaxPixels));
}

bool JBIG2Bitmap::SizeAllowed(uint64_t width, uint64_t height)
{
    if (width == 0 || height == 0) return width <= kMaxSide && height <= kMaxSide;
    // Both sides are checked before the multiplication, so the product is at most 2^48 and cannot
    // overflow.
    return width <= kMaxSide && height <= kMaxSide && width * height <= gMaxPixels.load();
}

JBIG2Bitmap::JBIG2Bitmap(uint32_t number, uint32_t width, uint32_t height)
    : JBIG2Segment(number), mWidth(width), mHeight(height), mLine((width + 7) / 8),
      mData(size_t(mLine) * height, 0)
{
}

JBIG2Bitmap* JBIG2Bitmap::Create(uint32_t number, uint32_t width, uint32_t height, std::shared_ptr<JBIG2Budget> budget)
{
    if (!SizeAllowed(width, height)) return nullptr;
    const uint64_t cost = uint64_t((width + 7) / 8) * height * 8 + kBitmapSamples;
    if (budget && !budget->Take(cost)) return nullptr;
    try {
        JBIG2Bitmap* bitmap = new JBIG2Bitmap(number, width, height);
        bitmap->mBudget = std::move(budget);
        bitmap->mCharged = cost;
        return bitmap;
    } catch (const std::bad_alloc&) {
        // The allocation threw before the move above was reached, so budget still holds the
        // pointer, and no destructor will run to give the cost back.
        if (budget) budget->Give(cost);
        return nullptr;
    }
}

JBIG2Bitmap::~JBIG2Bitmap()
{
    if (mBudget) mBudget->Give(mCharged);
}

void JBIG2Bitmap::Fill(int pixel)
{
    std::fill(mData.begin(), mData.end(), pixel ? 0xFF : 0x00);
}

void JBIG2Bitmap::Combine(const JBIG2Bitmap& source, int64_t x, int64_t y, uint32_t op)
{
    if (op > 4) return;
    const int64_t x0 = std::max<int64_t>(x, 0);
    const int64_t x1 = std::min<int64_t>(x + source.mWidth, mWidth);
    if (x0 >= x1) return;
    const int64_t y0 = std::max<int64_t>(y, 0);
    const int64_t y1 = std::min<int64_t>(y + source.mHeight, mHeight);
    for (int64_t dy = y0; dy < y1; ++dy) {
        const uint8_t* src = source.GetRow(uint32_t(dy - y));
        uint8_t* dst = GetRow(uint32_t(dy));
        for (int64_t i = x0 >> 3; i <= (x1 - 1) >> 3; ++i) {
            const int64_t first = std::max(x0, i * 8) - i * 8;
            const int64_t last = std::min(x1, i * 8 + 8) - i * 8;
            // Bits first to last - 1 of this byte are drawn and the others keep d: columns 3 to 5
            // give 0x1F & 0xFC = 0x1C. This also keeps the source's padding bits out.
            const uint8_t mask = uint8_t((0xFF >> first) & (0xFF << (8 - last)));
            const uint8_t s = FetchByte(src, source.mLine, i * 8 - x);
            const uint8_t d = dst[i];
            uint8_t r = 0;
            switch (op) {
            case 0: r = d | s; break;
            case 1: r = d & s; break;
            case 2: r = d ^ s; break;
            case 3: r = uint8_t(~(d ^ s)); break;
            default: r = s; break;
            }
            dst[i] = uint8_t((d & ~mask) | (r & mask));
        }
    }
}

JBIG2Bitmap* JBIG2Bitmap::GetSlice(int64_t x, int64_t y, uint32_t width, uint32_t height) const
{
    JBIG2Bitmap* slice = Create(0, width, height, mBudget);
    // With the source's top left at (-x, -y), its pixel (x, y) lands on the slice's origin.
    if (slice) slice->Combine(*this, -x, -y, 4);
    return slice;
}

bool JBIG2Bitmap::Expand(uint32_t newHeight, int pixel)
{
    if (newHeight <= mHeight) return true;
    if (!SizeAllowed(mWidth, newHeight)) return false;
    // Only the added rows are charged, before the vector grows, so a refusal leaves the bitmap as
    // it was.
    const uint64_t added = Cost(newHeight) - Cost(mHeight);
    if (mBudget && !mBudget->Take(added)) return false;
    try {
        mData.resize(size_t(mLine) * newHeight, pixel ? 0xFF : 0x00);
    } catch (const std::bad_alloc&) {
        if (mBudget) mBudget->Give(added);
        return false;
    }
    mCharged += added;
    mHeight = newHeight;
    return true;
}

void JBIG2Bitmap::Truncate(uint32_t height)
{
    if (height >= mHeight) return;
    // The rows' memory stays with the vector, and so does their share of the budget.
    mHeight = height;
    mData.resize(size_t(mLine) * height);
}
