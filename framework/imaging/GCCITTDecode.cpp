// framework/imaging/GCCITTDecode.cpp
#include "GCCITTDecode.h"

#include "GException.h"
#include "GMessageIDs.h"
#include "GMemoryTIFF.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const int32_t cChunk = 65536;
// Fewer zero bits before a one bit are no end-of-line code.
const int32_t cEOLZeros = 11;

/// True when the data opens with an end-of-line code (fill bits before it included).
bool StartsWithEOL(const std::vector<uint8_t>& data)
{
    int32_t zeros = 0;
    for (const uint8_t byte : data) {
        if (byte != 0) {
            for (int32_t bit = 7; bit >= 0 && !(byte & (1 << bit)); --bit) ++zeros;
            return zeros >= cEOLZeros;
        }
        zeros += 8;
    }
    return false;
}

/// The number after the marker in a message, or -1 when the marker is missing.
int64_t NumberAfter(const std::string& text, const char* marker)
{
    const size_t at = text.find(marker);
    if (at == std::string::npos) return -1;
    unsigned long long value = 0;
    if (sscanf(text.c_str() + at + strlen(marker), "%llu", &value) != 1) return -1;
    return static_cast<int64_t>(value);
}

/// What libtiff's fax decoder said about one row. Its public interface tells where the data ended
/// and where an end-of-line code stood alone only in its warnings.
struct RowReport
{
    bool mDataEnded = false;  // the data ran out in this row
    bool mBegun = false;      // some of the row was decoded before that
    bool mEmpty = false;      // an end-of-line code came before any pixel: end of block or lost row
    bool mDamaged = false;

    RowReport(int32_t errors, const std::vector<std::string>& warnings)
    {
        for (const std::string& text : warnings) {
            if (text.find("Premature EOF") != std::string::npos) {
                mDataEnded = true;
                if (NumberAfter(text, "(x ") > 0) mBegun = true;
            } else if (text.find("Premature EOL") != std::string::npos ||
                       text.find("Line length mismatch") != std::string::npos) {
                if (NumberAfter(text, "(got ") == 0) {
                    mEmpty = true;
                } else {
                    mDamaged = true;
                    mBegun = true;
                }
            }
        }
        if (errors > 0) mDamaged = mBegun = true;
    }
};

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
    mTiff.reset(new GMemoryTIFF("GCCITTDecode"));
    mRow = 0;
    std::vector<uint8_t> data;
    GBuffer piece;
    while (mSource->Read(piece, cChunk) > 0)
        data.insert(data.end(), piece.GetRawData(), piece.GetRawData() + piece.GetLength());
    if (data.empty()) {
        mEnded = true;
        return;
    }
    const GCCITTCoding coding = GCCITTCoding::ForDecoding(mParams, StartsWithEOL(data));
    TIFF* tif = mTiff->OpenForWriting();
    coding.Apply(*mTiff, mParams);
    // Every row takes at least one bit of the data, so this many rows are never reached; the
    // decoder stops at the data's end or at Rows itself.
    const uint64_t bound = std::max<uint64_t>(data.size() * 8 + 8, mParams.mRows > 0 ? mParams.mRows : 0);
    const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(bound, 0x7FFFFFFF));
    bool ok = TIFFSetField(tif, TIFFTAG_IMAGELENGTH, length) &&
              TIFFWriteRawStrip(tif, 0, data.data(), static_cast<tmsize_t>(data.size())) >= 0;
    mTiff->ThrowOnError(ok);
    std::vector<uint8_t>().swap(data);
    tif = mTiff->OpenForReading();
    mTiff->ThrowOnError(TIFFSetField(tif, TIFFTAG_FAXMODE, coding.mFaxMode) != 0);
    mRowsBetweenEOLs = coding.mCompression == COMPRESSION_CCITTFAX3;
    mLastRow = mParams.mRows > 0 ? std::min<uint32_t>(length, mParams.mRows) : length;
    mCurrent.assign(mParams.GetRowBytes(), 0);
    mPrevious.assign(mParams.GetRowBytes(), 0);
}

void GCCITTDecode::FinalizeTiff()
{
    mTiff.reset();
}

bool GCCITTDecode::DecodeNextScanLine(GBuffer& out)
{
    if (!mTiff) InitializeTiff();
    // Rows between two end-of-line codes that lost all their codes; they are handed out only
    // once a row with codes follows, since two of them in a row are the return to control.
    int32_t lost = 0;
    while (!mEnded) {
        if (mRow + lost >= mLastRow) {
            mEnded = true;
            break;
        }
        mTiff->ClearMessages();
        const int result = TIFFReadScanline(mTiff->GetHandle(), mCurrent.data(), mRow + lost, 0);
        const RowReport report(mTiff->GetErrorCount(), mTiff->GetWarnings());
        // A failure without a word about the data is the codec's set-up failing.
        if (result < 0 && mRow == 0 && mTiff->GetErrorCount() > 0 && mTiff->GetWarnings().empty()) {
            throw GSimpleException(GMessageID::cTIFFLibraryFailure);
        }
        bool good = !report.mDamaged;
        if (report.mDataEnded || result < 0) {
            mEnded = true;
            if (!report.mBegun) {
                lost = 0;
                break;
            }
            good = false;
        } else if (report.mEmpty) {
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
        for (; lost > 0; --lost) AppendRow(out, false);
        AppendRow(out, good);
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
