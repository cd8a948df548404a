// Code pages over iconv, the ANSI code page and Unicode composition.
//
// Each table code page is read from glibc's iconv once, into tables indexed by byte code and by
// UTF-16 unit, and then corrected where glibc's tables differ from Windows'. UTF-8 has its own
// codec because Windows' handling of invalid sequences is not iconv's. Best-fit mappings (Windows'
// lookalike substitutes, such as "A" for U+0100 in 1252) are not reproduced: every character
// without an exact code becomes the default character, with or without WC_NO_BEST_FIT_CHARS.
#include "W32Internal.h"
#include "W32CompositionData.h"

#include "GUTF8Sequence.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr UINT cDefaultAnsiCodePage = 1252;
constexpr LCID cSystemLocale = 0x0409;  // English (United States)

// ---------------------------------------------------------------------------------------------
// Table code pages

/// How a byte code decodes.
enum class CodeState : uint8_t {
    Invalid,      // no character: strict conversion fails, lenient gives the code page's substitute
    Valid,        // a character in both modes
    LenientOnly,  // Windows decodes it leniently but strict conversion rejects it
    LeadByte,     // the first byte of a double-byte code
};

struct Code
{
    CodeState state = CodeState::Invalid;
    WCHAR unit = 0;
};

/// A single-byte code that Windows decodes differently from glibc.
struct CodeFixUp
{
    uint8_t code;
    CodeState state;
    WCHAR unit;
};

struct CodePageInfo
{
    UINT id;
    const char* iconvName;
    bool doubleByte;
    WCHAR substitute;  // what lenient decoding gives for an invalid code
    const CodeFixUp* fixUps;
    size_t fixUpCount;
};

// Windows 1252 gives the five bytes that glibc leaves undefined the C1 controls of the same value.
const CodeFixUp cFixUps1252[] = {
    {0x81, CodeState::Valid, 0x0081}, {0x8D, CodeState::Valid, 0x008D}, {0x8F, CodeState::Valid, 0x008F},
    {0x90, CodeState::Valid, 0x0090}, {0x9D, CodeState::Valid, 0x009D},
};

// Windows 932 has single-byte codes that glibc lacks; all but 0x80 only in lenient decoding.
const CodeFixUp cFixUps932[] = {
    {0x80, CodeState::Valid, 0x0080}, {0xA0, CodeState::LenientOnly, 0xF8F0},
    {0xFD, CodeState::LenientOnly, 0xF8F1}, {0xFE, CodeState::LenientOnly, 0xF8F2},
    {0xFF, CodeState::LenientOnly, 0xF8F3},
};

// Windows 10000 reads 0xBD and 0xC6 as the ohm and increment signs and 0xF0 as a private-use
// character that only lenient decoding gives.
const CodeFixUp cFixUps10000[] = {
    {0xBD, CodeState::Valid, 0x2126}, {0xC6, CodeState::Valid, 0x2206}, {0xF0, CodeState::LenientOnly, 0xF8FF},
};

const CodePageInfo cCodePages[] = {
    {1252, "CP1252", false, 0x003F, cFixUps1252, std::size(cFixUps1252)},
    {932, "CP932", true, 0x30FB, cFixUps932, std::size(cFixUps932)},
    {10000, "MACINTOSH", false, 0x003F, cFixUps10000, std::size(cFixUps10000)},
};

constexpr uint16_t cNoCode = 0xFFFF;  // no code page has this code

class CodePageTable
{
public:
    explicit CodePageTable(const CodePageInfo& info);

    const CodePageInfo& Info() const { return mInfo; }
    /// False when iconv does not know the code page.
    bool IsLoaded() const { return mLoaded; }
    bool IsLeadByte(uint8_t byte) const { return mSingle[byte].state == CodeState::LeadByte; }
    const Code& Single(uint8_t byte) const { return mSingle[byte]; }
    const Code& Double(uint8_t lead, uint8_t trail) const { return mDouble[lead * 256u + trail]; }
    /// The code of a unit (a byte, or lead * 256 + trail), or cNoCode.
    uint16_t Encode(WCHAR unit) const { return mEncode[unit]; }

private:
    void Decode(iconv_t converter);
    void BuildEncoding(iconv_t converter);
    void ApplyFixUps();
    /// The unit that a code decodes to in either mode, or false.
    bool DecodesTo(uint16_t code, WCHAR& unit) const;

    const CodePageInfo& mInfo;
    bool mLoaded = false;
    Code mSingle[256];
    std::vector<Code> mDouble;  // indexed by lead * 256 + trail; empty for single-byte code pages
    std::vector<uint16_t> mEncode;
};

/// Runs iconv on one short input; the UTF-16LE or code page output, or false.
bool ConvertOnce(iconv_t converter, const char* in, size_t inLength, std::string& out, bool& incomplete)
{
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    char buffer[16];
    char* inPointer = const_cast<char*>(in);
    char* outPointer = buffer;
    size_t outLeft = sizeof buffer;
    incomplete = false;
    if (iconv(converter, &inPointer, &inLength, &outPointer, &outLeft) == size_t(-1)) {
        incomplete = errno == EINVAL;
        return false;
    }
    if (iconv(converter, nullptr, nullptr, &outPointer, &outLeft) == size_t(-1)) return false;
    out.assign(buffer, outPointer);
    return true;
}

/// The single UTF-16 unit in a UTF-16LE text, or false.
bool SingleUnit(const std::string& utf16, WCHAR& unit)
{
    if (utf16.size() != 2) return false;
    unit = WCHAR(uint8_t(utf16[0]) | (uint8_t(utf16[1]) << 8));
    return unit < 0xD800 || unit >= 0xE000;
}

CodePageTable::CodePageTable(const CodePageInfo& info) : mInfo(info), mEncode(0x10000, cNoCode)
{
    iconv_t decoder = iconv_open("UTF-16LE", info.iconvName);
    iconv_t encoder = iconv_open(info.iconvName, "UTF-16LE");
    if (decoder != iconv_t(-1) && encoder != iconv_t(-1)) {
        Decode(decoder);
        ApplyFixUps();
        BuildEncoding(encoder);
        mLoaded = true;
    }
    if (decoder != iconv_t(-1)) iconv_close(decoder);
    if (encoder != iconv_t(-1)) iconv_close(encoder);
}

void CodePageTable::Decode(iconv_t converter)
{
    std::string out;
    bool incomplete = false;
    for (unsigned byte = 0; byte < 256; ++byte) {
        const char in = char(byte);
        Code& code = mSingle[byte];
        if (ConvertOnce(converter, &in, 1, out, incomplete) && SingleUnit(out, code.unit))
            code.state = CodeState::Valid;
        else if (incomplete && mInfo.doubleByte)
            code.state = CodeState::LeadByte;
    }
    if (!mInfo.doubleByte) return;
    mDouble.resize(0x10000);
    for (unsigned lead = 0; lead < 256; ++lead) {
        if (!IsLeadByte(uint8_t(lead))) continue;
        for (unsigned trail = 0; trail < 256; ++trail) {
            const char in[2] = {char(lead), char(trail)};
            Code& code = mDouble[lead * 256 + trail];
            if (ConvertOnce(converter, in, 2, out, incomplete) && SingleUnit(out, code.unit))
                code.state = CodeState::Valid;
        }
    }
}

void CodePageTable::ApplyFixUps()
{
    for (size_t i = 0; i < mInfo.fixUpCount; ++i) {
        const CodeFixUp& fixUp = mInfo.fixUps[i];
        Code& code = mSingle[fixUp.code];
        code.state = fixUp.state;
        code.unit = fixUp.unit;
    }
}

bool CodePageTable::DecodesTo(uint16_t code, WCHAR& unit) const
{
    if (code >= 256 && !IsLeadByte(uint8_t(code >> 8))) return false;
    const Code& decoded = code < 256 ? mSingle[code] : Double(uint8_t(code >> 8), uint8_t(code));
    if (decoded.state != CodeState::Valid && decoded.state != CodeState::LenientOnly) return false;
    unit = decoded.unit;
    return true;
}

void CodePageTable::BuildEncoding(iconv_t converter)
{
    // iconv picks the code for each unit, as glibc's table orders duplicates; a code only counts
    // when it decodes back to the same unit, so glibc's one-way mappings drop out. Only units
    // that some code decodes to can pass that test, so only they are asked of iconv: a few
    // hundred calls for a single-byte code page instead of one per unit.
    std::vector<bool> decoded(0x10000, false);
    const unsigned codes = mInfo.doubleByte ? 0x10000 : 256;
    for (unsigned code = 0; code < codes; ++code) {
        WCHAR unit = 0;
        if (DecodesTo(uint16_t(code), unit)) decoded[unit] = true;
    }
    std::string out;
    bool incomplete = false;
    for (uint32_t unit = 0; unit < 0x10000; ++unit) {
        if (!decoded[unit] || (unit >= 0xD800 && unit < 0xE000)) continue;
        const char in[2] = {char(unit & 0xFF), char(unit >> 8)};
        if (!ConvertOnce(converter, in, 2, out, incomplete) || out.empty() || out.size() > 2) continue;
        const uint16_t code = out.size() == 1 ? uint8_t(out[0]) : uint16_t(uint8_t(out[0]) << 8 | uint8_t(out[1]));
        WCHAR back = 0;
        if (DecodesTo(code, back) && back == unit) mEncode[unit] = code;
    }
    // Codes that iconv cannot produce (the fixed-up ones among them) encode to themselves; the
    // lowest code wins among several for one unit.
    auto fill = [this](uint16_t code) {
        WCHAR unit = 0;
        if (DecodesTo(code, unit) && mEncode[unit] == cNoCode) mEncode[unit] = code;
    };
    for (unsigned code = 0; code < 256; ++code) fill(uint16_t(code));
    if (mInfo.doubleByte)
        for (unsigned code = 256; code < 0x10000; ++code) fill(uint16_t(code));
}

/// The table of a code page that the stand-in knows, built on first use; null otherwise.
const CodePageTable* FindTable(UINT codePage)
{
    static std::once_flag once[std::size(cCodePages)];
    static std::unique_ptr<CodePageTable> tables[std::size(cCodePages)];
    for (size_t i = 0; i < std::size(cCodePages); ++i) {
        if (cCodePages[i].id != codePage) continue;
        std::call_once(once[i], [i] { tables[i] = std::make_unique<CodePageTable>(cCodePages[i]); });
        return tables[i]->IsLoaded() ? tables[i].get() : nullptr;
    }
    return nullptr;
}

/// Decodes bytes of a table code page; false when strict decoding meets an invalid code.
bool DecodeTable(const CodePageTable& table, bool strict, const uint8_t* in, size_t length, std::u16string& out)
{
    for (size_t i = 0; i < length; ++i) {
        const Code* code = &table.Single(in[i]);
        if (code->state == CodeState::LeadByte) {
            // Windows pairs a lead byte with any following byte but zero.
            if (i + 1 < length && in[i + 1] != 0) {
                code = &table.Double(in[i], in[i + 1]);
                ++i;
            } else {
                code = nullptr;
            }
        }
        if (code && code->state == CodeState::Valid) {
            out += code->unit;
        } else if (strict) {
            return false;
        } else {
            out += code && code->state == CodeState::LenientOnly ? code->unit : table.Info().substitute;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// UTF-8

// ---------------------------------------------------------------------------------------------
// Composition: Normalization Form C, which is what Windows' MAP_PRECOMPOSED gives

constexpr uint32_t cHangulBase = 0xAC00, cJamoLBase = 0x1100, cJamoVBase = 0x1161, cJamoTBase = 0x11A7;
constexpr uint32_t cJamoLCount = 19, cJamoVCount = 21, cJamoTCount = 28;
constexpr uint32_t cHangulCount = cJamoLCount * cJamoVCount * cJamoTCount;

uint8_t CombiningClass(uint32_t c)
{
    const auto* end = w32::kCombiningClasses + w32::kCombiningClassCount;
    const auto* it = std::upper_bound(w32::kCombiningClasses, end, c,
                                      [](uint32_t value, const w32::CombiningClassRange& r) { return value < r.first; });
    if (it == w32::kCombiningClasses) return 0;
    --it;
    return c <= it->last ? it->combiningClass : 0;
}

void Decompose(uint32_t c, std::vector<uint32_t>& out)
{
    if (c >= cHangulBase && c < cHangulBase + cHangulCount) {
        const uint32_t index = c - cHangulBase;
        out.push_back(cJamoLBase + index / (cJamoVCount * cJamoTCount));
        out.push_back(cJamoVBase + index % (cJamoVCount * cJamoTCount) / cJamoTCount);
        if (index % cJamoTCount) out.push_back(cJamoTBase + index % cJamoTCount);
        return;
    }
    const auto* end = w32::kDecompositions + w32::kDecompositionCount;
    const auto* it = std::lower_bound(w32::kDecompositions, end, c,
                                      [](const w32::CanonicalDecomposition& d, uint32_t value) { return d.code < value; });
    if (it == end || it->code != c) {
        out.push_back(c);
        return;
    }
    Decompose(it->first, out);
    if (it->second) Decompose(it->second, out);
}

/// The primary composite of two code points, or 0.
uint32_t Compose(uint32_t first, uint32_t second)
{
    if (first >= cJamoLBase && first < cJamoLBase + cJamoLCount && second >= cJamoVBase && second < cJamoVBase + cJamoVCount)
        return cHangulBase + ((first - cJamoLBase) * cJamoVCount + (second - cJamoVBase)) * cJamoTCount;
    if (first >= cHangulBase && first < cHangulBase + cHangulCount && (first - cHangulBase) % cJamoTCount == 0 &&
        second > cJamoTBase && second < cJamoTBase + cJamoTCount)
        return first + (second - cJamoTBase);
    const auto* end = w32::kCompositionPairs + w32::kCompositionPairCount;
    const auto* it = std::lower_bound(w32::kCompositionPairs, end, std::make_pair(first, second),
                                      [](const w32::CompositionPair& p, const std::pair<uint32_t, uint32_t>& key) {
                                          return p.first < key.first || (p.first == key.first && p.second < key.second);
                                      });
    return it != end && it->first == first && it->second == second ? it->composite : 0;
}

/// Normalises UTF-16 text to form C; false for a lone surrogate.
bool ComposeText(const WCHAR* in, size_t length, std::u16string& out)
{
    // Below U+0300 every character is a starter that composition leaves as it is: most texts
    // need no decomposing at all.
    if (std::all_of(in, in + length, [](WCHAR c) { return c < 0x300; })) {
        out.assign(in, in + length);
        return true;
    }
    std::vector<uint32_t> points;
    points.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        uint32_t c = in[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && in[i + 1] >= 0xDC00 && in[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (in[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            return false;
        Decompose(c, points);
    }
    // Canonical order: marks between two starters sorted by combining class, stable.
    for (size_t i = 0; i < points.size();) {
        if (CombiningClass(points[i]) == 0) { ++i; continue; }
        size_t end = i;
        while (end < points.size() && CombiningClass(points[end]) != 0) ++end;
        std::stable_sort(points.begin() + i, points.begin() + end,
                         [](uint32_t a, uint32_t b) { return CombiningClass(a) < CombiningClass(b); });
        i = end;
    }
    // Canonical composition: a mark joins the last starter unless a mark of the same or a higher
    // class, or a starter, stands between them.
    size_t starter = 0;
    bool haveStarter = false;
    int lastClass = -1;
    size_t kept = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const uint32_t c = points[i];
        const int cls = CombiningClass(c);
        if (haveStarter) {
            const bool blocked = lastClass != -1 && (lastClass >= cls || lastClass == 0);
            const uint32_t composite = blocked ? 0 : Compose(points[starter], c);
            if (composite) {
                points[starter] = composite;
                continue;
            }
        }
        if (cls == 0) {
            starter = kept;
            haveStarter = true;
            lastClass = -1;
        } else {
            lastClass = cls;
        }
        points[kept++] = c;
    }
    points.resize(kept);
    for (uint32_t c : points) {
        if (c >= 0x10000) {
            out += char16_t(0xD800 + ((c - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

int Fail(DWORD code)
{
    SetLastError(code);
    return 0;
}

} // namespace

bool w32::DecodeUtf8(Utf8Errors errors, const uint8_t* in, size_t length, std::u16string& out)
{
    const uint8_t* const end = in + length;
    for (const uint8_t* p = in; p < end;) {
        if (*p < 0x80) {
            out += char16_t(*p++);
            continue;
        }
        uint32_t value = 0;
        bool valid;
        const size_t taken = size_t(GUTF8Sequence::Measure(p, end, value, valid));
        if (!valid) {
            if (errors == Utf8Errors::cRefuse) return false;
            // The maximal malformed subpart: one U+FFFD, or each of its bytes as its own escape,
            // which EncodeUtf8 turns back into the byte.
            if (errors == Utf8Errors::cReplace) out += char16_t(0xFFFD);
            else for (size_t k = 0; k < taken; ++k) out += char16_t(GUTF8Sequence::Escape(p[k]));
        } else if (value >= 0x10000) {
            value -= 0x10000;
            out += char16_t(0xD800 + (value >> 10));
            out += char16_t(0xDC00 + (value & 0x3FF));
        } else {
            out += char16_t(value);
        }
        p += taken;
    }
    return true;
}

bool w32::EncodeUtf8(Utf8Errors errors, const WCHAR* in, size_t length, std::string& out)
{
    for (size_t i = 0; i < length; ++i) {
        uint32_t c = in[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && in[i + 1] >= 0xDC00 && in[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (in[++i] - 0xDC00);
        } else if (c >= 0xD800 && c < 0xE000) {
            if (errors == Utf8Errors::cRefuse) return false;
            // A byte that was not UTF-8, as DecodeUtf8 kept it; one that would join the next
            // ones into a character would name another file.
            if (errors == Utf8Errors::cEscape && GUTF8Sequence::IsEscape(c) &&
                !GUTF8Sequence::EscapeJoins([in](size_t j) { return uint32_t(in[j]); }, i, length)) {
                out += char(GUTF8Sequence::EscapedByte(c));
                continue;
            }
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return true;
}


UINT GetACP()
{
    // Read on every call, so that a test can change it with setenv.
    const char* text = std::getenv("W32_ACP");
    if (!text) return cDefaultAnsiCodePage;
    UINT value = 0;
    const char* end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, value);
    if (result.ec != std::errc() || result.ptr != end || value == 0 || value > 0xFFFF) return cDefaultAnsiCodePage;
    return value;
}

LCID GetSystemDefaultLCID() { return cSystemLocale; }

int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int size)
{
    if (size < 0 || (size > 0 && !data)) return Fail(ERROR_INVALID_PARAMETER);
    if (locale != cSystemLocale && locale != LOCALE_SYSTEM_DEFAULT) return Fail(ERROR_INVALID_PARAMETER);
    if (type != LOCALE_IDEFAULTANSICODEPAGE) return Fail(ERROR_INVALID_FLAGS);
    char text[8];
    const auto result = std::to_chars(text, text + sizeof text - 1, GetACP());
    *result.ptr = '\0';
    const int needed = int(result.ptr - text) + 1;
    if (size == 0) return needed;
    if (size < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(data, text, size_t(needed));
    return needed;
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength, LPWSTR target, int targetSize)
{
    if (!source || sourceLength == 0 || targetSize < 0 || (!target && targetSize > 0))
        return Fail(ERROR_INVALID_PARAMETER);
    const size_t length = sourceLength < 0 ? std::strlen(source) + 1 : size_t(sourceLength);
    if (codePage == CP_ACP) codePage = GetACP();
    const bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
    const auto* in = reinterpret_cast<const uint8_t*>(source);
    std::u16string out;
    bool ok = false;
    if (codePage == CP_UTF8) {
        if (flags & ~DWORD(MB_ERR_INVALID_CHARS)) return Fail(ERROR_INVALID_FLAGS);
        ok = w32::DecodeUtf8(strict ? w32::Utf8Errors::cRefuse : w32::Utf8Errors::cReplace, in, length, out);
    } else {
        const CodePageTable* table = FindTable(codePage);
        if (!table) return Fail(ERROR_INVALID_PARAMETER);
        if (flags & ~DWORD(MB_PRECOMPOSED | MB_ERR_INVALID_CHARS)) return Fail(ERROR_INVALID_FLAGS);
        ok = DecodeTable(*table, strict, in, length, out);
    }
    if (!ok) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    if (targetSize == 0) return int(out.size());
    // Like Windows, a buffer that is too small receives what fits before the call fails.
    std::copy_n(out.begin(), std::min(out.size(), size_t(targetSize)), target);
    if (out.size() > size_t(targetSize)) return Fail(ERROR_INSUFFICIENT_BUFFER);
    return int(out.size());
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceLength, LPSTR target, int targetSize,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar)
{
    if (!source || sourceLength == 0 || targetSize < 0 || (!target && targetSize > 0))
        return Fail(ERROR_INVALID_PARAMETER);
    size_t length = size_t(sourceLength);
    if (sourceLength < 0) {
        length = 0;
        while (source[length]) ++length;
        ++length;
    }
    if (codePage == CP_ACP) codePage = GetACP();
    if (codePage == CP_UTF8) {
        // Windows takes neither a default character nor its flag for UTF-8.
        if (defaultChar || usedDefaultChar) return Fail(ERROR_INVALID_PARAMETER);
        if (flags & ~DWORD(WC_ERR_INVALID_CHARS)) return Fail(ERROR_INVALID_FLAGS);
        std::string out;
        if (!w32::EncodeUtf8((flags & WC_ERR_INVALID_CHARS) ? w32::Utf8Errors::cRefuse : w32::Utf8Errors::cReplace, source,
                              length, out))
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
        if (targetSize == 0) return int(out.size());
        // A character is written whole or not at all.
        size_t fits = std::min(out.size(), size_t(targetSize));
        while (fits > 0 && fits < out.size() && (uint8_t(out[fits]) & 0xC0) == 0x80) --fits;
        std::copy_n(out.begin(), fits, target);
        if (out.size() > size_t(targetSize)) return Fail(ERROR_INSUFFICIENT_BUFFER);
        return int(out.size());
    }
    const CodePageTable* table = FindTable(codePage);
    if (!table) return Fail(ERROR_INVALID_PARAMETER);
    if (flags & ~DWORD(WC_NO_BEST_FIT_CHARS)) return Fail(ERROR_INVALID_FLAGS);
    uint16_t defaultCode = '?';
    if (defaultChar) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(defaultChar);
        defaultCode = table->IsLeadByte(bytes[0]) && bytes[1] ? uint16_t(bytes[0] << 8 | bytes[1]) : bytes[0];
    }
    // The flag covers the characters converted, which stops early when the buffer is too small.
    bool used = false;
    size_t written = 0;
    bool full = false;
    for (size_t i = 0; i < length; ++i) {
        uint16_t code = table->Encode(source[i]);
        const bool substituted = code == cNoCode;
        if (substituted) code = defaultCode;
        const size_t size = code > 0xFF ? 2 : 1;
        if (targetSize > 0) {
            if (written + size > size_t(targetSize)) {
                full = true;
                break;
            }
            if (size == 2) target[written] = char(code >> 8);
            target[written + size - 1] = char(code & 0xFF);
        }
        written += size;
        used = used || substituted;
    }
    if (usedDefaultChar) *usedDefaultChar = used ? TRUE : FALSE;
    if (full) return Fail(ERROR_INSUFFICIENT_BUFFER);
    return int(written);
}

int FoldStringW(DWORD mapFlags, LPCWSTR source, int sourceLength, LPWSTR target, int targetSize)
{
    if (!source || sourceLength == 0 || targetSize < 0 || (!target && targetSize > 0))
        return Fail(ERROR_INVALID_PARAMETER);
    if (mapFlags != MAP_PRECOMPOSED) return Fail(ERROR_INVALID_FLAGS);
    size_t length = size_t(sourceLength);
    if (sourceLength < 0) {
        length = 0;
        while (source[length]) ++length;
        ++length;
    }
    std::u16string out;
    if (!ComposeText(source, length, out)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    if (targetSize == 0) return int(out.size());
    if (out.size() > size_t(targetSize)) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::copy(out.begin(), out.end(), target);
    return int(out.size());
}
