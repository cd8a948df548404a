// framework/imaging/GCCITTTwoDDecoder.cpp
#include "GCCITTTwoDDecoder.h"

#include "GException.h"
#include "GMessageIDs.h"
#include "JBIG2MMRDecoder.h"

#include <algorithm>
#include <utility>

namespace {

const int32_t cEOLBits = 12;
const uint32_t cEOL = 1;

} // namespace

GCCITTTwoDDecoder::GCCITTTwoDDecoder(std::vector<uint8_t> data, int32_t columns, int32_t K, bool byteAligned)
    : mData(std::move(data)),
      mColumns(columns),
      mK(K),
      mByteAligned(byteAligned),
      mEnd(static_cast<uint64_t>(mData.size()) * 8),
      mReference(static_cast<size_t>(columns) + 4, columns),
      mChanges(mReference.size(), columns)
{
    mData.insert(mData.end(), 8, 0);
}

bool GCCITTTwoDDecoder::SkipToEndOfLine()
{
    while (mPosition < mEnd) {
        if (Peek(cEOLBits) == cEOL) {
            Consume(cEOLBits);
            return true;
        }
        Consume(1);
    }
    return false;
}

GCCITTRowResult GCCITTTwoDDecoder::DecodeRow(uint8_t* row)
{
    std::fill(row, row + (static_cast<int64_t>(mColumns) + 7) / 8, 0);
    // Zero bits that begin no code are fill; an end-of-line code may stand before the row, two
    // of them (each with its tag bit for Group 3) end the block. Byte-aligned rows begin on the
    // next byte boundary, or right after the end-of-line code (its fill bits come before it).
    bool afterEOL = false;
    for (;;) {
        const uint64_t start = mPosition;
        while (mPosition < mEnd && Peek(cEOLBits) == 0) Consume(1);
        if (mPosition >= mEnd) return GCCITTRowResult::DataEnded;
        // Fill bits before a byte-aligned row may join its first zero bits into what looks like an
        // end-of-line code; a true one starts or ends on a byte boundary, that one never does.
        const bool endOfLine = Peek(cEOLBits) == cEOL &&
                               (!mByteAligned || mPosition % 8 == 0 || (mPosition + cEOLBits) % 8 == 0);
        if (!endOfLine) {
            if (mByteAligned && !afterEOL) {
                // No row begins with eight zero bits: whole zero bytes are fill too.
                mPosition = (start + 7) / 8 * 8;
                while (mPosition < mEnd && Peek(8) == 0) Consume(8);
                if (mPosition >= mEnd) return GCCITTRowResult::DataEnded;
            }
            break;
        }
        Consume(cEOLBits);
        mSawEndOfLine = true;
        afterEOL = true;
        const uint32_t next = mK > 0 ? Peek(cEOLBits + 1) & 0xFFF : Peek(cEOLBits);
        if (next == cEOL) return GCCITTRowResult::Empty;
        if (mByteAligned && mK < 0) mPosition = (mPosition + 7) / 8 * 8;
    }
    bool twoD = true;
    if (mK > 0) {
        twoD = Peek(1) == 0;
        Consume(1);
    }
    const uint64_t start = mPosition;
    JBIG2MMRRowFaults faults;
    JBIG2MMRDecoder::Changes changes;
    changes.at = mChanges.data();
    const bool ok = twoD ? JBIG2MMRDecoder::DecodeRow(*this, mReference, mReferenceCount, row, mColumns, faults,
                                                      &changes)
                         : JBIG2MMRDecoder::DecodeOneDRow(*this, row, mColumns, faults, &changes);
    if (mPosition > mEnd) return start >= mEnd ? GCCITTRowResult::DataEnded : GCCITTRowResult::DataEndedInRow;
    if (faults.overrun) throw GSimpleException(GMessageID::cInvalidDataToDecode);
    if (!ok || faults.backward) {
        // Only an end-of-line code tells where the next row begins.
        if (!mSawEndOfLine) return GCCITTRowResult::Failed;
        if (!SkipToEndOfLine()) return GCCITTRowResult::DataEndedInRow;
        // The code just passed is the next row's; let the next row find it again.
        mPosition -= cEOLBits;
        return GCCITTRowResult::Damaged;
    }
    // A good row's codes moved a0 only on, so their changing elements are those of its pixels.
    mReference.swap(mChanges);
    mReferenceCount = changes.count;
    std::fill(mReference.begin() + mReferenceCount, mReference.begin() + mReferenceCount + 3, mColumns);
    return GCCITTRowResult::Good;
}
