/*
 * Filters a source row by row, replacing samples by differences from their left neighbours or
 * adding them back. Read hands out bytes from a held row and, when that is used up, fetches the
 * next one and runs FilterRow over it in place. Callers may therefore ask for any count,
 * independent of the row length. The row, the position in it and the end flag belong together, and
 * Reset restores all three along with the source.
 */
#include "GTIFFPredictor.h"

#include <climits>

namespace {

int32_t Clamped(int64_t n)
{
    // At least 1, so that Read asks its source for something even when the dimensions give an
    // empty row.
    return n < 1 ? 1 : (n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n));
}

} // namespace

// Row bits are rounded up to whole bytes: 3 columns of 3 colours at 4 bits are 36 bits, hence 5
// bytes.
GTIFFPredictor::GTIFFPredictor(GInStream* source, bool owner, int32_t columns, int32_t colours,
                               int32_t bitsPerComponent, bool encode)
    : mSource(source), mOwner(owner), mColours(colours < 1 ? 1 : colours), mBitsPerComponent(bitsPerComponent),
      mRowLength(Clamped((static_cast<int64_t>(columns) * colours * bitsPerComponent + 7) / 8)), mEncode(encode)
{
}

GTIFFPredictor::~GTIFFPredictor()
{
    if (mOwner) delete mSource;
}

// The left neighbour lies colours samples back, so the first pixel has none and stays. With one
// colour at 8 bits, 10 12 9 encodes to 10 2 253, and decoding from the left adds up to 10 12 9
// again. Other sample sizes leave the row as it is.
void GTIFFPredictor::FilterRow(unsigned char* row, int32_t n, int32_t colours, int32_t bitsPerComponent, bool encode)
{
    if (bitsPerComponent == 8) {
        // Encoding runs from the right so that each left neighbour is still unfiltered.
        if (encode)
            for (int32_t i = n - 1; i >= colours; --i) row[i] = static_cast<unsigned char>(row[i] - row[i - colours]);
        else
            for (int32_t i = colours; i < n; ++i) row[i] = static_cast<unsigned char>(row[i] + row[i - colours]);
    } else if (bitsPerComponent == 16) {
        const int32_t samples = n / 2;
        auto get = [row](int32_t s) { return static_cast<unsigned>(row[2 * s] << 8 | row[2 * s + 1]); };
        auto put = [row](int32_t s, unsigned v) {
            row[2 * s] = static_cast<unsigned char>(v >> 8);
            row[2 * s + 1] = static_cast<unsigned char>(v);
        };
        if (encode)
            for (int32_t s = samples - 1; s >= colours; --s) put(s, get(s) - get(s - colours));
        else
            for (int32_t s = colours; s < samples; ++s) put(s, get(s) + get(s - colours));
    } else if (bitsPerComponent == 1 || bitsPerComponent == 2 || bitsPerComponent == 4) {
        const int32_t bits = bitsPerComponent;
        const unsigned mask = (1u << bits) - 1;
        // Padding bits at the row's end count as samples too; both directions treat them alike, so
        // they survive a round trip.
        const int32_t samples = static_cast<int32_t>(static_cast<int64_t>(n) * 8 / bits);
        auto get = [row, bits, mask](int32_t s) {
            // For 2-bit samples, sample 5 starts at bit 10: byte 1, shifted right by 4.
            const int32_t shift = 8 - bits - (s * bits) % 8;
            return (row[s * bits / 8] >> shift) & mask;
        };
        auto put = [row, bits, mask](int32_t s, unsigned v) {
            const int32_t shift = 8 - bits - (s * bits) % 8;
            unsigned char& b = row[s * bits / 8];
            b = static_cast<unsigned char>((b & ~(mask << shift)) | ((v & mask) << shift));
        };
        if (encode)
            for (int32_t s = samples - 1; s >= colours; --s) put(s, get(s) - get(s - colours));
        else
            for (int32_t s = colours; s < samples; ++s) put(s, get(s) + get(s - colours));
    }
}

int32_t GTIFFPredictor::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    if (mEnded) return -1;
    if (count <= 0) return 0;
    while (buffer.GetLength() < count) {
        if (mDelivered < mRow.GetLength()) {
            const int32_t left = mRow.GetLength() - mDelivered;
            const int32_t n = left < count - buffer.GetLength() ? left : count - buffer.GetLength();
            buffer.AppendByteArray(mRow.GetPtr() + mDelivered, n);
            mDelivered += n;
            continue;
        }
        // Replaces the held row, so it may run only once that row is fully delivered.
        const int32_t got = mSource->Read(mRow, mRowLength);
        mDelivered = 0;
        if (got <= 0) {
            mRow.Clear();
            // Bytes gathered before the end are still returned; the next call gives -1.
            mEnded = true;
            break;
        }
        FilterRow(mRow.GetWritePtr(), mRow.GetLength(), mColours, mBitsPerComponent, mEncode);
    }
    return buffer.GetLength() > 0 ? buffer.GetLength() : -1;
}

void GTIFFPredictor::Reset()
{
    mSource->Reset();
    mRow.Clear();
    mDelivered = 0;
    mEnded = false;
}
