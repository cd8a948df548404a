// framework/imaging/GJPXLibrary.h - what both JPEG 2000 filters need of the OpenJPEG library.
#ifndef FRAMEWORK_IMAGING_GJPXLIBRARY_H
#define FRAMEWORK_IMAGING_GJPXLIBRARY_H

#include "GFile.h"
#include "GInStream.h"
#include "GOutStream.h"
#include "GSmartPtr.h"

#include <cstdint>
#include <memory>

#include <openjpeg.h>

/// Owners of the library's objects, and the streams and files the filters give it. Exceptions
/// never cross the library's C frames: a stream callback that meets one reports a failure.
struct GJPXLibrary
{
    struct CodecDeleter { void operator()(opj_codec_t* c) const { opj_destroy_codec(c); } };
    struct StreamDeleter { void operator()(opj_stream_t* s) const { opj_stream_destroy(s); } };
    struct ImageDeleter { void operator()(opj_image_t* i) const { opj_image_destroy(i); } };
    using Codec = std::unique_ptr<opj_codec_t, CodecDeleter>;
    using Stream = std::unique_ptr<opj_stream_t, StreamDeleter>;
    using Image = std::unique_ptr<opj_image_t, ImageDeleter>;

    /// A raw code stream codec (J2K) whose messages are dropped.
    static Codec CreateCodec(bool decode);
    /// The library reads the stream, from its first byte, in pieces of 8192 bytes. It must
    /// outlive the library stream.
    static Stream CreateReadStream(GInStream& source);
    /// The library writes onto the stream, whose position `start` is the library's position 0.
    /// The stream must outlive the library stream.
    static Stream CreateWriteStream(GOutStream& target, __int64 start);
    /// A new empty file in the temporary folder (special folder -2), named from the template
    /// ("jpxDecode_XXX"), of the temporary-file type, open for reading and writing. It is
    /// removed when its last holder lets it go, whether or not anything was written.
    static GSmartPtr<GFile> CreateTemporaryFile(const char* leafTemplate);
};

#endif // FRAMEWORK_IMAGING_GJPXLIBRARY_H
