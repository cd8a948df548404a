// framework/geometry/GDecoder.h - PDF-style sample decoding and its inverse: codes of b bits to
// values through (min, max) pairs, and back.
#ifndef FRAMEWORK_GEOMETRY_GDECODER_H
#define FRAMEWORK_GEOMETRY_GDECODER_H

#include "GTable.h"

#include <cstdint>

/// value = min + code × (max − min) / (2^b − 1), one component per (min, max) pair.
class GDecoder
{
public:
    /// bits from 1 to 32; an odd last table entry is ignored.
    GDecoder(const GTable<double>& decode, int32_t bits);

    /// The first component's value of the code.
    double operator()(double code) const;
    /// Replaces entry i by the value of component i; entries beyond the components stay.
    GTable<double>& operator()(GTable<double>& codes) const;

private:
    GTable<double> mMinimum;
    GTable<double> mScale;
    uint32_t mMaximumCode;
};

/// code = (value − min) × (2^b − 1) / (max − min) truncated toward zero, not clamped to the range;
/// a code beyond 0 to 2^b − 1 stops at those ends.
class GEncoder
{
public:
    GEncoder(const GTable<double>& ranges, uint32_t bits);

    /// The first component's code of the value.
    uint32_t operator()(double value) const;
    /// Empties codes, then appends the code of every component from the value at its index
    /// (components without a value are left out).
    GTable<uint32_t>& operator()(const GTable<double>& values, GTable<uint32_t>& codes) const;

private:
    uint32_t Encode(int32_t component, double value) const;

    GTable<double> mScale;
    GTable<double> mMinimum;
    uint32_t mMaximumCode;
};

#endif // FRAMEWORK_GEOMETRY_GDECODER_H
