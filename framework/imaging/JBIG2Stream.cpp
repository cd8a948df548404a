// framework/imaging/JBIG2Stream.cpp
#include "JBIG2Stream.h"

#include <cstring>

namespace {

constexpr uint32_t kUnknownHeight = 0xFFFFFFFFu;
constexpr uint32_t kUnknownLength = 0xFFFFFFFFu;

// The neighbourhood of a generic template: the current row's last n0 pixels, the pixels lo1..hi1
// of the row above and lo2..hi2 of the row above that (relative to x), each at its shift in the
// context, and the bits of the AT pixels. The order of the bits is free; the SLTP contexts are
// the standard's patterns in this order.
struct GenericTemplate {
    int n0;
    int lo1, hi1, shift1;
    int lo2, hi2, shift2;
    int atCount;
    int atBits[4];
    uint32_t sltp;
    uint32_t contextBits;
};

const GenericTemplate kGenericTemplates[4] = {
    {4, -2, 2, 5, -1, 1, 12, 4, {4, 10, 11, 15}, 0x9B25, 16},
    {3, -2, 2, 4, -1, 2, 9, 1, {3}, 0x0795, 13},
    {2, -2, 1, 3, -1, 1, 7, 1, {2}, 0x00E5, 10},
    {4, -3, 1, 5, 0, -1, 0, 1, {4}, 0x0195, 10},
};

// Refinement contexts: template 0 has 13 bits, template 1 has 10.
const uint32_t kRefinementContextBits[2] = {13, 10};
const uint32_t kRefinementSLTP[2] = {0x0100, 0x0040};

bool IsImmediate(uint32_t type)
{
    return (type & 3) != 0;
}

} // namespace

JBIG2Stream::JBIG2Stream(JBIG2StreamInput* data, JBIG2StreamInput* globals) : mData(data), mGlobals(globals)
{
    for (auto& stats : mIntStats) stats.Reset(9);
    if (mGlobals) {
        mGlobals->Rewind();
        mReader.Attach(mGlobals.get());
        ParseSegments(mGlobalSegments);
    }
    mReader.Attach(nullptr);
}

JBIG2Stream::~JBIG2Stream() = default;

void JBIG2Stream::Restart()
{
    mPage.reset();
    mSegments.clear();
    mPageWidth = mPageHeight = 0;
    mPageDefaultPixel = 0;
    mSegmentsSeen = uint32_t(mGlobalSegments.size());
    mOutput = mOutputEnd = 0;
    mDamaged = false;
    if (mData) {
        mData->Rewind();
        mReader.Attach(mData.get());
        ParseSegments(mSegments);
        mReader.Attach(nullptr);
    }
    if (mPage) mOutputEnd = size_t(mPage->GetLineLength()) * mPage->GetHeight();
}

int32_t JBIG2Stream::PeekPageByte()
{
    if (!mPage || mOutput >= mOutputEnd) return -1;
    const uint32_t line = mPage->GetLineLength();
    uint8_t byte = uint8_t(mPage->GetData()[mOutput] ^ 0xFF);
    if (mOutput % line == line - 1 && (mPage->GetWidth() & 7)) byte &= uint8_t(0xFF << (8 - (mPage->GetWidth() & 7)));
    return byte;
}

int32_t JBIG2Stream::GetPageByte()
{
    const int32_t byte = PeekPageByte();
    if (byte >= 0) ++mOutput;
    return byte;
}

bool JBIG2Stream::ReadByte(uint32_t& value)
{
    const int32_t c = mReader.GetByte();
    if (c < 0) return false;
    value = uint32_t(c);
    return true;
}

bool JBIG2Stream::ReadUInt(uint32_t& value, int bytes)
{
    value = 0;
    for (int i = 0; i < bytes; ++i) {
        uint32_t c;
        if (!ReadByte(c)) return false;
        value = (value << 8) | c;
    }
    return true;
}

bool JBIG2Stream::ReadInt8(int8_t& value)
{
    uint32_t c;
    if (!ReadByte(c)) return false;
    value = int8_t(uint8_t(c));
    return true;
}

bool JBIG2Stream::ReadRegionInfo(RegionInfo& info)
{
    uint32_t flags;
    if (!ReadUInt(info.width, 4) || !ReadUInt(info.height, 4) || !ReadUInt(info.x, 4) || !ReadUInt(info.y, 4) ||
        !ReadByte(flags))
        return false;
    info.op = flags & 7;
    return true;
}

bool JBIG2Stream::ReadHeader(Header& header)
{
    uint32_t flags, countByte;
    if (!ReadUInt(header.number, 4) || !ReadByte(flags) || !ReadByte(countByte)) return false;
    header.type = flags & 0x3F;
    uint32_t count = countByte >> 5;
    if (count == 7) {
        uint32_t rest;
        if (!ReadUInt(rest, 3)) return false;
        count = ((countByte << 24) | rest) & 0x1FFFFFFF;
        // Every referred-to segment came before this one; more is damage, not a count to trust.
        if (count > mSegmentsSeen) return false;
        // One retention bit for this segment and one for each referred-to segment.
        for (uint32_t i = 0; i < (count + 8) / 8; ++i) {
            uint32_t skipped;
            if (!ReadByte(skipped)) return false;
        }
    }
    const int refBytes = header.number <= 256 ? 1 : header.number <= 65536 ? 2 : 4;
    header.refs.assign(count, 0);
    for (uint32_t& ref : header.refs)
        if (!ReadUInt(ref, refBytes)) return false;
    uint32_t page;
    if (!ReadUInt(page, (flags & 0x40) ? 4 : 1)) return false;
    return ReadUInt(header.length, 4);
}

void JBIG2Stream::ParseSegments(SegmentList& into)
{
    for (;;) {
        Header header;
        mReader.Unlimit();
        if (!ReadHeader(header)) return;
        ++mSegmentsSeen;
        const bool bounded = header.length != kUnknownLength;
        if (bounded) mReader.Limit(header.length);
        bool goOn = true;
        switch (header.type) {
        case 36: case 38: case 39: goOn = ReadGenericRegion(header, into); break;
        case 40: case 42: case 43: goOn = ReadRefinementRegion(header, into); break;
        case 48: goOn = ReadPageInfo(); break;
        case 50: goOn = ReadEndOfStripe(); break;
        default: break;
        }
        if (!goOn) {
            mDamaged = true;
            return;
        }
        if (bounded) {
            // What a handler left of the segment's data is skipped; the input ending here ends the page.
            while (mReader.GetLeft() > 0)
                if (mReader.GetByte() < 0) {
                    mDamaged = true;
                    return;
                }
        }
    }
}

bool JBIG2Stream::ReadPageInfo()
{
    uint32_t width, height, xres, yres, flags, striping;
    if (!ReadUInt(width, 4) || !ReadUInt(height, 4) || !ReadUInt(xres, 4) || !ReadUInt(yres, 4) ||
        !ReadByte(flags) || !ReadUInt(striping, 2))
        return true;
    const uint32_t current = height == kUnknownHeight ? (striping & 0x7FFF) : height;
    std::unique_ptr<JBIG2Bitmap> page(JBIG2Bitmap::Create(0, width, current));
    if (!page) {
        // A page beyond the limits (or memory) ends the decoding with no page at all.
        mPage.reset();
        return false;
    }
    mPageWidth = width;
    mPageHeight = height;
    mPageDefaultPixel = (flags >> 2) & 1;
    page->Fill(mPageDefaultPixel);
    mPage = std::move(page);
    return true;
}

bool JBIG2Stream::GrowStripedPage(uint64_t height)
{
    if (!mPage || mPageHeight != kUnknownHeight || height <= mPage->GetHeight()) return true;
    return height <= 0xFFFFFFFFu && mPage->Expand(uint32_t(height), mPageDefaultPixel);
}

bool JBIG2Stream::ReadEndOfStripe()
{
    // The stripe ends at that row: a page whose last stripes drew nothing still reaches it.
    uint32_t lastRow;
    if (!ReadUInt(lastRow, 4)) return true;
    return GrowStripedPage(uint64_t(lastRow) + 1);
}

bool JBIG2Stream::DrawRegion(const JBIG2Bitmap& region, const RegionInfo& info)
{
    if (!mPage) return true;
    if (!GrowStripedPage(uint64_t(info.y) + info.height)) return false;
    mPage->Combine(region, info.x, info.y, info.op);
    return true;
}

JBIG2Segment* JBIG2Stream::FindSegment(uint32_t number, SegmentList** list, size_t* index)
{
    for (SegmentList* l : {&mGlobalSegments, &mSegments}) {
        for (size_t i = 0; i < l->size(); ++i) {
            if ((*l)[i]->GetNumber() != number) continue;
            if (list) *list = l;
            if (index) *index = i;
            return (*l)[i].get();
        }
    }
    return nullptr;
}

bool JBIG2Stream::ReadGenericRegion(const Header& header, SegmentList& into)
{
    RegionInfo info;
    uint32_t flags;
    if (!ReadRegionInfo(info) || !ReadByte(flags)) return true;
    const bool mmr = flags & 1;
    const int templ = int(flags >> 1) & 3;
    const bool tpgdon = (flags >> 3) & 1;
    int8_t atx[4] = {}, aty[4] = {};
    if (!mmr) {
        for (int i = 0; i < (templ == 0 ? 4 : 1); ++i)
            if (!ReadInt8(atx[i]) || !ReadInt8(aty[i])) return true;
        mGenericStats.Reset(kGenericTemplates[templ].contextBits);
        mArith.Start();
    }
    if (!JBIG2Bitmap::SizeAllowed(info.width, info.height)) return false;
    std::unique_ptr<JBIG2Bitmap> bitmap = DecodeGenericBitmap(mmr, info.width, info.height, templ, tpgdon, nullptr,
                                                              atx, aty, JBIG2MMRDecoder::kUnknownLength);
    if (!bitmap) return false;
    if (IsImmediate(header.type)) return DrawRegion(*bitmap, info);
    bitmap->SetNumber(header.number);
    into.push_back(std::move(bitmap));
    return true;
}

bool JBIG2Stream::ReadRefinementRegion(const Header& header, SegmentList& into)
{
    RegionInfo info;
    uint32_t flags;
    if (!ReadRegionInfo(info) || !ReadByte(flags)) return true;
    const int templ = int(flags & 1);
    const bool tpgron = (flags >> 1) & 1;
    int8_t atx[2] = {}, aty[2] = {};
    if (templ == 0)
        for (int i = 0; i < 2; ++i)
            if (!ReadInt8(atx[i]) || !ReadInt8(aty[i])) return true;
    if (!JBIG2Bitmap::SizeAllowed(info.width, info.height)) return false;
    if ((header.refs.empty() || IsImmediate(header.type)) && !GrowStripedPage(uint64_t(info.y) + info.height))
        return false;
    if (header.refs.size() > 1) return true;
    SegmentList* list = nullptr;
    size_t index = 0;
    std::unique_ptr<JBIG2Bitmap> slice;
    const JBIG2Bitmap* reference = nullptr;
    if (header.refs.size() == 1) {
        JBIG2Segment* segment = FindSegment(header.refs[0], &list, &index);
        if (!segment || segment->GetType() != JBIG2Segment::kBitmap) return true;
        reference = static_cast<const JBIG2Bitmap*>(segment);
    } else {
        if (!mPage) return true;
        slice.reset(mPage->GetSlice(info.x, info.y, info.width, info.height));
        if (!slice) return false;
        reference = slice.get();
    }
    mRefinementStats.Reset(kRefinementContextBits[templ]);
    mArith.Start();
    std::unique_ptr<JBIG2Bitmap> bitmap =
        DecodeRefinementBitmap(info.width, info.height, templ, tpgron, *reference, 0, 0, atx, aty);
    if (!bitmap) return false;
    // The reference is used up: a referred-to region leaves its list.
    if (list) list->erase(list->begin() + std::ptrdiff_t(index));
    if (IsImmediate(header.type)) return DrawRegion(*bitmap, info);
    bitmap->SetNumber(header.number);
    into.push_back(std::move(bitmap));
    return true;
}

std::unique_ptr<JBIG2Bitmap> JBIG2Stream::DecodeGenericBitmap(bool mmr, uint32_t width, uint32_t height, int templ,
                                                              bool tpgdon, const JBIG2Bitmap* skip,
                                                              const int8_t* atx, const int8_t* aty,
                                                              int64_t mmrLength)
{
    std::unique_ptr<JBIG2Bitmap> bitmap(JBIG2Bitmap::Create(0, width, height));
    if (!bitmap) return nullptr;
    if (mmr) {
        if (!mMMR.Decode(*bitmap, mmrLength)) mDamaged = true;
        return bitmap;
    }
    const GenericTemplate& t = kGenericTemplates[templ & 3];
    const uint32_t mask0 = (1u << t.n0) - 1;
    const uint32_t mask1 = (1u << (t.hi1 - t.lo1 + 1)) - 1;
    const bool hasRow2 = t.hi2 >= t.lo2;
    const uint32_t mask2 = hasRow2 ? (1u << (t.hi2 - t.lo2 + 1)) - 1 : 0;
    const JBIG2Bitmap& b = *bitmap;
    bool ltp = false;
    for (uint32_t y = 0; y < height; ++y) {
        if (tpgdon) {
            if (mArith.DecodeBit(t.sltp, mGenericStats)) ltp = !ltp;
            if (ltp) {
                const uint32_t line = bitmap->GetLineLength();
                if (y > 0 && line > 0) std::memcpy(bitmap->GetRow(y), bitmap->GetRow(y - 1), line);
                continue;
            }
        }
        const int64_t y1 = int64_t(y) - 1, y2 = int64_t(y) - 2;
        uint32_t w0 = 0, w1 = 0, w2 = 0;
        for (int i = t.lo1; i <= t.hi1; ++i) w1 = (w1 << 1) | uint32_t(b.GetPixel(i, y1));
        if (hasRow2)
            for (int i = t.lo2; i <= t.hi2; ++i) w2 = (w2 << 1) | uint32_t(b.GetPixel(i, y2));
        for (uint32_t x = 0; x < width; ++x) {
            int bit = 0;
            if (!skip || !skip->GetPixel(x, y)) {
                uint32_t cx = w0 | (w1 << t.shift1) | (w2 << t.shift2);
                for (int i = 0; i < t.atCount; ++i)
                    cx |= uint32_t(b.GetPixel(int64_t(x) + atx[i], int64_t(y) + aty[i])) << t.atBits[i];
                bit = mArith.DecodeBit(cx, mGenericStats);
                if (bit) bitmap->SetPixel(x, y);
            }
            w0 = ((w0 << 1) | uint32_t(bit)) & mask0;
            w1 = ((w1 << 1) | uint32_t(b.GetPixel(int64_t(x) + t.hi1 + 1, y1))) & mask1;
            if (hasRow2) w2 = ((w2 << 1) | uint32_t(b.GetPixel(int64_t(x) + t.hi2 + 1, y2))) & mask2;
        }
    }
    return bitmap;
}

std::unique_ptr<JBIG2Bitmap> JBIG2Stream::DecodeRefinementBitmap(uint32_t width, uint32_t height, int templ,
                                                                 bool tpgron, const JBIG2Bitmap& reference,
                                                                 int32_t dx, int32_t dy, const int8_t* atx,
                                                                 const int8_t* aty)
{
    std::unique_ptr<JBIG2Bitmap> bitmap(JBIG2Bitmap::Create(0, width, height));
    if (!bitmap) return nullptr;
    const JBIG2Bitmap& b = *bitmap;
    const JBIG2Bitmap& r = reference;
    templ &= 1;
    bool ltp = false;
    for (uint32_t y = 0; y < height; ++y) {
        if (tpgron && mArith.DecodeBit(kRefinementSLTP[templ], mRefinementStats)) ltp = !ltp;
        // Windows of three pixels (x - 1 to x + 1, x + 1 the lowest bit) over the row above and
        // over the three reference rows around the reference pixel.
        const int64_t y1 = int64_t(y) - 1;
        const int64_t ry = int64_t(y) - dy;
        const int64_t rx0 = -int64_t(dx);
        uint32_t c1 = uint32_t(b.GetPixel(-1, y1) << 2 | b.GetPixel(0, y1) << 1 | b.GetPixel(1, y1));
        uint32_t rw[3];
        for (int k = 0; k < 3; ++k) {
            const int64_t yy = ry + k - 1;
            rw[k] = uint32_t(r.GetPixel(rx0 - 1, yy) << 2 | r.GetPixel(rx0, yy) << 1 | r.GetPixel(rx0 + 1, yy));
        }
        uint32_t c0 = 0;
        for (uint32_t x = 0; x < width; ++x) {
            const int64_t rx = int64_t(x) - dx;
            int bit;
            if (ltp && rw[0] == rw[1] && rw[1] == rw[2] && (rw[0] == 0 || rw[0] == 7)) {
                bit = rw[0] ? 1 : 0;
            } else {
                uint32_t cx;
                if (templ == 0) {
                    cx = c0 | (c1 & 3) << 1 |
                         uint32_t(b.GetPixel(int64_t(x) + atx[0], int64_t(y) + aty[0])) << 3 | rw[2] << 4 |
                         rw[1] << 7 | (rw[0] & 3) << 10 | uint32_t(r.GetPixel(rx + atx[1], ry + aty[1])) << 12;
                } else {
                    cx = c0 | (c1 & 7) << 1 | (rw[2] & 3) << 4 | rw[1] << 6 | ((rw[0] >> 1) & 1) << 9;
                }
                bit = mArith.DecodeBit(cx, mRefinementStats);
            }
            if (bit) bitmap->SetPixel(x, y);
            c0 = uint32_t(bit);
            c1 = ((c1 << 1) | uint32_t(b.GetPixel(int64_t(x) + 2, y1))) & 7;
            for (int k = 0; k < 3; ++k) rw[k] = ((rw[k] << 1) | uint32_t(r.GetPixel(rx + 2, ry + k - 1))) & 7;
        }
    }
    return bitmap;
}
