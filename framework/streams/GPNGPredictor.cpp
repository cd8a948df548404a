#include "GPNGPredictor.h"

#include "GException.h"
#include "GMessageIDs.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {


int32_t Clamped(int64_t n)
{
    return n < 1 ? 1 : (n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n));
}

int Paeth(int a, int b, int c)
{
    // The distances of p = a + b - c from a, b and c.
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    // Selections rather than branches: on image data the choice is close to random.
    const int bOrC = pb <= pc ? b : c;
    const bool useA = (pa <= pb) & (pa <= pc);
    return useA ? a : bOrC;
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

/// Undoes the filter of in into row, which may be in itself; up is the decoded row before.
void Unfilter(int32_t tag, const unsigned char* in, unsigned char* row, int32_t n, const unsigned char* up,
              int32_t upLength, int32_t bytesPerPixel)
{
    if (upLength < n || tag < 1 || tag > 4) {
        // A first or longer row: bytes beyond the row before count as zeros.
        for (int32_t i = 0; i < n; ++i) {
            const int a = At(row, n, i - bytesPerPixel);
            const int b = At(up, upLength, i);
            const int c = At(up, upLength, i - bytesPerPixel);
            row[i] = static_cast<unsigned char>(in[i] + Predict(tag, a, b, c));
        }
        return;
    }
    // The same sums with no bounds to check: the first pixel's left neighbours are zeros.
    const int32_t lead = bytesPerPixel < n ? bytesPerPixel : n;
    switch (tag) {
    case 1:
        for (int32_t i = 0; i < lead; ++i) row[i] = in[i];
        for (int32_t i = lead; i < n; ++i) row[i] = static_cast<unsigned char>(in[i] + row[i - bytesPerPixel]);
        break;
    case 2: {
        // Eight byte sums at a time in one word, no carry crossing a byte.
        const uint64_t low = 0x7F7F7F7F7F7F7F7Full;
        int32_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t x, y;
            std::memcpy(&x, in + i, 8);
            std::memcpy(&y, up + i, 8);
            const uint64_t sum = ((x & low) + (y & low)) ^ ((x ^ y) & ~low);
            std::memcpy(row + i, &sum, 8);
        }
        for (; i < n; ++i) row[i] = static_cast<unsigned char>(in[i] + up[i]);
        break;
    }
    case 3:
        for (int32_t i = 0; i < lead; ++i) row[i] = static_cast<unsigned char>(in[i] + up[i] / 2);
        for (int32_t i = lead; i < n; ++i)
            row[i] = static_cast<unsigned char>(in[i] + (row[i - bytesPerPixel] + up[i]) / 2);
        break;
    default:
        for (int32_t i = 0; i < lead; ++i) row[i] = static_cast<unsigned char>(in[i] + up[i]);
        for (int32_t i = lead; i < n; ++i)
            row[i] = static_cast<unsigned char>(in[i] + Paeth(row[i - bytesPerPixel], up[i], up[i - bytesPerPixel]));
        break;
    }
}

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
    if (tag != 0) Unfilter(tag, row, row, n, prior.GetPtr(), prior.GetLength(), bytesPerPixel);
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
        unsigned char found = 0;
        if (!mInput.GetNextByte(*mSource, found)) return false;
        if (mTag < 0 ? found > 4 : found != mTag) throw GSimpleException(GMessageID::cWrongPNGFilterTag);
        tag = found;
    }
    if (!mEncode && tag != 0 && mInput.Available(*mSource) >= mRowLength) {
        // The whole row is in the chunk: it is decoded on its way out of it.
        mRow.SetLength(mRowLength);
        Unfilter(tag, mInput.Peek(), mRow.GetWritePtr(), mRowLength, mPrior.GetPtr(), mPrior.GetLength(),
                 mBytesPerPixel);
        mInput.Advance(mRowLength);
        mPrior.Swap(mRow);
        mPending = &mPrior;
        mDelivered = 0;
        return true;
    }
    mRow.Clear();
    const int32_t n = mInput.Append(*mSource, mRow, mRowLength);
    if (mEncode) {
        if (n == 0) return false;
        mCoded.SetLength(n + 1);
        mCoded.GetWritePtr()[0] = static_cast<unsigned char>(tag);
        EncodeRow(tag, mRow.GetPtr(), n, mPrior, mBytesPerPixel, mCoded.GetWritePtr() + 1);
        mPrior.Swap(mRow);
        mPending = &mCoded;
    } else {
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
    mInput.Clear();
    mRow.Clear();
    mPrior.Clear();
    mCoded.Clear();
    mPending = nullptr;
    mDelivered = 0;
    mEnded = false;
}
