// framework/imaging/GImageGaussianBlur.h - Gaussian blur and unsharp mask of an image.
#ifndef FRAMEWORK_IMAGING_GIMAGEGAUSSIANBLUR_H
#define FRAMEWORK_IMAGING_GIMAGEGAUSSIANBLUR_H

#include "GImageRowFilter.h"
#include "GScanline.h"
#include "GSizeBase.h"
#include "GTable.h"

#include <array>
#include <cstdint>
#include <vector>

#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__)
// Code for processors with AVX2 and fused multiply-add, chosen when it runs: four-lane doubles,
// and for 8-bit samples eight-lane floats checked against them.
#define G_BLUR_AVX2 1
#endif

/// A separable Gaussian convolution of an image of 1, 2, 4, 8, 16 or 32 bits per sample, in the
/// source's own layout. The edges repeat the outer pixels and rows. Each source row is read,
/// decoded once. Rows are made a few at a time, each window row's samples converted once for all
/// of them, and the vertical sums come before the horizontal ones, so that all the passes' work
/// stays in the first-level cache; the rows beyond a Read wait in the leftover.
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
    /// Output rows made at once: each window row is converted for all of them.
    static constexpr int32_t cBatchRows = 8;

    int32_t RowsOfNextBatch() const { return mHeight - mNextRow < cBatchRows ? mHeight - mNextRow : cBatchRows; }
    /// Blurs the next rows, up to cBatchRows, and returns how many; 0 after the last row.
    /// Unfiltered row i of them is then Centre(i). The sums go to mSums (width x components
    /// values a row), or for 8-bit samples truncated to bytes, one row after another.
    int32_t BlurNextRows(unsigned char* bytes);
    const GScanline& Centre(int32_t i) const { return mCache.Get(mEdge + i); }
    const double* Sums(int32_t i) const { return mSums.data() + static_cast<size_t>(i) * mWidth * mComponents; }
    /// The vertical sums of the strip of count samples from begin, its edges repeated, into mStrip.
    void SumStrip(int32_t begin, int32_t count, int32_t rows);
#ifdef G_BLUR_AVX2
    /// Blurs the strip of 8-bit samples in floats where that gives the truncations of the sums in
    /// doubles, and the rest in doubles; false, with nothing decided, when the whole strip should
    /// rather be summed in doubles.
    bool BlurStripInSingles(int32_t begin, int32_t count, int32_t rows, unsigned char* bytes);
    /// Of the next rows from image row y, those whose window rows are each one pixel repeated
    /// across the image, the same pixel in all, as bits: their bytes, the flat table's, go to
    /// bytes here, each row whole.
    uint32_t WholeFlatRows(int32_t y, int32_t rows, unsigned char* bytes);
    /// Sums in doubles, as a group of outputs is summed again, the window of each 8-bit value
    /// where all samples are that value, for the floats' flat windows to take.
    void MakeFlatTable();

    /// Unsure groups of a strip above which the whole strip is summed again in doubles.
    static constexpr int32_t cMostGroupsRedone = 16;
    /// The most batches a strip waits before it is tried in floats again.
    static constexpr uint8_t cLongestWait = 32;
    /// What a strip's last batches gave: how long it waits before floats are tried again, and
    /// whether its last batch was flat throughout or had rows that were, so that the next is first
    /// checked for that.
    struct Wait
    {
        uint8_t left = 0;
        uint8_t length = 0;
        bool flat = false;
        bool flatRows = false;
    };
#endif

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
    GTable<double> mKernel;
    std::vector<double> mSums;
    // Work space: the window's rows, a block of their samples as doubles and where its rows are,
    // a strip of the vertical sums and the rows a horizontal sum runs over (all one row), a
    // low-bit row.
    std::vector<const unsigned char*> mWindowBytes;
    std::vector<const uint32_t*> mWindowSamples;
    std::vector<double> mColumns;
    std::vector<const double*> mRowPointers;
    std::vector<double> mStrip;
    std::vector<const double*> mSamplePointers;
    GBuffer mPackRow;
#ifdef G_BLUR_AVX2
    // The kernel in floats, the strip's vertical sums in floats, the sums in doubles a group of
    // outputs reads, and for each strip how long it waits before floats are tried again.
    std::vector<float> mSingleKernel;
    std::vector<float> mSingleStrip;
    std::vector<double> mGroupSums;
    std::vector<Wait> mDoubleWaits;
    // Which of the last batch's window rows, from (unclamped) image row mSingleFirst on, are one
    // pixel repeated.
    int32_t mSingleFirst = 0;
    int32_t mSingleCount = 0;
    uint32_t mSingleRows = 0;
    // Those of the strips' window rows, from their first, that are one pixel repeated.
    uint32_t mStripSingles = 0;
    // Bit v is set where the sums in doubles of a window all of value v truncate to v - 1 (else
    // to v); without such a table, flat windows are summed in doubles. Work space of the check.
    bool mFlatTable = false;
    std::array<uint8_t, 32> mFlatBelow = {};
    std::vector<unsigned char> mFlatWork;
#endif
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
