/*
 * Converts between text and the numbers of the geometry values. ScanReals takes the text's ASCII
 * bytes and moves one pointer along them, calling ScanReal for each number; ScanReal tries the
 * words through MatchWord first and leaves the rest to std::from_chars, which ignores the locale.
 * The Format functions go the other way and build on GString's own number conversions.
 */
#include "GGeometryText.h"

#include "GASCIIEncoding.h"
#include "GBuffer.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool IsScanSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Matches a word ignoring case and advances p past it.
bool MatchWord(const char*& p, const char* end, const char* word)
{
    // p moves only on a full match, so after a failed try for "inf" the same text can still be
    // tried for "nan".
    const char* q = p;
    for (; *word; ++word, ++q)
        if (q == end || (*q | 0x20) != *word) return false;
    p = q;
    return true;
}

// One "%lf" conversion at p: an optional sign, then a decimal number with optional fraction
// and exponent, or "inf", "infinity" or "nan".
bool ScanReal(const char*& p, const char* end, double& out)
{
    const char* q = p;
    bool negative = false;
    // std::from_chars accepts no leading plus, so the sign is taken off here and applied at the
    // end, which also keeps it for "-inf" and "-0".
    if (q != end && (*q == '+' || *q == '-')) negative = *q++ == '-';
    double value = 0;
    if (MatchWord(q, end, "inf")) {
        MatchWord(q, end, "inity");
        value = std::numeric_limits<double>::infinity();
    } else if (MatchWord(q, end, "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
    } else {
        const auto r = std::from_chars(q, end, value, std::chars_format::general);
        if (r.ec == std::errc::invalid_argument) return false;
        if (r.ec == std::errc::result_out_of_range) {
            // Like strtod: overflow gives an infinity, underflow a zero of the right sign.
            bool small = false;
            // from_chars leaves value unset when the number is out of range, so the exponent's
            // sign decides: "1e-400" gives 0, "1e400" infinity.
            for (const char* e = q; e != r.ptr; ++e)
                if (*e == 'e' || *e == 'E') small = e + 1 != r.ptr && e[1] == '-';
            value = small ? 0.0 : std::numeric_limits<double>::infinity();
        }
        q = r.ptr;
    }
    out = negative ? -value : value;
    p = q;
    return true;
}

} // namespace

int32_t GGeometryText::ScanReals(const GString& text, double* out, int32_t n)
{
    const GBuffer bytes = text.GetBuffer(GASCIIEncoding::GetInstance());
    const char* p = reinterpret_cast<const char*>(bytes.GetPtr());
    const char* const end = p + bytes.GetLength();
    int32_t count = 0;
    while (count < n) {
        while (p != end && IsScanSpace(*p)) ++p;
        if (p == end || !ScanReal(p, end, out[count])) break;
        ++count;
    }
    return count;
}

GString GGeometryText::FormatReal(double x, const char* format) { return GString(x, GBuffer(format)); }

GString GGeometryText::FormatPair(double x, double y)
{
    GString out, second;
    out.SetWithHighPrecision(x);
    second.SetWithHighPrecision(y);
    out += GString(" ");
    out += second;
    return out;
}

GString GGeometryText::FormatPair(int32_t x, int32_t y)
{
    GString out(x);
    out += GString(" ");
    out += GString(y);
    return out;
}
