// framework/imaging/GCCITTOneDDecoder.h - the reader of one-dimensional (modified Huffman) fax rows.
#ifndef FRAMEWORK_IMAGING_GCCITTONEDDECODER_H
#define FRAMEWORK_IMAGING_GCCITTONEDDECODER_H

#include "GCCITTParams.h"

#include <cstdint>
#include <vector>

/// Decodes Group 3 one-dimensional data (ITU-T T.4 modified Huffman runs) held in memory, a row
/// at a time: rows behind end-of-line codes (any fill bits before them), or rows without them,
/// each on a byte boundary or not. Damaged data is read as libtiff's fax codec reads it (where a
/// row stops, how the next row is found, zero bits seen past the data's end), so the filter's
/// rows are the same whichever of the two reads the data; unlike that codec it takes every row
/// of valid codes, however many runs it has, and starts byte-aligned rows on the data's byte
/// boundaries up to its end.
class GCCITTOneDDecoder
{
public:
    GCCITTOneDDecoder(std::vector<uint8_t> data, int32_t columns, bool endOfLine, bool byteAligned);

    /// Decodes the next row into row ((columns + 7) / 8 bytes, 1 bits black). Only a good row's
    /// bits are meant as the image.
    GCCITTRowResult DecodeRow(uint8_t* row);

private:
    bool Need(int32_t count);
    uint32_t Peek(int32_t count) const;
    void Skip(int32_t count) { mPosition += static_cast<uint64_t>(count); }
    /// Moves past the next end-of-line code; false when the data ends first.
    bool SkipEndOfLine();
    GCCITTRowResult DecodeRuns(uint8_t* row);

    std::vector<uint8_t> mData;
    int32_t mColumns;
    bool mEndOfLine;
    bool mByteAligned;
    /// Bit positions from the data's first bit; mEnd grows past the data where zeros are seen.
    uint64_t mPosition = 0;
    uint64_t mEnd;
    /// The zeros of an end-of-line code ended the last row; its one bit is still to come.
    bool mInEndOfLine = false;
};

#endif // FRAMEWORK_IMAGING_GCCITTONEDDECODER_H
