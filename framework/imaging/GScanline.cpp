// framework/imaging/GScanline.cpp
#include "GScanline.h"

#include "GAllocator.h"
#include "GInStream.h"

#include <cstring>

GScanline::GScanline(GBuffer& row, int32_t bytesPerSample, int32_t samplesPerPixel)
    : mRowBytes(row.GetWritePtr()), mBytesPerSample(bytesPerSample), mSamplesPerPixel(samplesPerPixel)
{
}

GScanline::GScanline(int32_t bytesPerSample, int32_t samplesPerPixel)
    : mBytesPerSample(bytesPerSample), mSamplesPerPixel(samplesPerPixel)
{
}

GScanline::GScanline(const GScanline& other)
    : mRowBytes(other.mRowBytes), mBytesPerSample(other.mBytesPerSample),
      mSamplesPerPixel(other.mSamplesPerPixel), mBytes(other.mBytes)
{
    if (other.mSampleCount > 0) {
        mSamples = static_cast<uint32_t*>(GAllocator::GetInstance().Alloc(other.mSampleCount * 4u));
        mSampleCount = other.mSampleCount;
        std::memcpy(mSamples, other.mSamples, mSampleCount * 4u);
    }
}

GScanline::~GScanline()
{
    Release();
}

void GScanline::Release()
{
    if (mSamples) GAllocator::GetInstance().Free(mSamples, mSampleCount * 4u);
    mSamples = nullptr;
    mSampleCount = 0;
}

void GScanline::SetData(const GBuffer& row)
{
    mBytes = row;
    Decode();
}

void GScanline::TakeData(GBuffer& row, bool decode)
{
    mBytes.Swap(row);
    if (decode)
        Decode();
    else
        Release();
}

void GScanline::Decode()
{
    const int32_t count = mBytes.GetLength() / mBytesPerSample;
    if (count != mSampleCount) {
        Release();
        if (count > 0) mSamples = static_cast<uint32_t*>(GAllocator::GetInstance().Alloc(count * 4u));
        mSampleCount = count;
    }
    const unsigned char* p = mBytes.GetRawData();
    switch (mBytesPerSample) {
    case 1: {
        // Eight at a time, which the compiler turns into vector widening.
        int32_t i = 0;
        for (; i + 8 <= count; i += 8) {
            uint32_t* s = mSamples + i;
            const unsigned char* b = p + i;
            s[0] = b[0];
            s[1] = b[1];
            s[2] = b[2];
            s[3] = b[3];
            s[4] = b[4];
            s[5] = b[5];
            s[6] = b[6];
            s[7] = b[7];
        }
        for (; i < count; ++i) mSamples[i] = p[i];
        break;
    }
    case 2:
        for (int32_t i = 0; i < count; ++i) mSamples[i] = static_cast<uint32_t>(p[2 * i]) << 8 | p[2 * i + 1];
        break;
    default:
        for (int32_t i = 0; i < count; ++i) {
            uint32_t v = 0;
            for (int32_t b = 0; b < mBytesPerSample; ++b) v = (v << 8) | *p++;
            mSamples[i] = v;
        }
        break;
    }
}

GScanlineCache::GScanlineCache() = default;

GScanlineCache::GScanlineCache(const GScanlineCache& other)
{
    CopyRows(other);
}

GScanlineCache& GScanlineCache::operator=(const GScanlineCache& other)
{
    if (this != &other) {
        mRows.DeleteAll();
        // Spare rows are made for this cache's sample layout, which the copy may change.
        mSpare.DeleteAll();
        CopyRows(other);
    }
    return *this;
}

GScanlineCache::~GScanlineCache()
{
    mRows.DeleteAll();
    mSpare.DeleteAll();
}

void GScanlineCache::CopyRows(const GScanlineCache& other)
{
    mSource = other.mSource;
    mWidth = other.mWidth;
    mHeight = other.mHeight;
    mSamplesPerPixel = other.mSamplesPerPixel;
    mBytesPerSample = other.mBytesPerSample;
    mRowSize = other.mRowSize;
    mFirstRow = other.mFirstRow;
    mLastRow = other.mLastRow;
    mLeftEdge = other.mLeftEdge;
    mRightEdge = other.mRightEdge;
    mDecode = other.mDecode;
    mWork.Clear();
    for (int32_t i = 0; i < other.mRows.GetCount(); ++i) mRows.Append(new GScanline(*other.mRows[i]));
}

void GScanlineCache::Initialize(GInStream* source, const GSizeBase<int32_t>& size, int32_t samplesPerPixel,
                                int32_t bytesPerSample)
{
    mSpare.DeleteAll();
    mSource = source;
    mWidth = size.GetWidth();
    mHeight = size.GetHeight();
    mSamplesPerPixel = samplesPerPixel;
    mBytesPerSample = bytesPerSample;
    mRowSize = samplesPerPixel * mWidth * bytesPerSample;
    mFirstRow = -1;
    mLastRow = -1;
}

void GScanlineCache::SetEdgeSizes(int32_t left, int32_t right)
{
    mLeftEdge = left;
    mRightEdge = right;
}

void GScanlineCache::EnsuredReadLine(GBuffer& out, int32_t pixels)
{
    const int32_t n = pixels * mSamplesPerPixel * mBytesPerSample;
    if (mSource->Read(out, n) < 0) out.Clear();
    const int32_t got = out.GetLength();
    if (got < n) {
        out.SetLength(n);
        std::memset(out.GetWritePtr() + got, 0, n - got);
    }
}

void GScanlineCache::ReadNextLine(GBuffer& out)
{
    if (mLeftEdge == 0 && mRightEdge == 0) {
        EnsuredReadLine(out, mWidth);
        return;
    }
    const int32_t pixelBytes = mSamplesPerPixel * mBytesPerSample;
    if (mWidth < 2) {
        EnsuredReadLine(mWork, 1);
        out.Clear();
        for (int32_t i = 0; i <= mLeftEdge + mRightEdge; ++i) out.AppendByteArray(mWork.GetRawData(), pixelBytes);
        return;
    }
    // One read of the row, then the copies of its first and last pixel on either side.
    EnsuredReadLine(mWork, mWidth);
    const int32_t rowBytes = mWidth * pixelBytes;
    out.SetLength((mLeftEdge + mRightEdge) * pixelBytes + rowBytes);
    unsigned char* p = out.GetWritePtr();
    const unsigned char* row = mWork.GetRawData();
    for (int32_t i = 0; i < mLeftEdge; ++i, p += pixelBytes) std::memcpy(p, row, pixelBytes);
    std::memcpy(p, row, rowBytes);
    p += rowBytes;
    for (int32_t i = 0; i < mRightEdge; ++i, p += pixelBytes) std::memcpy(p, row + rowBytes - pixelBytes, pixelBytes);
}

void GScanlineCache::AppendRow(GBuffer& bytes)
{
    GScanline* row = nullptr;
    if (mSpare.GetCount() > 0) {
        row = mSpare[mSpare.GetCount() - 1];
        mSpare.Remove(mSpare.GetCount() - 1);
    } else {
        row = new GScanline(mBytesPerSample, mSamplesPerPixel);
    }
    row->TakeData(bytes, mDecode);
    mRows.Append(row);
}

void GScanlineCache::BuildCache(int32_t first, int32_t last)
{
    if (first == mFirstRow && last == mLastRow) return;
    int32_t next = mLastRow + 1;
    if (mRows.GetCount() > 0) {
        // Rows before the new first leave the window; the rest move to its front.
        const int32_t drop = first - mFirstRow < mRows.GetCount() ? first - mFirstRow : mRows.GetCount();
        for (int32_t i = 0; i < drop; ++i) mSpare.Append(mRows[i]);
        for (int32_t i = 0; i < drop; ++i) mRows.Remove(0);
    } else {
        next = 0;
    }
    GBuffer& bytes = mLine;
    for (; next < first; ++next) ReadNextLine(bytes);
    if (first < 0 && mRows.GetCount() == 0) {
        ReadNextLine(bytes);
        for (int32_t i = 0; i < -first; ++i) {
            GBuffer copy(bytes);
            AppendRow(copy);
        }
        AppendRow(bytes);
        next = 1;
    }
    const int32_t end = last < mHeight - 1 ? last : mHeight - 1;
    for (; next <= end; ++next) {
        ReadNextLine(bytes);
        AppendRow(bytes);
    }
    while (mRows.GetCount() < last - first + 1) mRows.Append(new GScanline(*mRows[mRows.GetCount() - 1]));
    mFirstRow = first;
    mLastRow = last;
}
