// framework/imaging/GCCITTDecode.cpp
#include "GCCITTDecode.h"

#include "GException.h"
#include "GMessageIDs.h"
#include "GImageLimits.h"
#include "GMemoryTIFF.h"

#include <tiffio.h>

#include <algorithm>

namespace {

const int32_t cChunk = 65536;
// libtiff's fax codec refuses rows wider than this for one-dimensional data (its two run arrays,
// four bytes a column, stay within the file's allocation limit); ours refuses them alike.
const int32_t cMaxOneDColumns = static_cast<int32_t>(GMemoryTIFF::cMaxAllocation / 8);

} // namespace

GCCITTDecode::GCCITTDecode(GInStream& source, int32_t K, bool EndOfLine, bool EncodedByteAlign, int32_t Columns,
                           int32_t Rows, bool EndOfBlock, bool BlackIs1, int32_t DamagedRowsBeforeError)
    : mParams{K, EndOfLine, EncodedByteAlign, Columns, Rows, EndOfBlock, BlackIs1, DamagedRowsBeforeError}
{
    mSource = &source;
}

GCCITTDecode::GCCITTDecode(GInStream* source, int32_t K, bool EndOfLine, bool EncodedByteAlign, int32_t Columns,
                           int32_t Rows, bool EndOfBlock, bool BlackIs1, int32_t DamagedRowsBeforeError)
    : mParams{K, EndOfLine, EncodedByteAlign, Columns, Rows, EndOfBlock, BlackIs1, DamagedRowsBeforeError}
{
    mSource = source;
    mOwnsSource = true;
}

GCCITTDecode::~GCCITTDecode() = default;

void GCCITTDecode::Reset()
{
    FinalizeTiff();
    mLeftover.Clear();
    mEnded = false;
    mSource->Reset();
}

bool GCCITTDecode::AppendNextRow(GBuffer& out)
{
    return DecodeNextScanLine(out);
}

void GCCITTDecode::InitializeTiff()
{
    // A start that throws leaves a decoder with no rows.
    mStarted = true;
    mEnded = true;
    mRow = 0;
    std::vector<uint8_t> data;
    GBuffer piece;
    while (mSource->Read(piece, cChunk) > 0)
        data.insert(data.end(), piece.GetRawData(), piece.GetRawData() + piece.GetLength());
    if (data.empty()) return;
    const bool withEOL = mParams.mEndOfLine || GCCITTCoding::StartsWithEOL(data);
    // Every row takes at least one bit of the data, so this many rows are never reached; the
    // decoder stops at the data's end or at Rows itself.
    const uint64_t bound = std::max<uint64_t>(data.size() * 8 + 8, mParams.mRows > 0 ? mParams.mRows : 0);
    const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(bound, 0x7FFFFFFF));
    mLastRow = mParams.mRows > 0 ? std::min<uint32_t>(length, mParams.mRows) : length;
    if (mParams.mK == 0) {
        if (mParams.mColumns < 1 || mParams.mColumns > cMaxOneDColumns)
            throw GSimpleException(GMessageID::cTIFFLibraryFailure);
        mRowsBetweenEOLs = withEOL;
        mOneD.reset(new GCCITTOneDDecoder(std::move(data), mParams.mColumns, withEOL, mParams.mEncodedByteAlign));
    } else if ((mParams.mK < 0 && (mParams.mEncodedByteAlign || mParams.mEndOfLine)) || (mParams.mK > 0 && !withEOL)) {
        // Two row buffers and two lists of changing elements, each sized by Columns.
        if (mParams.mColumns < 1 || !GImageLimits::Allows(static_cast<uint64_t>(mParams.mColumns), 10, 1))
            throw GSimpleException(GMessageID::cInvalidDataToDecode);
        mRowsBetweenEOLs = false;
        mTwoD.reset(new GCCITTTwoDDecoder(std::move(data), mParams.mColumns, mParams.mK, mParams.mEncodedByteAlign));
    } else {
        const GCCITTCoding coding = GCCITTCoding::ForDecoding(mParams, withEOL);
        mTiff.reset(new GMemoryTIFF("GCCITTDecode"));
        coding.OpenForDecoding(*mTiff, mParams, data, length);
        mRowsBetweenEOLs = coding.mCompression == COMPRESSION_CCITTFAX3;
    }
    mCurrent.assign(mParams.GetRowBytes(), 0);
    mPrevious.assign(mParams.GetRowBytes(), 0);
    mEnded = false;
}

void GCCITTDecode::FinalizeTiff()
{
    mOneD.reset();
    mTwoD.reset();
    mTiff.reset();
    mStarted = false;
}

GCCITTRowResult GCCITTDecode::DecodeRow(uint32_t row)
{
    if (mOneD) return mOneD->DecodeRow(mCurrent.data());
    if (mTwoD) return mTwoD->DecodeRow(mCurrent.data());
    return GCCITTCoding::ReadRow(*mTiff, row, mCurrent.data(), mRow == 0);
}

bool GCCITTDecode::DecodeNextScanLine(GBuffer& out)
{
    if (!mStarted) InitializeTiff();
    // Rows between two end-of-line codes that lost all their codes; they are handed out only
    // once a row with codes follows, since two of them in a row are the return to control.
    int32_t lost = 0;
    while (!mEnded) {
        if (mRow + lost >= mLastRow) {
            mEnded = true;
            break;
        }
        const GCCITTRowResult result = DecodeRow(mRow + lost);
        if (result == GCCITTRowResult::DataEnded) {
            mEnded = true;
            lost = 0;
            break;
        }
        if (result == GCCITTRowResult::Empty) {
            // With Rows 0 a lone end-of-line code ends the block. Only Group 3 rows, each behind
            // its own end-of-line code, go on after a lost row; elsewhere nothing decodes after it.
            if (mParams.mRows <= 0 || !mRowsBetweenEOLs || lost > 0) {
                mEnded = true;
                lost = 0;
                break;
            }
            ++lost;
            continue;
        }
        // After a failure the codec's state is lost; the row counts as cut.
        if (result == GCCITTRowResult::DataEndedInRow || result == GCCITTRowResult::Failed) mEnded = true;
        for (; lost > 0; --lost) AppendRow(out, false);
        AppendRow(out, result == GCCITTRowResult::Good);
        return true;
    }
    if (lost == 0) return false;
    for (; lost > 0; --lost) AppendRow(out, false);
    return true;
}

void GCCITTDecode::AppendRow(GBuffer& out, bool good)
{
    const int32_t rowBytes = mParams.GetRowBytes();
    const int32_t start = out.GetLength();
    out.AppendByteArray(good ? mCurrent.data() : mPrevious.data(), rowBytes);
    unsigned char* row = out.GetWritePtr() + start;
    if (!mParams.mBlackIs1) {
        for (int32_t i = 0; i < rowBytes; ++i) row[i] = static_cast<unsigned char>(~row[i]);
    }
    if (mParams.mColumns % 8 != 0) row[rowBytes - 1] &= static_cast<unsigned char>(0xFF << (8 - mParams.mColumns % 8));
    // The row just decoded becomes the one a damaged row repeats.
    if (good) mCurrent.swap(mPrevious);
    ++mRow;
}
