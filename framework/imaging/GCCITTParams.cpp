// framework/imaging/GCCITTParams.cpp
#include "GCCITTParams.h"

#include "GException.h"
#include "GMessageIDs.h"
#include "GMemoryTIFF.h"

#include <tiffio.h>

namespace {

// libtiff's Group 3 encoder runs at most this many rows from a one-dimensional row to the next.
const uint32_t cLongestTwoDimensionalRun = 4;

/// Group 4 both ways. libtiff's codec knows no byte-aligned rows, and it ends the data with its
/// end-of-block code itself: a return to control after it would be bytes no reader expects.
GCCITTCoding GroupFour(const GCCITTParams& params)
{
    if (params.mEncodedByteAlign) throw GSimpleException(GMessageID::cTIFFLibraryFailure);
    GCCITTCoding coding;
    coding.mCompression = COMPRESSION_CCITTFAX4;
    coding.mFaxMode = FAXMODE_NORTC;
    return coding;
}

} // namespace

GCCITTCoding GCCITTCoding::ForDecoding(const GCCITTParams& params, bool dataHasEOL)
{
    if (params.mK < 0) return GroupFour(params);
    GCCITTCoding coding;
    const bool withEOL = params.mEndOfLine || dataHasEOL;
    if (params.mK == 0 && !withEOL) {
        // Rows without end-of-line codes are what libtiff's modified Huffman codec reads.
        coding.mCompression = COMPRESSION_CCITTRLE;
        coding.mFaxMode = FAXMODE_NORTC | FAXMODE_NOEOL | (params.mEncodedByteAlign ? FAXMODE_BYTEALIGN : 0);
        return coding;
    }
    // libtiff finds two-dimensional rows only after end-of-line codes.
    if (!withEOL) throw GSimpleException(GMessageID::cTIFFLibraryFailure);
    coding.mCompression = COMPRESSION_CCITTFAX3;
    coding.mOptions = (params.mK > 0 ? GROUP3OPT_2DENCODING : 0) | (params.mEncodedByteAlign ? GROUP3OPT_FILLBITS : 0);
    coding.mFaxMode = params.mEndOfBlock ? FAXMODE_CLASSIC : FAXMODE_NORTC;
    return coding;
}

GCCITTCoding GCCITTCoding::ForEncoding(const GCCITTParams& params)
{
    if (params.mK < 0) return GroupFour(params);
    GCCITTCoding coding;
    coding.mCompression = COMPRESSION_CCITTFAX3;
    coding.mFaxMode = params.mEndOfBlock ? FAXMODE_CLASSIC : FAXMODE_NORTC;
    if (params.mK == 0) {
        if (params.mEndOfLine) {
            coding.mOptions = params.mEncodedByteAlign ? GROUP3OPT_FILLBITS : 0;
        } else {
            coding.mFaxMode |= FAXMODE_NOEOL | (params.mEncodedByteAlign ? FAXMODE_BYTEALIGN : 0);
        }
        return coding;
    }
    // Two-dimensional rows always get end-of-line codes: without them libtiff writes no tag bit
    // saying which rows are one-dimensional, and no reader could decode the data. Each strip
    // starts with a one-dimensional row, so strips of K rows (up to the codec's own run) give
    // exactly K - 1 two-dimensional rows after each one-dimensional one.
    coding.mOptions = GROUP3OPT_2DENCODING | (params.mEncodedByteAlign ? GROUP3OPT_FILLBITS : 0);
    coding.mRowsPerStrip = static_cast<uint32_t>(params.mK) < cLongestTwoDimensionalRun
                               ? static_cast<uint32_t>(params.mK)
                               : cLongestTwoDimensionalRun;
    coding.mYResolution = 200.0f;
    return coding;
}

void GCCITTCoding::Apply(GMemoryTIFF& file, const GCCITTParams& params) const
{
    if (params.mColumns < 1) throw GSimpleException(GMessageID::cTIFFLibraryFailure);
    TIFF* tif = file.GetHandle();
    bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(params.mColumns)) &&
              TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1) && TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1) &&
              TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(tif, TIFFTAG_XRESOLUTION, 196.0) &&
              TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
              TIFFSetField(tif, TIFFTAG_COMPRESSION, mCompression) &&
              TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB) &&
              TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                           params.mBlackIs1 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK) &&
              TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, mRowsPerStrip);
    if (ok && mCompression == COMPRESSION_CCITTFAX3) ok = TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, mOptions);
    if (ok && mCompression == COMPRESSION_CCITTFAX4) ok = TIFFSetField(tif, TIFFTAG_GROUP4OPTIONS, mOptions);
    if (ok && mYResolution > 0.0f) ok = TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<double>(mYResolution));
    // The fax mode is no field of the file: a reading handle needs it set again.
    if (ok) ok = TIFFSetField(tif, TIFFTAG_FAXMODE, mFaxMode);
    file.ThrowOnError(ok);
}
