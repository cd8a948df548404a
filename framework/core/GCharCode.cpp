// framework/core/GCharCode.cpp - character codes and codespace ranges.
#include "GCharCode.h"

#include "GAllocator.h"
#include "GBuffer.h"

#include <cstring>

namespace {

// Shifts each byte in from the right, so 12 34 gives 0x1234. Callers keep n at 4 or less, since a
// fifth byte would push the first out.
uint32_t BigEndianValue(const unsigned char* bytes, int32_t n)
{
    uint32_t value = 0;
    for (int32_t i = 0; i < n; ++i) value = (value << 8) | bytes[i];
    return value;
}

// Fills from the last byte backwards, so value bytes above the low n are dropped: 0x12345 with n =
// 2 stores 23 45.
void StoreBigEndian(uint32_t value, int32_t n, unsigned char* bytes)
{
    for (int32_t i = n - 1; i >= 0; --i) {
        bytes[i] = static_cast<unsigned char>(value);
        value >>= 8;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// GCharCode

GCharCode& GCharCode::operator=(const GCharCode& other)
{
    if (this != &other) Set(other.Get(), other.mLength);
    return *this;
}

// Returns storage for n bytes, already counted in mLength; the caller must fill all of them and
// have checked that n fits a byte.
unsigned char* GCharCode::Reserve(int32_t n)
{
    // Take the new block before giving the old one back, so a failure leaves the code as it was.
    unsigned char* block = n > cMaxInternalCharCodeLength
                               ? static_cast<unsigned char*>(GAllocator::GetInstance().Alloc(static_cast<uint32_t>(n)))
                               : nullptr;
    Clear();
    mLength = static_cast<uint8_t>(n);
    if (block) {
        mStorage.mExternal = block;
        return block;
    }
    return mStorage.mInternal;
}

void GCharCode::Clear()
{
    // mLength alone tells which union member is live and how big the block is, so it must still
    // hold the old length here.
    if (mLength > cMaxInternalCharCodeLength) GAllocator::GetInstance().Free(mStorage.mExternal, mLength);
    mLength = 0;
    std::memset(&mStorage, 0, sizeof(mStorage));
}

void GCharCode::Set(unsigned char byte) { Reserve(1)[0] = byte; }

void GCharCode::Set(unsigned short value) { StoreBigEndian(value, 2, Reserve(2)); }

void GCharCode::Set(const unsigned char* bytes, int32_t n)
{
    if (n < 0 || n > 255) return;
    if (!bytes) n = 0;
    if (bytes == Get() && n == mLength) return;  // assigning a code its own bytes
    // The bytes may be this code's own (a prefix of them): copy them out before storage changes.
    unsigned char copy[255];
    if (n) std::memcpy(copy, bytes, static_cast<size_t>(n));
    unsigned char* target = Reserve(n);
    if (n) std::memcpy(target, copy, static_cast<size_t>(n));
}

void GCharCode::Set(const GBuffer& bytes)
{
    Set(bytes.GetRawData(), bytes.GetLength());
}

void GCharCode::Set(uint32_t value, int32_t n)
{
    if (n == 0)
        Clear();
    else if (n >= 1 && n <= 4)
        StoreBigEndian(value, n, Reserve(n));
}

void GCharCode::SetWithMinLength(uint32_t value)
{
    // Tests from the top byte down: 0x12345 is not above 0xFFFFFF but has a bit in 0xFF0000, so it
    // takes 3 bytes.
    const int32_t n = value > 0xFFFFFF ? 4 : (value & 0xFF0000) ? 3 : (value & 0xFF00) ? 2 : 1;
    Set(value, n);
}

void GCharCode::SetUnicode(const GBuffer& unicode)
{
    const int32_t n = unicode.GetLength();
    if (n > 255) return;
    const unsigned char* units = unicode.GetRawData();
    unsigned char copy[255];
    for (int32_t i = 0; i + 1 < n; i += 2) {
        uint16_t unit;
        // memcpy reads the unit without needing aligned data; the shifts then give the same bytes
        // on any machine, so U+0041 becomes 00 41.
        std::memcpy(&unit, units + i, 2);
        copy[i] = static_cast<unsigned char>(unit >> 8);
        copy[i + 1] = static_cast<unsigned char>(unit);
    }
    if (n & 1) copy[n - 1] = units[n - 1];  // a stray byte carries no unit; it is kept as it is
    Set(copy, n);
}

void GCharCode::GetUnicode(GBuffer& unicode) const
{
    const unsigned char* bytes = Get();
    unicode.SetLength(mLength);
    unsigned char* out = unicode.GetWritePtr();
    for (int32_t i = 0; i + 1 < mLength; i += 2) {
        const uint16_t unit = static_cast<uint16_t>((bytes[i] << 8) | bytes[i + 1]);
        std::memcpy(out + i, &unit, 2);
    }
    if (mLength & 1) out[mLength - 1] = bytes[mLength - 1];
}

void GCharCode::Get(GBuffer& bytes) const { bytes.Set(Get(), mLength); }

GCharCode::operator uint32_t() const
{
    return mLength >= 1 && mLength <= 4 ? BigEndianValue(Get(), mLength) : 0;
}

int32_t GCharCode::operator-(const GCharCode& other) const
{
    // Unsigned subtraction wraps and the cast brings the sign back: 0x20 minus 0x41 gives -33. A
    // code whose length is outside 1 to 4 counts as 0.
    return static_cast<int32_t>(static_cast<uint32_t>(*this) - static_cast<uint32_t>(other));
}

GCharCode& GCharCode::operator+=(uint32_t n)
{
    // Set keeps only the low mLength bytes, so one-byte FF plus 1 becomes 00. An empty code stays
    // empty, and one over 4 bytes stays unchanged.
    if (n != 0) Set(static_cast<uint32_t>(*this) + n, mLength);
    return *this;
}

bool operator<(const GCharCode& a, const GCharCode& b)
{
    // Length decides first, so one-byte FF sorts before two-byte 00 00.
    if (a.GetLength() != b.GetLength()) return a.GetLength() < b.GetLength();
    return a.GetLength() && std::memcmp(a.Get(), b.Get(), static_cast<size_t>(a.GetLength())) < 0;
}

bool operator==(const GCharCode& a, const GCharCode& b)
{
    return a.GetLength() == b.GetLength() &&
           (a.GetLength() == 0 || std::memcmp(a.Get(), b.Get(), static_cast<size_t>(a.GetLength())) == 0);
}

// ---------------------------------------------------------------------------------------------
// GCharCodeRange

GCharCodeRange& GCharCodeRange::operator=(const GCharCodeRange& other)
{
    if (this != &other) Set(other.GetLow(), other.GetHigh(), other.mLength);
    return *this;
}

// Low and high share one run of 2 * n bytes, so 3-byte codes still fit inside the object while
// 4-byte codes need an 8-byte block.
void GCharCodeRange::Reset(int32_t n)
{
    unsigned char* block =
        n > cMaxInternalCharCodeLength
            ? static_cast<unsigned char*>(GAllocator::GetInstance().Alloc(static_cast<uint32_t>(2 * n)))
            : nullptr;
    // Both the test and the size need the old mLength, so this runs before the new one is stored.
    if (mLength > cMaxInternalCharCodeLength) GAllocator::GetInstance().Free(mStorage.mExternal, 2u * mLength);
    std::memset(&mStorage, 0, sizeof(mStorage));
    mLength = static_cast<uint8_t>(n);
    if (block) {
        mStorage.mExternal = block;
        std::memset(block, 0, static_cast<size_t>(2 * n));
    }
}

void GCharCodeRange::Set(const GCharCode& low, const GCharCode& high)
{
    const int32_t n = low.GetLength();
    unsigned char last[255] = {};
    // A longer high code is cut to n bytes and a shorter one is padded at the end: FE with n = 2
    // becomes FE 00.
    std::memcpy(last, high.Get(), static_cast<size_t>(high.GetLength() < n ? high.GetLength() : n));
    Set(low.Get(), last, n);
}

void GCharCodeRange::Set(const GBuffer& low, const GBuffer& high)
{
    const int32_t n = low.GetLength();
    if (n > 255) return;
    const int32_t highLength = high.GetLength();
    unsigned char last[255] = {};
    if (highLength > 0) std::memcpy(last, high.GetRawData(), static_cast<size_t>(highLength < n ? highLength : n));
    Set(low.GetRawData(), last, n);
}

void GCharCodeRange::Set(const unsigned char* low, const unsigned char* high, int32_t n)
{
    if (n < 0 || n > 255) return;
    // The codes may be this range's own bytes: copy them out before the storage changes.
    unsigned char copy[2 * 255];
    if (n) {
        std::memcpy(copy, low, static_cast<size_t>(n));
        std::memcpy(copy + n, high, static_cast<size_t>(n));
    }
    // Must come before the copy, because Data() picks internal or external storage from the new
    // mLength.
    Reset(n);
    if (n) std::memcpy(Data(), copy, static_cast<size_t>(2 * n));
}

void GCharCodeRange::Set(uint32_t low, uint32_t high, int32_t n)
{
    if (n < 1 || n > 4) return;
    unsigned char bytes[8];
    StoreBigEndian(low, n, bytes);
    StoreBigEndian(high, n, bytes + n);
    Set(bytes, bytes + n, n);
}

void GCharCodeRange::SetLow(const GBuffer& bytes)
{
    SetOne(0, bytes.GetRawData(), bytes.GetLength());
}

void GCharCodeRange::SetHigh(const GBuffer& bytes)
{
    SetOne(1, bytes.GetRawData(), bytes.GetLength());
}

// which is 0 for the low code and 1 for the high one, so which * n is the offset of the code to
// write.
void GCharCodeRange::SetOne(int32_t which, const unsigned char* bytes, int32_t n)
{
    if (n <= 0 || n > 255 || !bytes) return;
    if (mLength == 0) {
        // Reset zeroes the storage, which bytes may point into, hence the copy. The code not being
        // set stays zero.
        unsigned char copy[255];
        std::memcpy(copy, bytes, static_cast<size_t>(n));
        Reset(n);
        std::memcpy(Data() + which * n, copy, static_cast<size_t>(n));
    } else if (n == mLength) {
        // memmove, since bytes may overlap this range's own storage.
        std::memmove(Data() + which * n, bytes, static_cast<size_t>(n));
    }
}

int32_t GCharCodeRange::GetCount() const
{
    if (mLength < 1 || mLength > 4) return 0;
    // Counts the numeric span with both ends, not a per-byte grid: 8140 to FEFC gives 0xFEFC -
    // 0x8140 + 1 = 32189.
    return static_cast<int32_t>(BigEndianValue(GetHigh(), mLength) - BigEndianValue(GetLow(), mLength) + 1);
}

bool GCharCodeRange::operator==(const GCharCodeRange& other) const
{
    // Low and high lie back to back, so one compare covers both.
    return mLength == other.mLength &&
           (mLength == 0 || std::memcmp(Data(), other.Data(), static_cast<size_t>(2 * mLength)) == 0);
}
