// framework/core/GCharCode.h - the bytes of one character code, and codespace ranges of them.
#ifndef FRAMEWORK_CORE_GCHARCODE_H
#define FRAMEWORK_CORE_GCHARCODE_H

#include "GTable.h"

#include <cstdint>

class GBuffer;

/// One character code in some encoding: 0 to 255 bytes, most significant byte first. Codes sort
/// by length first, then by their bytes as unsigned values. A 16-bit Unicode character is a
/// 2-byte code, high byte first, whatever the machine's byte order.
class GCharCode
{
public:
    /// Codes up to this length live inside the object; longer ones in a block from GAllocator.
    static constexpr int32_t cMaxInternalCharCodeLength = 7;

    GCharCode() = default;
    explicit GCharCode(unsigned char byte) { Set(byte); }
    /// Two bytes, high byte first.
    explicit GCharCode(unsigned short value) { Set(value); }
    GCharCode(const unsigned char* bytes, int32_t n) { Set(bytes, n); }
    /// As Set(value, n).
    GCharCode(uint32_t value, int32_t n) { Set(value, n); }
    explicit GCharCode(const GBuffer& bytes) { Set(bytes); }
    GCharCode(const GCharCode& other) { Set(other.Get(), other.mLength); }
    GCharCode& operator=(const GCharCode& other);
    ~GCharCode() { Clear(); }

    void Set(unsigned char byte);
    void Set(unsigned short value);
    /// Copies n bytes; a length outside 0 to 255 leaves the code unchanged, a null pointer empties it.
    void Set(const unsigned char* bytes, int32_t n);
    /// The buffer's bytes; a buffer longer than 255 bytes leaves the code unchanged.
    void Set(const GBuffer& bytes);
    /// n from 1 to 4 stores the low n bytes of value, most significant first; n = 0 empties the
    /// code; any other n leaves it unchanged.
    void Set(uint32_t value, int32_t n);
    /// Set(value, n) with the fewest bytes that hold value (one zero byte for 0).
    void SetWithMinLength(uint32_t value);

    /// Takes machine-order UTF-16 and stores each unit high byte first.
    void SetUnicode(const GBuffer& unicode);
    /// The reverse of SetUnicode: the units in machine order.
    void GetUnicode(GBuffer& unicode) const;

    const unsigned char* Get() const { return mLength > cMaxInternalCharCodeLength ? mStorage.mExternal : mStorage.mInternal; }
    void Get(GBuffer& bytes) const;
    int32_t GetLength() const { return mLength; }
    void Clear();

    /// The bytes as a big-endian number for lengths 1 to 4; 0 otherwise.
    operator uint32_t() const;
    /// The difference of the two numeric values.
    int32_t operator-(const GCharCode& other) const;
    /// Adds n to the numeric value, wrapping within the code's length.
    GCharCode& operator+=(uint32_t n);

private:
    unsigned char* Reserve(int32_t n);

    uint8_t mLength = 0;
    union Storage {
        unsigned char mInternal[cMaxInternalCharCodeLength];
        unsigned char* mExternal;
    } mStorage = {};
};

G_DECLARE_RELOCATABLE(GCharCode);

bool operator<(const GCharCode& a, const GCharCode& b);
bool operator==(const GCharCode& a, const GCharCode& b);
inline bool operator>(const GCharCode& a, const GCharCode& b) { return b < a; }
inline bool operator<=(const GCharCode& a, const GCharCode& b) { return !(b < a); }
inline bool operator>=(const GCharCode& a, const GCharCode& b) { return !(a < b); }
inline bool operator!=(const GCharCode& a, const GCharCode& b) { return !(a == b); }

/// A codespace range: a first and a last code of the same length.
class GCharCodeRange
{
public:
    /// Ranges of codes up to this length live inside the object.
    static constexpr int32_t cMaxInternalCharCodeLength = 3;

    GCharCodeRange() = default;
    GCharCodeRange(const GCharCodeRange& other) { *this = other; }
    GCharCodeRange(const GCharCode& low, const GCharCode& high) { Set(low, high); }
    GCharCodeRange(const GBuffer& low, const GBuffer& high) { Set(low, high); }
    GCharCodeRange(const unsigned char* low, const unsigned char* high, int32_t n) { Set(low, high, n); }
    GCharCodeRange(uint32_t low, uint32_t high, int32_t n) { Set(low, high, n); }
    GCharCodeRange& operator=(const GCharCodeRange& other);
    ~GCharCodeRange() { Reset(0); }

    /// The code length is the first code's; the last code's bytes beyond its own length read as 0.
    void Set(const GCharCode& low, const GCharCode& high);
    void Set(const GBuffer& low, const GBuffer& high);
    /// n bytes from each; a length outside 0 to 255 leaves the range unchanged.
    void Set(const unsigned char* low, const unsigned char* high, int32_t n);
    /// The low n bytes of each value; n outside 1 to 4 leaves the range unchanged.
    void Set(uint32_t low, uint32_t high, int32_t n);

    /// On an empty range these give it the code's length (the other code's bytes read as 0 until
    /// set); on a range of another length they leave it unchanged.
    void SetLow(const unsigned char* bytes, int32_t n) { SetOne(0, bytes, n); }
    void SetLow(const GBuffer& bytes);
    void SetLow(const GCharCode& code) { SetOne(0, code.Get(), code.GetLength()); }
    void SetHigh(const unsigned char* bytes, int32_t n) { SetOne(1, bytes, n); }
    void SetHigh(const GBuffer& bytes);
    void SetHigh(const GCharCode& code) { SetOne(1, code.Get(), code.GetLength()); }

    const unsigned char* GetLow() const { return Data(); }
    const unsigned char* GetHigh() const { return Data() + mLength; }
    void GetLow(GCharCode& code) const { code.Set(GetLow(), mLength); }
    void GetHigh(GCharCode& code) const { code.Set(GetHigh(), mLength); }
    /// The number of codes in the range for code lengths 1 to 4; 0 for other lengths.
    int32_t GetCount() const;
    int32_t GetLength() const { return mLength; }

    bool operator==(const GCharCodeRange& other) const;
    bool operator!=(const GCharCodeRange& other) const { return !(*this == other); }

private:
    const unsigned char* Data() const { return mLength > cMaxInternalCharCodeLength ? mStorage.mExternal : mStorage.mInternal; }
    unsigned char* Data() { return mLength > cMaxInternalCharCodeLength ? mStorage.mExternal : mStorage.mInternal; }
    /// Frees external storage and takes length n with zeroed bytes.
    void Reset(int32_t n);
    void SetOne(int32_t which, const unsigned char* bytes, int32_t n);

    uint8_t mLength = 0;
    union Storage {
        unsigned char mInternal[2 * cMaxInternalCharCodeLength];
        unsigned char* mExternal;
    } mStorage = {};
};

G_DECLARE_RELOCATABLE(GCharCodeRange);

#endif // FRAMEWORK_CORE_GCHARCODE_H
