// framework/imaging/GDCTEncode.cpp
#include "GDCTEncode.h"

#include "GDCTErrorManager.h"
#include "GException.h"
#include "GMessageIDs.h"

namespace {

// Pulls raw rows from a source stream and delivers them as JPEG bytes, driving the library only as
// far as each Read demands. The first Read sets up the compressor; then ReadRow feeds one scanline
// at a time, the destination callbacks move bytes from mChunk to mPending, and Read hands those
// on, keeping any surplus in mPending for the next call. Setup, scanline and finish calls go
// through the error manager's Run, and a false result leads to Abandon, which frees the library
// state and throws.
const int32_t cChunk = 1024;
const int32_t cHighestQuality = 95;

int32_t ClampQuality(int32_t quality)
{
    if (quality < 0) return 0;
    return quality > cHighestQuality ? cHighestQuality : quality;
}

} // namespace

// Must stay at one address while encoding, because the compressor holds pointers to the error
// manager and the destination inside the same object.
struct GDCTEncode::Library
{
    /// The destination manager's record, followed by the filter's buffers it fills.
    struct Destination
    {
        // Must stay the first member: the callbacks cast info->dest, a pointer to this record,
        // back to the whole Destination.
        jpeg_destination_mgr library;
        GBuffer* chunk;
        GBuffer* pending;
        GDCTErrorManager* error;
    };

    jpeg_compress_struct compressor;
    GDCTErrorManager error;
    Destination destination;

    static void InitDestination(j_compress_ptr info);
    static boolean EmptyOutputBuffer(j_compress_ptr info);
    static void TermDestination(j_compress_ptr info);
    /// Appends n bytes of the chunk to pending; an exception is kept and the library call left.
    static void Flush(j_compress_ptr info, int32_t n);
};

void GDCTEncode::Library::InitDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    try {
        destination->chunk->SetLength(cChunk);
    } catch (...) {
        destination->error->pending = std::current_exception();
        GDCTErrorManager::Fail(reinterpret_cast<j_common_ptr>(info));
    }
    destination->library.next_output_byte = destination->chunk->GetWritePtr();
    destination->library.free_in_buffer = cChunk;
}

void GDCTEncode::Library::Flush(j_compress_ptr info, int32_t n)
{
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    bool appended = true;
    try {
        destination->pending->AppendByteArray(destination->chunk->GetRawData(), n);
    } catch (...) {
        destination->error->pending = std::current_exception();
        appended = false;
    }
    // The jump waits until the catch block has closed, since a longjmp out of a handler would skip
    // the end of the exception's handling.
    if (!appended) GDCTErrorManager::Fail(reinterpret_cast<j_common_ptr>(info));
}

boolean GDCTEncode::Library::EmptyOutputBuffer(j_compress_ptr info)
{
    // The library calls this when the chunk is full, so all 1024 bytes go, whatever free_in_buffer
    // says; the chunk is then reused from its start.
    Flush(info, cChunk);
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    destination->library.next_output_byte = destination->chunk->GetWritePtr();
    destination->library.free_in_buffer = cChunk;
    return TRUE;
}

void GDCTEncode::Library::TermDestination(j_compress_ptr info)
{
    // Only the used part of the last chunk is appended: with 1000 bytes free, 24 go out.
    Flush(info, cChunk - static_cast<int32_t>(info->dest->free_in_buffer));
}

GDCTEncode::GDCTEncode(GInStream& source, int32_t width, int32_t height, int32_t components,
                       GDCTEnums::ColorTransform transform, int32_t quality)
    : mSource(&source), mOwnsSource(false), mWidth(width), mHeight(height), mComponents(components),
      mTransform(transform), mQuality(ClampQuality(quality))
{
}

GDCTEncode::GDCTEncode(GInStream* source, int32_t width, int32_t height, int32_t components,
                       GDCTEnums::ColorTransform transform, int32_t quality)
    : GDCTEncode(*source, width, height, components, transform, quality)
{
    mOwnsSource = true;
}

GDCTEncode::~GDCTEncode()
{
    Release();
    if (mOwnsSource) delete mSource;
}

GInStream* GDCTEncode::CreateClone() const
{
    return nullptr;
}

void GDCTEncode::Reset() {}

void GDCTEncode::Release()
{
    if (!mLibrary) return;
    jpeg_destroy_compress(&mLibrary->compressor);
    delete mLibrary;
    mLibrary = nullptr;
}

void GDCTEncode::Abandon()
{
    // Copied out first, because Release deletes the object that holds it.
    const std::exception_ptr kept = mLibrary->error.pending;
    Release();
    mFailed = true;
    GDCTErrorManager::Throw(kept);
}

void GDCTEncode::Initialize()
{
    mStarted = true;
    // The parentheses zero the library's C records, so Release can destroy the compressor even
    // when its creation failed.
    mLibrary = new Library();
    Library& library = *mLibrary;
    jpeg_compress_struct& info = library.compressor;
    info.err = library.error.Install();
    Library::Destination& destination = library.destination;
    destination.library.init_destination = Library::InitDestination;
    destination.library.empty_output_buffer = Library::EmptyOutputBuffer;
    destination.library.term_destination = Library::TermDestination;
    destination.chunk = &mChunk;
    destination.pending = &mPending;
    destination.error = &library.error;
    int32_t t = mTransform;
    // Automatic with 4 components becomes cNone, so CMYK samples are coded as they come; 3
    // components take the RGB to YCbCr branch.
    if (t == GDCTEnums::cAutomatic) t = mComponents == 3 ? GDCTEnums::cTransform : GDCTEnums::cNone;
    const int32_t width = mWidth, height = mHeight, components = mComponents, quality = mQuality;
    const bool started = library.error.Run([&info, &destination, t, width, height, components, quality] {
        jpeg_create_compress(&info);
        info.dest = &destination.library;
        info.image_width = static_cast<JDIMENSION>(width);
        info.image_height = static_cast<JDIMENSION>(height);
        info.input_components = components;
        if (t == GDCTEnums::cTransform && components == 3) {
            info.in_color_space = JCS_RGB;
            jpeg_set_defaults(&info);
            jpeg_set_colorspace(&info, JCS_YCbCr);
        } else if (t == GDCTEnums::cTransform && components == 4) {
            info.in_color_space = JCS_CMYK;
            jpeg_set_defaults(&info);
            // Needed after the defaults, which would keep CMYK input as CMYK.
            jpeg_set_colorspace(&info, JCS_YCCK);
        } else if (t == GDCTEnums::cNone || t == GDCTEnums::cTransform) {
            info.in_color_space = JCS_UNKNOWN;
            jpeg_set_defaults(&info);
        } else {
            // The library's own choice: the colour space the component count suggests.
            info.in_color_space = components == 1   ? JCS_GRAYSCALE
                                  : components == 3 ? JCS_RGB
                                  : components == 4 ? JCS_CMYK
                                                    : JCS_UNKNOWN;
            jpeg_set_defaults(&info);
        }
        // Both flags follow the colour space calls, which reset them; set earlier, the YCbCr case
        // would get its JFIF header back.
        info.write_Adobe_marker = TRUE;
        info.write_JFIF_header = FALSE;
        jpeg_set_quality(&info, quality, TRUE);
        jpeg_start_compress(&info, TRUE);
    });
    if (!started) Abandon();
}

void GDCTEncode::ReadRow()
{
    const int32_t rowBytes = mWidth * mComponents;
    mRow.Clear();
    GBuffer piece;
    // The source may return less than asked, so pieces are joined until the row is complete; an
    // end inside a row throws just as one between rows does.
    while (mRow.GetLength() < rowBytes) {
        if (mSource->Read(piece, rowBytes - mRow.GetLength()) <= 0)
            throw GSimpleException(GMessageID::cUnexpectedEndOfData);
        if (mRow.IsEmpty())
            mRow.Swap(piece);
        else
            mRow += piece;
    }
}

int32_t GDCTEncode::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    if (mFailed) throw GSimpleException(GMessageID::cJPEGLibraryFailure);
    if (!mStarted) Initialize();
    buffer.Swap(mPending);
    jpeg_compress_struct& info = mLibrary->compressor;
    while (buffer.GetLength() < count && !mFinished) {
        if (info.next_scanline < info.image_height) {
            ReadRow();
            JSAMPROW row = mRow.GetWritePtr();
            // The count of rows written needs no check: EmptyOutputBuffer returns TRUE or jumps,
            // so the library never suspends with the row unwritten.
            if (!mLibrary->error.Run([&info, &row] { jpeg_write_scanlines(&info, &row, 1); })) Abandon();
        } else {
            // Reached only after the last row; finishing calls TermDestination, which flushes the
            // partly filled chunk before mFinished stops the loop.
            if (!mLibrary->error.Run([&info] { jpeg_finish_compress(&info); })) Abandon();
            mFinished = true;
        }
        buffer += mPending;
        mPending.Clear();
    }
    // Output arrives in chunks of up to 1024 bytes, so a Read of 100 that picks up one full chunk
    // returns 100 and keeps 924 for the next.
    if (buffer.GetLength() > count) {
        buffer.GetSubBuffer(mPending, count, -1);
        buffer.SetLength(count < 0 ? 0 : count);
    }
    return buffer.IsEmpty() ? -1 : buffer.GetLength();
}
