// framework/imaging/GCCITTEncode.h - the CCITT Group 3 and Group 4 fax encode filter.
#ifndef FRAMEWORK_IMAGING_GCCITTENCODE_H
#define FRAMEWORK_IMAGING_GCCITTENCODE_H

#include "GBuffer.h"
#include "GCCITTParams.h"
#include "GInStream.h"

#include <cstdint>

/// Encodes rows of bits from its source into CCITT fax data (Group 3 one- or two-dimensional,
/// Group 4) of the PDF CCITTFaxDecode filter's parameters, through libtiff's fax codecs writing a
/// TIFF in memory whose strips are the data. The whole image is encoded at the first Read. With
/// Rows given, a source shorter than Rows rows throws GSimpleException 2453; with Rows 0 the
/// rows end at the first short one. Two-dimensional Group 3 data always carries end-of-line
/// codes; byte-aligned Group 4 rows, which libtiff cannot make, and the library's errors throw
/// 2458. Never copied: CreateClone gives null.
class GCCITTEncode : public GInStream
{
public:
    /// Borrows the source; nothing is read yet.
    GCCITTEncode(GInStream& source, int32_t K, bool EndOfLine, bool EncodedByteAlign, int32_t Columns,
                 int32_t Rows, bool EndOfBlock, bool BlackIs1, int32_t DamagedRowsBeforeError);
    /// Adopts the source; nothing is read yet.
    GCCITTEncode(GInStream* source, int32_t K, bool EndOfLine, bool EncodedByteAlign, int32_t Columns,
                 int32_t Rows, bool EndOfBlock, bool BlackIs1, int32_t DamagedRowsBeforeError);
    ~GCCITTEncode() override;
    GCCITTEncode(const GCCITTEncode&) = delete;
    GCCITTEncode& operator=(const GCCITTEncode&) = delete;

    GInStream* CreateClone() const override { return nullptr; }
    /// Up to count bytes of the encoded data; 0 for a count of 0 or less (nothing is encoded
    /// then), -1 once it is all delivered.
    int32_t Read(GBuffer& buffer, int32_t count) override;
    /// Back to the first byte of the encoded data, which is not made again.
    void Reset() override;

    const GCCITTParams& GetParams() const { return mParams; }

private:
    void InitAndEncode();
    bool ReadRow(GBuffer& row);

    GInStream* mSource;
    bool mOwner;
    GCCITTParams mParams;
    bool mEncoded = false;
    GBuffer mOutput;
    int32_t mPosition = 0;
};

#endif // FRAMEWORK_IMAGING_GCCITTENCODE_H
