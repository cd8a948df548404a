#include "GBin2TextStream.h"

#include "GBufferSupport.h"
#include "GException.h"
#include "GMemoryInStream.h"
#include "GMessageIDs.h"
#include "GPlatformEncoding.h"
#include "GString.h"
#include "GUnicodeEncoding.h"
#include "GUTF8Encoding.h"
#include "GWinAnsiEncoding.h"
#include "PSystem.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <typeinfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const int32_t cTextChunkUnits = 256;
const int32_t cSkipChunkBytes = 20;
const unsigned short cBackslash = 0x5C;

bool IsMark(const GBuffer& b, int32_t got, unsigned char b0, unsigned char b1)
{
    return got >= 2 && b[0] == b0 && b[1] == b1;
}

const GEncoding* PlatformEncoding()
{
    // Start-up installs the platform encoding; before that the Windows default code page's
    // nearest built-in stands in, so that a text stream always has an encoding.
    if (const GEncoding* platform = GPlatformEncoding::GetInstance()) return platform;
    return GWinAnsiEncoding::GetInstance();
}

/// Seven-bit bytes are always valid UTF-8: most text needs no trial conversion.
bool IsSevenBit(const unsigned char* p, int32_t n)
{
    uint64_t any = 0;
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        any |= word;
    }
    for (; i < n; ++i) any |= p[i];
    return (any & 0x8080808080808080u) == 0;
}

#if defined(__SSE2__)
/// FindFirstByteOf for sets of M bytes below 0x80, sixteen bytes at a time against each. While
/// every byte is seven-bit, a byte's top bit counts as a hit too: the first hit then tells both
/// where the run ends and whether it is plain ASCII.
template <int M>
inline int32_t FindFirstByteOfSSE2(const unsigned char* p, int32_t n, const unsigned char* s, bool& sevenBit)
{
    __m128i sets[M];
    for (int j = 0; j < M; ++j) sets[j] = _mm_set1_epi8(static_cast<char>(s[j]));
    __m128i withTop = _mm_set1_epi8(static_cast<char>(0xFF));  // all ones: the top bit joins
    const auto hitsIn = [&sets, &withTop](const __m128i v) {
        __m128i hits = _mm_and_si128(v, withTop);
        for (int j = 0; j < M; ++j) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v, sets[j]));
        return static_cast<uint32_t>(_mm_movemask_epi8(hits));
    };
    sevenBit = true;
    int32_t i = 0;
    for (;;) {
        uint32_t hit = 0;
        int32_t step = 0;
        // Two vectors a step: fewer branches for lines of a few dozen bytes.
        if (i + 32 <= n) {
            const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
            hit = hitsIn(v0) | hitsIn(v1) << 16;
            step = 32;
        } else if (i + 16 <= n) {
            hit = hitsIn(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
            step = 16;
        } else {
            break;
        }
        if (hit) {
            const int32_t at = i + __builtin_ctz(hit);
            if (!sevenBit || p[at] < 0x80) return at;
            // The first byte with its top bit: from here on only the set counts.
            sevenBit = false;
            withTop = _mm_setzero_si128();
            i = at + 1;
            continue;
        }
        i += step;
    }
    for (; i < n; ++i) {
        for (int j = 0; j < M; ++j)
            if (p[i] == s[j]) return i;
        if (p[i] & 0x80u) sevenBit = false;
    }
    return -1;
}
#endif

/// The index of the first of the n bytes at p that is in set, or -1; sevenBit tells whether
/// the bytes before it (all n without a hit) are below 0x80. The sets are a few bytes long.
inline int32_t FindFirstByteOf(const unsigned char* p, int32_t n, const GBuffer& set, bool& sevenBit)
{
    const unsigned char* s = set.GetRawData();
    const int32_t m = set.GetLength();
#if defined(__SSE2__)
    bool small = true;
    for (int32_t j = 0; j < m; ++j) small = small && s[j] < 0x80;
    switch (small ? m : 0) {
    case 1: return FindFirstByteOfSSE2<1>(p, n, s, sevenBit);
    case 2: return FindFirstByteOfSSE2<2>(p, n, s, sevenBit);
    case 3: return FindFirstByteOfSSE2<3>(p, n, s, sevenBit);
    case 4: return FindFirstByteOfSSE2<4>(p, n, s, sevenBit);
    default: break;
    }
#endif
    // One memchr per set byte, each over what lies before the earliest hit so far.
    int32_t end = n;
    for (int32_t j = 0; j < m && end > 0; ++j)
        if (const void* hit = std::memchr(p, s[j], static_cast<size_t>(end)))
            end = static_cast<int32_t>(static_cast<const unsigned char*>(hit) - p);
    sevenBit = IsSevenBit(p, end);
    return end < n ? end : -1;
}

#if defined(__SSE2__)
/// The hits of one vector against both bytes, and its bytes' top bits.
inline uint32_t LineEndHits(const __m128i v, const __m128i lf, const __m128i cr)
{
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
}

inline uint32_t TopBits(const __m128i v)
{
    return static_cast<uint32_t>(_mm_movemask_epi8(v));
}
#endif

/// The index of the first of the n bytes at p that is lf or cr (both below 0x80), or -1;
/// sevenBit tells whether the bytes before it (all n without a hit) are below 0x80. The bytes'
/// top bits are gathered beside the comparisons, so that a hit needs no second look.
inline int32_t FindLineEnd(const unsigned char* p, int32_t n, unsigned char lf, unsigned char cr, bool& sevenBit)
{
    uint32_t tops = 0;
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i lfs = _mm_set1_epi8(static_cast<char>(lf));
    const __m128i crs = _mm_set1_epi8(static_cast<char>(cr));
    for (; i + 32 <= n; i += 32) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
        const uint32_t hit = LineEndHits(v0, lfs, crs) | LineEndHits(v1, lfs, crs) << 16;
        const uint32_t top = TopBits(v0) | TopBits(v1) << 16;
        if (hit) {
            sevenBit = (tops | (top & ((hit & (0u - hit)) - 1))) == 0;
            return i + __builtin_ctz(hit);
        }
        tops |= top;
    }
    while (i < n && n >= 16) {
        // Sixteen bytes, the last time ending with the data: bytes already looked at shift out.
        const int32_t at = std::min(i, n - 16);
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        const int32_t seen = i - at;
        const uint32_t hit = LineEndHits(v, lfs, crs) >> seen;
        const uint32_t top = TopBits(v) >> seen;
        if (hit) {
            sevenBit = (tops | (top & ((hit & (0u - hit)) - 1))) == 0;
            return i + __builtin_ctz(hit);
        }
        tops |= top;
        i = at + 16;
    }
#endif
    for (; i < n; ++i) {
        if (p[i] == lf || p[i] == cr) break;
        tops |= p[i] & 0x80u;
    }
    sevenBit = tops == 0;
    return i < n ? i : -1;
}

unsigned short LoadUnit(const unsigned char* p)
{
    unsigned short unit;
    std::memcpy(&unit, p, sizeof unit);
    return unit;
}

/// The index of the first of the n 16-bit units at p that is in the m units of set, or -1.
int32_t FindFirstUnitOf(const unsigned char* p, int32_t n, const unsigned short* set, int32_t m)
{
    for (int32_t i = 0; i < n; ++i) {
        const unsigned short unit = LoadUnit(p + 2 * i);
        for (int32_t j = 0; j < m; ++j)
            if (unit == set[j]) return i;
    }
    return -1;
}

/// The source as a memory stream when it is exactly one: a derived class may deliver other
/// bytes than its buffer's.
GMemoryInStream* PlainMemoryStream(GBufferedInStream& source)
{
    return typeid(source) == typeid(GMemoryInStream) ? static_cast<GMemoryInStream*>(&source) : nullptr;
}

void AppendUnit(GBuffer& out, unsigned short unit, bool wide)
{
    if (wide)
        out += unit;
    else
        out += static_cast<unsigned char>(unit);
}

} // namespace

GBin2TextStream::GBin2TextStream(GBufferedInStream& source, const GEncoding* encoding)
    : mSource(&source), mOwner(false), mMemorySource(PlainMemoryStream(source))
{
    InitializeEncoding(encoding);
}

GBin2TextStream::GBin2TextStream(GBufferedInStream* source, const GEncoding* encoding)
    : mSource(source), mOwner(true), mMemorySource(PlainMemoryStream(*source))
{
    InitializeEncoding(encoding);
}

GBin2TextStream::~GBin2TextStream()
{
    if (mOwner) delete mSource;
}

GInStream* GBin2TextStream::CreateClone() const
{
    return nullptr;
}

int32_t GBin2TextStream::Read(GBuffer& buffer, int32_t count)
{
    return mSource->Read(buffer, count);
}

void GBin2TextStream::Reset() {}

int32_t GBin2TextStream::Unread(int32_t count)
{
    return mSource->Unread(count);
}

void GBin2TextStream::SetRollBackPoint()
{
    mSource->SetRollBackPoint();
}

int32_t GBin2TextStream::RollBack()
{
    return mSource->RollBack();
}

void GBin2TextStream::SetEncoding(const GEncoding* encoding)
{
    if (encoding == mEncoding.Get()) return;
    InitializeEncoding(encoding);
}

int32_t GBin2TextStream::Read(int32_t count, GString& text)
{
    if (count > INT32_MAX / mWidth) count = INT32_MAX / mWidth;
    if (ReadChunk(count) == 0) return -1;
    CountLineEnds(mChunk.GetRawData(), mChunk.GetLength());
    text.Set(mChunk, mEncoding.Get(), true);
    return mChunk.GetLength() / mWidth;
}

bool GBin2TextStream::ReadTillTerminator(const GString& terminators, GString& text)
{
    GBuffer converted;
    terminators.GetBuffer(converted, mEncoding.Get());
    return ReadTillTerminator(converted, text);
}

int32_t GBin2TextStream::SkipChars(const GString& chars)
{
    // 16-bit text compares units, which the Unicode form holds in machine order.
    GBuffer set;
    chars.GetBuffer(set, mWide ? GUnicodeEncoding::GetInstance() : mEncoding.Get());
    return SkipSet(set);
}

void GBin2TextStream::InitializeEncoding(const GEncoding* encoding)
{
    const bool bigEndian = PSystem::GetMachineByteOrder() == PSystem::cBigEndian;
    mSwap = false;
    mWide = false;
    mWidth = 1;
    if (encoding) {
        mEncoding = encoding;
        const int32_t width = Convert("A").GetLength();
        if (width == 2) {
            mWidth = 2;
            mWide = true;
            const int32_t got = mSource->Read(mChunk, 2);
            if (IsMark(mChunk, got, 0xFF, 0xFE))
                mSwap = bigEndian;
            else if (IsMark(mChunk, got, 0xFE, 0xFF))
                mSwap = !bigEndian;
            else if (got > 0)
                mSource->Unread(got);
        } else if (encoding->IsOfType(GUTF8Encoding::GetInstance()->GetASCIIDescription())) {
            const int32_t got = mSource->Read(mChunk, 3);
            if (!(got == 3 && mChunk[0] == 0xEF && mChunk[1] == 0xBB && mChunk[2] == 0xBF) && got > 0)
                mSource->Unread(got);
        }
    } else {
        int32_t got = mSource->Read(mChunk, 2);
        if (got <= 0) {
            mEncoding = PlatformEncoding();
        } else if (IsMark(mChunk, got, 0xFF, 0xFE) || IsMark(mChunk, got, 0xFE, 0xFF)) {
            mEncoding = GUnicodeEncoding::GetInstance();
            mWidth = 2;
            mWide = true;
            mSwap = mChunk[0] == 0xFF ? bigEndian : !bigEndian;
        } else {
            mSource->Unread(got);
            got = mSource->Read(mChunk, 3);
            if (got == 3 && mChunk[0] == 0xEF && mChunk[1] == 0xBB && mChunk[2] == 0xBF) {
                mEncoding = GUTF8Encoding::GetInstance();
            } else {
                mEncoding = PlatformEncoding();
                if (got > 0) mSource->Unread(got);
            }
        }
    }
    BuildCharacterSets();
}

GBuffer GBin2TextStream::Convert(const char* ascii) const
{
    GBuffer out;
    GString(ascii).GetBuffer(out, mEncoding.Get());
    return out;
}

void GBin2TextStream::BuildCharacterSets()
{
    mWhiteSpace = Convert(" \t\n\r");
    mBlanks = Convert(" \t");
    mLineEnds = Convert("\n\r");
    mQuote = Convert("\"");
    mCR = Convert("\r");
    mLF = Convert("\n");
    if (!mCR.IsEmpty() && !mLF.IsEmpty()) {
        mCRUnit = mWide ? mCR.GetWordAt(0) : mCR[0];
        mLFUnit = mWide ? mLF.GetWordAt(0) : mLF[0];
    }
    mLinesInPlace = mMemorySource && !mWide && mCR.GetLength() == 1 && mLF.GetLength() == 1 && mCR[0] < 0x80 && mLF[0] < 0x80;
    if (mLinesInPlace) {
        mLineEndBytes[0] = mLF[0];
        mLineEndBytes[1] = mCR[0];
    }
}

inline void GBin2TextStream::CountLineEnds(const unsigned char* units, int32_t bytes)
{
    const int32_t n = bytes / mWidth;
    if (!mCountsLines || n <= 0) return;
    // Most runs of 8-bit text hold no line end at all.
    if (!mWide && !std::memchr(units, mCRUnit, size_t(n)) && !std::memchr(units, mLFUnit, size_t(n))) {
        mAfterCR = false;
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        const unsigned short unit = mWide ? LoadUnit(units + 2 * i) : units[i];
        if (unit == mCRUnit || (unit == mLFUnit && !mAfterCR)) ++mLinesEnded;
        mAfterCR = unit == mCRUnit;
    }
}

inline void GBin2TextStream::TakeLineEnd(bool afterText, unsigned short first, int32_t units)
{
    if (!mCountsLines) return;
    if (afterText) mAfterCR = false;
    if (!(first == mLFUnit && mAfterCR)) ++mLinesEnded;
    mAfterCR = units == 1 && first == mCRUnit;
}

int32_t GBin2TextStream::ReadChunk(int32_t units)
{
    const int32_t got = mSource->Read(mChunk, units * mWidth);
    if (got <= 0) {
        mChunk.Clear();
        return 0;
    }
    if (mWide) {
        if (got % 2) mChunk.SetLength(got - 1);  // half a unit at the end of the data is dropped
        if (mSwap) GBufferSupport::SwapUnicodeBytes(mChunk);
    }
    return got;
}

bool GBin2TextStream::PeekSource(const unsigned char*& bytes, int32_t& n) const
{
    if (mSwap || !mMemorySource) return false;
    const int32_t length = mMemorySource->mBuffer->GetLength();
    if (mMemorySource->mPosition >= length) return false;
    bytes = mMemorySource->mBuffer->GetRawData() + mMemorySource->mPosition;
    n = length - mMemorySource->mPosition;
    return true;
}

GBin2TextStream::Scan GBin2TextStream::ScanTillTerminator(const GBuffer& terminators)
{
    Scan scan;
    const unsigned short* wideSet = mWide ? static_cast<const unsigned short*>(terminators) : nullptr;
    const int32_t wideCount = terminators.GetLength() / 2;
    // The first chunk where it stands in a memory source; reading starts over when it holds
    // no terminator.
    const unsigned char* peeked = nullptr;
    int32_t available = 0;
    if (PeekSource(peeked, available)) {
        const int32_t bytes = std::min(available, cTextChunkUnits * mWidth) / mWidth * mWidth;
        const int32_t found = mWide ? FindFirstUnitOf(peeked, bytes / 2, wideSet, wideCount)
                                    : FindFirstByteOf(peeked, bytes, terminators, scan.sevenBit);
        if (found >= 0) {
            scan.any = true;
            scan.inPlace = true;
            scan.got = bytes;
            scan.found = found;
            scan.chunk = peeked;
            scan.chunkBytes = bytes;
            scan.run = peeked;
            scan.runBytes = found * mWidth;
            return scan;
        }
        scan.sevenBit = false;
    }
    bool collecting = false;
    for (;;) {
        scan.got = ReadChunk(cTextChunkUnits);
        if (scan.got == 0) break;
        scan.any = true;
        const unsigned char* p = mChunk.GetRawData();
        const int32_t bytes = mChunk.GetLength();
        scan.chunk = p;
        scan.chunkBytes = bytes;
        bool sevenBit = false;
        scan.found = mWide ? FindFirstUnitOf(p, bytes / 2, wideSet, wideCount) : FindFirstByteOf(p, bytes, terminators, sevenBit);
        // A run that ends in its first chunk is used where it stands.
        if (scan.found >= 0 && !collecting) {
            scan.sevenBit = sevenBit;
            scan.run = p;
            scan.runBytes = scan.found * mWidth;
            return scan;
        }
        if (!collecting) mAccumulator.Clear();
        collecting = true;
        mAccumulator.AppendByteArray(p, scan.found >= 0 ? scan.found * mWidth : bytes);
        if (scan.found >= 0) break;
    }
    if (collecting) {
        scan.run = mAccumulator.GetRawData();
        scan.runBytes = mAccumulator.GetLength();
    }
    return scan;
}

bool GBin2TextStream::ReadShortLineInPlace(GString& text)
{
    const GBuffer& data = *mMemorySource->mBuffer;
    const int32_t position = mMemorySource->mPosition;
    const int32_t left = data.GetLength() - position;
    if (left <= 0) return false;
    const unsigned char* p = data.GetRawData() + position;
    const int32_t view = std::min(left, cTextChunkUnits);
    bool sevenBit = false;
    const int32_t found = FindLineEnd(p, view, mLineEndBytes[0], mLineEndBytes[1], sevenBit);
    if (found < 0) return false;
    int32_t through = found + 1;
    if (p[found] == mLineEndBytes[1]) {
        if (through == view) return false;  // what follows the CR is not in sight
        if (p[through] == mLineEndBytes[0]) ++through;
    }
    if (sevenBit && mEncoding.Get() == GUTF8Encoding::GetInstance()) {
        text.SetSevenBit(p, found, mEncoding.Get());
    } else {
        mAccumulator.Set(p, found);
        if (!GString::AreCompatible(mAccumulator, mEncoding.Get())) {
            mMemorySource->mPosition += found;  // the bad text is read, its line end is not
            if (found > 0) mAfterCR = false;
            throw GSimpleException(GMessageID::cInvalidDataToDecode);
        }
        text.Set(p, found, mEncoding.Get(), true);
    }
    TakeLineEnd(found > 0, p[found], through - found);
    mMemorySource->mPosition += through;
    return true;
}

void GBin2TextStream::StandAt(const Scan& scan, int32_t bytes)
{
    if (!scan.inPlace) {
        mSource->Unread(scan.got - bytes);
        return;
    }
    mMemorySource->mPosition += bytes;
}

void GBin2TextStream::CheckText(const Scan& scan)
{
    // An empty text is what a terminator standing first gives; bad bytes must not look like it.
    const GEncoding* encoding = mEncoding.Get();
    if (encoding == GUTF8Encoding::GetInstance() && (scan.sevenBit || IsSevenBit(scan.run, scan.runBytes))) return;
    if (scan.run != mAccumulator.GetRawData()) mAccumulator.Set(scan.run, scan.runBytes);
    if (!GString::AreCompatible(mAccumulator, encoding)) throw GSimpleException(GMessageID::cInvalidDataToDecode);
}

inline unsigned short GBin2TextStream::UnitOf(const Scan& scan, int32_t i) const
{
    return mWide ? LoadUnit(scan.chunk + 2 * i) : scan.chunk[i];
}

bool GBin2TextStream::ReadTillTerminator(const GBuffer& terminators, GString& text)
{
    const Scan scan = ScanTillTerminator(terminators);
    if (scan.found >= 0) StandAt(scan, scan.found * mWidth);
    // Runs up to white space or a line end hold no line end.
    if (&terminators == &mWhiteSpace || &terminators == &mLineEnds) {
        if (scan.runBytes > 0) mAfterCR = false;
    } else {
        CountLineEnds(scan.run, scan.runBytes);
    }
    CheckText(scan);
    text.Set(scan.run, scan.runBytes, mEncoding.Get(), true);
    return scan.any;
}

bool GBin2TextStream::ReadString(GString& text)
{
    SkipWhitespace(true);
    return ReadTillTerminator(mWhiteSpace, text);
}

bool GBin2TextStream::ReadLine(GString& text)
{
    if (mLinesInPlace && ReadShortLineInPlace(text)) return true;
    const unsigned short cr = mWide ? mCR.GetWordAt(0) : mCR[0];
    const unsigned short lf = mWide ? mLF.GetWordAt(0) : mLF[0];
    const Scan scan = ScanTillTerminator(mLineEnds);
    // The chunk's bytes up to and with the line end, when the chunk shows the whole of it.
    int32_t through = -1;
    if (scan.found >= 0) {
        if (UnitOf(scan, scan.found) == lf)
            through = (scan.found + 1) * mWidth;
        else if (scan.found + 1 < scan.chunkBytes / mWidth)
            through = (scan.found + (UnitOf(scan, scan.found + 1) == lf ? 2 : 1)) * mWidth;
    }
    if (through >= 0) {
        // Bad text leaves its line end unread, as when the line end is read on its own.
        try {
            CheckText(scan);
        } catch (...) {
            StandAt(scan, scan.found * mWidth);
            if (scan.runBytes > 0) mAfterCR = false;
            throw;
        }
        text.Set(scan.run, scan.runBytes, mEncoding.Get(), true);
        TakeLineEnd(scan.runBytes > 0, UnitOf(scan, scan.found), through / mWidth - scan.found);
        StandAt(scan, through);
        return true;
    }
    if (scan.runBytes > 0) mAfterCR = false;
    // A CR that ends the chunk, or no line end before the end of the input: the line end is
    // read on its own.
    if (scan.found >= 0) StandAt(scan, scan.found * mWidth);
    CheckText(scan);
    text.Set(scan.run, scan.runBytes, mEncoding.Get(), true);
    bool result = scan.any;
    const int32_t got = ReadChunk(1);
    if (got == 0) return result;
    if (mChunk.GetLength() < mWidth) return result;  // a half unit at the very end
    const unsigned short unit = mWide ? mChunk.GetWordAt(0) : mChunk[0];
    if (unit == cr) {
        const int32_t next = ReadChunk(1);
        const bool pair = next > 0 && mChunk.GetLength() == mWidth && (mWide ? mChunk.GetWordAt(0) : mChunk[0]) == lf;
        if (next > 0 && !pair) mSource->Unread(next);
        TakeLineEnd(false, cr, pair ? 2 : 1);
        result = true;
    } else if (unit == lf) {
        TakeLineEnd(false, lf, 1);
        result = true;
    } else {
        mSource->Unread(got);
    }
    return result;
}

bool GBin2TextStream::ReadQuotedString(GString& text)
{
    text.Clear();
    const unsigned short quote = mWide ? mQuote.GetWordAt(0) : mQuote[0];
    const int32_t first = mSource->Read(mChunk, mWidth);
    if (first < mWidth) {
        // Fewer bytes than one unit: the input has ended (a lone byte of 16-bit text is dropped).
        return false;
    }
    if (mSwap) GBufferSupport::SwapUnicodeBytes(mChunk);
    if ((mWide ? mChunk.GetWordAt(0) : mChunk[0]) != quote) {
        mSource->Unread(first);
        return false;
    }
    mAfterCR = false;
    mAccumulator.Clear();
    bool closed = false;
    bool escape = false;
    while (!closed) {
        const int32_t got = ReadChunk(cTextChunkUnits);
        if (got == 0) break;
        const int32_t units = mChunk.GetLength() / mWidth;
        int32_t runStart = 0;
        for (int32_t i = 0; i < units; ++i) {
            const unsigned short c = mWide ? mChunk.GetWordAt(i) : mChunk[i];
            if (escape) {
                escape = false;
                runStart = i + 1;
                switch (c) {
                case '"':
                case '\'':
                case cBackslash:
                    AppendUnit(mAccumulator, c, mWide);
                    break;
                case 'n':
                    if (PSystem::GetLineEndingNeedsCR()) AppendUnit(mAccumulator, '\r', mWide);
                    if (PSystem::GetLineEndingNeedsLF()) AppendUnit(mAccumulator, '\n', mWide);
                    break;
                case 't':
                    AppendUnit(mAccumulator, '\t', mWide);
                    break;
                default:
                    AppendUnit(mAccumulator, cBackslash, mWide);
                    AppendUnit(mAccumulator, c, mWide);
                    break;
                }
                continue;
            }
            if (c != quote && c != cBackslash) continue;
            mAccumulator.AppendByteArray(mChunk.GetRawData() + runStart * mWidth, (i - runStart) * mWidth);
            runStart = i + 1;
            if (c == cBackslash) {
                escape = true;
                continue;
            }
            mSource->Unread(got - (i + 1) * mWidth);
            CountLineEnds(mChunk.GetRawData(), (i + 1) * mWidth);
            closed = true;
            break;
        }
        if (!closed) {
            mAccumulator.AppendByteArray(mChunk.GetRawData() + runStart * mWidth, (units - runStart) * mWidth);
            CountLineEnds(mChunk.GetRawData(), units * mWidth);
        }
    }
    if (escape) AppendUnit(mAccumulator, cBackslash, mWide);  // a backslash that ends the input
    text.Set(mAccumulator, mEncoding.Get(), true);
    return closed;
}

int32_t GBin2TextStream::SkipWhitespace(bool alsoLineEnds)
{
    return SkipSet(alsoLineEnds ? mWhiteSpace : mBlanks);
}

int32_t GBin2TextStream::SkipSet(const GBuffer& set)
{
    if (mWide) return SkipWords(static_cast<const unsigned short*>(set), set.GetLength() / 2);
    return SkipBytes(set.GetPtr(), set.GetLength());
}

int32_t GBin2TextStream::SkipBytes(const unsigned char* set, int32_t n)
{
    int32_t skipped = 0;
    for (;;) {
        const int32_t got = mSource->Read(mChunk, cSkipChunkBytes);
        if (got <= 0) return skipped;
        const int32_t found = mChunk.FindFirstNonOccurrence(set, n);
        CountLineEnds(mChunk.GetRawData(), found >= 0 ? found : got);
        if (found >= 0) {
            mSource->Unread(got - found);
            return skipped + found;
        }
        skipped += got;
    }
}

int32_t GBin2TextStream::SkipWords(const unsigned short* set, int32_t n)
{
    int32_t skipped = 0;
    for (;;) {
        const int32_t got = ReadChunk(cSkipChunkBytes);
        if (got == 0) return skipped;
        const int32_t found = mChunk.FindFirstNonOccurrence(set, n);
        CountLineEnds(mChunk.GetRawData(), found >= 0 ? 2 * found : mChunk.GetLength());
        if (found >= 0) {
            mSource->Unread(got - 2 * found);
            return skipped + found;
        }
        skipped += mChunk.GetLength() / 2;
    }
}
