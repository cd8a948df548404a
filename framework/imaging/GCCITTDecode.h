// framework/imaging/GCCITTDecode.h - the CCITT Group 3 and Group 4 fax decode filter.
#ifndef FRAMEWORK_IMAGING_GCCITTDECODE_H
#define FRAMEWORK_IMAGING_GCCITTDECODE_H

#include "GCCITTOneDDecoder.h"
#include "GCCITTParams.h"
#include "GCCITTTwoDDecoder.h"
#include "GImageRowFilter.h"

#include <cstdint>
#include <memory>
#include <vector>

class GMemoryTIFF;

/// Turns CCITT fax data (Group 3 one- or two-dimensional, Group 4) into rows of bits with the
/// PDF CCITTFaxDecode filter's parameters. At the first row the whole source is read; one-
/// dimensional data (K 0) is decoded by GCCITTOneDDecoder; Group 4 with byte-aligned rows or
/// end-of-line codes, and two-dimensional Group 3 without end-of-line codes, by
/// GCCITTTwoDDecoder; the rest by libtiff's fax codecs, from a TIFF in memory whose one strip is
/// the data, a scan line at a time. Decoding ends at the end of the data, at the end-of-block
/// code (return to control for Group 3) when Rows is 0, or after Rows rows. A damaged row is
/// replaced by the last good row (white before the first); it never fails decoding. A row of
/// GCCITTTwoDDecoder longer than Columns throws GSimpleException 2452, as do Columns past the
/// image sample limit there. Rows wider than libtiff's codecs take, and the library's other
/// errors, throw 2458. Never copied: CreateClone gives null.
class GCCITTDecode : public GImageRowFilter
{
public:
    /// Borrows the source; nothing is read yet.
    GCCITTDecode(GInStream& source, int32_t K, bool EndOfLine, bool EncodedByteAlign, int32_t Columns,
                 int32_t Rows, bool EndOfBlock, bool BlackIs1, int32_t DamagedRowsBeforeError);
    /// Adopts the source; nothing is read yet.
    GCCITTDecode(GInStream* source, int32_t K, bool EndOfLine, bool EncodedByteAlign, int32_t Columns,
                 int32_t Rows, bool EndOfBlock, bool BlackIs1, int32_t DamagedRowsBeforeError);
    ~GCCITTDecode() override;
    GCCITTDecode(const GCCITTDecode&) = delete;
    GCCITTDecode& operator=(const GCCITTDecode&) = delete;

    GInStream* CreateClone() const override { return nullptr; }
    /// Starts over: the source is reset and the next Read decodes from its first byte.
    void Reset() override;

    const GCCITTParams& GetParams() const { return mParams; }

private:
    bool AppendNextRow(GBuffer& out) override;
    void InitializeTiff();
    void FinalizeTiff();
    bool DecodeNextScanLine(GBuffer& out);
    /// Decodes the image's row into the current row buffer.
    GCCITTRowResult DecodeRow(uint32_t row);
    /// Appends the row just decoded, or for a damaged row the last good one, in the rows' form.
    void AppendRow(GBuffer& out, bool good);

    GCCITTParams mParams;
    bool mStarted = false;
    /// The one of the three that decodes the data.
    std::unique_ptr<GCCITTOneDDecoder> mOneD;
    std::unique_ptr<GCCITTTwoDDecoder> mTwoD;
    std::unique_ptr<GMemoryTIFF> mTiff;
    bool mEnded = false;
    bool mRowsBetweenEOLs = false;
    uint32_t mRow = 0;
    uint32_t mLastRow = 0;
    std::vector<uint8_t> mCurrent;
    std::vector<uint8_t> mPrevious;
};

#endif // FRAMEWORK_IMAGING_GCCITTDECODE_H
