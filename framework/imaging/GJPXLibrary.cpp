// framework/imaging/GJPXLibrary.cpp
#include "GJPXLibrary.h"

#include "GBuffer.h"
#include "GFileSystem.h"
#include "GFileType.h"
#include "GPathName.h"

#include <cstring>

namespace {

// Connects OpenJPEG to the framework's streams and files. The library pulls bytes through
// ReadSource or pushes them through WriteTargetBytes, and moves about with the skip and seek
// callbacks. Each callback gets its ReadTarget or WriteTarget as the user data pointer; the
// library stream owns that record and deletes it when destroyed, but the framework stream inside
// is only borrowed.
const OPJ_SIZE_T cLibraryPiece = 8192;
const int32_t cTemporaryFileType = 9;
const int32_t cTemporaryFolder = -2;

void DropMessage(const char*, void*) {}

/// What the library's read callbacks work on.
struct ReadTarget
{
    GInStream* source;
    GBuffer piece;
};

OPJ_SIZE_T ReadSource(void* buffer, OPJ_SIZE_T bytes, void* data)
{
    auto* target = static_cast<ReadTarget*>(data);
    try {
        // Read counts in signed 32-bit numbers, so a larger request is cut to 0x40000000 bytes. A
        // short read is allowed, as the library asks again for the rest.
        const int32_t want = bytes > 0x40000000u ? 0x40000000 : static_cast<int32_t>(bytes);
        const int32_t got = target->source->Read(target->piece, want);
        // The library takes -1 for the end of the data, so the end and a failure look alike to it.
        if (got <= 0) return static_cast<OPJ_SIZE_T>(-1);
        std::memcpy(buffer, target->piece.GetRawData(), static_cast<size_t>(got));
        return static_cast<OPJ_SIZE_T>(got);
    } catch (...) {
        return static_cast<OPJ_SIZE_T>(-1);
    }
}

OPJ_OFF_T SkipSource(OPJ_OFF_T bytes, void* data)
{
    if (bytes < 0) return -1;
    try {
        return static_cast<OPJ_OFF_T>(static_cast<ReadTarget*>(data)->source->Skip(bytes));
    } catch (...) {
        return -1;
    }
}

OPJ_BOOL SeekSource(OPJ_OFF_T position, void* data)
{
    try {
        GInStream* source = static_cast<ReadTarget*>(data)->source;
        // Skip counts from the current position, so the source is rewound first. A source shorter
        // than the wanted position fails the seek.
        source->Reset();
        return source->Skip(position) == position ? OPJ_TRUE : OPJ_FALSE;
    } catch (...) {
        return OPJ_FALSE;
    }
}

struct WriteTarget
{
    GOutStream* target;
    __int64 start;
    GBuffer piece;
};

OPJ_SIZE_T WriteTargetBytes(void* buffer, OPJ_SIZE_T bytes, void* data)
{
    auto* target = static_cast<WriteTarget*>(data);
    try {
        target->piece.Set(static_cast<const unsigned char*>(buffer), static_cast<int32_t>(bytes));
        return static_cast<OPJ_SIZE_T>(target->target->Write(target->piece));
    } catch (...) {
        return static_cast<OPJ_SIZE_T>(-1);
    }
}

OPJ_OFF_T SkipTarget(OPJ_OFF_T bytes, void* data)
{
    try {
        return static_cast<OPJ_OFF_T>(static_cast<WriteTarget*>(data)->target->Skip(bytes));
    } catch (...) {
        return -1;
    }
}

OPJ_BOOL SeekTarget(OPJ_OFF_T position, void* data)
{
    auto* target = static_cast<WriteTarget*>(data);
    try {
        target->target->Reset();
        // With a start of 100, the library's position 20 is byte 120 of the target, so a seek to 0
        // does not land on what was written before the code stream.
        const __int64 to = target->start + position;
        return target->target->Skip(to) == to ? OPJ_TRUE : OPJ_FALSE;
    } catch (...) {
        return OPJ_FALSE;
    }
}

} // namespace

GJPXLibrary::Codec GJPXLibrary::CreateCodec(bool decode)
{
    // The J2K format carries no JP2 boxes; GJPXParser and GJPXHeaderWriter deal with those. The
    // result is null when the library cannot make the codec, so callers must test it.
    Codec codec(decode ? opj_create_decompress(OPJ_CODEC_J2K) : opj_create_compress(OPJ_CODEC_J2K));
    if (codec) {
        opj_set_info_handler(codec.get(), DropMessage, nullptr);
        opj_set_warning_handler(codec.get(), DropMessage, nullptr);
        opj_set_error_handler(codec.get(), DropMessage, nullptr);
    }
    return codec;
}

GJPXLibrary::Stream GJPXLibrary::CreateReadStream(GInStream& source)
{
    // The length lets the library see a code stream that ends early.
    source.Reset();
    // Skipping as far as possible returns how many bytes there were, which is the length. The
    // second Reset then puts the library at the first byte.
    const __int64 length = source.Skip(0x7FFFFFFFFFFFFFFFll);
    source.Reset();
    Stream stream(opj_stream_create(cLibraryPiece, OPJ_TRUE));
    // Tested before the target is allocated, since without a stream nothing would delete it.
    if (!stream) return stream;
    auto* target = new ReadTarget{&source, GBuffer()};
    opj_stream_set_user_data(stream.get(), target, [](void* data) { delete static_cast<ReadTarget*>(data); });
    opj_stream_set_user_data_length(stream.get(), static_cast<OPJ_UINT64>(length));
    opj_stream_set_read_function(stream.get(), ReadSource);
    opj_stream_set_skip_function(stream.get(), SkipSource);
    opj_stream_set_seek_function(stream.get(), SeekSource);
    return stream;
}

GJPXLibrary::Stream GJPXLibrary::CreateWriteStream(GOutStream& target, __int64 start)
{
    Stream stream(opj_stream_create(cLibraryPiece, OPJ_FALSE));
    // As for reading, the record is made only once there is a stream to own it.
    if (!stream) return stream;
    auto* data = new WriteTarget{&target, start, GBuffer()};
    opj_stream_set_user_data(stream.get(), data, [](void* d) { delete static_cast<WriteTarget*>(d); });
    opj_stream_set_write_function(stream.get(), WriteTargetBytes);
    opj_stream_set_skip_function(stream.get(), SkipTarget);
    opj_stream_set_seek_function(stream.get(), SeekTarget);
    return stream;
}

GSmartPtr<GFile> GJPXLibrary::CreateTemporaryFile(const char* leafTemplate)
{
    GPathName path;
    GFileSystem::CreateUniqueFile(GFileSystem::GetSpecialPath(cTemporaryFolder) / GPathName(leafTemplate), path,
                                  GFileType::GetFromUserID(cTemporaryFileType));
    // Held from here on, so that a failure anywhere later still removes the file.
    GSmartPtr<GFile> file(new GFile(path, true));
    file->Open(PWin32FileImp::cModeRead | PWin32FileImp::cModeWrite | PWin32FileImp::cModeOpenAlways);
    return file;
}
