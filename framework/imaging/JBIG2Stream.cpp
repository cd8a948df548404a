// framework/imaging/JBIG2Stream.cpp
#include "JBIG2Stream.h"

#include "GImageLimits.h"

#include <cstring>

namespace {

// Decodes a JBIG2 stream of segments into one page bitmap and hands that page out byte by byte.
// The constructor parses the global segments once; Restart then parses the page's own segments,
// and PeekPageByte and GetPageByte read the result. ParseSegments reads a header, limits the
// reader to the segment's data and calls the handler for its type, which draws on the page or
// keeps a segment that later ones find by number. The handlers share one reader, one arithmetic,
// one Huffman and one MMR decoder and their statistics, so each has to reset what it uses before
// it decodes. Bitmaps are charged to one budget, and a handler that returns false ends the
// parsing.
constexpr uint32_t kUnknownHeight = 0xFFFFFFFFu;
constexpr uint32_t kUnknownLength = 0xFFFFFFFFu;

// The neighbourhood of a generic template: the current row's last n0 pixels, the pixels lo1..hi1
// of the row above and lo2..hi2 of the row above that (relative to x), each at its shift in the
// context, and the bits of the AT pixels. The order of the bits is free; the SLTP contexts are
// the standard's patterns in this order.
struct GenericTemplate {
    int n0;
    int lo1, hi1, shift1;
    // A template without this row has lo2 above hi2, which DecodeGenericBitmap tests before it
    // reads the row.
    int lo2, hi2, shift2;
    int atCount;
    int atBits[4];
    uint32_t sltp;
    uint32_t contextBits;
};

// The fields of a row must fill the context without gaps or overlaps. In the first row the current
// pixels take bits 0 to 3, the row above bits 5 to 9, the row above that bits 12 to 14, and the AT
// pixels bits 4, 10, 11 and 15, which makes 16 bits.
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
    // Of the region types handled here, 4, 20, 36 and 40 have both low bits clear and are kept for
    // later segments; 6, 7, 22, 23, 38, 39, 42 and 43 are drawn at once.
    return (type & 3) != 0;
}

// The integer statistics by name.
enum IntStats { IADH, IADW, IAEX, IAAI, IADT, IAIT, IAFS, IADS, IARDX, IARDY, IARDW, IARDH, IARI };

// No dictionary holds more symbols than this, nor a table more lines.
constexpr uint32_t kMaxSymbols = 1u << 20;
// Bounds the memory of a code table whose lines cover tiny ranges of a huge interval.
constexpr uint32_t kMaxTableLines = 1u << 16;

// The smallest n with 2^n at least count.
uint32_t CodeLength(uint64_t count)
{
    // Counts of 0 and 1 give 0, so such an ID takes no bits; 5 gives 3, as 2^2 is too small and
    // 2^3 is enough.
    uint32_t n = 0;
    while ((uint64_t(1) << n) < count) ++n;
    return n;
}

const JBIG2HuffmanTable& B(int n)
{
    // Callers keep the address of the result through a whole decode, so it must stay a reference
    // to a lasting table and not become a copy.
    return JBIG2HuffmanTable::Standard(n);
}

} // namespace

// The globals are parsed here once and outlive every Restart. The page itself is not decoded yet:
// that takes a call to Restart.
JBIG2Stream::JBIG2Stream(JBIG2StreamInput* data, JBIG2StreamInput* globals)
    : mBudget(std::make_shared<JBIG2Budget>(GImageLimits::GetSampleLimit())), mData(data), mGlobals(globals)
{
    for (auto& stats : mIntStats) stats.Reset(9);
    if (mGlobals) {
        mGlobals->Rewind();
        mReader.Attach(mGlobals.get());
        ParseSegments(mGlobalSegments);
    }
    // The reader is attached only while segments are parsed; Restart attaches it to the page's
    // data in the same way.
    mReader.Attach(nullptr);
}

JBIG2Stream::~JBIG2Stream() = default;

// Drops the page and the segments of an earlier run and decodes the page's data from its
// beginning, so it can be called again to read the page anew. The global segments stay, because
// the page's segments may refer to them.
void JBIG2Stream::Restart()
{
    mPage.reset();
    mSegments.clear();
    mPageWidth = mPageHeight = 0;
    mPageDefaultPixel = 0;
    // ReadHeader checks long reference counts against this, and the globals can be referred to as
    // well.
    mSegmentsSeen = uint32_t(mGlobalSegments.size());
    mOutput = mOutputEnd = 0;
    mDamaged = false;
    if (mData) {
        mData->Rewind();
        mReader.Attach(mData.get());
        ParseSegments(mSegments);
        mReader.Attach(nullptr);
    }
    // Set after parsing because a striped page can grow until its last segment; without a page
    // both offsets stay 0 and reading ends at once.
    if (mPage) mOutputEnd = size_t(mPage->GetLineLength()) * mPage->GetHeight();
}

// Gives the next byte without moving on, or -1 at the end. The bits are inverted, so a pixel of 1
// comes out as 0. A page of width 0 has mOutputEnd 0, so the modulo below is not reached with a
// line of 0.
int32_t JBIG2Stream::PeekPageByte()
{
    if (!mPage || mOutput >= mOutputEnd) return -1;
    const uint32_t line = mPage->GetLineLength();
    uint8_t byte = uint8_t(mPage->GetData()[mOutput] ^ 0xFF);
    // Inverting turned the padding bits of a row's last byte around too, so they are cleared: a
    // width of 10 leaves two pixels there and the mask is 0xC0.
    if (mOutput % line == line - 1 && (mPage->GetWidth() & 7)) byte &= uint8_t(0xFF << (8 - (mPage->GetWidth() & 7)));
    return byte;
}

int32_t JBIG2Stream::GetPageByte()
{
    const int32_t byte = PeekPageByte();
    // The position stays put at the end, so further calls keep giving -1.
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

// Reads big-endian: the bytes 00 00 01 2C give 300. On failure value holds the part read so far,
// so callers must look at the result first.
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
    // Goes through uint8_t so that the byte is taken as two's complement: 0xFD is -3.
    value = int8_t(uint8_t(c));
    return true;
}

bool JBIG2Stream::ReadRegionInfo(RegionInfo& info)
{
    uint32_t flags;
    if (!ReadUInt(info.width, 4) || !ReadUInt(info.height, 4) || !ReadUInt(info.x, 4) || !ReadUInt(info.y, 4) ||
        !ReadByte(flags))
        return false;
    // Only three bits are kept. The values 5 to 7 can still occur, and Combine ignores them.
    info.op = flags & 7;
    return true;
}

// Reads the fields whose sizes depend on each other: the count decides how many references follow,
// this segment's own number decides how wide they are, and a flag decides the width of the page
// number. False means the input ended or the count cannot be right, and ParseSegments then stops.
bool JBIG2Stream::ReadHeader(Header& header)
{
    uint32_t flags, countByte;
    if (!ReadUInt(header.number, 4) || !ReadByte(flags) || !ReadByte(countByte)) return false;
    header.type = flags & 0x3F;
    uint32_t count = countByte >> 5;
    // A value of 7 in the top three bits marks the long form, where the other 29 bits of a
    // four-byte field hold the count. Its retention bits follow in whole bytes: 10 references need
    // 11 bits, and (10 + 8) / 8 gives 2 bytes.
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
    // References point to earlier segments with lower numbers, so this segment's number bounds
    // their width: segment 300 has two-byte references.
    const int refBytes = header.number <= 256 ? 1 : header.number <= 65536 ? 2 : 4;
    header.refs.assign(count, 0);
    for (uint32_t& ref : header.refs)
        if (!ReadUInt(ref, refBytes)) return false;
    uint32_t page;
    // The page number is read only to get past it; segments are not sorted by page.
    if (!ReadUInt(page, (flags & 0x40) ? 4 : 1)) return false;
    return ReadUInt(header.length, 4);
}

// Runs until no further header can be read, which counts as the normal end and does not set
// mDamaged. A handler's false stops the loop with what is on the page so far. Unhandled types fall
// through to the skipping below, which needs a known length.
void JBIG2Stream::ParseSegments(SegmentList& into)
{
    for (;;) {
        Header header;
        // Lifts the limit of the segment before, which would otherwise make this header look like
        // the end of the input.
        mReader.Unlimit();
        if (!ReadHeader(header)) return;
        ++mSegmentsSeen;
        const bool bounded = header.length != kUnknownLength;
        // Keeps a handler from reading into the next segment when its own data is damaged or too
        // short.
        if (bounded) mReader.Limit(header.length);
        bool goOn = true;
        switch (header.type) {
        case 36: case 38: case 39: goOn = ReadGenericRegion(header, into); break;
        case 40: case 42: case 43: goOn = ReadRefinementRegion(header, into); break;
        case 0: goOn = ReadSymbolDict(header, into); break;
        case 4: case 6: case 7: goOn = ReadTextRegion(header, into); break;
        case 16: goOn = ReadPatternDict(header, into); break;
        case 20: case 22: case 23: goOn = ReadHalftoneRegion(header, into); break;
        case 53: goOn = ReadCodeTable(header, into); break;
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

// Starts the page that the following regions are drawn on. Data that is too short leaves the state
// as it was and lets the parsing go on; a refused bitmap ends it.
bool JBIG2Stream::ReadPageInfo()
{
    uint32_t width, height, xres, yres, flags, striping;
    if (!ReadUInt(width, 4) || !ReadUInt(height, 4) || !ReadUInt(xres, 4) || !ReadUInt(yres, 4) ||
        !ReadByte(flags) || !ReadUInt(striping, 2))
        return true;
    // A page of unknown height begins with the low 15 bits of the striping field as its height and
    // grows as stripes and regions arrive.
    const uint32_t current = height == kUnknownHeight ? (striping & 0x7FFF) : height;
    std::unique_ptr<JBIG2Bitmap> page(JBIG2Bitmap::Create(0, width, current, mBudget));
    if (!page) {
        // A page beyond the limits (or memory) ends the decoding with no page at all.
        mPage.reset();
        return false;
    }
    mPageWidth = width;
    // Keeps the height as written, so that kUnknownHeight goes on telling GrowStripedPage that
    // this page may grow.
    mPageHeight = height;
    mPageDefaultPixel = (flags >> 2) & 1;
    page->Fill(mPageDefaultPixel);
    mPage = std::move(page);
    return true;
}

// True also when there is nothing to do: no page, a page of fixed height, or one that is tall
// enough. The height is 64-bit so that the callers' sums cannot wrap: a last row of 0xFFFFFFFF
// asks for 2^32 rows and is refused.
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
    // The row number counts from 0, so a last row of 99 needs 100 rows.
    return GrowStripedPage(uint64_t(lastRow) + 1);
}

// Without a page the region is dropped and parsing goes on. A striped page must grow before the
// drawing, since Combine cuts off what lies below the last row.
bool JBIG2Stream::DrawRegion(const JBIG2Bitmap& region, const RegionInfo& info)
{
    if (!mPage) return true;
    if (!GrowStripedPage(uint64_t(info.y) + info.height)) return false;
    mPage->Combine(region, info.x, info.y, info.op);
    return true;
}

// Searches the globals first, so a global segment wins over a page segment of the same number, and
// within a list the earlier one wins. The list keeps ownership; list and index are for a caller
// that wants to remove the segment.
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

// Decodes a bitmap coded on its own, either by MMR or arithmetically. The order matters: the
// parameters come from the segment, then the reader may be switched to a buffer, and only then
// does the arithmetic decoder start.
bool JBIG2Stream::ReadGenericRegion(const Header& header, SegmentList& into)
{
    RegionInfo info;
    uint32_t flags;
    if (!ReadRegionInfo(info) || !ReadByte(flags)) return Drop();
    const bool mmr = flags & 1;
    const int templ = int(flags >> 1) & 3;
    const bool tpgdon = (flags >> 3) & 1;
    int8_t atx[4] = {}, aty[4] = {};
    // MMR uses no context and so has no AT pixels; template 0 has four of them and the other
    // templates one.
    if (!mmr)
        for (int i = 0; i < (templ == 0 ? 4 : 1); ++i)
            if (!ReadInt8(atx[i]) || !ReadInt8(aty[i])) return Drop();
    // An immediate region written before its length was known ends with an end marker and the
    // number of rows it holds, which may be fewer than its height says; its data is read ahead
    // and decoded from memory.
    struct Reattach {
        JBIG2SegmentReader& reader;
        JBIG2StreamInput* input;
        ~Reattach()
        {
            // Runs on every way out of the function, so the reader cannot be left on the local
            // buffer. The input is null when nothing was switched.
            if (input) reader.Attach(input);
        }
    } reattach{mReader, nullptr};
    JBIG2BufferInput scanned;
    if (header.length == kUnknownLength && IsImmediate(header.type)) {
        uint32_t rows = info.height;
        // When the marker or the count is missing, rows keeps the height of the region and the
        // bytes gathered so far are still decoded.
        if (!ReadToRowCount(mmr, scanned, rows)) mDamaged = true;
        // The count may lower the height but not raise it.
        info.height = rows < info.height ? rows : info.height;
        reattach.input = mReader.GetInput();
        mReader.Attach(&scanned);
    }
    if (!mmr) {
        mGenericStats.Reset(kGenericTemplates[templ].contextBits);
        mArith.Start();
    }
    // Checked here as well as in Create so that a refused size ends the parsing before any
    // decoding begins.
    if (!JBIG2Bitmap::SizeAllowed(info.width, info.height)) return false;
    std::unique_ptr<JBIG2Bitmap> bitmap = DecodeGenericBitmap(mmr, info.width, info.height, templ, tpgdon, nullptr,
                                                              atx, aty, JBIG2MMRDecoder::kUnknownLength);
    if (!bitmap) return false;
    // An immediate region goes onto the page and is freed; any other is kept under its segment
    // number for a refinement region to refer to.
    if (IsImmediate(header.type)) return DrawRegion(*bitmap, info);
    bitmap->SetNumber(header.number);
    into.push_back(std::move(bitmap));
    return true;
}

// Copies bytes into data up to and including the end marker, then reads the four-byte row count
// after it: FF AC 00 00 00 14 at the end of arithmetic data gives 20 rows. False means the input
// ended first; data then holds what was read and rows is unchanged unless the marker was found.
bool JBIG2Stream::ReadToRowCount(bool mmr, JBIG2BufferInput& data, uint32_t& rows)
{
    // Arithmetic data never holds 0xFF before a byte above 0x8F but in a marker, nor MMR data
    // sixteen zero bits on a byte boundary.
    const uint8_t first = mmr ? 0x00 : 0xFF, second = mmr ? 0x00 : 0xAC;
    std::vector<uint8_t>& bytes = data.Bytes();
    uint32_t c;
    while (ReadByte(c)) {
        bytes.push_back(uint8_t(c));
        const size_t n = bytes.size();
        if (n < 2 || bytes[n - 2] != first || bytes[n - 1] != second) continue;
        uint32_t count;
        if (!ReadUInt(count, 4)) return false;
        rows = count;
        return true;
    }
    return false;
}

// Refines either the one bitmap segment it refers to or, without a reference, the part of the page
// it covers. The result is drawn or kept in the same way as a generic region.
bool JBIG2Stream::ReadRefinementRegion(const Header& header, SegmentList& into)
{
    RegionInfo info;
    uint32_t flags;
    if (!ReadRegionInfo(info) || !ReadByte(flags)) return Drop();
    const int templ = int(flags & 1);
    const bool tpgron = (flags >> 1) & 1;
    int8_t atx[2] = {}, aty[2] = {};
    if (templ == 0)
        for (int i = 0; i < 2; ++i)
            if (!ReadInt8(atx[i]) || !ReadInt8(aty[i])) return Drop();
    if (!JBIG2Bitmap::SizeAllowed(info.width, info.height)) return false;
    // The page grows before the slice is taken below, so the rows that this region adds are seen
    // with the default pixel and not as 0.
    if ((header.refs.empty() || IsImmediate(header.type)) && !GrowStripedPage(uint64_t(info.y) + info.height))
        return false;
    if (header.refs.size() > 1) return Drop();
    SegmentList* list = nullptr;
    size_t index = 0;
    std::unique_ptr<JBIG2Bitmap> slice;
    const JBIG2Bitmap* reference = nullptr;
    if (header.refs.size() == 1) {
        JBIG2Segment* segment = FindSegment(header.refs[0], &list, &index);
        if (!segment || segment->GetType() != JBIG2Segment::kBitmap) return Drop();
        reference = static_cast<const JBIG2Bitmap*>(segment);
    } else {
        if (!mPage) return Drop();
        // A copy is taken because the result is drawn over the same part of the page.
        slice.reset(mPage->GetSlice(info.x, info.y, info.width, info.height));
        if (!slice) return false;
        reference = slice.get();
    }
    // The statistics start fresh for this segment, and their size must match the context built for
    // the template.
    mRefinementStats.Reset(kRefinementContextBits[templ]);
    mArith.Start();
    std::unique_ptr<JBIG2Bitmap> bitmap =
        DecodeRefinementBitmap(info.width, info.height, templ, tpgron, *reference, 0, 0, atx, aty);
    if (!bitmap) return false;
    // The reference is used up: a referred-to region leaves its list.
    if (list) list->erase(list->begin() + std::ptrdiff_t(index));
    // A referred-to reference was freed by the erase, so from here on only bitmap may be used. The
    // index was still right there because nothing had been added to the lists since FindSegment.
    if (IsImmediate(header.type)) return DrawRegion(*bitmap, info);
    bitmap->SetNumber(header.number);
    into.push_back(std::move(bitmap));
    return true;
}

// Decodes row by row, each pixel from a context of neighbours already decoded. Two rows above and
// the current row are held as sliding windows, so only the AT pixels are looked up singly. The
// caller resets mGenericStats and starts mArith, because a symbol dictionary calls this many times
// on the same running state. Null means only that the bitmap could not be made.
std::unique_ptr<JBIG2Bitmap> JBIG2Stream::DecodeGenericBitmap(bool mmr, uint32_t width, uint32_t height, int templ,
                                                              bool tpgdon, const JBIG2Bitmap* skip,
                                                              const int8_t* atx, const int8_t* aty,
                                                              int64_t mmrLength)
{
    std::unique_ptr<JBIG2Bitmap> bitmap(JBIG2Bitmap::Create(0, width, height, mBudget));
    if (!bitmap) return nullptr;
    if (mmr) {
        // Damaged MMR data still gives a bitmap with what was decoded; only the flag records the
        // damage.
        if (!mMMR.Decode(*bitmap, mmrLength)) mDamaged = true;
        return bitmap;
    }
    // Rows without pixels hold nothing to decode but their typical-prediction bits, which
    // change nothing: a region of no width and 2^24 rows costs no time.
    if (width == 0) return bitmap;
    const GenericTemplate& t = kGenericTemplates[templ & 3];
    // Each mask keeps as many bits as its window has pixels: -2 to 2 is five pixels, so mask1 is
    // 31.
    const uint32_t mask0 = (1u << t.n0) - 1;
    const uint32_t mask1 = (1u << (t.hi1 - t.lo1 + 1)) - 1;
    const bool hasRow2 = t.hi2 >= t.lo2;
    const uint32_t mask2 = hasRow2 ? (1u << (t.hi2 - t.lo2 + 1)) - 1 : 0;
    const JBIG2Bitmap& b = *bitmap;
    bool ltp = false;
    for (uint32_t y = 0; y < height; ++y) {
        if (tpgdon) {
            // The decoded bit says whether the state changes, not what it is: bits 1, 0, 1 make
            // the first two rows copies and the third a decoded one.
            if (mArith.DecodeBit(t.sltp, mGenericStats)) ltp = !ltp;
            if (ltp) {
                const uint32_t line = bitmap->GetLineLength();
                // The first row has none above it and stays 0, as Create left it.
                if (y > 0 && line > 0) std::memcpy(bitmap->GetRow(y), bitmap->GetRow(y - 1), line);
                continue;
            }
        }
        const int64_t y1 = int64_t(y) - 1, y2 = int64_t(y) - 2;
        uint32_t w0 = 0, w1 = 0, w2 = 0;
        // Fills the window for x = 0, the rightmost pixel in the lowest bit. Columns left of the
        // bitmap and rows above it read as 0 through GetPixel.
        for (int i = t.lo1; i <= t.hi1; ++i) w1 = (w1 << 1) | uint32_t(b.GetPixel(i, y1));
        if (hasRow2)
            for (int i = t.lo2; i <= t.hi2; ++i) w2 = (w2 << 1) | uint32_t(b.GetPixel(i, y2));
        for (uint32_t x = 0; x < width; ++x) {
            int bit = 0;
            // A skipped pixel takes no bit from the arithmetic decoder and stays 0, but the
            // windows below must still move past it.
            if (!skip || !skip->GetPixel(x, y)) {
                uint32_t cx = w0 | (w1 << t.shift1) | (w2 << t.shift2);
                // AT offsets come from the data and may point outside the bitmap or to pixels not
                // decoded yet; both read as 0.
                for (int i = 0; i < t.atCount; ++i)
                    cx |= uint32_t(b.GetPixel(int64_t(x) + atx[i], int64_t(y) + aty[i])) << t.atBits[i];
                bit = mArith.DecodeBit(cx, mGenericStats);
                if (bit) bitmap->SetPixel(x, y);
            }
            w0 = ((w0 << 1) | uint32_t(bit)) & mask0;
            // Brings in the pixel that is the window's right edge for x + 1; the mask drops the
            // one that falls out on the left.
            w1 = ((w1 << 1) | uint32_t(b.GetPixel(int64_t(x) + t.hi1 + 1, y1))) & mask1;
            if (hasRow2) w2 = ((w2 << 1) | uint32_t(b.GetPixel(int64_t(x) + t.hi2 + 1, y2))) & mask2;
        }
    }
    return bitmap;
}

// Decodes a bitmap as changes to a reference. Pixel (x, y) corresponds to (x - dx, y - dy) in the
// reference, and the context mixes pixels already decoded with the reference pixels around that
// place. The sizes need not match, as the reference reads as 0 outside. The caller sets up
// mRefinementStats and starts mArith.
std::unique_ptr<JBIG2Bitmap> JBIG2Stream::DecodeRefinementBitmap(uint32_t width, uint32_t height, int templ,
                                                                 bool tpgron, const JBIG2Bitmap& reference,
                                                                 int32_t dx, int32_t dy, const int8_t* atx,
                                                                 const int8_t* aty)
{
    std::unique_ptr<JBIG2Bitmap> bitmap(JBIG2Bitmap::Create(0, width, height, mBudget));
    if (!bitmap || width == 0) return bitmap;
    const JBIG2Bitmap& b = *bitmap;
    const JBIG2Bitmap& r = reference;
    templ &= 1;
    bool ltp = false;
    for (uint32_t y = 0; y < height; ++y) {
        // As in the generic decoder, the bit switches the state; here the prediction then works
        // pixel by pixel.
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
            // In a predicted row, nine equal reference pixels give the new pixel without a decoded
            // bit: three windows of 7 give 1, three of 0 give 0. Any mixture is decoded as usual.
            if (ltp && rw[0] == rw[1] && rw[1] == rw[2] && (rw[0] == 0 || rw[0] == 7)) {
                bit = rw[0] ? 1 : 0;
            } else {
                uint32_t cx;
                if (templ == 0) {
                    // Fills 13 bits: the pixel to the left in bit 0, two pixels of the row above
                    // in bits 1 and 2, the AT pixel in 3, the lower reference row in 4 to 6, the
                    // middle one in 7 to 9, two pixels of the upper one in 10 and 11, and the
                    // reference's AT pixel in 12.
                    cx = c0 | (c1 & 3) << 1 |
                         uint32_t(b.GetPixel(int64_t(x) + atx[0], int64_t(y) + aty[0])) << 3 | rw[2] << 4 |
                         rw[1] << 7 | (rw[0] & 3) << 10 | uint32_t(r.GetPixel(rx + atx[1], ry + aty[1])) << 12;
                } else {
                    // Template 1 has no AT pixels and fills 10 bits: one to the left, three above,
                    // two from the lower reference row, three from the middle one and the centre
                    // pixel of the upper one.
                    cx = c0 | (c1 & 7) << 1 | (rw[2] & 3) << 4 | rw[1] << 6 | ((rw[0] >> 1) & 1) << 9;
                }
                bit = mArith.DecodeBit(cx, mRefinementStats);
            }
            if (bit) bitmap->SetPixel(x, y);
            c0 = uint32_t(bit);
            // The windows reach one pixel past x, so the next position needs the pixel at x + 2.
            c1 = ((c1 << 1) | uint32_t(b.GetPixel(int64_t(x) + 2, y1))) & 7;
            for (int k = 0; k < 3; ++k) rw[k] = ((rw[k] << 1) | uint32_t(r.GetPixel(rx + 2, ry + k - 1))) & 7;
        }
    }
    return bitmap;
}

void JBIG2Stream::ResetIntegerStats(uint32_t codeLength)
{
    for (auto& stats : mIntStats) stats.Reset(9);
    // The contexts of the symbol IDs depend on the code length, so they are sized again for each
    // segment. Symbol counts are capped at kMaxSymbols, which keeps the code length at 20 or less.
    mIAIDStats.Reset(codeLength + 1);
}

// Reads one integer by whichever coding the segment uses, so that the callers need one code path.
// False also stands for the out-of-band value, which ends a height class in ReadSymbolDict and a
// strip in DecodeTextRegion. A table that was not supplied fails here too.
bool JBIG2Stream::DecodeValue(bool huffman, const JBIG2HuffmanTable* table, int stats, int32_t& value)
{
    if (huffman) return table && mHuffman.Decode(value, *table);
    return mArith.DecodeInt(value, mIntStats[stats]);
}

// Builds a Huffman table from lines that cover the interval from low up to high one after the
// other, plus one line for the values below it, one for those above and perhaps one for
// out-of-band. Later segments use it through their references.
bool JBIG2Stream::ReadCodeTable(const Header& header, SegmentList& into)
{
    uint32_t flags, low, high;
    if (!ReadByte(flags) || !ReadUInt(low, 4) || !ReadUInt(high, 4)) return Drop();
    // Both field widths are stored less one, so they range from 1 to 8 bits.
    const uint32_t prefixBits = ((flags >> 1) & 7) + 1;
    const uint32_t rangeBits = ((flags >> 4) & 7) + 1;
    // Held in 64 bits because adding a range of up to 2^32 would overflow 32.
    const int64_t htLow = int32_t(low), htHigh = int32_t(high);
    if (htHigh <= htLow) return Drop();
    mHuffman.Reset();
    std::vector<JBIG2HuffmanLine> lines;
    for (int64_t value = htLow; value < htHigh;) {
        JBIG2HuffmanLine line;
        line.value = int32_t(value);
        line.prefixLength = mHuffman.ReadBits(prefixBits);
        line.rangeLength = int32_t(mHuffman.ReadBits(rangeBits));
        // A range past 32 bits or a table of endless lines is damage.
        if (line.rangeLength > 32 || lines.size() >= kMaxTableLines || mHuffman.IsExhausted()) return Drop();
        lines.push_back(line);
        // A line covers 2^rangeLength values, and the next one starts right after them: value 16
        // with range length 3 is followed by 24.
        value += int64_t(1) << line.rangeLength;
    }
    JBIG2HuffmanLine lower, upper, oob;
    lower.value = int32_t(htLow - 1);
    lower.prefixLength = mHuffman.ReadBits(prefixBits);
    lower.rangeLength = JBIG2HuffmanLine::kLower;
    upper.value = int32_t(htHigh);
    upper.prefixLength = mHuffman.ReadBits(prefixBits);
    upper.rangeLength = 32;
    lines.push_back(lower);
    lines.push_back(upper);
    if (flags & 1) {
        oob.prefixLength = mHuffman.ReadBits(prefixBits);
        oob.rangeLength = JBIG2HuffmanLine::kOOB;
        lines.push_back(oob);
    }
    JBIG2HuffmanTable table(std::move(lines));
    if (!table.Build()) return Drop();
    into.push_back(std::make_unique<JBIG2CodeTable>(header.number, std::move(table)));
    return true;
}

// Reads a size, then an arithmetically coded refinement of that many bytes inside Huffman data.
// mRefinementStats is not reset, so the statistics carry on from one refinement of the segment to
// the next. The caller has to reset mHuffman afterwards, since the reader has moved on without it.
std::unique_ptr<JBIG2Bitmap> JBIG2Stream::DecodeHuffmanRefinement(uint32_t width, uint32_t height, int templ,
                                                                  const JBIG2Bitmap& reference, int32_t dx,
                                                                  int32_t dy, const int8_t* atx, const int8_t* aty,
                                                                  const JBIG2HuffmanTable& sizeTable)
{
    int32_t size;
    if (!mHuffman.Decode(size, sizeTable) || size < 0) return nullptr;
    // Leaves the partly read byte behind, as the refinement starts on a byte boundary.
    mHuffman.Reset();
    // The refinement takes its BMSIZE bytes and no more; the Huffman data goes on after them.
    const JBIG2SegmentReader::Saved saved = mReader.Narrow(uint32_t(size));
    mArith.Start();
    std::unique_ptr<JBIG2Bitmap> bitmap =
        DecodeRefinementBitmap(width, height, templ, false, reference, dx, dy, atx, aty);
    // Reached with a null bitmap as well, so a failure does not leave the reader narrowed.
    mReader.Widen(saved);
    return bitmap;
}

// Decodes new symbols in classes of equal height, then exports a chosen part of the input and new
// symbols as one dictionary. A symbol is coded directly, as a refinement or aggregate of known
// symbols, or, with plain Huffman coding, as a slice of a bitmap shared by its height class.
bool JBIG2Stream::ReadSymbolDict(const Header& header, SegmentList& into)
{
    uint32_t flags;
    if (!ReadUInt(flags, 2)) return Drop();
    const bool huff = flags & 1, refAgg = (flags >> 1) & 1;
    const uint32_t dhSel = (flags >> 2) & 3, dwSel = (flags >> 4) & 3;
    const uint32_t bmSizeSel = (flags >> 6) & 1, aggInstSel = (flags >> 7) & 1;
    const bool contextUsed = (flags >> 8) & 1, contextRetained = (flags >> 9) & 1;
    const int templ = int(flags >> 10) & 3, rTempl = int(flags >> 12) & 1;
    int8_t atx[4] = {}, aty[4] = {}, ratx[2] = {}, raty[2] = {};
    if (!huff)
        for (int i = 0; i < (templ == 0 ? 4 : 1); ++i)
            if (!ReadInt8(atx[i]) || !ReadInt8(aty[i])) return Drop();
    if (refAgg && rTempl == 0)
        for (int i = 0; i < 2; ++i)
            if (!ReadInt8(ratx[i]) || !ReadInt8(raty[i])) return Drop();
    uint32_t numExported, numNew;
    if (!ReadUInt(numExported, 4) || !ReadUInt(numNew, 4)) return Drop();

    // Borrowed pointers into the referred-to dictionaries, in the order of the references; that
    // order gives the symbols their IDs. An entry can be null.
    std::vector<const JBIG2Bitmap*> symbols;
    std::vector<const JBIG2HuffmanTable*> tables;
    const JBIG2SymbolDict* inputDict = nullptr;
    for (uint32_t ref : header.refs) {
        const JBIG2Segment* segment = FindSegment(ref);
        if (!segment) continue;
        if (segment->GetType() == JBIG2Segment::kSymbolDict) {
            // After the loop this is the last dictionary referred to, the one whose statistics may
            // be taken over.
            inputDict = static_cast<const JBIG2SymbolDict*>(segment);
            if (symbols.size() + inputDict->GetSize() > kMaxSymbols) return false;
            for (uint32_t i = 0; i < inputDict->GetSize(); ++i) symbols.push_back(inputDict->GetSymbol(i));
        } else if (segment->GetType() == JBIG2Segment::kCodeTable) {
            tables.push_back(&static_cast<const JBIG2CodeTable*>(segment)->GetTable());
        }
    }
    const uint32_t numInput = uint32_t(symbols.size());
    // Checked in 64 bits and before newSymbols is allocated, so a huge count in the data costs no
    // memory.
    if (uint64_t(numInput) + numNew > kMaxSymbols) return false;
    if (uint64_t(numExported) > uint64_t(numInput) + numNew) return Drop();
    // The ID length is fixed from the final number of symbols, even while only a few of the new
    // ones are decoded.
    const uint32_t codeLength = CodeLength(uint64_t(numInput) + numNew);

    const JBIG2HuffmanTable *dh = nullptr, *dw = nullptr, *bmSize = nullptr, *aggInst = nullptr;
    if (huff) {
        size_t next = 0;
        // Custom tables are handed out in the order of the references, one for each field that
        // asks, so the four choices below must keep their order. Selector 2 for dh or dw gives
        // null and the segment is dropped.
        auto custom = [&]() -> const JBIG2HuffmanTable* { return next < tables.size() ? tables[next++] : nullptr; };
        dh = dhSel == 0 ? &B(4) : dhSel == 1 ? &B(5) : dhSel == 3 ? custom() : nullptr;
        dw = dwSel == 0 ? &B(2) : dwSel == 1 ? &B(3) : dwSel == 3 ? custom() : nullptr;
        bmSize = bmSizeSel == 0 ? &B(1) : custom();
        aggInst = aggInstSel == 0 ? &B(1) : custom();
        if (!dh || !dw || !bmSize || !aggInst) return Drop();
        mHuffman.Reset();
        mHuffman.ClearExhausted();
    } else {
        // With the flag set, decoding goes on from the statistics that the last input dictionary
        // kept.
        mGenericStats.ResetFrom(kGenericTemplates[templ].contextBits,
                                contextUsed && inputDict ? inputDict->mGenericStats.get() : nullptr);
        ResetIntegerStats(codeLength);
        mArith.Start();
    }
    // Needed with Huffman coding too, because refinements are coded arithmetically there as well.
    if (refAgg)
        mRefinementStats.ResetFrom(kRefinementContextBits[rTempl],
                                   contextUsed && inputDict ? inputDict->mRefinementStats.get() : nullptr);

    std::vector<std::unique_ptr<JBIG2Bitmap>> newSymbols(numNew);
    std::vector<uint32_t> widths;
    uint32_t decoded = 0;
    int64_t height = 0;
    auto exhausted = [&] { return huff ? mHuffman.IsExhausted() : mArith.IsExhausted(); };
    for (uint32_t classes = 0; decoded < numNew; ++classes) {
        int32_t dhValue;
        // A class may hold no symbols, so the number of classes is bounded too; otherwise empty
        // ones could keep the loop going without raising decoded.
        if (classes > numNew || exhausted() || !DecodeValue(huff, dh, IADH, dhValue)) return Drop();
        // Heights are coded as differences from class to class: 20 and then 4 give 20 and 24.
        // Widths work the same way within a class, starting from 0.
        height += dhValue;
        if (height < 0 || height > JBIG2Bitmap::kMaxSide) return Drop();
        const uint32_t first = decoded;
        int64_t width = 0, totalWidth = 0;
        widths.clear();
        for (;;) {
            int32_t dwValue;
            // This is the normal end of a height class, not a failure.
            if (!DecodeValue(huff, dw, IADW, dwValue)) break;
            if (decoded >= numNew || exhausted()) return Drop();
            width += dwValue;
            if (width < 0 || width > JBIG2Bitmap::kMaxSide) return Drop();
            std::unique_ptr<JBIG2Bitmap> symbol;
            // Only the widths are known at this point; the pixels of the whole class follow as one
            // bitmap after its last width.
            if (huff && !refAgg) {
                widths.push_back(uint32_t(width));
                totalWidth += width;
                if (totalWidth > JBIG2Bitmap::kMaxSide) return Drop();
                ++decoded;
                continue;
            }
            if (!JBIG2Bitmap::SizeAllowed(uint64_t(width), uint64_t(height))) return false;
            if (refAgg) {
                int32_t instances;
                if (!DecodeValue(huff, aggInst, IAAI, instances) || instances < 1) return Drop();
                // The symbols known so far: the input ones, then the new ones decoded.
                std::vector<const JBIG2Bitmap*> known(symbols);
                // The list is made again for each symbol because a symbol may be built from those
                // decoded just before it, in its own class as well.
                for (uint32_t i = 0; i < decoded; ++i) known.push_back(newSymbols[i].get());
                // A single instance has a short form: an ID and an offset, without the strips and
                // positions of a text region.
                if (instances == 1) {
                    uint32_t id;
                    int32_t rdx, rdy;
                    if (huff) {
                        id = mHuffman.ReadBits(codeLength);
                        if (!mHuffman.Decode(rdx, B(15)) || !mHuffman.Decode(rdy, B(15))) return Drop();
                    } else {
                        id = mArith.DecodeIAID(codeLength, mIAIDStats);
                        if (!mArith.DecodeInt(rdx, mIntStats[IARDX]) || !mArith.DecodeInt(rdy, mIntStats[IARDY]))
                            return Drop();
                    }
                    // An ID can exceed the known symbols because its length is made for the final
                    // count, and an input symbol may be null.
                    if (id >= known.size() || !known[id]) return Drop();
                    symbol = huff ? DecodeHuffmanRefinement(uint32_t(width), uint32_t(height), rTempl, *known[id], rdx,
                                                            rdy, ratx, raty, B(1))
                                  : DecodeRefinementBitmap(uint32_t(width), uint32_t(height), rTempl, false,
                                                           *known[id], rdx, rdy, ratx, raty);
                    if (huff) mHuffman.Reset();
                } else {
                    // Several instances are drawn as a small text region the size of the symbol,
                    // with fixed tables. No symbolIDs table is set, so with Huffman coding the IDs
                    // are read as plain numbers of codeLength bits.
                    TextParams p;
                    p.huffman = huff;
                    p.refine = true;
                    p.width = uint32_t(width);
                    p.height = uint32_t(height);
                    p.instances = uint32_t(instances);
                    p.symbols = &known;
                    p.codeLength = codeLength;
                    p.fs = &B(6), p.ds = &B(8), p.dt = &B(11);
                    p.rdw = p.rdh = p.rdx = p.rdy = &B(15);
                    p.rsize = &B(1);
                    p.rTemplate = rTempl;
                    std::copy(ratx, ratx + 2, p.ratx);
                    std::copy(raty, raty + 2, p.raty);
                    symbol = DecodeTextRegion(p);
                }
            } else {
                symbol = DecodeGenericBitmap(false, uint32_t(width), uint32_t(height), templ, false, nullptr, atx, aty,
                                             0);
            }
            if (!symbol) return Drop();
            newSymbols[decoded++] = std::move(symbol);
        }
        if (huff && !refAgg) {
            int32_t size;
            if (!mHuffman.Decode(size, *bmSize) || size < 0) return Drop();
            // The class bitmap begins on a byte boundary.
            mHuffman.Reset();
            if (!JBIG2Bitmap::SizeAllowed(uint64_t(totalWidth), uint64_t(height))) return false;
            std::unique_ptr<JBIG2Bitmap> collective(JBIG2Bitmap::Create(0, uint32_t(totalWidth), uint32_t(height), mBudget));
            if (!collective) return false;
            // A size of 0 marks rows stored uncompressed, whose length follows from the bitmap's
            // own dimensions.
            if (size == 0) {
                for (uint32_t y = 0; y < collective->GetHeight(); ++y)
                    for (uint32_t i = 0; i < collective->GetLineLength(); ++i) {
                        uint32_t c;
                        if (!ReadByte(c)) return Drop();
                        collective->GetRow(y)[i] = uint8_t(c);
                    }
            } else {
                // The MMR decoder may use these bytes and no more, so that the next height class
                // starts at the right place.
                const JBIG2SegmentReader::Saved saved = mReader.Narrow(uint32_t(size));
                if (!mMMR.Decode(*collective, size)) mDamaged = true;
                mReader.Widen(saved);
            }
            // Symbols lie side by side in the order of their widths: 10, 12 and 8 are cut out at x
            // = 0, 10 and 22.
            int64_t x = 0;
            for (uint32_t i = first; i < decoded; ++i) {
                newSymbols[i].reset(collective->GetSlice(x, 0, widths[i - first], uint32_t(height)));
                if (!newSymbols[i]) return false;
                x += widths[i - first];
            }
        }
    }

    // Export runs alternate, starting with symbols not exported.
    const uint32_t total = numInput + numNew;
    std::vector<std::unique_ptr<JBIG2Bitmap>> exported;
    bool exporting = false;
    // With five symbols, runs of 2 and 3 skip symbols 0 and 1 and export 2 to 4.
    for (uint32_t i = 0, runs = 0; i < total; exporting = !exporting) {
        int32_t run;
        // Runs of length 0 do not advance i, so their number is limited to keep damaged data from
        // looping without end.
        if (++runs > 2 * total + 2 || !DecodeValue(huff, &B(1), IAEX, run)) return Drop();
        if (run < 0 || uint32_t(run) > total - i) return Drop();
        for (uint32_t j = i; exporting && j < i + uint32_t(run); ++j) {
            if (exported.size() >= numExported) return Drop();
            const JBIG2Bitmap* symbol = j < numInput ? symbols[j] : newSymbols[j - numInput].get();
            // Exported symbols are copies, so the new dictionary does not depend on the lifetime
            // of the ones it was built from. A null symbol stays null and keeps its place in the
            // numbering.
            exported.emplace_back(symbol ? symbol->GetSlice(0, 0, symbol->GetWidth(), symbol->GetHeight()) : nullptr);
        }
        i += uint32_t(run);
    }
    auto dict = std::make_unique<JBIG2SymbolDict>(header.number, std::move(exported));
    if (!huff && contextRetained) {
        // Copied, because the next segment resets the shared statistics.
        dict->mGenericStats = std::make_unique<JBIG2ArithmeticStats>(mGenericStats);
        if (refAgg) dict->mRefinementStats = std::make_unique<JBIG2ArithmeticStats>(mRefinementStats);
    }
    into.push_back(std::move(dict));
    return true;
}

// Places symbols strip by strip: T is the position across the strips and S the one along them, and
// transposed swaps their roles as x and y. Each instance gives its distance in S, its T within the
// strip, an ID and perhaps a refinement. ReadTextRegion and ReadSymbolDict both call this and must
// have prepared the decoders and statistics first. Null means failure, and the partly drawn region
// is lost.
std::unique_ptr<JBIG2Bitmap> JBIG2Stream::DecodeTextRegion(const TextParams& p)
{
    std::unique_ptr<JBIG2Bitmap> region(JBIG2Bitmap::Create(0, p.width, p.height, mBudget));
    if (!region) return nullptr;
    region->Fill(p.defaultPixel);
    const int64_t strips = int64_t(1) << p.logStrips;
    const std::vector<const JBIG2Bitmap*>& symbols = *p.symbols;
    auto exhausted = [&] { return p.huffman ? mHuffman.IsExhausted() : mArith.IsExhausted(); };
    int32_t dt;
    if (!DecodeValue(p.huffman, p.dt, IADT, dt)) return nullptr;
    // The first value is negated. With strips of 4, values of 1 and then 2 put stripT at -4 and
    // then at 4, and a curT of 3 places the symbol at T = 7.
    int64_t stripT = -int64_t(dt) * strips;
    int64_t firstS = 0;
    // The count is compared between strips only; within a strip the out-of-band value ends the
    // inner loop.
    for (uint32_t instances = 0; instances < p.instances;) {
        if (!DecodeValue(p.huffman, p.dt, IADT, dt) || exhausted()) return nullptr;
        stripT += int64_t(dt) * strips;
        int64_t curS = 0;
        for (bool first = true;; first = false) {
            if (first) {
                int32_t dfs;
                if (!DecodeValue(p.huffman, p.fs, IAFS, dfs)) return nullptr;
                // The first position of a strip is relative to the first position of the strip
                // before, not to where that strip ended.
                firstS += dfs;
                curS = firstS;
            } else {
                int32_t ids;
                if (!DecodeValue(p.huffman, p.ds, IADS, ids)) break;
                curS += int64_t(ids) + p.dsOffset;
            }
            if (exhausted()) return nullptr;
            int32_t curT = 0;
            // A strip one row high has no offset within it, so none is coded.
            if (strips > 1) {
                if (p.huffman) curT = int32_t(mHuffman.ReadBits(p.logStrips));
                else if (!mArith.DecodeInt(curT, mIntStats[IAIT])) return nullptr;
            }
            const int64_t t = stripT + curT;
            uint32_t id;
            if (!p.huffman) {
                id = mArith.DecodeIAID(p.codeLength, mIAIDStats);
            } else if (p.symbolIDs) {
                int32_t v;
                if (!mHuffman.Decode(v, *p.symbolIDs)) return nullptr;
                id = uint32_t(v);
            } else {
                id = mHuffman.ReadBits(p.codeLength);
            }
            if (id >= symbols.size() || !symbols[id]) return nullptr;
            const JBIG2Bitmap* symbol = symbols[id];
            int32_t ri = 0;
            if (p.refine) {
                if (p.huffman) ri = int32_t(mHuffman.ReadBit());
                else if (!mArith.DecodeInt(ri, mIntStats[IARI])) return nullptr;
            }
            std::unique_ptr<JBIG2Bitmap> refined;
            if (ri) {
                int32_t rdw, rdh, rdx, rdy;
                if (!DecodeValue(p.huffman, p.rdw, IARDW, rdw) || !DecodeValue(p.huffman, p.rdh, IARDH, rdh) ||
                    !DecodeValue(p.huffman, p.rdx, IARDX, rdx) || !DecodeValue(p.huffman, p.rdy, IARDY, rdy))
                    return nullptr;
                // Computed in 64 bits because the differences come from the data and may make a
                // side negative or very large.
                const int64_t w = int64_t(symbol->GetWidth()) + rdw, h = int64_t(symbol->GetHeight()) + rdh;
                if (w < 0 || h < 0 || !JBIG2Bitmap::SizeAllowed(uint64_t(w), uint64_t(h))) return nullptr;
                // The shift halves the growth, rounding down, so that it is shared between both
                // sides: rdw = 3 with rdx = 1 gives 2, and rdw = -3 with rdx = 1 gives -1.
                const int32_t dx = (rdw >> 1) + rdx, dy = (rdh >> 1) + rdy;
                if (p.huffman) {
                    if (!p.rsize) return nullptr;
                    refined = DecodeHuffmanRefinement(uint32_t(w), uint32_t(h), p.rTemplate, *symbol, dx, dy, p.ratx,
                                                      p.raty, *p.rsize);
                    // The refinement has moved the reader, so Huffman reading starts again on the
                    // byte after it.
                    mHuffman.Reset();
                } else {
                    refined = DecodeRefinementBitmap(uint32_t(w), uint32_t(h), p.rTemplate, false, *symbol, dx, dy,
                                                     p.ratx, p.raty);
                }
                if (!refined) return nullptr;
                // From here the refined bitmap stands in for the dictionary symbol; its own width
                // and height decide the placement. It lives until the end of this instance.
                symbol = refined.get();
            }
            // T.88 6.4.5: the reference corner decides which edge of the symbol lies at S and T.
            const int64_t w = symbol->GetWidth(), h = symbol->GetHeight();
            const bool right = p.refCorner == 2 || p.refCorner == 3, bottom = p.refCorner == 0 || p.refCorner == 2;
            // Either here or after the drawing, curS moves over the symbol to its last column or
            // row. With w = 10 and curS = 100, both a left and a right corner draw at x = 100 and
            // leave 109, from where the next distance counts.
            if (!p.transposed && right) curS += w - 1;
            else if (p.transposed && bottom) curS += h - 1;
            int64_t x, y;
            if (!p.transposed) {
                x = right ? curS - w + 1 : curS;
                y = bottom ? t - h + 1 : t;
            } else {
                x = right ? t - w + 1 : t;
                y = bottom ? curS - h + 1 : curS;
            }
            region->Combine(*symbol, x, y, p.op);
            if (!p.transposed && !right) curS += w - 1;
            else if (p.transposed && !bottom) curS += h - 1;
            ++instances;
        }
    }
    return region;
}

// Unpacks the region's flags into TextParams, gathers the symbols and tables it refers to,
// prepares the decoders and leaves the placing to DecodeTextRegion.
bool JBIG2Stream::ReadTextRegion(const Header& header, SegmentList& into)
{
    RegionInfo info;
    uint32_t flags, hflags = 0, count;
    if (!ReadRegionInfo(info) || !ReadUInt(flags, 2)) return Drop();
    TextParams p;
    p.huffman = flags & 1;
    p.refine = (flags >> 1) & 1;
    p.logStrips = (flags >> 2) & 3;
    p.refCorner = (flags >> 4) & 3;
    p.transposed = (flags >> 6) & 1;
    p.op = (flags >> 7) & 3;
    p.defaultPixel = (flags >> 9) & 1;
    p.dsOffset = int32_t((flags >> 10) & 0x1F);
    // Extends the sign of a five-bit number: 30 becomes -2.
    if (p.dsOffset > 15) p.dsOffset -= 32;
    p.rTemplate = int(flags >> 15) & 1;
    if (p.huffman && !ReadUInt(hflags, 2)) return Drop();
    if (p.refine && p.rTemplate == 0)
        for (int i = 0; i < 2; ++i)
            if (!ReadInt8(p.ratx[i]) || !ReadInt8(p.raty[i])) return Drop();
    if (!ReadUInt(count, 4)) return Drop();
    p.instances = count;
    p.width = info.width;
    p.height = info.height;
    if (!JBIG2Bitmap::SizeAllowed(info.width, info.height)) return false;

    std::vector<const JBIG2Bitmap*> symbols;
    std::vector<const JBIG2HuffmanTable*> tables;
    for (uint32_t ref : header.refs) {
        const JBIG2Segment* segment = FindSegment(ref);
        if (!segment) continue;
        if (segment->GetType() == JBIG2Segment::kSymbolDict) {
            const auto* dict = static_cast<const JBIG2SymbolDict*>(segment);
            if (symbols.size() + dict->GetSize() > kMaxSymbols) return false;
            // The position in this joined list is the symbol's ID, so the order of the references
            // counts, and null symbols must keep their place.
            for (uint32_t i = 0; i < dict->GetSize(); ++i) symbols.push_back(dict->GetSymbol(i));
        } else if (segment->GetType() == JBIG2Segment::kCodeTable) {
            tables.push_back(&static_cast<const JBIG2CodeTable*>(segment)->GetTable());
        }
    }
    p.symbols = &symbols;
    p.codeLength = CodeLength(symbols.size());

    // Declared outside the Huffman branch because p points to it until DecodeTextRegion returns.
    JBIG2HuffmanTable symbolIDs;
    if (p.huffman) {
        size_t next = 0;
        auto custom = [&]() -> const JBIG2HuffmanTable* { return next < tables.size() ? tables[next++] : nullptr; };
        auto pick = [&](uint32_t sel, std::initializer_list<int> standard) -> const JBIG2HuffmanTable* {
            // A selector within the list names a standard table, one beyond it takes the next
            // custom table. For ds, 0 to 2 mean tables 8 to 10 and 3 means a custom one.
            if (sel < standard.size()) return &B(*(standard.begin() + sel));
            return custom();
        };
        const uint32_t fsSel = hflags & 3, dsSel = (hflags >> 2) & 3, dtSel = (hflags >> 4) & 3;
        p.fs = fsSel == 2 ? nullptr : pick(fsSel, {6, 7});
        p.ds = pick(dsSel, {8, 9, 10});
        p.dt = pick(dtSel, {11, 12, 13});
        const uint32_t rdwSel = (hflags >> 6) & 3, rdhSel = (hflags >> 8) & 3;
        const uint32_t rdxSel = (hflags >> 10) & 3, rdySel = (hflags >> 12) & 3, rsizeSel = (hflags >> 14) & 1;
        // The refinement tables are taken only when they can be used, in their order.
        p.rdw = rdwSel == 2 ? nullptr : pick(rdwSel, {14, 15});
        p.rdh = rdhSel == 2 ? nullptr : pick(rdhSel, {14, 15});
        p.rdx = rdxSel == 2 ? nullptr : pick(rdxSel, {14, 15});
        p.rdy = rdySel == 2 ? nullptr : pick(rdySel, {14, 15});
        p.rsize = pick(rsizeSel, {1});
        // Missing refinement tables are not tested here: DecodeTextRegion fails on them only if an
        // instance is in fact refined.
        if (!p.fs || !p.ds || !p.dt) return Drop();

        // The symbol ID table: run-code lengths, then the code length of each symbol.
        mHuffman.Reset();
        mHuffman.ClearExhausted();
        std::vector<JBIG2HuffmanLine> runLines(35);
        for (uint32_t i = 0; i < 35; ++i) {
            runLines[i].value = int32_t(i);
            runLines[i].prefixLength = mHuffman.ReadBits(4);
        }
        // Codes 0 to 31 stand for a code length itself. These three stand for repeats and carry
        // the count in their low byte: 0x103 with two more bits repeats the last length 3 to 6
        // times, 0x203 gives 3 to 10 zeros and 0x20B gives 11 to 138.
        runLines[32].value = 0x103, runLines[32].rangeLength = 2;
        runLines[33].value = 0x203, runLines[33].rangeLength = 3;
        runLines[34].value = 0x20B, runLines[34].rangeLength = 7;
        JBIG2HuffmanTable runTable(std::move(runLines));
        if (!runTable.Build()) return Drop();
        std::vector<JBIG2HuffmanLine> idLines(symbols.size());
        for (size_t i = 0; i < idLines.size();) {
            int32_t v;
            if (!mHuffman.Decode(v, runTable) || mHuffman.IsExhausted()) return Drop();
            uint32_t repeat = 1, length = uint32_t(v);
            if (v > 0x200) {
                repeat = uint32_t(v - 0x200), length = 0;
            } else if (v > 0x100) {
                // There is no earlier length to repeat at the first symbol.
                if (i == 0) return Drop();
                repeat = uint32_t(v - 0x100), length = idLines[i - 1].prefixLength;
            }
            // A run that goes past the last symbol is cut off there.
            for (uint32_t k = 0; k < repeat && i < idLines.size(); ++k, ++i) {
                idLines[i].value = int32_t(i);
                idLines[i].prefixLength = length;
            }
        }
        symbolIDs = JBIG2HuffmanTable(std::move(idLines));
        if (!symbolIDs.Build()) return Drop();
        // The instances start on the byte boundary after the ID table.
        mHuffman.Reset();
        p.symbolIDs = &symbolIDs;
    } else {
        ResetIntegerStats(p.codeLength);
        mArith.Start();
    }
    if (p.refine) mRefinementStats.Reset(kRefinementContextBits[p.rTemplate]);
    std::unique_ptr<JBIG2Bitmap> region = DecodeTextRegion(p);
    if (!region) return Drop();
    if (IsImmediate(header.type)) return DrawRegion(*region, info);
    region->SetNumber(header.number);
    into.push_back(std::move(region));
    return true;
}

// Decodes the patterns as one wide bitmap, side by side, and cuts it into pieces of equal width.
// The first piece is the pattern for gray value 0.
bool JBIG2Stream::ReadPatternDict(const Header& header, SegmentList& into)
{
    uint32_t flags, width, height, grayMax;
    if (!ReadByte(flags) || !ReadByte(width) || !ReadByte(height) || !ReadUInt(grayMax, 4)) return Drop();
    const bool mmr = flags & 1;
    const int templ = int(flags >> 1) & 3;
    // Widened before the addition, as a maximum of 0xFFFFFFFF would wrap to a count of 0.
    const uint64_t count = uint64_t(grayMax) + 1;
    if (count > kMaxSymbols || !JBIG2Bitmap::SizeAllowed(count * width, height)) return false;
    // Every pattern is paid for before any is made: a dictionary that the budget cannot hold
    // fails at once, not after up to a million small bitmaps were made and given back.
    const uint64_t patternCost = uint64_t((width + 7) / 8) * height * 8 + JBIG2Bitmap::kBitmapSamples;
    if (!mBudget->Fits(count * patternCost)) return false;
    if (!mmr) {
        mGenericStats.Reset(kGenericTemplates[templ].contextBits);
        mArith.Start();
    }
    // The first AT pixel lies one pattern width to the left, at the same place in the pattern
    // before.
    const int8_t atx[4] = {int8_t(-int32_t(width)), -3, 2, -2}, aty[4] = {0, -1, -2, -2};
    // The seven bytes read above are taken off the segment's length, so a length of 107 leaves 100
    // bytes for the MMR data.
    std::unique_ptr<JBIG2Bitmap> collective =
        DecodeGenericBitmap(mmr, uint32_t(count * width), height, templ, false, nullptr, atx, aty,
                            header.length >= 7 ? int64_t(header.length) - 7 : JBIG2MMRDecoder::kUnknownLength);
    if (!collective) return false;
    std::vector<std::unique_ptr<JBIG2Bitmap>> patterns(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
        patterns[size_t(i)].reset(collective->GetSlice(int64_t(i * width), 0, width, height));
        if (!patterns[size_t(i)]) return false;
    }
    into.push_back(std::make_unique<JBIG2PatternDict>(header.number, std::move(patterns)));
    return true;
}

// Decodes a grid of gray values and draws for each cell the pattern that its value selects. The
// values come as bit planes, each decoded as a generic bitmap of gw by gh pixels, and the grid may
// be rotated by means of rx and ry.
bool JBIG2Stream::ReadHalftoneRegion(const Header& header, SegmentList& into)
{
    RegionInfo info;
    uint32_t flags, gw, gh, gx, gy, rx, ry;
    if (!ReadRegionInfo(info) || !ReadByte(flags) || !ReadUInt(gw, 4) || !ReadUInt(gh, 4) || !ReadUInt(gx, 4) ||
        !ReadUInt(gy, 4) || !ReadUInt(rx, 2) || !ReadUInt(ry, 2))
        return Drop();
    const bool mmr = flags & 1, enableSkip = (flags >> 3) & 1;
    const int templ = int(flags >> 1) & 3;
    const uint32_t op = (flags >> 4) & 7;
    const int defaultPixel = (flags >> 7) & 1;
    if (header.refs.size() != 1) return Drop();
    const JBIG2Segment* segment = FindSegment(header.refs[0]);
    if (!segment || segment->GetType() != JBIG2Segment::kPatternDict) return Drop();
    const auto& dict = *static_cast<const JBIG2PatternDict*>(segment);
    // The pattern size is taken from pattern 0 below, so there has to be one.
    if (dict.GetSize() == 0) return Drop();
    if (!JBIG2Bitmap::SizeAllowed(info.width, info.height) || !JBIG2Bitmap::SizeAllowed(gw, gh)) return false;
    // Five patterns need three planes. A single pattern needs none, and every cell then has the
    // value 0.
    const uint32_t bpp = CodeLength(dict.GetSize());
    const int64_t pw = dict.GetPattern(0)->GetWidth(), ph = dict.GetPattern(0)->GetHeight();
    const int64_t hgx = int32_t(gx), hgy = int32_t(gy);
    if (!mmr) {
        mGenericStats.Reset(kGenericTemplates[templ].contextBits);
        mArith.Start();
    }
    std::unique_ptr<JBIG2Bitmap> region(JBIG2Bitmap::Create(0, info.width, info.height, mBudget));
    if (!region) return false;
    region->Fill(defaultPixel);
    std::unique_ptr<JBIG2Bitmap> skip;
    // Marks the cells whose pattern would lie wholly outside the region. The planes hold no bits
    // for them, so the test has to use the same grid positions as the drawing at the end.
    if (enableSkip) {
        skip.reset(JBIG2Bitmap::Create(0, gw, gh, mBudget));
        if (!skip) return false;
        for (uint32_t m = 0; m < gh; ++m)
            for (uint32_t n = 0; n < gw; ++n) {
                // Grid positions have eight fractional bits: with rx = 0x0800 and the other terms
                // 0, cell n = 3 lies at 0x1800 >> 8 = 24.
                const int64_t x = (hgx + int64_t(m) * ry + int64_t(n) * rx) >> 8;
                const int64_t y = (hgy + int64_t(m) * rx - int64_t(n) * ry) >> 8;
                if (x + pw <= 0 || x >= info.width || y + ph <= 0 || y >= info.height) skip->SetPixel(n, m);
            }
    }
    // Each cell holds 32 bits, paid for like the bitmaps' pixels while the region is decoded.
    const uint64_t cellSamples = uint64_t(gw) * gh * 32;
    if (!mBudget->Take(cellSamples)) return false;
    struct Repay
    {
        JBIG2Budget& budget;
        uint64_t samples;
        // Gives the samples back on every return after this point; it is set up only once Take has
        // succeeded.
        ~Repay() { budget.Give(samples); }
    } repay{*mBudget, cellSamples};
    // The gray-coded bit planes, most significant first, folded into the cell values.
    std::vector<uint32_t> gray(size_t(gw) * gh, 0);
    // The planes follow each other in this segment's data; bits the MMR decoder still holds
    // belong to earlier data (another segment, or an earlier decoding of the page).
    if (mmr) mMMR.Reset();
    const int8_t atx[4] = {int8_t(templ <= 1 ? 3 : 2), -3, 2, -2}, aty[4] = {-1, -1, -2, -2};
    for (int plane = int(bpp) - 1; plane >= 0; --plane) {
        std::unique_ptr<JBIG2Bitmap> bits = DecodeGenericBitmap(mmr, gw, gh, templ, false, skip.get(), atx, aty,
                                                                JBIG2MMRDecoder::kEndsWithEOFB);
        if (!bits) return false;
        // Planes decoded past the data are noise; up to 32 of them would only cost time.
        if (!mmr && mArith.IsExhausted()) return Drop();
        for (uint32_t m = 0; m < gh; ++m) {
            const uint8_t* row = bits->GetRow(m);
            uint32_t* cells = gray.data() + size_t(m) * gw;  // gw may be 0
            // Undoes the Gray code: a plane's bit is inverted when the bit decoded before it is 1.
            // Plane bits 1, 1, 0 become 1, 0, 0, which is the value 4.
            for (uint32_t n = 0; n < gw; ++n)
                cells[n] = (cells[n] << 1) | (uint32_t(row[n >> 3] >> (7 - (n & 7)) & 1) ^ (cells[n] & 1));
        }
    }
    for (uint32_t m = 0; m < gh; ++m) {
        int64_t x = hgx + int64_t(m) * ry, y = hgy + int64_t(m) * rx;
        // Steps through the same positions as the skip test, by addition instead of
        // multiplication.
        for (uint32_t n = 0; n < gw; ++n, x += rx, y -= ry) {
            if (skip && skip->GetPixel(n, m)) continue;
            // A gray value past the patterns selects none.
            const uint32_t v = gray[size_t(m) * gw + n];
            if (v < dict.GetSize()) region->Combine(*dict.GetPattern(v), x >> 8, y >> 8, op);
        }
    }
    // The operator in info joins the finished region to the page; the one in this segment's own
    // flags was used above to join the patterns within it.
    if (IsImmediate(header.type)) return DrawRegion(*region, info);
    region->SetNumber(header.number);
    into.push_back(std::move(region));
    return true;
}
