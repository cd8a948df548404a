/*
 * Converts between integer codes and real values with one linear map per component, its scale
 * worked out once at construction. Decoder and encoder take the top code from the same helper, so
 * equal bit counts give matching scales. The decoder rewrites the caller's table in place; the
 * encoder fills a separate one.
 */
#include "GDecoder.h"

#include <cmath>

namespace {

// 2^b − 1, and 4294967295 from 32 bits on.
uint32_t MaximumCode(uint32_t bits)
{
    // Shifting a 32-bit value by 32 or more is undefined, so such widths take the constant; 8 bits
    // give 255.
    return bits >= 32 ? 0xFFFFFFFFu : (uint32_t(1) << bits) - 1;
}

} // namespace

GDecoder::GDecoder(const GTable<double>& decode, int32_t bits)
    : mMaximumCode(MaximumCode(bits < 0 ? 0 : static_cast<uint32_t>(bits)))
{
    for (int32_t i = 0; i + 1 < decode.GetCount(); i += 2) {
        mMinimum.Append(decode[i]);
        mScale.Append((decode[i + 1] - decode[i]) / mMaximumCode);
    }
}

double GDecoder::operator()(double code) const
{
    return mMinimum.IsEmpty() ? code : mMinimum[0] + code * mScale[0];
}

GTable<double>& GDecoder::operator()(GTable<double>& codes) const
{
    for (int32_t i = 0; i < codes.GetCount() && i < mMinimum.GetCount(); ++i)
        codes[i] = mMinimum[i] + codes[i] * mScale[i];
    return codes;
}

GEncoder::GEncoder(const GTable<double>& ranges, uint32_t bits) : mMaximumCode(MaximumCode(bits))
{
    for (int32_t i = 0; i + 1 < ranges.GetCount(); i += 2) {
        mScale.Append(mMaximumCode / (ranges[i + 1] - ranges[i]));
        mMinimum.Append(ranges[i]);
    }
}

uint32_t GEncoder::Encode(int32_t component, double value) const
{
    // With range 0 to 1 and 8 bits, 0.5 scales to 127.5 and becomes 127; a NaN fails the test
    // below and yields 0.
    const double code = std::trunc((value - mMinimum[component]) * mScale[component]);
    // Converting a double outside the target's range is undefined behaviour.
    if (!(code > 0)) return 0;
    if (code >= mMaximumCode) return mMaximumCode;
    return static_cast<uint32_t>(code);
}

uint32_t GEncoder::operator()(double value) const { return mScale.IsEmpty() ? 0 : Encode(0, value); }

GTable<uint32_t>& GEncoder::operator()(const GTable<double>& values, GTable<uint32_t>& codes) const
{
    codes.RemoveAll();
    for (int32_t i = 0; i < mScale.GetCount() && i < values.GetCount(); ++i) codes.Append(Encode(i, values[i]));
    return codes;
}
