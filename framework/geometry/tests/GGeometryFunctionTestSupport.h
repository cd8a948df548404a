// framework/geometry/tests/GGeometryFunctionTestSupport.h - small functions of one input for the
// function and curve tests.
#ifndef FRAMEWORK_GEOMETRY_TESTS_GGEOMETRYFUNCTIONTESTSUPPORT_H
#define FRAMEWORK_GEOMETRY_TESTS_GGEOMETRYFUNCTIONTESTSUPPORT_H

#include "GFunction.h"

#include <functional>
#include <initializer_list>

// T is deduced from the braces, so all values need one type: {1u, 2u} gives unsigned entries, and
// 0.0 has to be written for a double. An empty list needs T spelled out.
template <class T>
GTable<T> Table(std::initializer_list<T> values)
{
    GTable<T> t;
    for (T v : values) t.Append(v);
    return t;
}

/// y = f(x) over a domain, with a range or none.
class GLambdaFunction : public GFunction
{
public:
    // The range is copied, so the pointer is needed only during construction; null means no range.
    GLambdaFunction(std::function<double(double)> f, double lo, double hi, const GTable<double>* range = nullptr)
        : mF(std::move(f)), mDomain(Table({lo, hi}))
    {
        if (range) {
            mRange = *range;
            mHasRange = true;
        }
    }
    void GetOutputValues(const GTable<double>& in, GTable<double>& out) const override
    {
        // Sets the output to one value whatever it held before. The input needs at least one
        // entry, and x and y are not clipped to domain or range.
        out.SetSize(1);
        out[0] = mF(in[0]);
    }
    int32_t GetNumberOfInputValues() const override { return 1; }
    int32_t GetNumberOfOutputValues() const override { return 1; }
    int32_t GetNrDomainElements() const override { return 2; }
    // Has to agree with GetRange: 0 goes with a null pointer, 2 with a table.
    int32_t GetNrRangeElements() const override { return mHasRange ? 2 : 0; }
    const GTable<double>& GetDomain() const override { return mDomain; }
    const GTable<double>* GetRange() const override { return mHasRange ? &mRange : nullptr; }

private:
    std::function<double(double)> mF;
    GTable<double> mDomain, mRange;
    bool mHasRange = false;
};

#endif // FRAMEWORK_GEOMETRY_TESTS_GGEOMETRYFUNCTIONTESTSUPPORT_H
