// Feeds arbitrary fax data to the decoder under parameters taken from the first five bytes.
// Besides not crashing, hanging or allocating without bound, the decoder must give whole rows,
// no more than Rows, with zero padding bits, and stay ended; the only failure it may report is
// the TIFF library's. When asked, the data's first bytes also go through the encoder as rows and
// must decode back to themselves.
#include "GCCITTDecode.h"
#include "GCCITTEncode.h"
#include "GException.h"
#include "GMessageIDs.h"
#include "GFuzzDrain.h"
#include "GMemoryInStream.h"

#include <cstdint>
#include <cstdlib>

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
        if (e.GetExceptionID() != GMessageID::cTIFFLibraryFailure) abort();
    }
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
    GMemoryInStream codedIn(encoded);
    GCCITTDecode decoder(codedIn, p.mK, p.mEndOfLine, p.mEncodedByteAlign, p.mColumns, 0, p.mEndOfBlock,
                         p.mBlackIs1, 0);
    if (FuzzDrain(decoder, step) != image) abort();
    return 0;
}
