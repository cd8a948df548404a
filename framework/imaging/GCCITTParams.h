// framework/imaging/GCCITTParams.h - the parameters of the CCITT fax filters and their TIFF fields.
#ifndef FRAMEWORK_IMAGING_GCCITTPARAMS_H
#define FRAMEWORK_IMAGING_GCCITTPARAMS_H

#include <cstdint>
#include <vector>

class GMemoryTIFF;

/// The parameters of the fax filters, meant as those of the PDF CCITTFaxDecode filter. The one
/// part of a fax filter that is copied by value.
struct GCCITTParams
{
    /// Below 0 Group 4; 0 Group 3 one-dimensional; above 0 Group 3 two-dimensional, at most K - 1
    /// two-dimensional rows after each one-dimensional row.
    int32_t mK = 0;
    /// Rows carry end-of-line codes.
    bool mEndOfLine = false;
    /// Each row begins on a byte boundary (with end-of-line codes: each of them ends on one).
    bool mEncodedByteAlign = false;
    /// Pixels per row; rows are (mColumns + 7) / 8 bytes, most significant bit first.
    int32_t mColumns = 0;
    /// Rows of the image; 0 or less: as many as the data holds.
    int32_t mRows = 0;
    /// The data ends with an end-of-block code (return to control for Group 3).
    bool mEndOfBlock = false;
    /// In the rows, 1 bits are black; otherwise 0 bits are.
    bool mBlackIs1 = false;
    /// Kept for the caller; damaged rows never fail decoding.
    int32_t mDamagedRowsBeforeError = 0;

    int32_t GetRowBytes() const { return static_cast<int32_t>((static_cast<int64_t>(mColumns) + 7) / 8); }
};

/// How the decoding of one fax row ended.
enum class GCCITTRowResult
{
    Good,
    /// The row's codes are wrong (a bad code, too few or too many pixels); the row is no use.
    Damaged,
    /// An end-of-line code or a bad code came before the row's first pixel: the end of the block,
    /// or a row that lost all its codes.
    Empty,
    /// The data ended before the row began.
    DataEnded,
    /// The data ended inside the row.
    DataEndedInRow,
    /// libtiff's codec failed on the row, beyond its own limits (its run array full, say).
    Failed,
};

/// How a set of parameters reaches libtiff's fax codecs: the compression scheme, the Group 3 or
/// Group 4 options and the fax mode. The codecs' rows have 1 bits for black.
struct GCCITTCoding
{
    uint16_t mCompression = 0;
    uint32_t mOptions = 0;
    int32_t mFaxMode = 0;
    /// Rows per strip when writing; each strip starts anew with a one-dimensional row.
    uint32_t mRowsPerStrip = 0xFFFFFFFFu;
    /// The library picks its longest run of two-dimensional rows above 150 lines per inch.
    float mYResolution = 0.0f;

    /// True when the data opens with an end-of-line code (fill bits before it included).
    static bool StartsWithEOL(const std::vector<uint8_t>& data);
    /// The coding that decodes two-dimensional Group 3 or Group 4 data of these parameters;
    /// dataHasEOL says whether the data starts with an end-of-line code. Throws GSimpleException
    /// 2458 for data libtiff cannot decode.
    static GCCITTCoding ForDecoding(const GCCITTParams& params, bool dataHasEOL);
    /// The coding that makes data of these parameters. Throws 2458 where libtiff cannot.
    static GCCITTCoding ForEncoding(const GCCITTParams& params);

    /// Sets the fields of a bilevel image of the parameters' width on the file's writing handle;
    /// throws 2458 when the library refuses one.
    void Apply(GMemoryTIFF& file, const GCCITTParams& params) const;

    /// Makes the file a bilevel image of the parameters' width and the given rows whose one strip
    /// is the data, and opens it for reading with this coding. Throws 2458 when the library refuses.
    void OpenForDecoding(GMemoryTIFF& file, const GCCITTParams& params, const std::vector<uint8_t>& data,
                         uint32_t rows) const;
    /// Decodes the row of the file's reading handle into buffer with libtiff's codec and tells
    /// from the library's messages how the row ended. A failure at the first row without a word
    /// about the data is the codec's set-up failing: it throws 2458.
    static GCCITTRowResult ReadRow(GMemoryTIFF& file, uint32_t row, uint8_t* buffer, bool first);
};

#endif // FRAMEWORK_IMAGING_GCCITTPARAMS_H
