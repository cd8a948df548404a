// Feeds arbitrary fax data to the decoder under parameters taken from the first five bytes.
// Besides not crashing, hanging or allocating without bound, the decoder must give whole rows,
// no more than Rows, with zero padding bits, and stay ended; the only failures it may report are
// the TIFF library's and invalid data. One-dimensional data must decode row by row as libtiff's
// own codec decodes it. When asked, the data's first bytes also go through the encoder as rows
// and must decode back to themselves, libtiff's Group 4 data through our two-dimensional reader
// too.
#include "GCCITTDecode.h"
#include "GCCITTEncode.h"
#include "GCCITTOneDDecoder.h"
#include "GCCITTTwoDDecoder.h"
#include "GException.h"
#include "GMessageIDs.h"
#include "GFuzzDrain.h"
#include "GMemoryInStream.h"
#include "GMemoryTIFF.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

const int32_t cHeader = 5;
const int32_t cKs[] = {-1, 0, 1, 2, 4, -1, 0, 3};

void CheckRows(const GBuffer& rows, const GCCITTParams& p)
{
    const int32_t rowBytes = p.GetRowBytes();
    if (rows.GetLength() % rowBytes != 0) abort();
    if (p.mRows > 0 && rows.GetLength() / rowBytes > p.mRows) abort();
    const unsigned char pad = static_cast<unsigned char>(p.mColumns % 8 == 0 ? 0 : 0xFF >> (p.mColumns % 8));
    for (int32_t i = rowBytes - 1; i < rows.GetLength(); i += rowBytes)
        if (rows.GetRawData()[i] & pad) abort();
}

/// The row with its padding bits cleared.
std::vector<uint8_t> Masked(std::vector<uint8_t> row, int32_t columns)
{
    if (columns % 8 != 0) row.back() &= static_cast<uint8_t>(0xFF << (8 - columns % 8));
    return row;
}

/// Each row of one-dimensional data ends the same way in our reader as in libtiff's codec, and
/// a good row has the same bits, up to where the data ends, libtiff fails (its run array holds
/// one run too few for some rows) or the decoder would have stopped at two empty rows in a row.
/// Byte-aligned rows without end-of-line codes go to libtiff with two zero bytes more: near the
/// data's end it aligns them wrongly, and our reader does not follow it there.
void CompareWithLibtiff(const GBuffer& input, const GCCITTParams& p)
{
    const std::vector<uint8_t> data(input.GetRawData(), input.GetRawData() + input.GetLength());
    if (data.empty()) return;
    const bool withEOL = p.mEndOfLine || GCCITTCoding::StartsWithEOL(data);
    const bool alignedRuns = !withEOL && p.mEncodedByteAlign;
    std::vector<uint8_t> theirData = data;
    if (alignedRuns) theirData.insert(theirData.end(), 2, 0);
    GCCITTCoding coding;
    if (withEOL) {
        coding.mCompression = COMPRESSION_CCITTFAX3;
        coding.mOptions = p.mEncodedByteAlign ? GROUP3OPT_FILLBITS : 0;
        coding.mFaxMode = FAXMODE_NORTC;
    } else {
        coding.mCompression = COMPRESSION_CCITTRLE;
        coding.mFaxMode = FAXMODE_NORTC | FAXMODE_NOEOL | (p.mEncodedByteAlign ? FAXMODE_BYTEALIGN : 0);
    }
    GMemoryTIFF file("libtiff");
    const uint32_t rows = static_cast<uint32_t>(theirData.size()) * 8 + 8;
    coding.OpenForDecoding(file, p, theirData, rows);
    GCCITTOneDDecoder ours(data, p.mColumns, withEOL, p.mEncodedByteAlign);
    std::vector<uint8_t> theirRow(static_cast<size_t>(p.GetRowBytes())), ourRow(theirRow.size());
    int32_t empty = 0;
    for (uint32_t row = 0; row < rows && empty < 2; ++row) {
        const GCCITTRowResult theirs = GCCITTCoding::ReadRow(file, row, theirRow.data(), row == 0);
        if (theirs == GCCITTRowResult::Failed) return;
        const GCCITTRowResult result = ours.DecodeRow(ourRow.data());
        const bool ended = result == GCCITTRowResult::DataEnded || result == GCCITTRowResult::DataEndedInRow;
        if (alignedRuns && ended) return;
        if (result != theirs) abort();
        if (result == GCCITTRowResult::Good && Masked(ourRow, p.mColumns) != Masked(theirRow, p.mColumns)) abort();
        if (ended) return;
        empty = result == GCCITTRowResult::Empty ? empty + 1 : 0;
    }
}

/// libtiff's Group 4 encoding of the rows read by our two-dimensional reader: every row good and
/// as the image has it.
void CheckTwoDReader(const GBuffer& encoded, const GBuffer& image, const GCCITTParams& p, int32_t rows)
{
    GCCITTTwoDDecoder ours(std::vector<uint8_t>(encoded.GetRawData(), encoded.GetRawData() + encoded.GetLength()),
                           p.mColumns, p.mK, false);
    const int32_t rowBytes = p.GetRowBytes();
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    for (int32_t y = 0; y < rows; ++y) {
        if (ours.DecodeRow(row.data()) != GCCITTRowResult::Good) abort();
        if (!std::equal(row.begin(), row.end(), image.GetRawData() + y * rowBytes)) abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < static_cast<size_t>(cHeader)) return 0;
    GCCITTParams p;
    p.mK = cKs[data[0] & 7];
    p.mEndOfLine = (data[0] & 0x08) != 0;
    p.mEncodedByteAlign = (data[0] & 0x10) != 0;
    p.mEndOfBlock = (data[0] & 0x20) != 0;
    p.mBlackIs1 = (data[0] & 0x40) != 0;
    const bool roundTrip = (data[0] & 0x80) != 0;
    p.mColumns = 1 + ((data[1] << 8) | data[2]) % 2048;
    p.mRows = data[3];
    const int32_t step = 1 + data[4] * 13;
    const GBuffer input(data + cHeader, static_cast<int32_t>(size - cHeader));
    try {
        GMemoryInStream source(input);
        GCCITTDecode decoder(source, p.mK, p.mEndOfLine, p.mEncodedByteAlign, p.mColumns, p.mRows, p.mEndOfBlock,
                             p.mBlackIs1, 0);
        CheckRows(FuzzDrain(decoder, step), p);
    } catch (const GException& e) {
        // Our two-dimensional reader refuses rows past Columns as invalid data.
        if (e.GetExceptionID() != GMessageID::cTIFFLibraryFailure && e.GetExceptionID() != GMessageID::cInvalidDataToDecode)
            abort();
    }
    if (p.mK == 0) CompareWithLibtiff(input, p);
    if (!roundTrip) return 0;
    // Whole rows of the input, padding cleared, as the image to encode.
    const int32_t rowBytes = p.GetRowBytes();
    const int32_t rows = input.GetLength() / rowBytes < 64 ? input.GetLength() / rowBytes : 64;
    if (rows == 0) return 0;
    GBuffer image(input.GetRawData(), rows * rowBytes);
    const unsigned char keep = static_cast<unsigned char>(p.mColumns % 8 == 0 ? 0xFF : 0xFF << (8 - p.mColumns % 8));
    for (int32_t i = rowBytes - 1; i < image.GetLength(); i += rowBytes) image.GetWritePtr()[i] &= keep;
    GBuffer encoded;
    try {
        GMemoryInStream rowsIn(image);
        GCCITTEncode encoder(rowsIn, p.mK, p.mEndOfLine, p.mEncodedByteAlign, p.mColumns, rows, p.mEndOfBlock,
                             p.mBlackIs1, 0);
        encoded = FuzzDrain(encoder, step);
    } catch (const GException& e) {
        // Byte-aligned Group 4 is the one coding libtiff cannot make.
        if (e.GetExceptionID() != GMessageID::cTIFFLibraryFailure || !(p.mK < 0 && p.mEncodedByteAlign)) abort();
        return 0;
    }
    if (p.mK < 0 && p.mBlackIs1) CheckTwoDReader(encoded, image, p, rows);
    GMemoryInStream codedIn(encoded);
    GCCITTDecode decoder(codedIn, p.mK, p.mEndOfLine, p.mEncodedByteAlign, p.mColumns, 0, p.mEndOfBlock,
                         p.mBlackIs1, 0);
    if (FuzzDrain(decoder, step) != image) abort();
    return 0;
}
