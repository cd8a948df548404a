#include "GBin2TextStream.h"

#include "GBufferSupport.h"
#include "GException.h"
#include "GMessageIDs.h"
#include "GPlatformEncoding.h"
#include "GString.h"
#include "GUnicodeEncoding.h"
#include "GUTF8Encoding.h"
#include "GWinAnsiEncoding.h"
#include "PSystem.h"

#include <climits>
#include <cstring>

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

/// The index of the first byte of chunk that is in set, or -1; the sets are a few bytes long.
int32_t FindFirstByteOf(const GBuffer& chunk, const GBuffer& set)
{
    const unsigned char* p = chunk.GetRawData();
    const int32_t n = chunk.GetLength();
    const unsigned char* s = set.GetRawData();
    const int32_t m = set.GetLength();
    if (m == 1) {
        const void* hit = n > 0 ? std::memchr(p, s[0], static_cast<size_t>(n)) : nullptr;
        return hit ? static_cast<int32_t>(static_cast<const unsigned char*>(hit) - p) : -1;
    }
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < m; ++j)
            if (p[i] == s[j]) return i;
    return -1;
}

/// Seven-bit bytes are always valid UTF-8: most text needs no trial conversion.
bool IsPlainASCIIInUTF8(const GBuffer& bytes, const GEncoding* encoding)
{
    if (encoding != GUTF8Encoding::GetInstance()) return false;
    const unsigned char* p = bytes.GetRawData();
    unsigned char any = 0;
    for (int32_t i = 0; i < bytes.GetLength(); ++i) any |= p[i];
    return any < 0x80;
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
    : mSource(&source), mOwner(false)
{
    InitializeEncoding(encoding);
}

GBin2TextStream::GBin2TextStream(GBufferedInStream* source, const GEncoding* encoding)
    : mSource(source), mOwner(true)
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

bool GBin2TextStream::ReadTillTerminator(const GBuffer& terminators, GString& text)
{
    bool result = false;
    mAccumulator.Clear();
    for (;;) {
        const int32_t got = ReadChunk(cTextChunkUnits);
        if (got == 0) break;
        result = true;
        const int32_t found =
            mWide ? mChunk.FindFirstOccurrence(static_cast<const unsigned short*>(terminators), terminators.GetLength() / 2)
                  : FindFirstByteOf(mChunk, terminators);
        if (found >= 0) {
            mSource->Unread(got - found * mWidth);
            mAccumulator.AppendByteArray(mChunk.GetRawData(), found * mWidth);
            break;
        }
        mAccumulator += mChunk;
    }
    // An empty text is what a terminator standing first gives; bad bytes must not look like it.
    if (!IsPlainASCIIInUTF8(mAccumulator, mEncoding.Get()) && !GString::AreCompatible(mAccumulator, mEncoding.Get()))
        throw GSimpleException(GMessageID::cInvalidDataToDecode);
    text.Set(mAccumulator, mEncoding.Get(), true);
    return result;
}

bool GBin2TextStream::ReadString(GString& text)
{
    SkipWhitespace(true);
    return ReadTillTerminator(mWhiteSpace, text);
}

bool GBin2TextStream::ReadLine(GString& text)
{
    bool result = ReadTillTerminator(mLineEnds, text);
    const unsigned short cr = mWide ? mCR.GetWordAt(0) : mCR[0];
    const unsigned short lf = mWide ? mLF.GetWordAt(0) : mLF[0];
    const int32_t got = ReadChunk(1);
    if (got == 0) return result;
    if (mChunk.GetLength() < mWidth) return result;  // a half unit at the very end
    const unsigned short unit = mWide ? mChunk.GetWordAt(0) : mChunk[0];
    if (unit == cr) {
        const int32_t next = ReadChunk(1);
        if (next > 0 && !(mChunk.GetLength() == mWidth && (mWide ? mChunk.GetWordAt(0) : mChunk[0]) == lf))
            mSource->Unread(next);
        result = true;
    } else if (unit == lf) {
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
            closed = true;
            break;
        }
        if (!closed) mAccumulator.AppendByteArray(mChunk.GetRawData() + runStart * mWidth, (units - runStart) * mWidth);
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
        if (found >= 0) {
            mSource->Unread(got - 2 * found);
            return skipped + found;
        }
        skipped += mChunk.GetLength() / 2;
    }
}
