#include "GBuffer.h"

#include "GAllocator.h"
#include "GCharCode.h"
#include "GException.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <system_error>

#include <emmintrin.h>  // SSE2: both builds have it

const GBuffer GBuffer::cEmptyBuffer;

namespace {

// What GetPtr gives a buffer without storage: reads as an empty 8-bit and 16-bit string.
const unsigned char cZeroBytes[4] = {0, 0, 0, 0};

unsigned char* AllocBytes(int32_t size)
{
    return static_cast<unsigned char*>(GAllocator::GetInstance().Alloc(static_cast<uint32_t>(size)));
}

// The largest storage a buffer can describe: its capacity field has 31 bits.
constexpr int64_t cMostCapacity = 0x7FFFFFFF;

// A capacity of `bytes`, sums computed wide so that they never wrap: storage no buffer can have
// is memory that cannot be had.
int32_t Capacity(int64_t bytes)
{
    if (bytes > cMostCapacity) throw GMemoryException();
    return static_cast<int32_t>(bytes);
}

// Growth on append: a third more than needed, at least 8 bytes, at most what a buffer can hold.
int32_t GrownCapacity(int64_t needed)
{
    const int32_t least = Capacity(std::max<int64_t>(needed, 8));
    return std::max(static_cast<int32_t>(std::min(needed + needed / 3, cMostCapacity)), least);
}

// Growth for `unit` more bytes after `length`: a third more than the new length, at least 8
// bytes, then the two spare bytes.
int32_t GrownForUnit(int32_t length, int32_t unit)
{
    const int64_t wanted = int64_t(length) + unit;
    Capacity(wanted + 2);
    return static_cast<int32_t>(std::min(std::max<int64_t>(wanted + wanted / 3, 8) + 2, cMostCapacity));
}

uint16_t LoadUnit(const unsigned char* p)
{
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

bool UnitIn(uint16_t unit, const unsigned short* set, int32_t n)
{
    for (int32_t k = 0; k < n; ++k)
        if (set[k] == unit) return true;
    return false;
}

} // namespace

// ---- construction, destruction, assignment

GBuffer::GBuffer(const GBuffer& other) : GBuffer()
{
    if (other.mLength == 0) return;
    if (other.GetAllocated()) {
        CopyIn(other.mData, other.mLength);
    } else {
        mData = other.mData;
        mLength = other.mLength;
        mArraySizeAndFlag = other.mArraySizeAndFlag;
    }
}

GBuffer::GBuffer(const char* s) : GBuffer()
{
    if (s && *s) CopyIn(reinterpret_cast<const unsigned char*>(s), static_cast<int32_t>(std::strlen(s)));
}

GBuffer::GBuffer(const unsigned char* p, int32_t n) : GBuffer()
{
    Set(p, n);
}

GBuffer::GBuffer(int32_t value) : GBuffer() { Set(value); }

GBuffer::GBuffer(uint32_t value) : GBuffer() { Set(value); }

GBuffer::GBuffer(__int64 value) : GBuffer()
{
    char work[128];
    const auto r = std::to_chars(work, work + sizeof work, value);
    CopyIn(reinterpret_cast<const unsigned char*>(work), static_cast<int32_t>(r.ptr - work));
}

GBuffer::GBuffer(unsigned __int64 value) : GBuffer()
{
    char work[128];
    const auto r = std::to_chars(work, work + sizeof work, value);
    CopyIn(reinterpret_cast<const unsigned char*>(work), static_cast<int32_t>(r.ptr - work));
}

GBuffer::GBuffer(double x) : GBuffer() { Set(x); }

GBuffer::GBuffer(double x, const GBuffer& format) : GBuffer() { Set(x, format); }

GBuffer::~GBuffer() { FreeStorage(); }

GBuffer& GBuffer::operator=(const GBuffer& other)
{
    if (this == &other) return *this;
    if (other.mLength == 0) {
        mLength = 0;
    } else if (other.GetAllocated()) {
        CopyIn(other.mData, other.mLength);
    } else {
        FreeStorage();
        mData = other.mData;
        mLength = other.mLength;
        mArraySizeAndFlag = other.mArraySizeAndFlag;
    }
    return *this;
}

GBuffer& GBuffer::operator=(const char* s)
{
    const int32_t n = static_cast<int32_t>(std::strlen(s));
    if (n == 0)
        mLength = 0;
    else
        CopyIn(reinterpret_cast<const unsigned char*>(s), n);
    return *this;
}

void GBuffer::Swap(GBuffer& other) noexcept
{
    std::swap(mData, other.mData);
    std::swap(mLength, other.mLength);
    std::swap(mArraySizeAndFlag, other.mArraySizeAndFlag);
}

// ---- storage

void GBuffer::FreeStorage() const
{
    if (GetAllocated()) GAllocator::GetInstance().Free(mData, static_cast<uint32_t>(GetArraySize()));
}

void GBuffer::Reallocate(int32_t capacity, int32_t keep) const
{
    if (GetAllocated()) {
        // Large storage grows in place on the heap where it can; a throw changes nothing.
        mData = static_cast<unsigned char*>(GAllocator::GetInstance().Realloc(
            mData, static_cast<uint32_t>(GetArraySize()), static_cast<uint32_t>(capacity), static_cast<uint32_t>(keep)));
        mArraySizeAndFlag = cAllocatedFlag | static_cast<uint32_t>(capacity);
        return;
    }
    unsigned char* fresh = AllocBytes(capacity);   // before anything is freed: a throw changes nothing
    if (keep > 0) std::memcpy(fresh, mData, static_cast<size_t>(keep));
    FreeStorage();
    mData = fresh;
    mArraySizeAndFlag = cAllocatedFlag | static_cast<uint32_t>(capacity);
}

void GBuffer::CopyIn(const unsigned char* p, int32_t n)
{
    if (GetAllocated() && GetArraySize() >= int64_t(n) + 2) {
        std::memmove(mData, p, static_cast<size_t>(n));
    } else {
        const int32_t capacity = Capacity(int64_t(n) + 2);
        unsigned char* fresh = AllocBytes(capacity);
        std::memcpy(fresh, p, static_cast<size_t>(n));   // p may lie in the old storage
        FreeStorage();
        mData = fresh;
        mArraySizeAndFlag = cAllocatedFlag | static_cast<uint32_t>(capacity);
    }
    mLength = n;
}

// ---- reading

const unsigned char* GBuffer::GetPtr() const
{
    if (!mData) return cZeroBytes;
    if (!GetAllocated()) {
        if (GetArraySize() > mLength && mData[mLength] == 0) return mData;
        Reallocate(Capacity(int64_t(mLength) + 2), mLength);
    }
    mData[mLength] = 0;
    mData[mLength + 1] = 0;
    return mData;
}

unsigned short GBuffer::GetWordAt(int32_t i) const
{
    return LoadUnit(mData + 2 * i);
}

void GBuffer::SetWordAt(int32_t i, unsigned short v)
{
    std::memcpy(mData + 2 * i, &v, sizeof v);
}

int32_t GBuffer::GetAllocatedLength() const
{
    return std::max<int32_t>(GetArraySize() - 2, 0);
}

namespace {

// The bytes in the even lanes of v, lane 2m at byte m of the result.
inline uint32_t GatherEvenBytes(uint64_t v)
{
    v &= 0x00FF00FF00FF00FFull;
    v = (v | (v >> 8)) & 0x0000FFFF0000FFFFull;
    return static_cast<uint32_t>(v | (v >> 16));
}

// Eight bytes, byte j in lane 7 - j, hashed as h = rotl(h, 4) ^ byte would from h = 0: the
// byte in lane m rotated by 4 * m. The even lanes land on whole bytes of their own; the odd
// ones too, all rotated by 4 more.
inline uint32_t GatherBytes(uint64_t v)
{
    const uint32_t odd = GatherEvenBytes(v >> 8);
    return GatherEvenBytes(v) ^ ((odd << 4) | (odd >> 28));
}

// Both builds are little-endian: swapped, the byte at p + j sits in lane 7 - j.
inline uint64_t LoadSwapped(const unsigned char* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_bswap64(v);
}

} // namespace

uint32_t GBuffer::GetHash() const
{
    // Each byte is h = rotl(h, 4) ^ byte. Eight bytes rotate h by 32, back into place, and XOR
    // in byte j rotated by 4 * (7 - j): its low nibble at nibble 7 - j, its high nibble one
    // further. So eight bytes at a time come in as one word built from their nibbles.
    uint32_t h = static_cast<uint32_t>(mLength);
    int32_t i = 0;
    for (; i + 8 <= mLength; i += 8) h ^= GatherBytes(LoadSwapped(mData + i));
    const int32_t tail = mLength - i;
    if (tail == 0) return h;
    if (mLength < 8) {
        for (; i < mLength; ++i) h = (h >> 28) ^ (h << 4) ^ mData[i];
        return h;
    }
    // The last k < 8 bytes as the end of the last eight: they sit in the low k lanes, and the
    // bytes before them, hashed already, are masked off. k bytes rotate h by 4 * k.
    const uint64_t v = LoadSwapped(mData + mLength - 8) & ((uint64_t(1) << (8 * tail)) - 1);
    return ((h << (4 * tail)) | (h >> (32 - 4 * tail))) ^ GatherBytes(v);
}

int32_t GBuffer::GetInt32() const
{
    // The runtime's atol in the "C" locale, saturating at the 32-bit limits as on Windows.
    const unsigned char* p = GetPtr();
    while (*p == ' ' || (*p >= 9 && *p <= 13)) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int64_t value = 0;
    const int64_t limit = negative ? int64_t(2147483648LL) : int64_t(2147483647LL);
    for (; *p >= '0' && *p <= '9'; ++p) value = std::min<int64_t>(value * 10 + (*p - '0'), limit);
    return static_cast<int32_t>(negative ? -value : value);
}

__int64 GBuffer::GetInt64() const
{
    const unsigned char* p = GetPtr();
    while (*p == 8 || *p == 9 || *p == 10 || *p == 11 || *p == 13 || *p == 32) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    uint64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + static_cast<uint64_t>(*p - '0');
    if (negative) value = 0 - value;
    return static_cast<__int64>(value);
}

uint32_t GBuffer::GetUInt32() const
{
    return static_cast<uint32_t>(static_cast<uint64_t>(GetInt64()));
}

// ---- setting and sizing

unsigned char* GBuffer::GetWritePtr()
{
    if (!mData) return nullptr;
    if (!GetAllocated()) Reallocate(Capacity(int64_t(mLength) + 2), mLength);
    mData[mLength] = 0;
    mData[mLength + 1] = 0;
    return mData;
}

void GBuffer::Set(const unsigned char* p, int32_t n)
{
    if (!p || n <= 0)
        mLength = 0;
    else
        CopyIn(p, n);
}

void GBuffer::SetFromStatic(const char* s)
{
    if (!s || !*s) {
        mLength = 0;
        return;
    }
    SetFromStatic(s, static_cast<int32_t>(std::strlen(s)), -1);
}

void GBuffer::SetFromStatic(const char* s, int32_t n, int32_t capacity)
{
    if (!s || n <= 0) {
        mLength = 0;
        return;
    }
    if (capacity == -1) capacity = static_cast<int32_t>(std::min(int64_t(n) + 1, cMostCapacity));
    // A capacity below the length would claim fewer readable bytes than the data itself.
    capacity = std::max(capacity, n);
    FreeStorage();
    mData = reinterpret_cast<unsigned char*>(const_cast<char*>(s));
    mLength = n;
    mArraySizeAndFlag = static_cast<uint32_t>(capacity) & cArraySizeMask;
}

void GBuffer::Allocate(int32_t n)
{
    if (n < 0 || GetArraySize() >= int64_t(n) + 2) return;
    // A borrowed run may be one byte longer than n; the owned copy still needs its two spare bytes.
    Reallocate(Capacity(int64_t(std::max(n, mLength)) + 2), mLength);
}

void GBuffer::SetLength(int32_t n)
{
    if (n < 0) return;
    Allocate(n);
    mLength = n;
}

void GBuffer::Set(int32_t value)
{
    char work[128];
    const auto r = std::to_chars(work, work + sizeof work, value);
    CopyIn(reinterpret_cast<const unsigned char*>(work), static_cast<int32_t>(r.ptr - work));
}

void GBuffer::Set(uint32_t value)
{
    char work[128];
    const auto r = std::to_chars(work, work + sizeof work, value);
    CopyIn(reinterpret_cast<const unsigned char*>(work), static_cast<int32_t>(r.ptr - work));
}

void GBuffer::Set(int32_t value, int32_t digits)
{
    // "%.*d": a negative precision counts as none (1 digit); precision 0 writes nothing for 0.
    char work[1024];
    char* out = work;
    if (digits < 0) digits = 1;
    digits = std::min<int32_t>(digits, sizeof work - 2);   // sign and digits stay in the work area
    char text[16];
    const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    int32_t n = static_cast<int32_t>(std::to_chars(text, text + sizeof text, magnitude).ptr - text);
    if (magnitude == 0 && digits == 0) n = 0;
    if (value < 0) *out++ = '-';
    for (int32_t k = n; k < digits; ++k) *out++ = '0';
    std::memcpy(out, text, static_cast<size_t>(n));
    out += n;
    Set(reinterpret_cast<const unsigned char*>(work), static_cast<int32_t>(out - work));
}

// ---- editing

void GBuffer::AppendByteArray(const unsigned char* p, int32_t n)
{
    if (!p || n <= 0) return;
    const int64_t needed = int64_t(mLength) + n + 2;
    const std::less<const unsigned char*> before;
    const bool inside = GetAllocated() && !before(p, mData) && before(p, mData + GetArraySize());
    if (!inside && (!GetAllocated() || GetArraySize() < needed)) {
        Reallocate(GrownCapacity(needed), mLength);
        std::memcpy(mData + mLength, p, static_cast<size_t>(n));
    } else if (!GetAllocated() || GetArraySize() < needed) {
        const int32_t capacity = GrownCapacity(needed);
        unsigned char* fresh = AllocBytes(capacity);
        if (mLength > 0) std::memcpy(fresh, mData, static_cast<size_t>(mLength));
        std::memcpy(fresh + mLength, p, static_cast<size_t>(n));   // p may lie in the old storage
        FreeStorage();
        mData = fresh;
        mArraySizeAndFlag = cAllocatedFlag | static_cast<uint32_t>(capacity);
    } else {
        std::memmove(mData + mLength, p, static_cast<size_t>(n));
    }
    mLength += n;
}

GBuffer& GBuffer::operator+=(const GBuffer& other)
{
    AppendByteArray(other.mData, other.mLength);
    return *this;
}

GBuffer& GBuffer::operator+=(const char* s)
{
    if (s) AppendByteArray(reinterpret_cast<const unsigned char*>(s), static_cast<int32_t>(std::strlen(s)));
    return *this;
}

GBuffer& GBuffer::operator+=(const GCharCode& code)
{
    AppendByteArray(code.Get(), code.GetLength());
    return *this;
}

GBuffer& GBuffer::operator+=(unsigned char byte)
{
    if (!GetAllocated() || GetArraySize() < int64_t(mLength) + 3) Reallocate(GrownForUnit(mLength, 1), mLength);
    mData[mLength++] = byte;
    return *this;
}

GBuffer& GBuffer::operator+=(unsigned short unit)
{
    if (!GetAllocated() || GetArraySize() < int64_t(mLength) + 4)
        Reallocate(GrownForUnit(mLength, 2), mLength);
    std::memcpy(mData + mLength, &unit, sizeof unit);
    mLength += 2;
    return *this;
}

const GBuffer operator+(const GBuffer& a, const GBuffer& b)
{
    GBuffer sum(a);
    sum += b;
    return sum;
}

void GBuffer::ReplaceByteArray(int32_t pos, int32_t count, const unsigned char* p, int32_t n)
{
    if (!p || n < 0) n = 0;
    const int32_t tail = mLength - pos - count;
    const int64_t wideLength = int64_t(mLength) - count + n;
    const int32_t capacity = GrownCapacity(wideLength + 2);  // throws before anything changes
    const int32_t newLength = static_cast<int32_t>(wideLength);
    if (GetAllocated() && GetArraySize() >= wideLength + 2) {
        if (tail > 0) std::memmove(mData + pos + n, mData + pos + count, static_cast<size_t>(tail));
        if (n > 0) std::memcpy(mData + pos, p, static_cast<size_t>(n));
    } else {
        unsigned char* fresh = AllocBytes(capacity);
        if (pos > 0) std::memcpy(fresh, mData, static_cast<size_t>(pos));
        if (n > 0) std::memcpy(fresh + pos, p, static_cast<size_t>(n));
        if (tail > 0) std::memcpy(fresh + pos + n, mData + pos + count, static_cast<size_t>(tail));
        FreeStorage();
        mData = fresh;
        mArraySizeAndFlag = cAllocatedFlag | static_cast<uint32_t>(capacity);
    }
    mLength = newLength;
}

void GBuffer::Replace(int32_t pos, int32_t count, const GBuffer& with)
{
    ReplaceByteArray(pos, count, with.mData, with.mLength);
}

void GBuffer::Remove(int32_t pos, int32_t count)
{
    ReplaceByteArray(pos, count, nullptr, 0);
}

bool GBuffer::FindAndReplace(int32_t start, unsigned char from, unsigned char to)
{
    bool found = false;
    for (int32_t i = std::max<int32_t>(start, 0); i < mLength; ++i) {
        if (mData[i] != from) continue;
        // Borrowed bytes are never written; the same byte needs no write at all.
        if (from != to) {
            if (!found) GetWritePtr();
            mData[i] = to;
        }
        found = true;
    }
    return found;
}

bool GBuffer::FindAndReplace(int32_t start, const GBuffer& what, const GBuffer& with)
{
    if (what.IsEmpty()) return false;
    if (&what == this || &with == this) {
        const GBuffer whatCopy(what.mData, what.mLength), withCopy(with.mData, with.mLength);
        return FindAndReplace(start, whatCopy, withCopy);
    }
    bool found = false;
    for (int32_t pos = start; (pos = FindSubBuffer(what, pos, false)) >= 0; pos += with.mLength) {
        Replace(pos, what.mLength, with);
        found = true;
    }
    return found;
}

void GBuffer::GetSubBuffer(GBuffer& out, int32_t pos, int32_t n) const
{
    if (pos > mLength) {
        out.mLength = 0;
        return;
    }
    if (n == -1 || n > mLength - pos) n = mLength - pos;
    if (n <= 0)
        out.mLength = 0;
    else
        out.CopyIn(mData + pos, n);
}

GBuffer GBuffer::GetSubBuffer(int32_t pos, int32_t n) const
{
    GBuffer out;
    GetSubBuffer(out, pos, n);
    return out;
}

// ---- searching

int32_t GBuffer::FindFirstOccurrence(unsigned char c, int32_t start) const
{
    start = std::max<int32_t>(start, 0);
    if (start >= mLength) return -1;
    const void* hit = std::memchr(mData + start, c, static_cast<size_t>(mLength - start));
    return hit ? static_cast<int32_t>(static_cast<const unsigned char*>(hit) - mData) : -1;
}

int32_t GBuffer::FindFirstOccurrence(unsigned short c, int32_t start) const
{
    const int32_t units = mLength / 2;
    for (int32_t i = std::max<int32_t>(start, 0); i < units; ++i)
        if (LoadUnit(mData + 2 * i) == c) return i;
    return -1;
}

int32_t GBuffer::FindFirstOccurrence(const unsigned char* set, int32_t n, int32_t start) const
{
    if (n <= 0) return -1;
    for (int32_t i = std::max<int32_t>(start, 0); i < mLength; ++i)
        if (std::memchr(set, mData[i], static_cast<size_t>(n))) return i;
    return -1;
}

int32_t GBuffer::FindFirstOccurrence(const unsigned short* set, int32_t n, int32_t start) const
{
    if (n <= 0) return -1;
    const int32_t units = mLength / 2;
    for (int32_t i = std::max<int32_t>(start, 0); i < units; ++i)
        if (UnitIn(LoadUnit(mData + 2 * i), set, n)) return i;
    return -1;
}

int32_t GBuffer::FindFirstNonOccurrence(const unsigned char* set, int32_t n, int32_t start) const
{
    for (int32_t i = std::max<int32_t>(start, 0); i < mLength; ++i)
        if (n <= 0 || !std::memchr(set, mData[i], static_cast<size_t>(n))) return i;
    return -1;
}

int32_t GBuffer::FindFirstNonOccurrence(const unsigned short* set, int32_t n, int32_t start) const
{
    const int32_t units = mLength / 2;
    for (int32_t i = std::max<int32_t>(start, 0); i < units; ++i)
        if (n <= 0 || !UnitIn(LoadUnit(mData + 2 * i), set, n)) return i;
    return -1;
}

int32_t GBuffer::FindLastOccurrence(unsigned char c, int32_t end) const
{
    for (int32_t i = std::min<int32_t>(end, mLength - 1); i >= 0; --i)
        if (mData[i] == c) return i;
    return -1;
}

int32_t GBuffer::FindLastOccurrence(unsigned short c, int32_t end) const
{
    for (int32_t i = std::min<int32_t>(end, mLength / 2 - 1); i >= 0; --i)
        if (LoadUnit(mData + 2 * i) == c) return i;
    return -1;
}

namespace {

// From this length on, skipping beats a filter that looks at every position.
constexpr int32_t cPairSkipLength = 16;

// Two-way string matching (Crochemore and Perrin): linear in the text whatever the pattern,
// for texts where a byte filter finds too many candidates. Positions are searched from `pos`
// to `last`, the last start a match can have.
class TwoWaySearch
{
public:
    TwoWaySearch(const unsigned char* pattern, int32_t n) : mPattern(pattern), mN(n)
    {
        int32_t forwardPeriod, reversePeriod;
        const int32_t forward = MaximalSuffix(false, forwardPeriod);
        const int32_t reverse = MaximalSuffix(true, reversePeriod);
        // The critical factorisation is the later of the two maximal suffixes.
        if (forward > reverse) {
            mSuffix = forward + 1;
            mPeriod = forwardPeriod;
        } else {
            mSuffix = reverse + 1;
            mPeriod = reversePeriod;
        }
        mPeriodic = std::memcmp(pattern, pattern + mPeriod, static_cast<size_t>(mSuffix)) == 0;
        if (!mPeriodic) mPeriod = std::max(mSuffix, n - mSuffix) + 1;
    }

    int32_t Find(const unsigned char* text, int32_t pos, int32_t last) const
    {
        const unsigned char* p = mPattern;
        int32_t memory = 0;  // how much of the pattern's start is known to match (periodic only)
        while (pos <= last) {
            int32_t i = std::max(mSuffix, memory);
            while (i < mN && p[i] == text[pos + i]) ++i;
            if (i < mN) {
                pos += i - mSuffix + 1;
                memory = 0;
                continue;
            }
            i = mSuffix - 1;
            while (i >= memory && p[i] == text[pos + i]) --i;
            if (i < memory) return pos;
            pos += mPeriod;
            memory = mPeriodic ? mN - mPeriod : 0;
        }
        return -1;
    }

private:
    // The start minus 1 of the pattern's maximal suffix under the byte order or its reverse,
    // and that suffix's period.
    int32_t MaximalSuffix(bool reversed, int32_t& period) const
    {
        int32_t start = -1, j = 0, k = 1;
        period = 1;
        while (j + k < mN) {
            const unsigned char a = mPattern[j + k];
            const unsigned char b = mPattern[start + k];
            if (reversed ? b < a : a < b) {
                j += k;
                k = 1;
                period = j - start;
            } else if (a == b) {
                if (k != period) {
                    ++k;
                } else {
                    j += period;
                    k = 1;
                }
            } else {
                start = j++;
                k = period = 1;
            }
        }
        return start;
    }

    const unsigned char* mPattern;
    int32_t mN;
    int32_t mSuffix = 0;
    int32_t mPeriod = 1;
    bool mPeriodic = false;
};

// The two pattern positions whose bytes are rarest in a sample of the text, the pair differing
// in their bytes where the pattern has two different ones: candidates are the positions where
// both match. First and last byte would do on varied text, but a text's common bytes often
// start and end the very words searched for.
void RareBytes(const unsigned char* pattern, int32_t n, const unsigned char* sample, int32_t sampleLength,
               int32_t& rare, int32_t& other)
{
    uint16_t counts[256] = {};
    for (int32_t i = 0; i < sampleLength; ++i) ++counts[sample[i]];
    rare = n - 1;
    for (int32_t i = n - 2; i >= 0; --i)
        if (counts[pattern[i]] < counts[pattern[rare]]) rare = i;
    other = -1;
    for (int32_t i = n - 1; i >= 0; --i)
        if (pattern[i] != pattern[rare] && (other < 0 || counts[pattern[i]] < counts[pattern[other]])) other = i;
    if (other < 0) other = rare == 0 ? n - 1 : 0;  // one byte repeated: the ends
}

// The skip table's entry for the pair of bytes at[-1], at[0], from one 16-bit load: the factor
// gives every pair of lower-case letters and spaces an entry of its own and spreads the others.
inline uint32_t PairEntry(const unsigned char* at)
{
    uint16_t pair;
    std::memcpy(&pair, at - 1, 2);
    return (uint32_t{pair} * 0xc5b6d209u) >> 22;
}

// Longer patterns skip ahead as far as the pair of bytes under their end allows (Horspool on
// byte pairs): text pairs the pattern does not hold move it by its whole length. Patterns of
// more than 255 bytes skip by their last 255 and compare in full. Searches `text` from `pos`
// to `last`; returns a match, -1, or, when failed compares come more often than one per 8
// positions, -2 - the position where the two-way search is to go on.
int32_t PairSkipSearch(const unsigned char* text, int32_t pos, int32_t last, const unsigned char* pattern, int32_t n)
{
    const int32_t m = std::min<int32_t>(n, 255);
    const unsigned char* tail = pattern + (n - m);
    const int32_t m1 = m - 1;
    uint8_t shift[1024];  // small, so that clearing it costs little on short texts
    std::memset(shift, 0, sizeof shift);
    for (int32_t i = 1; i < m1; ++i) shift[PairEntry(tail + i)] = static_cast<uint8_t>(i);
    const int32_t endShift = m1 - shift[PairEntry(tail + m1)];
    shift[PairEntry(tail + m1)] = static_cast<uint8_t>(m1);
    // `at` is where the tail's end meets the text; a match starts n - 1 bytes before it.
    const unsigned char* at = text + pos + n - 1;
    const unsigned char* const end = text + last + n - 1;
    const int32_t first = pos;
    int32_t misses = 0;
    while (at <= end) {
        uint32_t skip = shift[PairEntry(at)];
        // Pairs the pattern lacks, four strides per test while they lie inside the text: the
        // four lookups wait on nothing but the text, so the loop runs at the pace of its loads.
        while (skip == 0 && at + 4 * m1 <= end) {
            const uint32_t s1 = shift[PairEntry(at + m1)];
            const uint32_t s2 = shift[PairEntry(at + 2 * m1)];
            const uint32_t s3 = shift[PairEntry(at + 3 * m1)];
            const uint32_t s4 = shift[PairEntry(at + 4 * m1)];
            if ((s1 | s2 | s3 | s4) == 0) {
                at += 4 * m1;
                continue;
            }
            const int32_t strides = s1 ? 1 : s2 ? 2 : s3 ? 3 : 4;
            skip = s1 ? s1 : s2 ? s2 : s3 ? s3 : s4;
            at += strides * m1;
        }
        while (skip == 0) {
            at += m1;
            if (at > end) return -1;
            skip = shift[PairEntry(at)];
        }
        if (skip < static_cast<uint32_t>(m1)) {
            at += m1 - skip;
            continue;
        }
        const int32_t candidate = static_cast<int32_t>(at - text) - (n - 1);
        // The pattern's last 8 bytes first, in one load: most candidates fail there.
        uint64_t seen, wanted;
        std::memcpy(&seen, at - 7, 8);
        std::memcpy(&wanted, pattern + n - 8, 8);
        if (seen == wanted && std::memcmp(text + candidate, pattern, static_cast<size_t>(n)) == 0) return candidate;
        if (++misses > 8 + (candidate - first) / 8) return -2 - (candidate + 1);
        at += endShift;
    }
    return -1;
}

} // namespace

int32_t GBuffer::FindSubBuffer(const GBuffer& what, int32_t start, bool wide) const
{
    if (what.IsEmpty()) return 0;
    if (IsEmpty()) return -1;
    const unsigned char* pattern = what.GetPtr();
    start = std::max<int32_t>(start, 0);
    if (!wide) {
        const int32_t n = what.mLength;
        const int32_t last = mLength - n;
        if (start > last) return -1;
        if (n == 1) {
            const void* hit = std::memchr(mData + start, pattern[0], static_cast<size_t>(last - start + 1));
            return hit ? static_cast<int32_t>(static_cast<const unsigned char*>(hit) - mData) : -1;
        }
        if (n >= cPairSkipLength) {
            const int32_t found = PairSkipSearch(mData, start, last, pattern, n);
            return found >= -1 ? found : TwoWaySearch(pattern, n).Find(mData, -2 - found, last);
        }
        int32_t rare, other;
        // A sample of a sixteenth of the text, up to 256 bytes, keeps short searches short.
        RareBytes(pattern, n, mData + start, std::min<int32_t>((mLength - start) / 16 + n, 256), rare, other);
        const __m128i rares = _mm_set1_epi8(static_cast<char>(pattern[rare]));
        const __m128i others = _mm_set1_epi8(static_cast<char>(pattern[other]));
        // Candidates that fail cost a compare each; once they come more often than one per 16
        // positions on average, the two-way search takes over, linear in the rest of the text.
        int32_t misses = 0;
        int32_t pos = start;
        for (; pos + 15 <= last; pos += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mData + pos + rare));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mData + pos + other));
            unsigned mask = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, rares), _mm_cmpeq_epi8(b, others))));
            for (; mask; mask &= mask - 1) {
                const int32_t at = pos + __builtin_ctz(mask);
                if (std::memcmp(mData + at, pattern, static_cast<size_t>(n)) == 0) return at;
                ++misses;
            }
            if (misses > 8 + (pos - start) / 16) return TwoWaySearch(pattern, n).Find(mData, pos + 16, last);
        }
        for (; pos <= last; ++pos)
            if (mData[pos + rare] == pattern[rare] && std::memcmp(mData + pos, pattern, static_cast<size_t>(n)) == 0)
                return pos;
        return -1;
    }
    const int32_t units = what.mLength / 2;
    const int32_t last = (mLength - what.mLength) / 2;
    if (units == 0) return start <= last ? start : -1;
    // The first unit is compared in place; only positions that hold it call memcmp.
    const uint16_t firstUnit = LoadUnit(pattern);
    for (int32_t pos = start; pos <= last; ++pos)
        if (LoadUnit(mData + 2 * pos) == firstUnit &&
            std::memcmp(mData + 2 * pos, pattern, static_cast<size_t>(2 * units)) == 0)
            return pos;
    return -1;
}

// ---- real numbers

// The digits follow from IEEE double arithmetic, rounded at every step; the Windows toolchain
// compiles with SSE2 so that no x87 register keeps extra precision.

namespace {

constexpr double cMaxReal = 1.7976931348623157e308;

double ClampReal(double x)
{
    if (x < -cMaxReal) return -cMaxReal;
    if (x > cMaxReal) return cMaxReal;
    return x;
}

// 10^k for k from 0 to 308, each as the correctly rounded literal "1e<k>" would give it.
double Pow10(int32_t k)
{
    struct Table {
        double mValues[309];
        Table()
        {
            for (int32_t i = 0; i < 309; ++i) {
                char text[8] = {'1', 'e'};
                char* end = std::to_chars(text + 2, text + sizeof text, i).ptr;
                std::from_chars(text, end, mValues[i]);
            }
        }
    };
    static const Table sTable;
    return sTable.mValues[k];
}

// A bounded text under construction; bytes beyond the capacity are dropped.
class GWorkText
{
public:
    GWorkText(char* data, int32_t capacity) : mData(data), mCapacity(capacity) {}
    void Put(char c)
    {
        if (mLength < mCapacity) mData[mLength++] = c;
    }
    void Put(const char* p, int32_t n)
    {
        for (int32_t k = 0; k < n; ++k) Put(p[k]);
    }
    void Put(char c, int32_t count)
    {
        for (int32_t k = 0; k < count; ++k) Put(c);
    }
    int32_t GetLength() const { return mLength; }

private:
    char* mData;
    int32_t mCapacity;
    int32_t mLength = 0;
};

void PutUnsigned(GWorkText& out, uint64_t value)
{
    char digits[24];
    out.Put(digits, static_cast<int32_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
}

// The digit generator behind Set(double), SetWithHighPrecision and SetWithPrecision: half away
// from zero on the magnitude, trailing fraction zeros dropped, "0" for an empty fraction.
void PutGeneratedReal(GWorkText& out, double x, int32_t precision, bool allowExponent)
{
    if (std::isnan(x)) {
        out.Put(std::signbit(x) ? "-nan" : "nan", std::signbit(x) ? 4 : 3);
        return;
    }
    const bool negative = std::signbit(x);
    double n = std::fabs(x);
    int32_t exponent = 0;
    const bool scientific = allowExponent && n != 0 && (n >= 1e5 || n < 1e-3);
    if (scientific) {
        const double dim = std::log10(n);
        if (dim > 0) {
            exponent = static_cast<int32_t>(dim);
            n /= Pow10(exponent);
        } else {
            int32_t k = static_cast<int32_t>(-dim);
            if (k != -dim) ++k;
            exponent = -k;
            if (k > 308) {   // subnormals: 10^k itself would overflow
                n *= Pow10(308);
                n *= Pow10(k - 308);
            } else {
                n *= Pow10(k);
            }
        }
    }
    const double scale = Pow10(precision);
    double integerPart;
    double fraction = std::floor(std::modf(n, &integerPart) * scale + 0.5);
    if (fraction >= scale) {
        fraction = std::floor(fraction - scale);
        integerPart += 1;
    }
    uint64_t fractionDigits = static_cast<uint64_t>(fraction);
    int32_t fractionLength = precision;
    if (fractionDigits == 0) {
        fractionLength = 0;
    } else {
        while (fractionLength > 0 && fractionDigits % 10 == 0) {
            fractionDigits /= 10;
            --fractionLength;
        }
    }

    if (negative && !(integerPart == 0 && fractionDigits == 0)) out.Put('-');
    char digits[400];   // the 309 digits of the largest double fit
    const auto r = std::to_chars(digits, digits + sizeof digits, integerPart, std::chars_format::fixed, 0);
    out.Put(digits, static_cast<int32_t>(r.ptr - digits));
    out.Put('.');
    if (fractionLength == 0) {
        out.Put('0');
    } else {
        const char* end = std::to_chars(digits, digits + sizeof digits, fractionDigits).ptr;
        const int32_t count = static_cast<int32_t>(end - digits);
        out.Put('0', fractionLength - count);   // the leading zeros of the fraction
        out.Put(digits, count);
    }
    if (scientific) {
        out.Put('e');
        if (exponent < 0) out.Put('-');
        const uint32_t magnitude = static_cast<uint32_t>(exponent < 0 ? -exponent : exponent);
        if (magnitude < 10) out.Put('0');
        PutUnsigned(out, magnitude);
    }
}

// One printf conversion of a double (f, F, e, E, g, G with flags, width and precision), made
// with std::to_chars so that no locale reaches the text.
void PutPrintfReal(GWorkText& out, double x, char conversion, const char* flags, int32_t width, int32_t precision)
{
    const bool leftAlign = std::strchr(flags, '-') != nullptr;
    const bool alternate = std::strchr(flags, '#') != nullptr;
    const bool upper = conversion == 'F' || conversion == 'E' || conversion == 'G';
    const char kind = static_cast<char>(conversion | 0x20);
    if (precision < 0) precision = 6;
    precision = std::min<int32_t>(precision, 1200);   // the text is cut at 1023 characters anyway

    char sign = 0;
    if (std::signbit(x))
        sign = '-';
    else if (std::strchr(flags, '+'))
        sign = '+';
    else if (std::strchr(flags, ' '))
        sign = ' ';

    char body[1536];
    int32_t length = 0;
    const bool finite = !std::isnan(x);
    if (!finite) {
        std::memcpy(body, "nan", 3);
        length = 3;
    } else {
        const double magnitude = std::fabs(x);
        bool fixed = kind == 'f';
        int32_t digits = precision;
        bool trimZeros = false;
        if (kind == 'g') {
            const int32_t p = precision == 0 ? 1 : precision;
            // The exponent that %e would show with p significant digits decides the style.
            char probe[32];
            const auto r = std::to_chars(probe, probe + sizeof probe, magnitude, std::chars_format::scientific, p - 1);
            int32_t e = 0;
            const char* mark = static_cast<const char*>(std::memchr(probe, 'e', static_cast<size_t>(r.ptr - probe)));
            std::from_chars(mark + (mark[1] == '+' ? 2 : 1), r.ptr, e);
            fixed = p > e && e >= -4;
            digits = fixed ? p - 1 - e : p - 1;
            trimZeros = !alternate;
        }
        const auto r = std::to_chars(body, body + sizeof body, magnitude,
                                     fixed ? std::chars_format::fixed : std::chars_format::scientific, digits);
        length = static_cast<int32_t>(r.ptr - body);
        char* point = static_cast<char*>(std::memchr(body, '.', static_cast<size_t>(length)));
        char* exponentMark = fixed ? nullptr : static_cast<char*>(std::memchr(body, 'e', static_cast<size_t>(length)));
        const int32_t mantissaEnd = exponentMark ? static_cast<int32_t>(exponentMark - body) : length;
        if (trimZeros && point) {
            int32_t cut = mantissaEnd;
            while (body[cut - 1] == '0') --cut;
            if (body[cut - 1] == '.') --cut;
            std::memmove(body + cut, body + mantissaEnd, static_cast<size_t>(length - mantissaEnd));
            length -= mantissaEnd - cut;
        } else if (alternate && !point) {
            std::memmove(body + mantissaEnd + 1, body + mantissaEnd, static_cast<size_t>(length - mantissaEnd));
            body[mantissaEnd] = '.';
            ++length;
        }
    }
    if (upper)
        for (int32_t k = 0; k < length; ++k)
            if (body[k] >= 'a' && body[k] <= 'z') body[k] = static_cast<char>(body[k] - 0x20);

    const int32_t padding = std::max<int32_t>(width - length - (sign ? 1 : 0), 0);
    const bool zeroPad = finite && !leftAlign && std::strchr(flags, '0');
    if (!leftAlign && !zeroPad) out.Put(' ', padding);
    if (sign) out.Put(sign);
    if (zeroPad) out.Put('0', padding);
    out.Put(body, length);
    if (leftAlign) out.Put(' ', padding);
}

// printf with one double argument. The first real conversion takes x; "%%" gives '%'; any other
// conversion has no argument to take and stays as it stands.
void PutFormattedReal(GWorkText& out, const char* format, double x)
{
    bool used = false;
    for (const char* p = format; *p;) {
        if (*p != '%') {
            out.Put(*p++);
            continue;
        }
        const char* spec = p++;
        if (*p == '%') {
            out.Put('%');
            ++p;
            continue;
        }
        char flags[8] = {};
        int32_t flagCount = 0;
        for (; *p && std::strchr("-+ #0", *p); ++p)
            if (flagCount < 7 && !std::strchr(flags, *p)) flags[flagCount++] = *p;
        int32_t width = 0;
        for (; *p >= '0' && *p <= '9'; ++p) width = std::min<int32_t>(width * 10 + (*p - '0'), 100000);
        int32_t precision = -1;
        if (*p == '.') {
            precision = 0;
            for (++p; *p >= '0' && *p <= '9'; ++p) precision = std::min<int32_t>(precision * 10 + (*p - '0'), 100000);
        }
        while (*p && std::strchr("hlLqjzt", *p)) ++p;
        if (!used && *p && std::strchr("fFeEgG", *p)) {
            PutPrintfReal(out, x, *p++, flags, width, precision);
            used = true;
        } else {
            if (*p) ++p;
            out.Put(spec, static_cast<int32_t>(p - spec));
        }
    }
}

// Common step of the writers: a fraction's trailing zeros and then a bare '.' go. An exponent
// after the point keeps the text whole, since its zeros are digits of the exponent.
int32_t TrimFractionZeros(const char* text, int32_t length)
{
    const char* point = nullptr;
    for (int32_t k = length - 1; k >= 0 && !point; --k) {
        if (text[k] == 'e' || text[k] == 'E') return length;
        if (text[k] == '.') point = text + k;
    }
    if (!point) return length;
    while (length > 0 && text[length - 1] == '0') --length;
    if (length > 0 && text[length - 1] == '.') --length;
    return length;
}

} // namespace

void GBuffer::SetReal(double x, int32_t precision, bool allowExponent)
{
    char work[1024];
    GWorkText text(work, sizeof work - 1);
    PutGeneratedReal(text, ClampReal(x), precision, allowExponent);
    Set(reinterpret_cast<const unsigned char*>(work), TrimFractionZeros(work, text.GetLength()));
}

void GBuffer::Set(double x) { SetReal(x, 6, false); }

void GBuffer::SetWithHighPrecision(double x) { SetReal(x, 15, true); }

void GBuffer::SetWithPrecision(double x, int32_t digits)
{
    SetReal(x, digits < 0 || digits > 16 ? 16 : digits, false);
}

void GBuffer::Set(double x, const GBuffer& format)
{
    // The format is read before this buffer changes: it may be this very buffer.
    char work[1024];
    GWorkText text(work, sizeof work - 1);
    PutFormattedReal(text, reinterpret_cast<const char*>(format.GetPtr()), ClampReal(x));
    Set(reinterpret_cast<const unsigned char*>(work), TrimFractionZeros(work, text.GetLength()));
}

double GBuffer::GetReal() const
{
    const char* const begin = reinterpret_cast<const char*>(GetRawData());
    const char* const end = begin + mLength;
    const char* p = begin;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';

    const auto matchWord = [&](const char* word) {
        const char* q = p;
        for (; *word; ++word, ++q)
            if (q == end || (*q | 0x20) != *word) return false;
        p = q;
        return true;
    };
    const auto isDigit = [&](const char* q) { return q != end && *q >= '0' && *q <= '9'; };

    if (!isDigit(p)) {
        const char* const afterSign = p;
        if (matchWord("nan")) {
            if (p != end && *p == '(') {
                const char* close = static_cast<const char*>(std::memchr(p, ')', static_cast<size_t>(end - p)));
                if (!close) return 0;
            }
            const double nan = std::numeric_limits<double>::quiet_NaN();
            return negative ? -nan : nan;
        }
        if (matchWord("inf")) {
            matchWord("inity");
            const double inf = std::numeric_limits<double>::infinity();
            return negative ? -inf : inf;
        }
        p = afterSign;
    }

    // Mantissa: digits, an optional point and fraction digits; at least one digit in all.
    const char* const digitsBegin = p;
    int32_t leadingDigits = 0;   // integer digits after leading zeros, for out-of-range results
    bool nonZeroSeen = false;
    int32_t zerosAfterPoint = 0;
    while (isDigit(p)) {
        if (*p != '0') nonZeroSeen = true;
        if (nonZeroSeen) ++leadingDigits;
        ++p;
    }
    bool anyDigit = p != digitsBegin;
    if (p != end && *p == '.') {
        const char* const fractionBegin = ++p;
        while (isDigit(p)) {
            if (*p != '0') nonZeroSeen = true;
            if (!nonZeroSeen) ++zerosAfterPoint;
            ++p;
        }
        anyDigit = anyDigit || p != fractionBegin;
    }
    if (!anyDigit) return 0;

    // Exponent: a marker needs at least one digit, and the value must fit in 32 bits.
    int64_t exponent = 0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool exponentNegative = false;
        if (p != end && (*p == '+' || *p == '-')) exponentNegative = *p++ == '-';
        if (!isDigit(p)) return 0;
        for (; isDigit(p); ++p) {
            exponent = exponent * 10 + (*p - '0');
            if (exponent > (exponentNegative ? 2147483648LL : 2147483647LL)) return 0;
        }
        if (exponentNegative) exponent = -exponent;
    }

    double value = 0;
    const auto r = std::from_chars(digitsBegin, p, value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the decimal magnitude tells which.
        const int64_t magnitude = exponent + (leadingDigits > 0 ? leadingDigits : -zerosAfterPoint);
        value = nonZeroSeen && magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}


// ---- comparison

bool operator<(const GBuffer& a, const GBuffer& b)
{
    const int32_t n = std::min(a.GetLength(), b.GetLength());
    const int c = n == 0 ? 0 : std::memcmp(a.GetRawData(), b.GetRawData(), static_cast<size_t>(n));
    return c != 0 ? c < 0 : a.GetLength() < b.GetLength();
}
