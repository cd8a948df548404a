// framework/imaging/GDCTEncode.h - an input filter that encodes raw samples as baseline JPEG.
#ifndef FRAMEWORK_IMAGING_GDCTENCODE_H
#define FRAMEWORK_IMAGING_GDCTENCODE_H

#include "GBuffer.h"
#include "GDCTEnums.h"
#include "GInStream.h"

#include <cstdint>

/// Encodes rows of 8-bit samples interleaved by pixel (components x width bytes, unpadded) as a
/// baseline JPEG stream with an Adobe marker and no JFIF header. With a colour transform, RGB is
/// stored as YCbCr and CMYK as YCCK; without one the samples are coded as they come. Any other
/// transform value takes the library's default colour space for the component count.
///
/// The library is set up at the first Read; each Read pulls only the rows it needs. A source that
/// ends before the last row throws GSimpleException 2453, a library error (a size or component
/// count it refuses) 2456; after a library error Read throws 2456 again.
class GDCTEncode : public GInStream
{
public:
    /// Borrows the source. The quality is clamped to 0 to 95 (0 is the library's lowest).
    GDCTEncode(GInStream& source, int32_t width, int32_t height, int32_t components,
               GDCTEnums::ColorTransform transform, int32_t quality);
    /// Adopts the source.
    GDCTEncode(GInStream* source, int32_t width, int32_t height, int32_t components,
               GDCTEnums::ColorTransform transform, int32_t quality);
    ~GDCTEncode() override;
    GDCTEncode(const GDCTEncode&) = delete;
    GDCTEncode& operator=(const GDCTEncode&) = delete;

    /// Null: the encoder cannot be cloned.
    GInStream* CreateClone() const override;
    /// Up to count bytes of the JPEG stream; -1 when nothing is left.
    int32_t Read(GBuffer& buffer, int32_t count) override;
    /// Does nothing: the stream is made once.
    void Reset() override;

private:
    struct Library;

    void Initialize();
    void Release();
    [[noreturn]] void Abandon();
    /// Reads exactly one row of samples into mRow.
    void ReadRow();

    GInStream* mSource;
    bool mOwnsSource;
    int32_t mWidth;
    int32_t mHeight;
    int32_t mComponents;
    GDCTEnums::ColorTransform mTransform;
    int32_t mQuality;
    bool mStarted = false;
    bool mFinished = false;
    bool mFailed = false;
    GBuffer mChunk;
    GBuffer mPending;
    GBuffer mRow;
    Library* mLibrary = nullptr;
};

#endif // FRAMEWORK_IMAGING_GDCTENCODE_H
