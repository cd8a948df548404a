// framework/imaging/GJPXDecode.h - an input filter that decodes JPEG 2000 (JP2) files.
#ifndef FRAMEWORK_IMAGING_GJPXDECODE_H
#define FRAMEWORK_IMAGING_GJPXDECODE_H

#include "GInStream.h"
#include "GOutStream.h"
#include "GJPXImageInfo.h"
#include "GSmartPtr.h"

#include <cstdint>

/// Decodes a JP2 file into the image layer's rows: pixels interleaved by component, samples of 1,
/// 2 and 4 bits packed with each row padded to a byte, of 3 and 5 to 8 bits as bytes, of 9 to 16
/// bits in two bytes, big-endian. Width, height, component count and depth are the JP2 header's
/// (GetImageInfo); a palette is not applied: its indices come out as they are.
///
/// The first Read decodes the code stream with OpenJPEG into a temporary file ("jpxDecode_" and a
/// number, in the temporary folder) and hands the image out of it; the file is removed with the
/// filter, also when decoding fails. Failures throw GSimpleException: 2452 for a file without
/// the JP2 signature or a code stream, a code stream the library refuses, or one that does not
/// fit the header (another size, subsampled or missing components, another depth, signed
/// samples, an unsupported depth), and for one whose image, largest tile or tile grid exceeds the
/// sample limit (GImageLimits), which is checked before the library reads its header; 2453
/// for boxes cut short; 2460 when the temporary file cannot be written in full.
class GJPXDecode : public GInStream
{
public:
    /// Borrows the source; nothing is read.
    explicit GJPXDecode(GInStream& source);
    /// Adopts the source; nothing is read.
    explicit GJPXDecode(GInStream* source);
    ~GJPXDecode() override;
    GJPXDecode(const GJPXDecode&) = delete;
    GJPXDecode& operator=(const GJPXDecode&) = delete;

    /// Parses the boxes when that has not happened yet.
    GSmartPtr<GJPXImageInfo> GetImageInfo();

    /// Null: the decoder cannot be cloned.
    GInStream* CreateClone() const override;
    /// Up to count bytes of the decoded image; -1 at its end.
    int32_t Read(GBuffer& buffer, int32_t count) override;
    /// Back to the first byte of the decoded image, which is not decoded again.
    void Reset() override;

private:
    void Init();
    /// Decodes the code stream and writes the image, in the output's layout.
    void DecodeInto(GOutStream& out) const;

    GInStream* mSource;
    bool mOwnsSource;
    bool mDescribed = false;
    bool mDecoded = false;
    /// The code stream while the image is not decoded; the reader of the decoded image after.
    GSmartPtr<GInStream> mStream;
    GSmartPtr<GJPXImageInfo> mInfo;
};

#endif // FRAMEWORK_IMAGING_GJPXDECODE_H
