// framework/imaging/GJPXEncode.h - an input filter that encodes image rows as a JPEG 2000 file.
#ifndef FRAMEWORK_IMAGING_GJPXENCODE_H
#define FRAMEWORK_IMAGING_GJPXENCODE_H

#include "GInStream.h"
#include "GJPXEncOptions.h"
#include "GJPXHeaderWriter.h"
#include "GJPXImageInfo.h"
#include "GOutStream.h"
#include "GSmartPtr.h"

#include <cstdint>

struct opj_image;

/// Encodes the image layer's rows (pixels interleaved by component, samples of 1, 2 and 4 bits
/// packed with each row padded to a byte, of 3 and 5 to 8 bits as bytes, of 9 to 16 bits in two
/// bytes, big-endian) as a JP2 file: GJPXHeaderWriter's header for the image description, then the code
/// stream that OpenJPEG makes with the options.
///
/// The options map onto OpenJPEG's parameters: the rates (fractions of the raw size) become
/// compression ratios, "real" mode the irreversible 9/7 wavelet and "int" the reversible 5/3 one,
/// and so on. The guard bits have no counterpart: OpenJPEG always codes 2.
///
/// The first Read encodes into a temporary file ("jpxEncode_" and a number, in the temporary
/// folder) and then hands the file out; the file is removed with the filter, also when encoding
/// fails. A source shorter than the image, a description the library cannot take (no components,
/// depths of 0 or above 16) and options it refuses throw GSimpleException 2462.
class GJPXEncode : public GInStream
{
public:
    /// Borrows the source; nothing is read.
    GJPXEncode(GInStream& source, GSmartPtr<GJPXImageInfo> info, const GJPXEncOptions& options);
    /// Adopts the source; nothing is read.
    GJPXEncode(GInStream* source, GSmartPtr<GJPXImageInfo> info, const GJPXEncOptions& options);
    ~GJPXEncode() override;
    GJPXEncode(const GJPXEncode&) = delete;
    GJPXEncode& operator=(const GJPXEncode&) = delete;

    /// Null: the encoder cannot be cloned.
    GInStream* CreateClone() const override;
    /// Up to count bytes of the JP2 file; -1 at its end.
    int32_t Read(GBuffer& buffer, int32_t count) override;
    /// Back to the first byte of the finished file, which is not encoded again; nothing before
    /// the first Read.
    void Reset() override;

    static void WriteJP2Header(const GJPXImageInfo& info, GOutStream& out) { GJPXHeaderWriter::WriteJP2Header(info, out); }

private:
    void Init();
    /// The library's image of the source's rows; null when the source ends early or the library
    /// cannot hold the image.
    opj_image* CreateImage() const;

    GInStream* mSource;
    bool mOwnsSource;
    bool mStarted = false;
    GSmartPtr<GInStream> mStream;
    GSmartPtr<GJPXImageInfo> mInfo;
    GJPXEncOptions mOptions;
};

#endif // FRAMEWORK_IMAGING_GJPXENCODE_H
