#include "GPNGPredictor.h"

#include "GException.h"

#include <climits>
#include <cstdlib>

namespace {

const int32_t cWrongTag = 2457;

int32_t Clamped(int64_t n)
{
    return n < 1 ? 1 : (n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n));
}

int Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

/// The predictor of byte i from its left neighbour a, the byte above b and the one above-left c.
int Predict(int32_t tag, int a, int b, int c)
{
    switch (tag) {
    case 1: return a;
    case 2: return b;
    case 3: return (a + b) / 2;
    case 4: return Paeth(a, b, c);
    default: return 0;
    }
}

int At(const unsigned char* bytes, int32_t n, int32_t i) { return i >= 0 && i < n ? bytes[i] : 0; }

} // namespace

GPNGPredictor::GPNGPredictor(GInStream* source, bool owner, int32_t columns, int32_t colours,
                             int32_t bitsPerComponent, int32_t tag, bool encode)
    : mSource(source), mOwner(owner),
      mBytesPerPixel(Clamped((static_cast<int64_t>(colours) * bitsPerComponent + 7) / 8)),
      mRowLength(Clamped((static_cast<int64_t>(columns) * colours * bitsPerComponent + 7) / 8)), mTag(tag),
      mEncode(encode)
{
}

GPNGPredictor::~GPNGPredictor()
{
    if (mOwner) delete mSource;
}

void GPNGPredictor::DecodeRow(int32_t tag, unsigned char* row, int32_t n, const GBuffer& prior, int32_t bytesPerPixel)
{
    if (tag == 0) return;
    const unsigned char* up = prior.GetPtr();
    const int32_t upLength = prior.GetLength();
    for (int32_t i = 0; i < n; ++i) {
        const int a = At(row, n, i - bytesPerPixel);
        const int b = At(up, upLength, i);
        const int c = At(up, upLength, i - bytesPerPixel);
        row[i] = static_cast<unsigned char>(row[i] + Predict(tag, a, b, c));
    }
}

void GPNGPredictor::EncodeRow(int32_t tag, const unsigned char* row, int32_t n, const GBuffer& prior,
                              int32_t bytesPerPixel, unsigned char* out)
{
    const unsigned char* up = prior.GetPtr();
    const int32_t upLength = prior.GetLength();
    for (int32_t i = 0; i < n; ++i) {
        const int a = At(row, n, i - bytesPerPixel);
        const int b = At(up, upLength, i);
        const int c = At(up, upLength, i - bytesPerPixel);
        out[i] = static_cast<unsigned char>(row[i] - Predict(tag, a, b, c));
    }
}

bool GPNGPredictor::NextRow()
{
    int32_t tag = mTag;
    if (!mEncode) {
        GBuffer tagByte;
        if (mSource->Read(tagByte, 1) != 1) return false;
        const int32_t found = tagByte[0];
        if (mTag < 0 ? found > 4 : found != mTag) throw GSimpleException(cWrongTag);
        tag = found;
    }
    const int32_t got = mSource->Read(mRow, mRowLength);
    const int32_t n = got > 0 ? got : 0;
    if (mEncode) {
        if (n == 0) return false;
        mCoded.SetLength(n + 1);
        mCoded.GetWritePtr()[0] = static_cast<unsigned char>(tag);
        EncodeRow(tag, mRow.GetPtr(), n, mPrior, mBytesPerPixel, mCoded.GetWritePtr() + 1);
        mPrior.Swap(mRow);
        mPending = &mCoded;
    } else {
        mRow.SetLength(n);
        DecodeRow(tag, n > 0 ? mRow.GetWritePtr() : nullptr, n, mPrior, mBytesPerPixel);
        mPrior.Swap(mRow);
        mPending = &mPrior;
    }
    mDelivered = 0;
    return true;
}

int32_t GPNGPredictor::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    const bool pending = mPending && mDelivered < mPending->GetLength();
    if (mEnded && !pending) return -1;
    if (count < 1) return 0;
    while (buffer.GetLength() < count) {
        if (mPending && mDelivered < mPending->GetLength()) {
            const int32_t left = mPending->GetLength() - mDelivered;
            const int32_t n = left < count - buffer.GetLength() ? left : count - buffer.GetLength();
            buffer.AppendByteArray(mPending->GetPtr() + mDelivered, n);
            mDelivered += n;
            continue;
        }
        if (mEnded || !NextRow()) {
            mEnded = true;
            break;
        }
    }
    return buffer.GetLength() > 0 ? buffer.GetLength() : -1;
}

void GPNGPredictor::Reset()
{
    mSource->Reset();
    mRow.Clear();
    mPrior.Clear();
    mCoded.Clear();
    mPending = nullptr;
    mDelivered = 0;
    mEnded = false;
}
