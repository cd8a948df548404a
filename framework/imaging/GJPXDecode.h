// framework/imaging/GJPXDecode.h - an input filter that decodes JPEG 2000 (JP2) files.
#ifndef FRAMEWORK_IMAGING_GJPXDECODE_H
#define FRAMEWORK_IMAGING_GJPXDECODE_H

#include "GImageRowRemainder.h"
#include "GInStream.h"
#include "GJPXImageInfo.h"
#include "GSmartPtr.h"

#include <cstdint>
#include <memory>

/// Decodes a JP2 file into the image layer's rows: pixels interleaved by component, samples of 1,
/// 2 and 4 bits packed with each row padded to a byte, of 3 and 5 to 8 bits as bytes, of 9 to 16
/// bits in two bytes, big-endian. Width, height, component count and depth are the JP2 header's
/// (GetImageInfo); a palette is not applied: its indices come out as they are.
///
/// The first Read decodes the code stream with OpenJPEG, which reads it through callbacks over
/// the source, and the rows are then made from the decoded image as they are read; nothing goes
/// through a file. Failures throw GSimpleException: 2452 for a file without
/// the JP2 signature or a code stream, a code stream the library refuses, or one that does not
/// fit the header (another size, subsampled or missing components, another depth, signed
/// samples, an unsupported depth), and for one whose image, largest tile or tile grid exceeds the
/// sample limit (GImageLimits), which is checked before the library reads its header; 2453
/// for boxes cut short.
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
    /// The library's decoded image.
    struct Image;

    void Init();
    /// Decodes the code stream into mImage, checked against the header.
    void Decode();
    /// Row y of the decoded image in the output layout, mRowBytes bytes at `to`.
    void ConvertRow(uint32_t y, unsigned char* to);

    GInStream* mSource;
    bool mOwnsSource;
    bool mDescribed = false;
    bool mDecoded = false;
    /// The code stream until the image is decoded.
    GSmartPtr<GInStream> mStream;
    GSmartPtr<GJPXImageInfo> mInfo;
    std::unique_ptr<Image> mImage;
    int32_t mRowBytes = 0;
    uint32_t mNextRow = 0;
    /// The row cut by the last Read.
    GImageRowRemainder mRow;
    GBuffer mSamples;
    GBuffer mPacked;
};

#endif // FRAMEWORK_IMAGING_GJPXDECODE_H
