// framework/core/GBuffer.h - the framework's byte string.
#ifndef FRAMEWORK_CORE_GBUFFER_H
#define FRAMEWORK_CORE_GBUFFER_H

#include "GBasicTypes.h"
#include "GTable.h"

#include <cstdint>
#include <cstring>

class GCharCode;

/// A run of bytes of any value, zero bytes included; it knows nothing of encodings. 16-bit text
/// lives in it as units in machine byte order.
///
/// Storage is in one of three states: none (data null), owned (from GAllocator, always with two
/// spare bytes after the data) or borrowed (bytes that live for the whole process, never written
/// or freed here). Copies of a borrowing buffer borrow too; any change first copies the bytes
/// into owned storage. Reading through GetPtr writes two zero bytes after owned data, so the same
/// buffer reads as a NUL-terminated 8-bit and 16-bit string.
///
/// Running out of memory throws GMemoryException and leaves the buffer as it was; so does storage
/// beyond what a capacity can say (2^31 - 1 bytes, the two spare bytes included).
///
/// Const members that terminate or copy borrowed bytes (GetPtr, the conversion operators and what
/// uses them) change the storage: a buffer shared by threads needs their lock even for reading.
class GBuffer
{
public:
    /// An empty buffer without storage, usable during static initialisation.
    static const GBuffer cEmptyBuffer;

    // Construction, destruction, assignment

    constexpr GBuffer() noexcept : mData(nullptr), mLength(0), mArraySizeAndFlag(0) {}
    /// Copies owned bytes into exactly length + 2 bytes; borrowed bytes stay borrowed.
    GBuffer(const GBuffer& other);
    /// Copies the string with its terminator; null or "" gives no storage.
    GBuffer(const char* s);
    /// Copies n bytes; null or n <= 0 gives an empty buffer.
    GBuffer(const unsigned char* p, int32_t n);
    /// Decimal text of the value.
    explicit GBuffer(int32_t value);
    explicit GBuffer(uint32_t value);
    explicit GBuffer(__int64 value);
    explicit GBuffer(unsigned __int64 value);
    /// As Set(double).
    explicit GBuffer(double x);
    /// As Set(double, format).
    GBuffer(double x, const GBuffer& format);
    ~GBuffer();

    GBuffer& operator=(const GBuffer& other);
    /// Copies the string as GBuffer(const char*) does; s must not be null.
    GBuffer& operator=(const char* s);
    /// Exchanges the storage of the two buffers.
    void Swap(GBuffer& other) noexcept;

    // Reading

    int32_t GetLength() const { return mLength; }
    bool IsEmpty() const { return mLength == 0; }
    /// The bytes followed by at least one zero byte (two for owned storage). Never null: a buffer
    /// without storage gives a constant of zero bytes. May copy borrowed bytes that are not
    /// followed by a zero byte into owned storage.
    const unsigned char* GetPtr() const;
    operator const char*() const { return reinterpret_cast<const char*>(GetPtr()); }
    operator const unsigned char*() const { return GetPtr(); }
    operator const unsigned short*() const { return reinterpret_cast<const unsigned short*>(GetPtr()); }
    /// The data pointer as it is: may be null, is not terminated, nothing is copied.
    const unsigned char* GetRawData() const { return mData; }
    /// Byte i in place. Writing through it needs owned bytes (after GetWritePtr or any change)
    /// and i below the length.
    unsigned char& operator[](int32_t i) { return mData[i]; }
    const unsigned char& operator[](int32_t i) const { return mData[i]; }
    /// The 16-bit unit at unit index i, in machine byte order.
    unsigned short GetWordAt(int32_t i) const;
    /// Stores v at unit index i in place; as for operator[], the bytes must be owned.
    void SetWordAt(int32_t i, unsigned short v);
    /// The capacity less the two spare bytes; 0 without storage.
    int32_t GetAllocatedLength() const;
    /// The length rotated left by 4 bits and XORed with each byte in turn.
    uint32_t GetHash() const;
    /// The value of leading decimal text, as the runtime's atol gives it (clamped to 32 bits).
    int32_t GetInt32() const;
    /// Skips white space, takes one sign and decimal digits, wrapping modulo 2^64.
    __int64 GetInt64() const;
    /// The low 32 bits of GetInt64 ("-1" gives 4294967295).
    uint32_t GetUInt32() const;
    /// The real number at the very start of the bytes (no white space skipped); 0 when there is
    /// none. Accepts signs, ".5", "5.", exponents, "nan", "inf" and "infinity" in any case.
    double GetReal() const;

    // Setting and sizing

    /// Makes the bytes owned (borrowed ones are copied, also when empty), zeroes the two bytes
    /// after the data and returns the data; null for a buffer without storage.
    unsigned char* GetWritePtr();
    /// Copies n bytes, reusing owned storage that is large enough; null or n <= 0 sets length 0
    /// and keeps the storage.
    void Set(const unsigned char* p, int32_t n);
    /// Borrows a string that lives for the whole process; null or "" only sets length 0.
    void SetFromStatic(const char* s);
    /// Borrows n bytes at s of which `capacity` may be read (-1: n + 1); null or n <= 0 only
    /// sets length 0.
    void SetFromStatic(const char* s, int32_t n, int32_t capacity);
    /// Makes room for n bytes of data: storage of exactly n + 2 bytes when the capacity is below
    /// that, otherwise nothing (a borrowed buffer with room stays borrowed).
    void Allocate(int32_t n);
    /// Allocate(n), then length n; added bytes are not initialised.
    void SetLength(int32_t n);
    /// Length 0; the storage is kept.
    void Clear() { mLength = 0; }
    /// Decimal text ("%d").
    void Set(int32_t value);
    /// Decimal text ("%u").
    void Set(uint32_t value);
    /// Decimal text with at least `digits` digits, zero-padded ("%.*d": -42, 4 gives "-0042").
    void Set(int32_t value, int32_t digits);
    /// Fixed notation with at most 6 fraction digits; infinities become the largest double.
    void Set(double x);
    /// printf-style text of x with the format held in `format`; the output must fit in 1023
    /// characters. Trailing fraction zeros and a final '.' are removed.
    void Set(double x, const GBuffer& format);
    /// At most 15 fraction digits: fixed notation for 0 and 1e-3 <= |x| < 1e5, otherwise
    /// exponent notation ("2.5e05", "1.5e-10").
    void SetWithHighPrecision(double x);
    /// Fixed notation with at most `digits` fraction digits (0 to 16; negative means 16).
    void SetWithPrecision(double x, int32_t digits);

    // Editing: every change first makes borrowed bytes owned.

    /// Appends n bytes, growing by a third; null or n <= 0 does nothing.
    void AppendByteArray(const unsigned char* p, int32_t n);
    GBuffer& operator+=(const GBuffer& other);
    /// Appends the string without its terminator.
    GBuffer& operator+=(const char* s);
    /// Appends the bytes of a character code.
    GBuffer& operator+=(const GCharCode& code);
    GBuffer& operator+=(unsigned char byte);
    /// Appends one 16-bit unit in machine byte order.
    GBuffer& operator+=(unsigned short unit);
    /// Replaces count bytes at pos by n bytes from p (n may be 0). The caller keeps 0 <= pos,
    /// pos + count <= length, and p outside this buffer.
    void ReplaceByteArray(int32_t pos, int32_t count, const unsigned char* p, int32_t n);
    void Replace(int32_t pos, int32_t count, const GBuffer& with);
    void Remove(int32_t pos, int32_t count);
    /// Every byte `from` at index >= start becomes `to`; true when there was at least one.
    bool FindAndReplace(int32_t start, unsigned char from, unsigned char to);
    /// Replaces every occurrence of `what` from start on; the inserted bytes are not searched
    /// again. An empty `what` replaces nothing. True when at least one was replaced.
    bool FindAndReplace(int32_t start, const GBuffer& what, const GBuffer& with);
    /// Copies n bytes at pos into out (n = -1: to the end; cut at the end). pos >= 0; a pos at or
    /// beyond the end, or another negative n, gives an empty out.
    void GetSubBuffer(GBuffer& out, int32_t pos, int32_t n) const;
    GBuffer GetSubBuffer(int32_t pos, int32_t n) const;

    // Searching: indices, -1 when nothing is found; unit forms count 16-bit units.

    int32_t FindFirstOccurrence(unsigned char c, int32_t start = 0) const;
    int32_t FindFirstOccurrence(unsigned short c, int32_t start = 0) const;
    /// The first byte at or after start that is one of the n bytes of set.
    int32_t FindFirstOccurrence(const unsigned char* set, int32_t n, int32_t start = 0) const;
    int32_t FindFirstOccurrence(const unsigned short* set, int32_t n, int32_t start = 0) const;
    /// The first byte at or after start that is none of the n bytes of set.
    int32_t FindFirstNonOccurrence(const unsigned char* set, int32_t n, int32_t start = 0) const;
    int32_t FindFirstNonOccurrence(const unsigned short* set, int32_t n, int32_t start = 0) const;
    /// The highest index <= end holding c.
    int32_t FindLastOccurrence(unsigned char c, int32_t end) const;
    int32_t FindLastOccurrence(unsigned short c, int32_t end) const;
    /// The first position >= start where `what` occurs: a byte index, or with wide a unit index
    /// comparing whole units. An empty `what` gives 0 whatever the start.
    int32_t FindSubBuffer(const GBuffer& what, int32_t start = 0, bool wide = false) const;

private:
    static constexpr uint32_t cAllocatedFlag = 0x80000000u;
    static constexpr uint32_t cArraySizeMask = 0x7FFFFFFFu;

    bool GetAllocated() const { return (mArraySizeAndFlag & cAllocatedFlag) != 0; }
    void SetAllocated(bool owned) const
    {
        mArraySizeAndFlag = owned ? (mArraySizeAndFlag | cAllocatedFlag) : (mArraySizeAndFlag & cArraySizeMask);
    }
    int32_t GetArraySize() const { return static_cast<int32_t>(mArraySizeAndFlag & cArraySizeMask); }
    void SetArraySize(int32_t size) const
    {
        mArraySizeAndFlag = (mArraySizeAndFlag & cAllocatedFlag) | (static_cast<uint32_t>(size) & cArraySizeMask);
    }

    /// Puts n > 0 bytes in place: into owned storage that is large enough, else into new
    /// storage of exactly n + 2 bytes.
    void CopyIn(const unsigned char* p, int32_t n);
    /// Moves the bytes into new owned storage of `capacity` bytes, keeping the first `keep`.
    void Reallocate(int32_t capacity, int32_t keep) const;
    /// Gives owned storage back; leaves the fields to the caller.
    void FreeStorage() const;
    /// Common end of the real-number writers: clamps, formats, trims zeros, stores.
    void SetReal(double x, int32_t precision, bool allowExponent);

    // GetPtr terminates and copies borrowed bytes through const references.
    mutable unsigned char* mData;
    int32_t mLength;
    /// Low 31 bits: capacity in bytes; bit 31: the storage is owned.
    mutable uint32_t mArraySizeAndFlag;
};

G_DECLARE_RELOCATABLE(GBuffer);

/// Copy of the left buffer with the right one appended.
const GBuffer operator+(const GBuffer& a, const GBuffer& b);

/// Byte strings compare by unsigned bytes, a shorter prefix first.
inline bool operator==(const GBuffer& a, const GBuffer& b)
{
    const int32_t n = a.GetLength();
    if (n != b.GetLength()) return false;
    const unsigned char* p = a.GetRawData();
    const unsigned char* q = b.GetRawData();
    if (n >= 8 && n <= 16) {
        // Short keys, as dictionaries compare them: the first and the last eight bytes.
        uint64_t p0, q0, p1, q1;
        std::memcpy(&p0, p, 8);
        std::memcpy(&q0, q, 8);
        std::memcpy(&p1, p + n - 8, 8);
        std::memcpy(&q1, q + n - 8, 8);
        return ((p0 ^ q0) | (p1 ^ q1)) == 0;
    }
    return n == 0 || std::memcmp(p, q, static_cast<size_t>(n)) == 0;
}
bool operator<(const GBuffer& a, const GBuffer& b);
inline bool operator!=(const GBuffer& a, const GBuffer& b) { return !(a == b); }
inline bool operator>(const GBuffer& a, const GBuffer& b) { return b < a; }
inline bool operator<=(const GBuffer& a, const GBuffer& b) { return !(b < a); }
inline bool operator>=(const GBuffer& a, const GBuffer& b) { return !(a < b); }

#endif // FRAMEWORK_CORE_GBUFFER_H
