// framework/imaging/GJPXParser.h - the walk over the boxes of a JP2 file.
#ifndef FRAMEWORK_IMAGING_GJPXPARSER_H
#define FRAMEWORK_IMAGING_GJPXPARSER_H

#include "GJPXBoxReader.h"
#include "GJPXImageInfo.h"

#include <cstdint>

/// Parses a JP2 file (with the JPX brands) at construction: the image description from the JP2
/// header box and the code stream of the last contiguous code stream box.
///
/// Only the signature box decides validity. An unsupported header (a bits-per-component box, an
/// image header of the wrong size or compression type, a palette of more than 256 entries or of
/// other depths than the image) or a file type without a JP2 or JPX baseline brand stops the
/// walk: what was parsed stays, and a code stream after the header is never read. Boxes that are
/// shorter than they claim throw GSimpleException 2453 (see GJPXBoxReader).
class GJPXParser : public GJPXBoxReader
{
public:
    /// Borrows the source and reads it; the code stream found (null when none) replaces what
    /// codestream held. The code stream is a memory stream of its own.
    GJPXParser(GInStream& source, GSmartPtr<GInStream>& codestream);

    /// False when the file does not begin with a JP2 signature box.
    bool IsValid() const { return mValid; }
    GSmartPtr<GJPXImageInfo> GetImageInfo() const { return mInfo; }

private:
    void Init();
    bool ParseSignatureBox();
    bool ParseBox(uint32_t type);
    bool ParseProfileBox();
    bool ParseJP2HeaderBox();
    bool ParseImageHeaderBox();
    bool ParseColourSpecBox();
    bool ParsePaletteBox();
    bool ParseCompMappingBox();
    bool ParseChannelDefBox();
    bool ParseResolutionBox();
    bool ParseContCodestreamBox();

    bool mValid = false;
    GSmartPtr<GJPXImageInfo> mInfo;
    GSmartPtr<GInStream> mCodestream;
};

#endif // FRAMEWORK_IMAGING_GJPXPARSER_H
