// framework/imaging/GCCITTParams.cpp
#include "GCCITTParams.h"

#include "GException.h"
#include "GMessageIDs.h"
#include "GMemoryTIFF.h"

#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Fewer zero bits before a one bit are no end-of-line code.
const int32_t cEOLZeros = 11;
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

bool GCCITTCoding::StartsWithEOL(const std::vector<uint8_t>& data)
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

GCCITTCoding GCCITTCoding::ForDecoding(const GCCITTParams& params, bool dataHasEOL)
{
    if (params.mK < 0) return GroupFour(params);
    GCCITTCoding coding;
    // libtiff finds two-dimensional rows only after end-of-line codes.
    if (!params.mEndOfLine && !dataHasEOL) throw GSimpleException(GMessageID::cTIFFLibraryFailure);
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

void GCCITTCoding::OpenForDecoding(GMemoryTIFF& file, const GCCITTParams& params, const std::vector<uint8_t>& data,
                                   uint32_t rows) const
{
    TIFF* tif = file.OpenForWriting();
    Apply(file, params);
    const bool ok = TIFFSetField(tif, TIFFTAG_IMAGELENGTH, rows) &&
                    TIFFWriteRawStrip(tif, 0, const_cast<uint8_t*>(data.data()), static_cast<tmsize_t>(data.size())) >= 0;
    file.ThrowOnError(ok);
    tif = file.OpenForReading();
    file.ThrowOnError(TIFFSetField(tif, TIFFTAG_FAXMODE, mFaxMode) != 0);
}

GCCITTRowResult GCCITTCoding::ReadRow(GMemoryTIFF& file, uint32_t row, uint8_t* buffer, bool first)
{
    file.ClearMessages();
    const int result = TIFFReadScanline(file.GetHandle(), buffer, row, 0);
    if (result < 0 && file.GetErrorCount() > 0) {
        if (first && file.GetWarnings().empty()) throw GSimpleException(GMessageID::cTIFFLibraryFailure);
        return GCCITTRowResult::Failed;
    }
    const RowReport report(file.GetErrorCount(), file.GetWarnings());
    if (report.mDataEnded || result < 0)
        return report.mBegun ? GCCITTRowResult::DataEndedInRow : GCCITTRowResult::DataEnded;
    if (report.mEmpty) return GCCITTRowResult::Empty;
    return report.mDamaged ? GCCITTRowResult::Damaged : GCCITTRowResult::Good;
}
