/*
 * Evaluates a function given as a grid of samples, and can build that grid by running other
 * functions over their domain. Evaluation clips each input to its domain, maps it through Encode
 * to a grid position, interpolates recursively from the last dimension down to single samples,
 * then maps the result through Decode and clips it to the range. Positions, coordinates and
 * scratch rows live in mutable members sized by UpdateCache from the domain and range, so a change
 * to either has to be followed by it. Default Encode and Decode tables are made on first use and
 * then kept.
 */
#include "GSampledFunction.h"

#include "GDomainStepper.h"
#include "GEquationSolvers.h"
#include "GLocalPrecisionSetter.h"

#include <algorithm>
#include <cmath>

namespace {

// Rows of scratch values per input dimension: the six samples c − 2 ... c + 3 of order 3.
constexpr int32_t cScratchRows = 6;

double Clip(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

// A sample coordinate beyond the grid, reflected back into it.
int32_t Reflect(int32_t k, int32_t size)
{
    // A one-sample grid has no interval to mirror in. Otherwise the loop mirrors at both ends
    // without repeating the end sample: with size 5, −2 becomes 2 and 6 becomes 2. Small grids may
    // need several turns: with size 2, 3 becomes −1 and then 1.
    if (size <= 1) return 0;
    while (k < 0 || k > size - 1) k = k < 0 ? -k : 2 * (size - 1) - k;
    return k;
}

// u in [0, 1] with −0.3884·u³ + 0.5826·u² + 0.8058·u = t: the curve's horizontal parameterisation.
double CubicParameter(double t)
{
    // The coefficients add up to 1, so t = 0 gives u = 0 and t = 1 gives u = 1.
    double roots[3] = {t, t, t};
    const int32_t n = SolveThirdDegreeFunction(-0.3884, 0.5826, 0.8058, -t, roots[0], roots[1], roots[2]);
    for (int32_t i = 0; i < n && i < 3; ++i) {
        double u = roots[i];
        // A root that rounding has put just outside the interval is snapped to its end, or the
        // range test below would reject it.
        if (AreEqual(u, 0)) u = 0;
        if (AreEqual(u, 1)) u = 1;
        if (u >= 0 && u <= 1) return u;
    }
    return Clip(t, 0, 1);
}

// A null range becomes an empty table, which Sample takes as the sign to derive the bounds itself.
GTable<double> Copy(const GTable<double>* t) { return t ? *t : GTable<double>(); }

} // namespace

GSampledFunction::GSampledFunction() { UpdateCache(); }

GSampledFunction::GSampledFunction(const GFunction& f, int32_t samplesPerDimension)
{
    GTable<int32_t> sizes;
    for (int32_t i = 0; i < f.GetNrDomainElements() / 2; ++i) sizes.Append(samplesPerDimension);
    GTable<const GFunction*> chain;
    chain.Append(&f);
    Sample(chain, sizes);
}

GSampledFunction::GSampledFunction(const GFunction& f, const GTable<int32_t>& sizes)
{
    GTable<const GFunction*> chain;
    chain.Append(&f);
    Sample(chain, sizes);
}

GSampledFunction::GSampledFunction(GTable<const GFunction*>& chain, const GTable<int32_t>& sizes)
{
    Sample(chain, sizes);
}

void GSampledFunction::Sample(GTable<const GFunction*>& chain, const GTable<int32_t>& sizes)
{
    mSizes = sizes;
    if (chain.IsEmpty()) {
        UpdateCache();
        return;
    }
    // The sampled function takes its inputs from the first link of the chain and its outputs from
    // the last.
    mDomain = chain[0]->GetDomain();
    mRange = Copy(chain[chain.GetCount() - 1]->GetRange());
    GTable<uint32_t> steps;
    for (int32_t i = 0; i < sizes.GetCount(); ++i) steps.Append(sizes[i] > 0 ? static_cast<uint32_t>(sizes[i]) : 0);
    GDomainStepper stepper(mDomain, steps);
    GTable<double> point, values, next;
    double lo = 0, hi = 0;
    bool first = true;
    // Samples are stored in the order the stepper delivers the points. GetSample relies on the
    // first input varying fastest.
    while (stepper.GetNextValue(point)) {
        values = point;
        for (int32_t k = 0; k < chain.GetCount(); ++k) {
            chain[k]->GetOutputValues(values, next);
            values = next;
        }
        for (int32_t j = 0; j < values.GetCount(); ++j) {
            mSamples.Append(values[j]);
            lo = first ? values[j] : std::min(lo, values[j]);
            hi = first ? values[j] : std::max(hi, values[j]);
            first = false;
        }
    }
    // A source without a range: the samples' own bounds, for every output.
    if (mRange.IsEmpty() && !first)
        for (int32_t j = 0; j < chain[chain.GetCount() - 1]->GetNumberOfOutputValues(); ++j) {
            mRange.Append(lo);
            mRange.Append(hi);
        }
    // The samples are stored as real output values, not as scaled codes. With equal sample range
    // and default Decode, decoding therefore leaves them unchanged apart from the range clip.
    mSampleRange = mRange;
    UpdateCache();
}

GSampledFunction::GSampledFunction(const GSampledFunction& other) : GFunction(other) { *this = other; }

GSampledFunction& GSampledFunction::operator=(const GSampledFunction& other)
{
    if (this == &other) return *this;
    mOrder = other.mOrder;
    mDomain = other.mDomain;
    mRange = other.mRange;
    mSamples = other.mSamples;
    mSizes = other.mSizes;
    mSampleRange = other.mSampleRange;
    // Each copy owns tables of its own: sharing them would free them twice.
    GAutoPtr<GTable<double>> encode(other.mEncode.Get() ? new GTable<double>(*other.mEncode) : nullptr);
    GAutoPtr<GTable<double>> decode(other.mDecode.Get() ? new GTable<double>(*other.mDecode) : nullptr);
    // Both clones exist before either member is replaced, so a failed allocation leaves the old
    // Encode and Decode in place.
    mEncode = encode;
    mDecode = decode;
    UpdateCache();
    return *this;
}

// Domain and range hold a min and max per dimension, hence the halving. Two inputs and three
// outputs need 2 · 6 · 3 = 36 scratch values, whatever the order.
void GSampledFunction::UpdateCache()
{
    mInputs = mDomain.GetCount() / 2;
    mOutputs = mRange.GetCount() / 2;
    mPositions.SetSize(0);
    mPositions.SetSize(mInputs);
    mCoordinates.SetSize(0);
    mCoordinates.SetSize(mInputs);
    mScratch.SetSize(0);
    mScratch.SetSize(mInputs * cScratchRows * mOutputs);
}

void GSampledFunction::SetRange(const GTable<double>& range)
{
    mRange = range;
    UpdateCache();
}

void GSampledFunction::SetDomain(const GTable<double>& domain)
{
    mDomain = domain;
    UpdateCache();
}

void GSampledFunction::SetOrder(int32_t order)
{
    mOrder = order;
    UpdateCache();
}

void GSampledFunction::SetEncode(const GTable<double>& encode)
{
    if (mEncode.Get()) {
        *mEncode = encode;
        return;
    }
    GAutoPtr<GTable<double>> made(new GTable<double>(encode));
    mEncode = made;
}

void GSampledFunction::SetDecode(const GTable<double>& decode)
{
    if (mDecode.Get()) {
        *mDecode = decode;
        return;
    }
    GAutoPtr<GTable<double>> made(new GTable<double>(decode));
    mDecode = made;
}

// Input and output counts come from the domain and range, so the cache sizes stay valid here. A
// default Encode already made keeps the old sizes; when they change after that, SetEncode has to
// supply a matching table.
void GSampledFunction::SetSamples(const GTable<double>& samples, const GTable<int32_t>& sizes,
                                  const GTable<double>& sampleRange)
{
    mSamples = samples;
    mSizes = sizes;
    mSampleRange = sampleRange;
}

void GSampledFunction::SetNumberOfSamplesPerInputDimension(const GTable<int32_t>& sizes) { mSizes = sizes; }

const GTable<double>& GSampledFunction::GetEncode() const
{
    // Made late because the sizes may be set after construction. Sizes (4, 3) give (0, 3, 0, 2),
    // which spreads each domain over its whole grid.
    if (!mEncode.Get()) {
        GAutoPtr<GTable<double>> made(new GTable<double>);
        for (int32_t i = 0; i < mSizes.GetCount(); ++i) {
            made->Append(0);
            made->Append(mSizes[i] - 1);
        }
        mEncode = made;
    }
    return *mEncode;
}

const GTable<double>& GSampledFunction::GetDecode() const
{
    if (!mDecode.Get()) {
        GAutoPtr<GTable<double>> made(new GTable<double>(mRange));
        mDecode = made;
    }
    return *mDecode;
}

void GSampledFunction::GetSample(double* out) const
{
    // With sizes (4, 3) and coordinates (1, 2) the index is 1 + 2 · 4 = 9, and with three outputs
    // the values start at 27. The 64-bit arithmetic keeps large grids from overflowing before the
    // bounds test.
    int64_t index = 0, stride = 1;
    for (int32_t i = 0; i < mInputs && i < mSizes.GetCount(); ++i) {
        index += stride * mCoordinates[i];
        stride *= mSizes[i];
    }
    const int64_t base = index * mOutputs;
    for (int32_t j = 0; j < mOutputs; ++j) {
        const int64_t k = base + j;
        // Too few samples for the sizes read as zeros instead of past the table.
        out[j] = k >= 0 && k < mSamples.GetCount() ? mSamples[static_cast<int32_t>(k)] : 0;
    }
}

// Each level fixes its own coordinate and lets the level below fill one of its rows; at −1 all
// coordinates are set and one sample is read. Rows are separate per dimension, so deeper calls
// don't overwrite values still needed here. Linear order reads 2 samples per dimension and cubic
// 6, so the cost grows as a power of the input count.
void GSampledFunction::GetOutputValuesSelf(int32_t dimension, double* out) const
{
    if (dimension < 0) {
        GetSample(out);
        return;
    }
    const int32_t m = mOutputs;
    const int32_t size = dimension < mSizes.GetCount() ? mSizes[dimension] : 1;
    const double p = mPositions[dimension];
    const int32_t f = static_cast<int32_t>(std::floor(p));
    double* const rows = mScratch.GetData() + static_cast<ptrdiff_t>(dimension) * cScratchRows * m;
    // The values of the lower dimensions at coordinate k (reflected into the grid) into row r.
    const auto fetch = [&](int32_t k, int32_t row) {
        mCoordinates[dimension] = Reflect(k, size);
        GetOutputValuesSelf(dimension - 1, rows + row * m);
    };
    if (mOrder != 3) {
        // At the last grid point the interval steps back by one: size 4 and p = 3 give c = 2 and
        // weight 1, which yields the last sample without reading past the grid.
        const int32_t c = f == size - 1 && f > 0 ? f - 1 : f;
        fetch(c, 0);
        fetch(size == 1 ? c : c + 1, 1);
        for (int32_t j = 0; j < m; ++j) out[j] = rows[j] + (rows[m + j] - rows[j]) * (p - c);
        return;
    }
    // Rows 0 to 5 hold c − 2 ... c + 3.
    for (int32_t k = -2; k <= 3; ++k) fetch(f + k, k + 2);
    const double u = CubicParameter(p - f), w = 1 - u;
    for (int32_t j = 0; j < m; ++j) {
        const auto v = [&](int32_t k) { return rows[(k + 2) * m + j]; };
        const double p0 = v(0), p3 = v(1);
        // The samples at c and c + 1 are the ends of a Bézier segment, and their neighbours shape
        // the two inner control points. For samples that rise by 1 per step, p1 lies 0.2677 · 2 −
        // 0.0667 · 4 = 0.2686 above p0. CubicParameter's curve has the same control points
        // horizontally, so straight data stays straight; changing one set of constants requires
        // changing the other.
        const double p1 = v(0) + 0.2677 * (v(1) - v(-1)) - 0.0667 * (v(2) - v(-2));
        const double p2 = v(1) - 0.2677 * (v(2) - v(0)) + 0.0667 * (v(3) - v(-1));
        out[j] = w * w * w * p0 + 3 * w * w * u * p1 + 3 * w * u * u * p2 + u * u * u * p3;
    }
}

void GSampledFunction::Decode(double* values) const
{
    const GTable<double>& decode = GetDecode();
    for (int32_t j = 0; j < mOutputs; ++j) {
        const double d0 = 2 * j + 1 < decode.GetCount() ? decode[2 * j] : 0;
        const double d1 = 2 * j + 1 < decode.GetCount() ? decode[2 * j + 1] : 1;
        const double r0 = 2 * j + 1 < mSampleRange.GetCount() ? mSampleRange[2 * j] : 0;
        const double r1 = 2 * j + 1 < mSampleRange.GetCount() ? mSampleRange[2 * j + 1] : 1;
        // A flat sample range holds one value: it decodes to the decode minimum, not 0 / 0.
        const double v = r1 == r0 ? d0 : d0 + (values[j] - r0) * (d1 - d0) / (r1 - r0);
        // With sample range 0 to 255 and decode 0 to 1, a raw 51 becomes 0.2 before the clip.
        values[j] = Clip(v, mRange[2 * j], mRange[2 * j + 1]);
    }
}

void GSampledFunction::GetOutputValues(const GTable<double>& inputs, GTable<double>& outputs) const
{
    // The outputs are resized before the inputs are read, so the two must be different tables.
    outputs.SetSize(mOutputs);
    const GTable<double>& encode = GetEncode();
    for (int32_t i = 0; i < mInputs; ++i) {
        const double lo = mDomain[2 * i], hi = mDomain[2 * i + 1];
        const double x = Clip(i < inputs.GetCount() ? inputs[i] : lo, lo, hi);
        const double e0 = 2 * i + 1 < encode.GetCount() ? encode[2 * i] : 0;
        const double e1 = 2 * i + 1 < encode.GetCount() ? encode[2 * i + 1] : 0;
        // Domain 0 to 1 with five samples and default Encode puts x = 0.3 at 1.2. A domain of zero
        // width takes the Encode minimum instead of dividing by zero.
        const double p = hi == lo ? e0 : e0 + (x - lo) * (e1 - e0) / (hi - lo);
        const int32_t size = i < mSizes.GetCount() ? mSizes[i] : 1;
        mPositions[i] = Clip(p, 0, size > 0 ? size - 1 : 0);
    }
    if (mOutputs == 0) return;
    GetOutputValuesSelf(mInputs - 1, outputs.GetData());
    Decode(outputs.GetData());
}

void GSampledFunction::GetDecodedSample(const GTable<double>& coordinates, GTable<double>& outputs) const
{
    outputs.SetSize(mOutputs);
    for (int32_t i = 0; i < mInputs; ++i) {
        const int32_t size = i < mSizes.GetCount() ? mSizes[i] : 1;
        const double c = i < coordinates.GetCount() ? std::trunc(coordinates[i]) : 0;
        // Clipping comes before the cast, since converting a double outside the int32_t range is
        // undefined. No Encode or interpolation applies here.
        mCoordinates[i] = static_cast<int32_t>(Clip(c, 0, size > 0 ? size - 1 : 0));
    }
    if (mOutputs == 0) return;
    GetSample(outputs.GetData());
    Decode(outputs.GetData());
}
