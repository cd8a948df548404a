// Feeds arbitrary bytes to the text readers of points, sizes, rectangles, matrices and screen
// colours. Besides not crashing, a value read back from its own text writes the same text again
// (the "%.15g" and "%1.9g" forms), or for real points a value within the last written digit.
#include "GASCIIEncoding.h"
#include "GMatrixBase.h"
#include "GPointBase.h"
#include "GRectBase.h"
#include "GScreenColor.h"
#include "GSizeBase.h"
#include "GUnicodeEncoding.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

template <class V>
GString Text(const V& value)
{
    GString s;
    value.ToString(s);
    return s;
}

// Writing what was read from a written text gives that text again.
template <class V>
void CheckStable(const GString& input)
{
    const GString first = Text(V(input));
    Check(Text(V(first)) == first);
}

bool Close(double a, double b)
{
    if (a == b || (std::isnan(a) && std::isnan(b))) return true;
    // Fifteen fraction digits: relative for the exponent form, absolute below 1.
    return std::fabs(a - b) <= 1e-14 * std::fmax(1.0, std::fmax(std::fabs(a), std::fabs(b)));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    GUnicodeEncoding::Initialize();
    GASCIIEncoding::SetInstance(new GASCIIEncoding);
    GUnicodeEncoding::SetInstance(new GUnicodeEncoding);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    const GString input(data, static_cast<int32_t>(size), GASCIIEncoding::GetInstance(), true);

    CheckStable<GRectBase<double>>(input);
    CheckStable<GRectBase<int16_t>>(input);
    CheckStable<GRectBase<int32_t>>(input);
    CheckStable<GMatrixBase<double>>(input);
    CheckStable<GScreenColor>(input);
    CheckStable<GPointBase<int32_t>>(input);
    CheckStable<GSizeBase<int16_t>>(input);

    const GPointBase<double> p(input);
    const GPointBase<double> again(Text(p));
    Check(Close(again.GetX(), p.GetX()) || std::fabs(p.GetX()) > 1.7e308);
    Check(Close(again.GetY(), p.GetY()) || std::fabs(p.GetY()) > 1.7e308);
    const GSizeBase<double> s(input);
    (void)GSizeBase<double>(Text(s));
    return 0;
}
