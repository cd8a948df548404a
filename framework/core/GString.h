// framework/core/GString.h - the framework's text: bytes kept in the encoding they came in.
#ifndef FRAMEWORK_CORE_GSTRING_H
#define FRAMEWORK_CORE_GSTRING_H

#include "GBasicTypes.h"
#include "GBuffer.h"
#include "GEncoding.h"
#include "GSharedObject.h"
#include "GTable.h"

#include <cstdint>
#include <type_traits>

/// Text as bytes plus a counted reference to their encoding. The bytes stay in their source
/// encoding until a character operation needs units; then the string converts itself once to
/// the Unicode singleton's machine-order UTF-16, composed, and stays Unicode. A string without
/// encoding is always empty.
///
/// Two strings are in the same encoding only when they refer to the same encoding object; only
/// then are bytes compared, hashed or appended as they are, otherwise the Unicode forms are used.
/// Positions and counts of the character operations are in 16-bit units; out-of-range values
/// are the caller's error unless a line says otherwise.
///
/// Const members may convert the stored text in place (EnsureUnicode, the finders, GetLength):
/// a string read by several threads needs their common lock. Conversion failures never throw;
/// the text goes on with whatever the encoding produced, and GetBuffer reports the flags.
class GString
{
public:
    /// Empty, without encoding; valid from zero-initialisation on, so usable while statics start.
    static const GString cEmptyString;

    // Construction and assignment. No encoding pointer may be null.

    GString() = default;
    /// Copies the bytes by the GBuffer copy rule and shares the encoding object.
    GString(const GString& other) = default;
    GString& operator=(const GString& other) = default;
    /// The bytes in `encoding`, then Normalize(keepEncoding).
    GString(const GBuffer& bytes, const GEncoding* encoding, bool keepEncoding);
    /// Takes the storage of `bytes` over (leaving it empty) in `encoding`, then
    /// Normalize(keepEncoding).
    GString(GBuffer&& bytes, const GEncoding* encoding, bool keepEncoding);
    /// n bytes at p (null or n <= 0: none), then Normalize(keepEncoding).
    GString(const unsigned char* p, int32_t n, const GEncoding* encoding, bool keepEncoding);
    /// The encoding's GetLength of p bytes (none for a null p), then Normalize(keepEncoding).
    GString(const char* p, const GEncoding* encoding, bool keepEncoding);
    /// The bytes of s in the ASCII encoding, neither converted nor normalised.
    GString(const char* s);
    /// Decimal text in the ASCII encoding.
    explicit GString(int32_t value);
    explicit GString(uint32_t value);
    explicit GString(__int64 value);
    explicit GString(unsigned __int64 value);
    /// The text of printf's "%f" (GBuffer::Set(double, format)), trailing fraction zeros
    /// dropped: -0.0000001 gives "-0"; ASCII.
    explicit GString(double x);
    /// GBuffer::Set(double, format); ASCII.
    GString(double x, const GBuffer& format);
    /// GBuffer::SetWithPrecision; ASCII.
    GString(double x, int32_t digits);
    ~GString() = default;

    // Setting

    /// The bytes (copy rule) in `encoding`, then Normalize(keepEncoding).
    void Set(const GBuffer& bytes, const GEncoding* encoding, bool keepEncoding);
    void Set(const unsigned char* p, int32_t n, const GEncoding* encoding, bool keepEncoding);
    /// As many bytes of p as the encoding's GetLength gives; p must not be null.
    void Set(const char* p, const GEncoding* encoding, bool keepEncoding);
    /// n bytes at p, all below 0x80, in an encoding that holds ASCII as itself (UTF-8, the
    /// code pages): kept as they are, since no encoding's Normalize changes such text.
    void SetSevenBit(const unsigned char* p, int32_t n, const GEncoding* encoding);
    /// Decimal text in the ASCII encoding.
    void Set(int32_t value);
    void Set(uint32_t value);
    /// Zero-padded decimal text of at least `digits` digits (GBuffer::Set(int32_t, int32_t)).
    void SetInt(int32_t value, int32_t digits);
    /// The real-number texts of the constructors above, in the ASCII encoding.
    void Set(double x);
    void Set(double x, const GBuffer& format);
    void Set(double x, int32_t digits);
    /// GBuffer::SetWithHighPrecision; ASCII.
    void SetWithHighPrecision(double x);
    /// Byte length 0 and no encoding.
    void Clear();

    // The encoded form

    /// Whether the byte length is 0.
    bool IsEmpty() const { return mBytes.IsEmpty(); }
    /// The bytes as stored.
    const GBuffer& GetEncodedBuffer() const { return mBytes; }
    const GSharedObject<GEncoding>& GetEncoding() const { return mEncoding; }
    /// The encoding's ASCII description, or "NULL" without encoding.
    const GBuffer& GetEncodingName() const;
    /// The text converted into `target`, composed when the target is the Unicode singleton.
    /// Returns the conversion flags (1 exact; 2 or 4 with out holding what was produced); 1 and
    /// an empty out without encoding, 1 and the bytes as they are for the string's own encoding.
    int32_t GetBuffer(GBuffer& out, const GEncoding* target) const;
    GBuffer GetBuffer(const GEncoding* target) const;
    /// Whether bytes of a kind of encoding that this class knows (ASCII, MacRoman, PDFDoc,
    /// Unicode, WinAnsi, UTF-8) convert to Unicode exactly; true for every other encoding.
    static bool AreCompatible(const GBuffer& bytes, const GEncoding* encoding);
    /// Converts the stored text to its composed Unicode form in place, whatever the conversion
    /// reports; a string without encoding becomes an empty Unicode string.
    void EnsureUnicode() const;
    /// true: the encoding's own Normalize on the bytes. false: converts to Unicode at once,
    /// without composing.
    void Normalize(bool keepEncoding);

    // Character operations: each converts to Unicode first.

    /// The number of 16-bit units.
    int32_t GetLength() const;
    /// Byte length 2n; added units are not initialised.
    void SetLength(int32_t n);
    GUniChar operator[](int32_t i) const;
    void SetChar(int32_t i, GUniChar c);
    GString& operator+=(GUniChar c);
    /// Inserts c at pos when 0 <= pos <= length; otherwise nothing.
    void Insert(int32_t pos, GUniChar c);
    /// Inserts the Unicode form of s at pos.
    void Insert(int32_t pos, const GString& s);
    void Remove(int32_t pos, int32_t n);
    /// Indices >= start (<= end for FindLast), or -1.
    int32_t FindFirst(GUniChar c, int32_t start = 0) const;
    /// The first index holding one of the n units of set.
    int32_t FindFirst(const GUniChar* set, int32_t n, int32_t start = 0) const;
    int32_t FindFirstNot(GUniChar c, int32_t start = 0) const;
    /// The first index holding none of the n units of set.
    int32_t FindFirstNot(const GUniChar* set, int32_t n, int32_t start = 0) const;
    int32_t FindLast(GUniChar c, int32_t end) const;
    /// The first index >= start where the Unicode form of `what` occurs as whole units; 0 for an
    /// empty `what`, -1 when absent.
    int32_t Find(const GString& what, int32_t start = 0) const;
    /// Every unit `from` at index >= start becomes `to`; true when there was one.
    bool Replace(int32_t start, GUniChar from, GUniChar to);
    /// Replaces each occurrence of `what` from start on by `with`; the inserted units are not
    /// searched again. An empty `what` changes nothing and leaves the encoding; otherwise `what`
    /// and `with` are converted to Unicode in place too. True when one was replaced.
    bool Replace(int32_t start, const GString& what, const GString& with);
    /// count units from start (-1: to the end; 0 or another negative count: none) as a new
    /// Unicode string, normalised.
    GString GetSubstring(int32_t start, int32_t count) const;
    /// The same units into out, in this string's (now Unicode) encoding, not normalised.
    void GetSubstring(GString& out, int32_t start, int32_t count) const;
    /// Maps A-Z to a-z (a-z to A-Z); no other character changes, whatever the C locale.
    void ToLower();
    void ToUpper();

    // Placeholders: '%' followed by '1' to '9' (that parameter) or 's' (the next one in order).

    /// The number of placeholders; "%%1" holds one.
    int32_t GetNumSubstitutes() const;
    /// Replaces each placeholder that has a parameter by the parameter's Unicode form; the
    /// inserted text is not scanned again and placeholders without a parameter stay. The result
    /// is Unicode and normalised.
    GString& SubstituteParams(const GTable<const GString*>& params);
    GString& SubstituteParams(const GString& a);
    GString& SubstituteParams(const GString& a, const GString& b);
    GString& SubstituteParams(const GString& a, const GString& b, const GString& c);
    /// The parameters up to the first null pointer; the list is type-checked, so a closing
    /// nullptr may be given or left out.
    template <class... Rest>
    GString& SubstituteParams(const GString* first, Rest... rest);

    // Combining, comparing, values

    /// Appends other. The result keeps this string's encoding only when other is in the same
    /// one; otherwise both are converted and the result is Unicode. An empty left side becomes a
    /// copy of other, encoding included.
    GString& operator+=(const GString& other);
    /// operator<.
    static bool IsLessThan(const GString& a, const GString& b);
    /// operator< of lower-cased copies.
    static bool IsLessThanIgnoreCase(const GString& a, const GString& b);
    /// GBuffer::GetHash of the Unicode form; equal strings hash alike.
    uint32_t GetHash() const;
    /// The GBuffer readers on the text converted to ASCII; 0 for text without a number.
    int32_t GetInt32() const;
    __int64 GetInt64() const;
    uint32_t GetUInt32() const;
    double GetReal() const;

private:
    /// Whether the encoding is the installed Unicode singleton.
    bool IsUnicode() const;
    /// The composed Unicode form of bytes in `encoding` (not null, not the Unicode singleton).
    static void ConvertToComposed(const GBuffer& bytes, const GEncoding* encoding, GBuffer& out);
    /// Sets the ASCII encoding for the number writers.
    void SetASCII();

    // EnsureUnicode is const: conversion changes the representation, not the text.
    mutable GBuffer mBytes;
    mutable GSharedObject<GEncoding> mEncoding;
};

G_DECLARE_RELOCATABLE(GString);

/// A copy of a with b appended (+=).
const GString operator+(const GString& a, const GString& b);

/// Bytes compared when both refer to the same encoding object (or both to none), else the
/// Unicode forms.
bool operator==(const GString& a, const GString& b);
inline bool operator!=(const GString& a, const GString& b) { return !(a == b); }
/// The order of the Unicode forms' bytes, low byte of each unit first: U+0100 < U+00FF.
bool operator<(const GString& a, const GString& b);
inline bool operator>(const GString& a, const GString& b) { return b < a; }
inline bool operator<=(const GString& a, const GString& b) { return !(b < a); }
inline bool operator>=(const GString& a, const GString& b) { return !(a < b); }

// inlines

inline void GString::SetSevenBit(const unsigned char* p, int32_t n, const GEncoding* encoding)
{
    mBytes.Set(p, n);
    mEncoding = const_cast<GEncoding*>(encoding);  // encodings are immutable apart from their count
}

template <class... Rest>
GString& GString::SubstituteParams(const GString* first, Rest... rest)
{
    static_assert((std::is_convertible<Rest, const GString*>::value && ...),
                  "SubstituteParams takes pointers to GString; end the list with nullptr, not 0 or NULL");
    const GString* const all[] = {first, static_cast<const GString*>(rest)...};
    GTable<const GString*> params;
    for (const GString* p : all) {
        if (!p) break;
        params.Append(p);
    }
    return SubstituteParams(params);
}

#endif // FRAMEWORK_CORE_GSTRING_H
