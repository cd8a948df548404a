// framework/imaging/GImageGaussianBlur.h - Gaussian blur and unsharp mask of an image.
#ifndef FRAMEWORK_IMAGING_GIMAGEGAUSSIANBLUR_H
#define FRAMEWORK_IMAGING_GIMAGEGAUSSIANBLUR_H

#include "GImageRowFilter.h"
#include "GScanline.h"
#include "GSizeBase.h"
#include "GTable.h"

#include <vector>

/// A separable Gaussian convolution of an image of 1, 2, 4, 8, 16 or 32 bits per sample, in the
/// source's own layout. The edges repeat the outer pixels and rows. Each source row is read,
/// decoded and blurred horizontally once: a ring keeps the window's blurred rows.
class GImageGaussianBlur : public GImageRowFilter
{
public:
    /// Source pixels per unit of radius: the kernel reaches three standard deviations.
    static constexpr double cRadiusToPixels = 3.0;

    /// Adopts the source; the radius (the standard deviation) is above 0.
    GImageGaussianBlur(GInStream* source, const GSizeBase<int32_t>& size, int32_t components, int32_t bits,
                       double radius);
    /// Copies the settings and the state; takes over the other's source with its ownership.
    GImageGaussianBlur& operator=(GImageGaussianBlur& other);
    GImageGaussianBlur(const GImageGaussianBlur&) = delete;

    /// Null when the source cannot be cloned.
    GInStream* CreateClone() const override;
    void Reset() override {}

    const GTable<double>& GetKernel() const { return mKernel; }

protected:
    bool AppendNextRow(GBuffer& out) override;

private:
    friend class GImageUnsharpMask;

    GImageGaussianBlur(const GImageGaussianBlur& other, GInStream* source);
    void TakeState(const GImageGaussianBlur& other);
    /// Blurs the next row into mSums (width x components values); false after the last row. The
    /// unfiltered row is then Centre().
    bool BlurNextRow();
    const GScanline& Centre() const { return mCache.Get(mEdge); }
    void BlurHorizontally(const GScanline& row, std::vector<double>& into) const;

    double mRadius;
    int32_t mEdge;
    int32_t mKernelSize;
    int32_t mWidth;
    int32_t mHeight;
    int32_t mComponents;
    int32_t mBits;
    int32_t mBytesPerSample;
    GScanlineCache mCache;
    int32_t mNextRow = 0;
    int32_t mRowSize;
    std::vector<std::vector<double>> mRing;
    int32_t mRingStart = 0;
    bool mRingPrimed = false;
    GTable<double> mKernel;
    std::vector<double> mSums;
    // Work space of one row: its samples as doubles, the rows a sum runs over, a low-bit row.
    mutable std::vector<double> mRowSamples;
    mutable std::vector<const double*> mRowPointers;
    GBuffer mPackRow;
};

/// Sharpens an image: each sample moves away from its blurred value by amount percent of the
/// difference beyond half the threshold, clamped to the depth's range. It reads its source once,
/// through its blur's row window.
class GImageUnsharpMask : public GImageRowFilter
{
public:
    /// Adopts the source.
    GImageUnsharpMask(GInStream* source, const GSizeBase<int32_t>& size, int32_t components, int32_t bits,
                      int32_t amount, double radius, int32_t threshold);
    ~GImageUnsharpMask() override;
    GImageUnsharpMask& operator=(GImageUnsharpMask& other);
    GImageUnsharpMask(const GImageUnsharpMask&) = delete;

    /// Null when the source cannot be cloned.
    GInStream* CreateClone() const override;
    void Reset() override {}

protected:
    bool AppendNextRow(GBuffer& out) override;

private:
    GImageUnsharpMask(const GImageUnsharpMask& other, GImageGaussianBlur* blur);

    int32_t mAmount;
    int32_t mThreshold;
    int32_t mBits;
    double mMaximum;
    GImageGaussianBlur* mBlur;
};

#endif // FRAMEWORK_IMAGING_GIMAGEGAUSSIANBLUR_H
