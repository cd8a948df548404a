// framework/imaging/GImageResampler.h - an image at another size.
#ifndef FRAMEWORK_IMAGING_GIMAGERESAMPLER_H
#define FRAMEWORK_IMAGING_GIMAGERESAMPLER_H

#include "GImageRowFilter.h"
#include "GScanline.h"
#include "GSizeBase.h"

#include <climits>
#include <cstdint>
#include <vector>

/// Delivers an image of 1, 2, 4, 8, 16 or 32 bits per sample at another size, in the same
/// layout. Reductions beyond a method's low threshold first average whole blocks of pixels down
/// to an in-between size, so the fine methods never look at more than 4 x 4 pixels.
class GImageResampler : public GImageRowFilter
{
public:
    enum ResampleMethod : int32_t {
        cMean3x3 = 0,
        cNearest = 1,
        cCatmullRom = 2,
        cBilinear = 3,
        cBSpline = 4,
        cBlockAverage = 5
    };

    /// Borrows the source.
    GImageResampler(GInStream& source, const GSizeBase<int32_t>& inSize, int32_t components, int32_t bits,
                    const GSizeBase<int32_t>& outSize, ResampleMethod method);
    /// Adopts the source.
    GImageResampler(GInStream* source, const GSizeBase<int32_t>& inSize, int32_t components, int32_t bits,
                    const GSizeBase<int32_t>& outSize, ResampleMethod method);
    /// Copies the settings and the state; takes over the other's source with its ownership.
    GImageResampler& operator=(GImageResampler& other);
    GImageResampler(const GImageResampler&) = delete;

    /// Null when the source cannot be cloned.
    GInStream* CreateClone() const override;
    void Reset() override {}

    /// The reduction factor beyond which the method first averages blocks.
    static double GetLowThreshold(ResampleMethod method);
    static uint32_t CalculateBlockSize(uint32_t size, uint32_t count) { return (size + count - 1) / count; }
    static bool IsValidBlockSize(uint32_t block, uint32_t size, uint32_t count);
    /// The size the method's block-averaging stage reduces input to on the way to output.
    static uint32_t GetInBetweenSize(uint32_t input, uint32_t output, ResampleMethod method);
    static double CatMull(double t, double p0, double p1, double p2, double p3)
    {
        double v;
        CatMullOf(t, p0, p1, p2, p3, v);
        return v;
    }
    /// The same formula on doubles or on vectors of them, lane by lane in the same steps (into
    /// an argument: wide vectors are not returned in the same registers by every build).
    template <typename Value>
    static void CatMullOf(const Value& t, const Value& p0, const Value& p1, const Value& p2, const Value& p3,
                          Value& v)
    {
        v = 0.5 * (2.0 * p1 + (p2 - p0) * t + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * t * t +
                   (3.0 * p1 - p0 - 3.0 * p2 + p3) * t * t * t);
    }
    static double PositiveRamp(double x) { return x > 0 ? x : 0; }
    static double BSplineWeighingFunction(double x);

    /// The size the chosen method works from (the in-between size when there is one).
    GSizeBase<int32_t> GetWorkingInputSize() const { return GSizeBase<int32_t>(mInWidth, mInHeight); }
    bool HasInBetweenStage() const { return mHasInner; }

protected:
    bool AppendNextRow(GBuffer& out) override;

private:
    GImageResampler(const GImageResampler& other, GInStream* source);
    void SetUp(const GSizeBase<int32_t>& inSize);
    void CalculateScales();
    void TakeState(const GImageResampler& other);
    double Sample(int32_t row, int32_t pixel, int32_t c) const
    {
        return mCache.Get(row).Get(pixel + mLeftEdge, c);
    }
    double MakeValue(int32_t x, int32_t c, const double* wy) const;
    void PrepareColumns();
    /// The slot of the passed rows that holds image row first + window, which is made when fresh.
    int32_t PassSlot(int32_t first, int32_t window, bool& fresh);
    /// The Catmull-Rom or the bilinear pass along row `window` of the window that starts at image
    /// row `first`, made once per image row.
    const double* PassAlong(int32_t first, int32_t window);
    /// The same pass in floats, for the 8-bit rows that are made in floats (see `mFloatLanes`); only
    /// the builds that have them define it.
    const float* PassAlongFloats(int32_t first, int32_t window);
    /// The tables of the passes in floats, for passes of taps bytes each one pixel apart.
    void PrepareFloatGroups(int32_t taps);
    /// The row of the methods that work on bytes (see `WorksOnBytes`), into out.
    void WriteBytes(unsigned char* out, int32_t sy, double fy, const double* wy);
    /// The row of the other methods, through the writer.
    void WriteRow(GScanline& writer, int32_t sy, double fy, const double* wy);
    void WriteBilinearBytes(unsigned char* out, int32_t sy, double fy);
    void WriteBSplineBytes(unsigned char* out, const double* wy);
    void WriteBlockAverageBytes(unsigned char* out);
    /// The averages of full blocks of the area and rows by sum.
    void MakeAverages(uint64_t area, int32_t rows);
    /// Whether the 8-bit paths read the rows' bytes, undecoded.
    bool WorksOnBytes() const;

    bool mHasInner = false;
    int32_t mInWidth;
    int32_t mInHeight;
    int32_t mComponents;
    int32_t mBits;
    int32_t mBytesPerSample = 1;
    double mMaximum = 255;
    int32_t mOutWidth;
    int32_t mOutHeight;
    ResampleMethod mMethod;
    double mScaleX = 1;
    double mScaleY = 1;
    double mOffsetX = 0;
    double mOffsetY = 0;
    int32_t mOutRowSize = 0;
    int32_t mBlockWidth = 0;
    int32_t mBlockHeight = 0;
    int32_t mLeftEdge = 0;
    GScanlineCache mCache;
    int32_t mNextRow = 0;
    // Work space, made on the first row: each output pixel's source pixel and fraction; for 8-bit
    // bilinear rows the byte offsets of the two source pixels and the fraction in 1/4096 when every
    // fraction is a whole number of those; the column and block sums of a row, and each block
    // average of the full blocks' area by sum; the Catmull-Rom or bilinear passes of the last four
    // image rows with their row numbers, and the output row.
    std::vector<int32_t> mColumnStart;
    std::vector<double> mColumnFraction;
    // For 8-bit Catmull-Rom and bilinear rows, each output sample's first source byte (for
    // bilinear rows also its second) and its column's fraction; for B-spline rows the four weights
    // along x of each column.
    std::vector<int32_t> mSampleAt;
    std::vector<int32_t> mSampleNext;
    std::vector<double> mSampleFraction;
    std::vector<double> mColumnWeights;
    std::vector<int32_t> mColumnAt;
    std::vector<int32_t> mColumnNext;
    std::vector<uint32_t> mColumnWeight;
    bool mColumnsExact = false;
    // Every fraction a whole number of 1/256ths.
    bool mColumnsCoarse = false;
    // Every output pixel halfway between source pixels 2x and 2x + 1.
    bool mColumnsPaired = false;
    std::vector<uint32_t> mBlend;
    std::vector<uint16_t> mCoarseBlend;
    std::vector<uint64_t> mColumnSums;
    std::vector<uint32_t> mByteColumnSums;
    std::vector<uint16_t> mSmallColumnSums;
    std::vector<uint64_t> mBlockSums;
    std::vector<uint16_t> mBlockSums16;
    std::vector<uint16_t> mPickedSums;
    std::vector<unsigned char> mAverages;
    uint64_t mAveragesArea = 0;
    // The shift that rounds sums to the averages, or -1 where the table is needed.
    int32_t mAveragesShift = -1;
    // An image row in doubles, for the bilinear pass along it.
    std::vector<double> mWidened;
    std::vector<double> mPassed[4];
    // 8-bit Catmull-Rom and general bilinear rows are made in eight lanes of floats where the
    // processor has them, each result checked against the float's error bound and made again from
    // the formula's doubles where the bound leaves its integer part in doubt. The passes read the
    // row in groups of eight samples: per group the starts of the two 16-byte windows that hold the
    // first taps of its two halves, and 32 bytes that pick each sample's first tap from its window
    // into the low byte of a lane; the groups whose taps no windows hold are read sample by sample.
    // The tables run on to a whole number of the pass across's steps of 32 samples, the last sample
    // repeated.
    bool mFloatLanes = false;
    std::vector<int32_t> mGroupWindows;
    std::vector<int32_t> mScalarGroups;
    std::vector<unsigned char> mGroupMasks;
    std::vector<float> mFloatFraction;
    std::vector<float> mFloatPassed[4];
    int32_t mPassedRow[4] = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
    GBuffer mRow;
};

#endif // FRAMEWORK_IMAGING_GIMAGERESAMPLER_H
