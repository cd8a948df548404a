// framework/imaging/GCCITTEncode.cpp
#include "GCCITTEncode.h"

#include "GException.h"
#include "GMessageIDs.h"
#include "GMemoryTIFF.h"

#include <tiffio.h>

GCCITTEncode::GCCITTEncode(GInStream& source, int32_t K, bool EndOfLine, bool EncodedByteAlign, int32_t Columns,
                           int32_t Rows, bool EndOfBlock, bool BlackIs1, int32_t DamagedRowsBeforeError)
    : mSource(&source),
      mOwner(false),
      mParams{K, EndOfLine, EncodedByteAlign, Columns, Rows, EndOfBlock, BlackIs1, DamagedRowsBeforeError}
{
}

GCCITTEncode::GCCITTEncode(GInStream* source, int32_t K, bool EndOfLine, bool EncodedByteAlign, int32_t Columns,
                           int32_t Rows, bool EndOfBlock, bool BlackIs1, int32_t DamagedRowsBeforeError)
    : mSource(source),
      mOwner(true),
      mParams{K, EndOfLine, EncodedByteAlign, Columns, Rows, EndOfBlock, BlackIs1, DamagedRowsBeforeError}
{
}

GCCITTEncode::~GCCITTEncode()
{
    // A borrowed source is left alone, but it must live until the first Read with a positive
    // count, which is when the rows are fetched.
    if (mOwner) delete mSource;
}

int32_t GCCITTEncode::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    if (count <= 0) return 0;
    if (!mEncoded) InitAndEncode();
    const int32_t left = mOutput.GetLength() - mPosition;
    // This also covers an image without rows, whose output stays empty.
    if (left <= 0) return -1;
    const int32_t n = count < left ? count : left;
    buffer.Set(mOutput.GetRawData() + mPosition, n);
    mPosition += n;
    return n;
}

void GCCITTEncode::Reset()
{
    // The source is not rewound, because the kept output serves all later reads.
    mPosition = 0;
}

bool GCCITTEncode::ReadRow(GBuffer& row)
{
    // A source may deliver less than asked before its end.
    const int32_t rowBytes = mParams.GetRowBytes();
    row.Clear();
    GBuffer piece;
    while (row.GetLength() < rowBytes && mSource->Read(piece, rowBytes - row.GetLength()) > 0) row += piece;
    // A partial last row makes this false, and the caller then drops its bytes.
    return row.GetLength() == rowBytes;
}

void GCCITTEncode::InitAndEncode()
{
    // Set before any work, so an encoding that throws is not tried again by the next Read.
    mEncoded = true;
    mOutput.Clear();
    mPosition = 0;
    const GCCITTCoding coding = GCCITTCoding::ForEncoding(mParams);
    GMemoryTIFF file("GCCITTEncode");
    TIFF* tif = file.OpenForWriting();
    coding.Apply(file, mParams);
    // The image grows with each row written, so a large Rows asks for nothing before its rows come.
    const int32_t rowBytes = mParams.GetRowBytes();
    GBuffer row;
    uint32_t rows = 0;
    // Rows of 0 or less means reading until the source runs out; testing that first also keeps a
    // negative value out of the unsigned cast.
    while (mParams.mRows <= 0 || rows < static_cast<uint32_t>(mParams.mRows)) {
        if (!ReadRow(row)) {
            if (mParams.mRows > 0) throw GSimpleException(GMessageID::cUnexpectedEndOfData);
            break;
        }
        // The codec's rows have 1 bits for black.
        unsigned char* p = row.GetWritePtr();
        if (!mParams.mBlackIs1) {
            for (int32_t i = 0; i < rowBytes; ++i) p[i] = static_cast<unsigned char>(~p[i]);
        }
        // The row index counts from 0, so rows is both the index of this line and the number
        // already written.
        file.ThrowOnError(TIFFWriteScanline(tif, p, rows, 0) >= 0);
        ++rows;
    }
    // Without rows there are no strips to collect, and Read reports the end at once.
    if (rows == 0) return;
    // Closing writes the last codes (the return to control among them) and the directory.
    tif = file.OpenForReading();
    const uint32_t strips = TIFFNumberOfStrips(tif);
    GBuffer strip;
    // The strips are joined in index order, without the TIFF header or directory, to form the
    // encoded stream.
    for (uint32_t i = 0; i < strips; ++i) {
        const tmsize_t size = TIFFRawStripSize(tif, i);
        // Output lengths are int32_t, so a strip must fit in what remains below 0x7FFFFFFF: with
        // 0x7FFFFFF0 bytes held, at most 15 more. The check also rejects a negative error size
        // before the cast.
        file.ThrowOnError(size >= 0 && size <= 0x7FFFFFFF - mOutput.GetLength());
        strip.SetLength(static_cast<int32_t>(size));
        // A strip read short is an error too, since the buffer already has its full length.
        file.ThrowOnError(TIFFReadRawStrip(tif, i, strip.GetWritePtr(), size) == size);
        mOutput += strip;
    }
}
