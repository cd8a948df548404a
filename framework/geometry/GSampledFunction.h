// framework/geometry/GSampledFunction.h - the PDF sampled function (type 0): a grid of samples
// over the domain with Encode and Decode arrays and linear or cubic interpolation.
#ifndef FRAMEWORK_GEOMETRY_GSAMPLEDFUNCTION_H
#define FRAMEWORK_GEOMETRY_GSAMPLEDFUNCTION_H

#include "GAutoPtr.h"
#include "GFunction.h"

#include <cstdint>

/// Samples lie grid point after grid point, the first input dimension fastest, the m outputs of
/// one grid point together. Evaluation writes the object's cache, so one object must not be
/// evaluated by two threads at once. Copies own their own Encode and Decode tables.
class GSampledFunction : public GFunction
{
public:
    /// Order 1, all tables empty.
    GSampledFunction();
    /// f sampled on the grid of its domain with that many samples per input, or the given sizes.
    GSampledFunction(const GFunction& f, int32_t samplesPerDimension);
    GSampledFunction(const GFunction& f, const GTable<int32_t>& sizes);
    /// The chain applied in order at every grid point of the first function's domain.
    GSampledFunction(GTable<const GFunction*>& chain, const GTable<int32_t>& sizes);
    GSampledFunction(const GSampledFunction& other);
    GSampledFunction& operator=(const GSampledFunction& other);

    void GetOutputValues(const GTable<double>& inputs, GTable<double>& outputs) const override;
    /// The decoded, range-clipped outputs of the grid point at the coordinates (truncated).
    void GetDecodedSample(const GTable<double>& coordinates, GTable<double>& outputs) const;

    /// The counts of the last cache rebuild.
    int32_t GetNumberOfInputValues() const override { return mInputs; }
    int32_t GetNumberOfOutputValues() const override { return mOutputs; }
    int32_t GetNrDomainElements() const override { return mDomain.GetCount(); }
    int32_t GetNrRangeElements() const override { return mRange.GetCount(); }
    const GTable<double>& GetDomain() const override { return mDomain; }
    /// Never null.
    const GTable<double>* GetRange() const override { return &mRange; }

    virtual const GTable<int32_t>& GetNumberOfSamplesPerInputDimension() const { return mSizes; }
    virtual void SetRange(const GTable<double>& range);
    virtual void SetDomain(const GTable<double>& domain);
    virtual void SetEncode(const GTable<double>& encode);
    virtual void SetDecode(const GTable<double>& decode);
    /// 1 linear, 3 cubic.
    virtual void SetOrder(int32_t order);
    virtual int32_t GetOrder() const { return mOrder; }
    /// Copies; the cache is not rebuilt.
    virtual void SetSamples(const GTable<double>& samples, const GTable<int32_t>& sizes, const GTable<double>& sampleRange);
    virtual void SetNumberOfSamplesPerInputDimension(const GTable<int32_t>& sizes);

    const GTable<double>& GetSamples() const { return mSamples; }
    const GTable<double>& GetSampleRange() const { return mSampleRange; }
    /// When none is set, (0, s_i − 1) per input from the sizes of the first call, kept.
    const GTable<double>& GetEncode() const;
    /// When none is set, a copy of the range from the first call, kept.
    const GTable<double>& GetDecode() const;

private:
    void Sample(GTable<const GFunction*>& chain, const GTable<int32_t>& sizes);
    void UpdateCache();
    /// The raw samples of the grid point at the current coordinates.
    void GetSample(double* out) const;
    /// The values over dimensions 0 to `dimension`, the others at their current coordinates.
    void GetOutputValuesSelf(int32_t dimension, double* out) const;
    /// Decode and range clipping of m raw values.
    void Decode(double* values) const;

    int32_t mOrder = 1;
    GTable<double> mDomain;
    mutable GAutoPtr<GTable<double>> mEncode;
    GTable<double> mRange;
    mutable GAutoPtr<GTable<double>> mDecode;
    GTable<double> mSamples;
    GTable<int32_t> mSizes;
    GTable<double> mSampleRange;
    // The evaluation cache: encoded positions, current coordinates, and per dimension six
    // scratch rows of m values.
    mutable GTable<double> mPositions;
    mutable GTable<int32_t> mCoordinates;
    mutable GTable<double> mScratch;
    int32_t mInputs = 0;
    int32_t mOutputs = 0;
};

#endif // FRAMEWORK_GEOMETRY_GSAMPLEDFUNCTION_H
