// framework/imaging/GCCITTTwoDDecoder.h - the reader of two-dimensional fax rows (T.4 2-D, T.6).
#ifndef FRAMEWORK_IMAGING_GCCITTTWODDECODER_H
#define FRAMEWORK_IMAGING_GCCITTTWODDECODER_H

#include "GCCITTParams.h"

#include <cstdint>
#include <vector>

/// Decodes Group 4 data (K below 0) or Group 3 two-dimensional data (K above 0: each row behind a
/// tag bit, 1 for a one-dimensional row) held in memory, a row at a time, with the MMR decoder's
/// walk of the reference line. Rows may start on byte boundaries; end-of-line codes are taken
/// where the data has them, and two of them (the end-of-block code, or the return to control) end
/// the rows. Codes of the uncompressed extension are bad codes. A bad code damages its row; where
/// no end-of-line code follows to start the next row afresh, nothing more decodes. A row longer
/// than the columns throws GSimpleException 2452.
class GCCITTTwoDDecoder
{
public:
    GCCITTTwoDDecoder(std::vector<uint8_t> data, int32_t columns, int32_t K, bool byteAligned);

    /// Decodes the next row into row ((columns + 7) / 8 bytes, 1 bits black). Only a good row's
    /// bits are meant as the image.
    GCCITTRowResult DecodeRow(uint8_t* row);

    /// The next count bits (at most 24), zeros past the data's end.
    uint32_t Peek(int count) const
    {
        const uint8_t* at = mData.data() + (mPosition >> 3);
        const uint32_t window = uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
        return (window << (mPosition & 7)) >> (32 - count);
    }
    void Consume(int count) { mPosition += static_cast<uint64_t>(count); }

private:
    /// Moves past the next end-of-line code; false when the data ends first.
    bool SkipToEndOfLine();

    /// The data and eight zero bytes, so that a look ahead never leaves it.
    std::vector<uint8_t> mData;
    int32_t mColumns;
    int32_t mK;
    bool mByteAligned;
    uint64_t mPosition = 0;
    uint64_t mEnd;
    /// The data has shown an end-of-line code: a damaged row can be passed over to the next one.
    bool mSawEndOfLine = false;
    /// The changing elements of the last good row; all white before the first.
    std::vector<int32_t> mReference;
    int32_t mReferenceCount = 0;
    /// The changing elements of the row being decoded.
    std::vector<int32_t> mChanges;
};

#endif // FRAMEWORK_IMAGING_GCCITTTWODDECODER_H
