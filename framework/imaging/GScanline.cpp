// framework/imaging/GScanline.cpp
#include "GScanline.h"

#include "GAllocator.h"
#include "GInStream.h"

#include <cstring>

// Turns rows of big-endian sample bytes into 32-bit samples and keeps a forward-moving window of
// rows over a sequential source. BuildCache drives the reading: it retires old rows to a spare
// list, gets new bytes through ReadRow and ReadPixels, and lets AppendRow hand them to a row
// object, which swaps the buffer in or points at lent bytes and decodes them if asked. Whether a
// returned pointer equals the spare buffer's own data tells these methods who owns the bytes. The
// source's size and sample layout must be set by Initialize before rows are read.
GScanline::GScanline(GBuffer& row, int32_t bytesPerSample, int32_t samplesPerPixel)
    : mRowBytes(row.GetWritePtr()), mBytesPerSample(bytesPerSample), mSamplesPerPixel(samplesPerPixel)
{
}

GScanline::GScanline(int32_t bytesPerSample, int32_t samplesPerPixel)
    : mBytesPerSample(bytesPerSample), mSamplesPerPixel(samplesPerPixel)
{
}

// The initializers rely on the declaration order of the fields: mBytes must hold its copy before
// mView and mViewCount are taken from it. Lent bytes thus become owned ones in the copy.
GScanline::GScanline(const GScanline& other)
    : mRowBytes(other.mRowBytes), mBytesPerSample(other.mBytesPerSample),
      mSamplesPerPixel(other.mSamplesPerPixel), mBytes(other.mView, other.mViewCount),
      mView(mBytes.GetRawData()), mViewCount(mBytes.GetLength())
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
    // Free is given the block's size, so mSampleCount must match the allocation until this point.
    if (mSamples) GAllocator::GetInstance().Free(mSamples, mSampleCount * 4u);
    mSamples = nullptr;
    mSampleCount = 0;
}

void GScanline::SetData(const GBuffer& row)
{
    mBytes = row;
    mView = mBytes.GetRawData();
    mViewCount = mBytes.GetLength();
    Decode();
}

void GScanline::TakeData(GBuffer& row, bool decode)
{
    mBytes.Swap(row);
    // The view is taken after the swap, when mBytes holds the new bytes.
    LendData(mBytes.GetRawData(), mBytes.GetLength(), decode);
}

void GScanline::LendData(const unsigned char* bytes, int32_t count, bool decode)
{
    mView = bytes;
    mViewCount = count;
    // A reused row may still have samples of its earlier bytes; without decoding they are
    // released, so Get must not be called on it.
    if (decode)
        Decode();
    else
        Release();
}

void GScanline::Decode()
{
    // Trailing bytes that make no whole sample are ignored: 7 bytes at 2 per sample give 3
    // samples.
    const int32_t count = mViewCount / mBytesPerSample;
    // Rows of equal length keep their block, so a recycled row decodes without allocating.
    if (count != mSampleCount) {
        Release();
        if (count > 0) mSamples = static_cast<uint32_t*>(GAllocator::GetInstance().Alloc(count * 4u));
        mSampleCount = count;
    }
    const unsigned char* p = mView;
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
            // The first byte ends up highest: 01 02 03 04 becomes 0x01020304.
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
    // The stream pointer is shared, so until SetSource gives one cache another stream, a read by
    // either moves both on. Spare rows and the line buffers are working storage and are not
    // carried over.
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
    // With -1 as the last row read, the next one is row 0.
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
    // A failed read counts as an empty one and gives a row of zeros. For 3 pixels of 3 one-byte
    // samples, 5 bytes read are followed by 4 zero bytes.
    if (mSource->Read(out, n) < 0) out.Clear();
    const int32_t got = out.GetLength();
    if (got < n) {
        out.SetLength(n);
        std::memset(out.GetWritePtr() + got, 0, n - got);
    }
}

const unsigned char* GScanlineCache::ReadPixels(int32_t pixels, GBuffer& spare)
{
    const int32_t n = pixels * mSamplesPerPixel * mBytesPerSample;
    const unsigned char* bytes = nullptr;
    const int32_t got = mSource->ReadInPlace(bytes, n, spare);
    // Bytes in `spare` are the ones a source without memory of its own read into it.
    const bool lent = got > 0 && bytes != spare.GetRawData();
    // Only a complete lent run can be used in place; a short one is copied to spare, since the
    // zero bytes cannot be added to the source's memory.
    if (lent && got >= n) return bytes;
    if (lent)
        spare.Set(bytes, got);
    else if (got <= 0)
        spare.Clear();
    const int32_t have = spare.GetLength();
    if (have < n) {
        spare.SetLength(n);
        std::memset(spare.GetWritePtr() + have, 0, n - have);
    }
    return spare.GetRawData();
}

int32_t GScanlineCache::RowBytes() const
{
    // This must match the length ReadRow produces, because lent rows and ReadNextLine rely on it.
    // A width of 10 with edges 2 and 1 gives 13 pixels; a width below 2 counts as one pixel plus
    // the edges.
    const int32_t pixels = mLeftEdge == 0 && mRightEdge == 0 ? mWidth
                           : mWidth < 2                     ? 1 + mLeftEdge + mRightEdge
                                                            : mWidth + mLeftEdge + mRightEdge;
    return pixels * mSamplesPerPixel * mBytesPerSample;
}

const unsigned char* GScanlineCache::ReadRow(GBuffer& spare)
{
    // Without edges the row needs no rearranging, so the source's own bytes can be passed on.
    if (mLeftEdge == 0 && mRightEdge == 0) return ReadPixels(mWidth, spare);
    const int32_t pixelBytes = mSamplesPerPixel * mBytesPerSample;
    spare.SetLength(RowBytes());
    unsigned char* p = spare.GetWritePtr();
    if (mWidth < 2) {
        // The pixel is read into mWork because spare is already being filled with the widened row.
        // Edges 2 and 1 give 4 copies of it.
        const unsigned char* pixel = ReadPixels(1, mWork);
        for (int32_t i = 0; i <= mLeftEdge + mRightEdge; ++i, p += pixelBytes) std::memcpy(p, pixel, pixelBytes);
        return spare.GetRawData();
    }
    // One read of the row, then the copies of its first and last pixel on either side.
    const unsigned char* row = ReadPixels(mWidth, mWork);
    const int32_t rowBytes = mWidth * pixelBytes;
    for (int32_t i = 0; i < mLeftEdge; ++i, p += pixelBytes) std::memcpy(p, row, pixelBytes);
    std::memcpy(p, row, rowBytes);
    p += rowBytes;
    // Pixels A B C with edges 2 and 1 come out as A A A B C C.
    for (int32_t i = 0; i < mRightEdge; ++i, p += pixelBytes) std::memcpy(p, row + rowBytes - pixelBytes, pixelBytes);
    return spare.GetRawData();
}

void GScanlineCache::ReadNextLine(GBuffer& out)
{
    const unsigned char* row = ReadRow(out);
    // Lent bytes are copied, so the caller's buffer holds the row in either case.
    if (row != out.GetRawData()) out.Set(row, RowBytes());
}

void GScanlineCache::AppendRow(const unsigned char* bytes, GBuffer& spare)
{
    GScanline* row = nullptr;
    if (mSpare.GetCount() > 0) {
        row = mSpare[mSpare.GetCount() - 1];
        mSpare.Remove(mSpare.GetCount() - 1);
    } else {
        row = new GScanline(mBytesPerSample, mSamplesPerPixel);
    }
    // After TakeData, spare holds the recycled row's earlier buffer, ready for the next read.
    if (bytes == spare.GetRawData())
        row->TakeData(spare, mDecode);
    else
        row->LendData(bytes, RowBytes(), mDecode);
    mRows.Append(row);
}

void GScanlineCache::BuildCache(int32_t first, int32_t last)
{
    if (first == mFirstRow && last == mLastRow) return;
    int32_t next = mLastRow + 1;
    if (mRows.GetCount() > 0) {
        // Rows before the new first leave the window; the rest move to its front.
        const int32_t drop = first - mFirstRow < mRows.GetCount() ? first - mFirstRow : mRows.GetCount();
        // Remove drops just the pointer, so the row objects live on in mSpare. Going from rows 0
        // to 2 to rows 1 to 3 retires one row and reads only row 3.
        for (int32_t i = 0; i < drop; ++i) mSpare.Append(mRows[i]);
        for (int32_t i = 0; i < drop; ++i) mRows.Remove(0);
    } else {
        next = 0;
    }
    // The source is sequential, so rows in front of the window are read and discarded.
    for (; next < first; ++next) ReadRow(mLine);
    // For a first window of -1 to 1, row 0 is read once and appended twice, and reading goes on at
    // row 1.
    if (first < 0 && mRows.GetCount() == 0) {
        const unsigned char* bytes = ReadRow(mLine);
        for (int32_t i = 0; i < -first; ++i) {
            if (bytes != mLine.GetRawData()) {
                AppendRow(bytes, mLine);
                continue;
            }
            // AppendRow would swap the buffer away, so each repeated row gets its own copy and
            // mLine is given up last.
            GBuffer copy(mLine);
            AppendRow(copy.GetRawData(), copy);
        }
        AppendRow(bytes, mLine);
        next = 1;
    }
    // Reading stops at the image's last row. With height 5 and last 6, rows 5 and 6 are then
    // copies of row 4.
    const int32_t end = last < mHeight - 1 ? last : mHeight - 1;
    for (; next <= end; ++next) AppendRow(ReadRow(mLine), mLine);
    while (mRows.GetCount() < last - first + 1) mRows.Append(new GScanline(*mRows[mRows.GetCount() - 1]));
    // The requested range is stored even where it passes the image's end, so a later call finds no
    // source row left to read.
    mFirstRow = first;
    mLastRow = last;
}
