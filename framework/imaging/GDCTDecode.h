// framework/imaging/GDCTDecode.h - an input filter that decodes JPEG (DCT) data.
#ifndef FRAMEWORK_IMAGING_GDCTDECODE_H
#define FRAMEWORK_IMAGING_GDCTDECODE_H

#include "GBuffer.h"
#include "GDCTEnums.h"
#include "GImageRowRemainder.h"
#include "GInStream.h"

#include <cstdint>

/// Decodes the JPEG stream of its source into rows of 8-bit samples interleaved by pixel, rows
/// unpadded (components x width bytes). The library is set up at the first Read, which reads the
/// header; the source is pulled 64 KB at a time, only as far as the decoded rows need.
///
/// Without an Adobe marker the colour transform decides the colour spaces: with a transform,
/// 3 components go from YCbCr to RGB and 4 from YCCK to CMYK; without one the samples come out as
/// stored. An Adobe marker overrides it: the library's own choice stands (Adobe CMYK comes out
/// inverted, as stored). Any other transform value keeps the library's choice too.
///
/// A stream that ends before the library is satisfied throws GSimpleException 2456 and sets
/// sEnoughData to false: the missing rows are not made up. So does an image whose declared
/// width x height x components exceeds the sample limit (GImageLimits), checked at the header,
/// and one whose decoding would need more memory than the limit implies (a progressive image
/// keeps two bytes for each of its samples). Errors of the library throw 2456, and an exception
/// of the source passes through; after either, Read throws 2456 until Reset.
class GDCTDecode : public GInStream
{
public:
    /// Borrows the source; nothing is read yet.
    GDCTDecode(GInStream& source, GDCTEnums::ColorTransform transform);
    /// Adopts the source; nothing is read yet.
    GDCTDecode(GInStream* source, GDCTEnums::ColorTransform transform);
    ~GDCTDecode() override;
    GDCTDecode(const GDCTDecode&) = delete;
    GDCTDecode& operator=(const GDCTDecode&) = delete;

    /// A decoder over a reset clone of the source that stands where this one does (it decodes and
    /// drops what this one delivered); null when the source cannot be cloned.
    GInStream* CreateClone() const override;
    /// Up to count decoded bytes, or -1 once every row has been handed out.
    int32_t Read(GBuffer& buffer, int32_t count) override;
    /// Back to the state after construction; the source is reset too.
    void Reset() override;

    /// Set to false by every decoder whose source ran dry before the library was satisfied, and
    /// never set back: a caller sets it to true before decoding and tests it afterwards. One
    /// flag for the process, so it tells something only while one decoder runs at a time.
    static bool sEnoughData;

private:
    struct Library;

    void Initialize();
    /// Gives the library's records back, finishing an image whose rows were all decoded.
    void Release();
    /// After a failed library call: destroys the library's state and throws.
    [[noreturn]] void Abandon();
    /// Decodes up to `rows` rows into consecutive rows at `to`; the number decoded.
    int32_t DecodeRows(unsigned char* to, int32_t rows);
    /// The source manager's refill; false when the source threw (the exception is kept).
    bool FillInput();
    static int FillInputBuffer(struct jpeg_decompress_struct* info);
    static void SkipInputData(struct jpeg_decompress_struct* info, long count);

    GInStream* mSource;
    bool mOwnsSource;
    GDCTEnums::ColorTransform mTransform;
    bool mStarted = false;
    bool mFailed = false;
    GBuffer mInput;
    int32_t mRowBytes = 0;
    GImageRowRemainder mRow;
    __int64 mDelivered = 0;
    Library* mLibrary = nullptr;
};

#endif // FRAMEWORK_IMAGING_GDCTDECODE_H
