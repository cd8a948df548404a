// framework/imaging/GJPXHeaderWriter.h - the boxes of a JP2 file before its code stream.
#ifndef FRAMEWORK_IMAGING_GJPXHEADERWRITER_H
#define FRAMEWORK_IMAGING_GJPXHEADERWRITER_H

#include "GJPXImageInfo.h"
#include "GOutStream.h"

/// Writes the JP2 header that the JPEG 2000 encoder puts before its code stream.
class GJPXHeaderWriter
{
public:
    /// Writes, one Write each: the signature box; the file type box (brand "jp2 ", compatible
    /// with "jp2 ", "jpxb" and "jpx "); the reader requirements box; the JP2 header box with the
    /// image header, the colour specifications, and the palette, component mapping and channel
    /// definitions when the image has them (never a resolution box); and the header of a code
    /// stream box that runs to the end of the file. An image without a colour-specification table
    /// gets grey, sRGB or CMYK by its component count (a vendor box for other counts); one with an
    /// empty table gets no colour specification at all.
    static void WriteJP2Header(const GJPXImageInfo& info, GOutStream& out);
};

#endif // FRAMEWORK_IMAGING_GJPXHEADERWRITER_H
