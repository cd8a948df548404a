// framework/imaging/GImageResampler.cpp
#include "GImageResampler.h"

#include <algorithm>
#include <cmath>

namespace {

struct MethodInfo
{
    int32_t leftEdge;
    int32_t rightEdge;
    double lowThreshold;
};

const MethodInfo cMethods[] = {
    {1, 1, 2.0}, {0, 0, 1e37}, {1, 2, 1.5}, {0, 0, 1.5}, {1, 2, 1.5}, {0, 0, 1e37},
};

} // namespace

GImageResampler::GImageResampler(GInStream& source, const GSizeBase<int32_t>& inSize, int32_t components,
                                 int32_t bits, const GSizeBase<int32_t>& outSize, ResampleMethod method)
    : mInWidth(inSize.GetWidth()), mInHeight(inSize.GetHeight()),
      mComponents(components), mBits(bits), mOutWidth(outSize.GetWidth()), mOutHeight(outSize.GetHeight()),
      mMethod(method)
{
    mSource = &source;
    SetUp(inSize);
}

GImageResampler::GImageResampler(GInStream* source, const GSizeBase<int32_t>& inSize, int32_t components,
                                 int32_t bits, const GSizeBase<int32_t>& outSize, ResampleMethod method)
    : mInWidth(inSize.GetWidth()), mInHeight(inSize.GetHeight()),
      mComponents(components), mBits(bits), mOutWidth(outSize.GetWidth()), mOutHeight(outSize.GetHeight()),
      mMethod(method)
{
    mSource = source;
    mOwnsSource = true;
    SetUp(inSize);
}

GImageResampler::GImageResampler(const GImageResampler& other, GInStream* source)
    : GImageRowFilter(other)
{
    mSource = source;
    mOwnsSource = true;
    TakeState(other);
    mCache.SetSource(source);
}

void GImageResampler::TakeState(const GImageResampler& other)
{
    mHasInner = other.mHasInner;
    mInWidth = other.mInWidth;
    mInHeight = other.mInHeight;
    mComponents = other.mComponents;
    mBits = other.mBits;
    mBytesPerSample = other.mBytesPerSample;
    mMaximum = other.mMaximum;
    mOutWidth = other.mOutWidth;
    mOutHeight = other.mOutHeight;
    mMethod = other.mMethod;
    mScaleX = other.mScaleX;
    mScaleY = other.mScaleY;
    mOffsetX = other.mOffsetX;
    mOffsetY = other.mOffsetY;
    mOutRowSize = other.mOutRowSize;
    mBlockWidth = other.mBlockWidth;
    mBlockHeight = other.mBlockHeight;
    mLeftEdge = other.mLeftEdge;
    mCache = other.mCache;
    mNextRow = other.mNextRow;
    mLeftover = other.mLeftover;
    // The work space is made again from the new settings.
    mColumnStart.clear();
    for (int32_t& row : mPassedRow) row = INT32_MIN;
}

GImageResampler& GImageResampler::operator=(GImageResampler& other)
{
    if (this == &other) return *this;
    TakeSource(other);
    TakeState(other);
    return *this;
}

GInStream* GImageResampler::CreateClone() const
{
    GInStream* source = mSource->CreateClone();
    return source ? new GImageResampler(*this, source) : nullptr;
}

double GImageResampler::GetLowThreshold(ResampleMethod method)
{
    return cMethods[method].lowThreshold;
}

bool GImageResampler::IsValidBlockSize(uint32_t block, uint32_t size, uint32_t count)
{
    return static_cast<uint64_t>(block) * count >= size && static_cast<uint64_t>(block) * (count - 1) < size;
}

uint32_t GImageResampler::GetInBetweenSize(uint32_t input, uint32_t output, ResampleMethod method)
{
    const double threshold = GetLowThreshold(method);
    if (input < output || input <= threshold * output) return input;
    const uint32_t d = static_cast<uint32_t>(input / (threshold * output));
    return (input + d - 1) / d;
}

double GImageResampler::BSplineWeighingFunction(double x)
{
    const auto cube = [](double v) { return v * v * v; };
    return (cube(PositiveRamp(x + 2)) - 4 * cube(PositiveRamp(x + 1)) + 6 * cube(PositiveRamp(x)) -
            4 * cube(PositiveRamp(x - 1))) /
           6;
}

void GImageResampler::CalculateScales()
{
    mScaleX = static_cast<double>(mInWidth) / mOutWidth;
    mScaleY = static_cast<double>(mInHeight) / mOutHeight;
    mOffsetX = mScaleX < 1 ? 0 : mScaleX * 0.5 - 0.5;
    mOffsetY = mScaleY < 1 ? 0 : mScaleY * 0.5 - 0.5;
}

void GImageResampler::SetUp(const GSizeBase<int32_t>& inSize)
{
    CalculateScales();
    if (mBits >= 8) {
        mBytesPerSample = mBits / 8;
        mMaximum = std::pow(256.0, mBytesPerSample) - 1;
    } else {
        ExpandSource(inSize, mComponents, mBits);
        mBytesPerSample = 1;
        // Expanded samples keep their depth's range, so clamping stops at its maximum.
        mMaximum = MaximumSample(mBits);
    }
    const int32_t midWidth = static_cast<int32_t>(GetInBetweenSize(mInWidth, mOutWidth, mMethod));
    const int32_t midHeight = static_cast<int32_t>(GetInBetweenSize(mInHeight, mOutHeight, mMethod));
    if (midWidth != mInWidth || midHeight != mInHeight) {
        const GSizeBase<int32_t> mid(midWidth, midHeight);
        const int32_t bits = mBits > 8 ? mBits : 8;
        mSource = mOwnsSource ? new GImageResampler(mSource, inSize, mComponents, bits, mid, cBlockAverage)
                              : new GImageResampler(*mSource, inSize, mComponents, bits, mid, cBlockAverage);
        mOwnsSource = true;
        mHasInner = true;
        mInWidth = midWidth;
        mInHeight = midHeight;
        CalculateScales();
    }
    mOutRowSize = mBytesPerSample * mOutWidth * mComponents;
    mCache.Initialize(mSource, GSizeBase<int32_t>(mInWidth, mInHeight), mComponents, mBytesPerSample);
    mLeftEdge = cMethods[mMethod].leftEdge;
    mCache.SetEdgeSizes(mLeftEdge, cMethods[mMethod].rightEdge);
    if (mMethod == cBlockAverage) {
        mBlockWidth = static_cast<int32_t>(CalculateBlockSize(mInWidth, mOutWidth));
        mBlockHeight = static_cast<int32_t>(CalculateBlockSize(mInHeight, mOutHeight));
    }
}

double GImageResampler::MakeValue(int32_t x, int32_t c, const double* wy) const
{
    const int32_t sx = mColumnStart[static_cast<size_t>(x)];
    const double fx = mColumnFraction[static_cast<size_t>(x)];
    switch (mMethod) {
    case cMean3x3: {
        double sum = 0;
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t i = -1; i <= 1; ++i) sum += Sample(r, sx + i, c);
        return sum / 9 + 0.5;
    }
    case cNearest: return Sample(0, sx, c);
    case cBSpline: {
        const double wx[4] = {BSplineWeighingFunction(-fx - 1), BSplineWeighingFunction(-fx),
                              BSplineWeighingFunction(1 - fx), BSplineWeighingFunction(2 - fx)};
        double sum = 0;
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t i = 0; i < 4; ++i) sum += Sample(r, sx - 1 + i, c) * wy[r] * wx[i];
        return sum + 0.5;
    }
    default: return 0;
    }
}

void GImageResampler::PrepareColumns()
{
    mColumnStart.resize(static_cast<size_t>(mOutWidth));
    mColumnFraction.resize(static_cast<size_t>(mOutWidth));
    for (int32_t x = 0; x < mOutWidth; ++x) {
        const double px = x * mScaleX + mOffsetX;
        const int32_t sx = static_cast<int32_t>(px);
        mColumnStart[static_cast<size_t>(x)] = sx;
        mColumnFraction[static_cast<size_t>(x)] = px - sx;
    }
}

const double* GImageResampler::HorizontalCatMull(int32_t first, int32_t window)
{
    const int32_t row = first + window;
    int32_t slot = -1;
    for (int32_t i = 0; i < 4; ++i)
        if (mPassedRow[i] == row) return mPassed[i].data();
    // Rows only move forward: a row outside this window is not needed again.
    for (int32_t i = 0; i < 4 && slot < 0; ++i)
        if (mPassedRow[i] < first || mPassedRow[i] > first + 3) slot = i;
    std::vector<double>& values = mPassed[slot];
    values.resize(static_cast<size_t>(mOutWidth) * mComponents);
    const GScanline& line = mCache.Get(window);
    for (int32_t x = 0; x < mOutWidth; ++x) {
        const int32_t sx = mColumnStart[static_cast<size_t>(x)] + mLeftEdge;
        const double fx = mColumnFraction[static_cast<size_t>(x)];
        for (int32_t c = 0; c < mComponents; ++c)
            values[static_cast<size_t>(x) * mComponents + c] =
                CatMull(fx, line.Get(sx - 1, c), line.Get(sx, c), line.Get(sx + 1, c), line.Get(sx + 2, c));
    }
    mPassedRow[slot] = row;
    return values.data();
}

void GImageResampler::WriteRow(GScanline& writer, int32_t sy, double fy, const double* wy)
{
    switch (mMethod) {
    case cCatmullRom: {
        // Each image row's pass along x serves every output row whose window holds it.
        const double* h[4];
        for (int32_t r = 0; r < 4; ++r) h[r] = HorizontalCatMull(sy - 1, r);
        // Sample i of the output row, whatever its pixel and component; the clamps are selections,
        // since on image data they go either way at random.
        const int32_t n = mOutWidth * mComponents;
        if (mBytesPerSample == 1) {
            unsigned char* p = mRow.GetWritePtr();
            for (int32_t i = 0; i < n; ++i) {
                const double v = CatMull(fy, h[0][i], h[1][i], h[2][i], h[3][i]) + 0.5;
                p[i] = static_cast<unsigned char>(static_cast<uint32_t>(std::min(std::max(v, 0.0), mMaximum)));
            }
            return;
        }
        GScanline samples(mRow, mBytesPerSample, 1);
        for (int32_t i = 0; i < n; ++i) {
            const double v = CatMull(fy, h[0][i], h[1][i], h[2][i], h[3][i]) + 0.5;
            samples.Set(i, 0, static_cast<uint32_t>(std::min(std::max(v, 0.0), mMaximum)));
        }
        return;
    }
    case cBilinear: {
        const GScanline& upper = mCache.Get(0);
        const GScanline& lower = mCache.Get(sy < mInHeight - 1 ? 1 : 0);
        for (int32_t x = 0; x < mOutWidth; ++x) {
            const int32_t sx = mColumnStart[static_cast<size_t>(x)];
            const double fx = mColumnFraction[static_cast<size_t>(x)];
            const int32_t next = (sx + 1 < mInWidth ? sx + 1 : sx) + mLeftEdge;
            const int32_t at = sx + mLeftEdge;
            for (int32_t c = 0; c < mComponents; ++c) {
                const double a = upper.Get(at, c), b = upper.Get(next, c);
                const double cc = lower.Get(at, c), d = lower.Get(next, c);
                const double v = (1 - fy) * ((1 - fx) * a + fx * b) + fy * ((1 - fx) * cc + fx * d) + 0.5;
                writer.Set(x, c, static_cast<uint32_t>(v));
            }
        }
        return;
    }
    case cBlockAverage: {
        // 64 bits: a block of 16-bit samples may sum beyond 32 bits. The sums are exact, so adding
        // the block's rows column by column first, then the columns of each block, gives the same
        // values with far less work per pixel.
        const int32_t ch = mCache.NrLines();
        const size_t inCount = static_cast<size_t>(mInWidth) * mComponents;
        mColumnSums.assign(inCount, 0);
        uint64_t* columns = mColumnSums.data();
        for (int32_t r = 0; r < ch; ++r) {
            const uint32_t* samples = mCache.Get(r).GetSamples();
            for (size_t i = 0; i < inCount; ++i) columns[i] += samples[i];
        }
        const size_t n = static_cast<size_t>(mOutWidth) * mComponents;
        mBlockSums.assign(n, 0);
        uint64_t* sums = mBlockSums.data();
        for (int32_t x = 0; x < mOutWidth; ++x) {
            const int32_t first = x * mBlockWidth;
            const int32_t cw = mBlockWidth < mInWidth - first ? mBlockWidth : mInWidth - first;
            if (cw <= 0) continue;
            const uint64_t* s = columns + static_cast<size_t>(first) * mComponents;
            uint64_t* into = sums + static_cast<size_t>(x) * mComponents;
            for (int32_t i = 0; i < cw; ++i, s += mComponents)
                for (int32_t c = 0; c < mComponents; ++c) into[c] += s[c];
        }
        // The sums stay below 2^63 and convert exactly through signed integers, which is quicker.
        unsigned char* bytes = mRow.GetWritePtr();
        for (int32_t x = 0; x < mOutWidth; ++x) {
            const int32_t first = x * mBlockWidth;
            const int32_t cw = mBlockWidth < mInWidth - first ? mBlockWidth : mInWidth - first;
            const double area = static_cast<double>(cw) * ch;
            for (int32_t c = 0; c < mComponents; ++c) {
                const size_t i = static_cast<size_t>(x) * mComponents + c;
                const double v = cw <= 0 ? 0 : 0.5 + static_cast<double>(static_cast<int64_t>(sums[i])) / area;
                if (mBytesPerSample == 1)
                    bytes[i] = static_cast<unsigned char>(static_cast<uint32_t>(v));
                else
                    writer.Set(x, c, static_cast<uint32_t>(v));
            }
        }
        return;
    }
    default: {
        const bool clamp = mMethod == cBSpline;
        for (int32_t x = 0; x < mOutWidth; ++x)
            for (int32_t c = 0; c < mComponents; ++c) {
                double v = MakeValue(x, c, wy);
                if (clamp) {
                    if (v < 0) v = 0;
                    if (v > mMaximum) v = mMaximum;
                }
                writer.Set(x, c, static_cast<uint32_t>(v));
            }
        return;
    }
    }
}

bool GImageResampler::AppendNextRow(GBuffer& out)
{
    if (mNextRow >= mOutHeight) return false;
    const int32_t y = mNextRow++;
    const double py = y * mScaleY + mOffsetY;
    const int32_t sy = static_cast<int32_t>(py);
    const double fy = py - sy;
    double wy[4] = {0, 0, 0, 0};
    switch (mMethod) {
    case cMean3x3: mCache.BuildCache(sy - 1, sy + 1); break;
    case cNearest: mCache.BuildCache(sy, sy); break;
    case cCatmullRom: mCache.BuildCache(sy - 1, sy + 2); break;
    case cBilinear: mCache.BuildCache(sy, sy + 1); break;
    case cBSpline:
        mCache.BuildCache(sy - 1, sy + 2);
        wy[0] = BSplineWeighingFunction(fy + 1);
        wy[1] = BSplineWeighingFunction(fy);
        wy[2] = BSplineWeighingFunction(fy - 1);
        wy[3] = BSplineWeighingFunction(fy - 2);
        break;
    case cBlockAverage: {
        const int32_t top = y * mBlockHeight;
        const int32_t ch = mBlockHeight < mInHeight - top ? mBlockHeight : mInHeight - top;
        if (ch <= 0) {
            // A block wholly below the image: it repeats the last row.
            mCache.BuildCache(mInHeight - 1 > top ? top : mInHeight - 1, mInHeight - 1);
        } else {
            mCache.BuildCache(top, top + ch - 1);
        }
        break;
    }
    }
    if (mColumnStart.size() != static_cast<size_t>(mOutWidth)) PrepareColumns();
    mRow.SetLength(mOutRowSize);
    GScanline writer(mRow, mBytesPerSample, mComponents);
    WriteRow(writer, sy, fy, wy);
    AppendPacked(mRow, mBits, out);
    return true;
}
