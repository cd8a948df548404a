// framework/imaging/GDCTDecode.cpp
#include "GDCTDecode.h"

#include "GDCTErrorManager.h"
#include "GException.h"
#include "GImageLimits.h"
#include "GMessageIDs.h"

#include <climits>
#include <cstring>
#include <memory>

namespace {

/// The library's fast Huffman decoder runs only while a few KB of input are on offer (3 KB for
/// 4:2:0 colour); smaller pieces would keep it on the slow path for the whole image.
const int32_t cInputChunk = 65536;
/// The most rows handed to the library in one call; it gives back at most one row group.
const int32_t cRowsPerCall = 16;
const __int64 cDropChunk = 1048576;
/// Beyond the samples themselves: the library's tables, row groups and Huffman state.
const uint64_t cLibraryOverhead = 64u << 20;

/// The most the library may allocate: a progressive image keeps a 2-byte coefficient for each
/// sample of the whole image, more than that is refused rather than spilled to a backing store.
long MemoryLimit()
{
    const uint64_t samples = GImageLimits::GetSampleLimit();
    const uint64_t cap = static_cast<uint64_t>(LONG_MAX);
    if (samples > (cap - cLibraryOverhead) / 2) return LONG_MAX;
    return static_cast<long>(2 * samples + cLibraryOverhead);
}

} // namespace

bool GDCTDecode::sEnoughData = true;

struct GDCTDecode::Library
{
    /// The source manager's record, followed by the filter it pulls for.
    struct Source
    {
        jpeg_source_mgr library;
        GDCTDecode* filter;
    };

    jpeg_decompress_struct decompressor;
    GDCTErrorManager error;
    Source source;
};

GDCTDecode::GDCTDecode(GInStream& source, GDCTEnums::ColorTransform transform)
    : mSource(&source), mOwnsSource(false), mTransform(transform)
{
}

GDCTDecode::GDCTDecode(GInStream* source, GDCTEnums::ColorTransform transform)
    : mSource(source), mOwnsSource(true), mTransform(transform)
{
}

GDCTDecode::~GDCTDecode()
{
    Release();
    if (mOwnsSource) delete mSource;
}

GInStream* GDCTDecode::CreateClone() const
{
    GInStream* source = mSource->CreateClone();
    if (!source) return nullptr;
    source->Reset();
    std::unique_ptr<GDCTDecode> clone(new GDCTDecode(source, mTransform));
    if (mStarted) {
        clone->Initialize();
        GBuffer dropped;
        __int64 left = mDelivered;
        while (left > 0) {
            const int32_t got = clone->Read(dropped, static_cast<int32_t>(left < cDropChunk ? left : cDropChunk));
            if (got <= 0) break;
            left -= got;
        }
    }
    return clone.release();
}

bool GDCTDecode::FillInput()
{
    jpeg_source_mgr& manager = mLibrary->source.library;
    try {
        if (mSource->Read(mInput, cInputChunk) <= 0) {
            // The library wants more than there is: the image is incomplete, and is refused
            // rather than padded out to its full size.
            sEnoughData = false;
            return false;
        }
    } catch (...) {
        mLibrary->error.pending = std::current_exception();
        return false;
    }
    manager.next_input_byte = mInput.GetRawData();
    manager.bytes_in_buffer = static_cast<size_t>(mInput.GetLength());
    return true;
}

int GDCTDecode::FillInputBuffer(jpeg_decompress_struct* info)
{
    auto* source = reinterpret_cast<Library::Source*>(info->src);
    if (!source->filter->FillInput()) GDCTErrorManager::Fail(reinterpret_cast<j_common_ptr>(info));
    return TRUE;
}

void GDCTDecode::SkipInputData(jpeg_decompress_struct* info, long count)
{
    if (count <= 0) return;
    jpeg_source_mgr* source = info->src;
    while (count > static_cast<long>(source->bytes_in_buffer)) {
        count -= static_cast<long>(source->bytes_in_buffer);
        FillInputBuffer(info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<size_t>(count);
}

void GDCTDecode::Initialize()
{
    mStarted = true;
    mLibrary = new Library();
    Library& library = *mLibrary;
    jpeg_decompress_struct& info = library.decompressor;
    info.err = library.error.Install();
    library.source.filter = this;
    jpeg_source_mgr& source = library.source.library;
    source.init_source = [](j_decompress_ptr) {};
    source.term_source = [](j_decompress_ptr) {};
    source.resync_to_restart = jpeg_resync_to_restart;
    source.fill_input_buffer = FillInputBuffer;
    source.skip_input_data = SkipInputData;
    source.next_input_byte = nullptr;
    source.bytes_in_buffer = 0;
    const GDCTEnums::ColorTransform transform = mTransform;
    const bool started = library.error.Run([&info, &source, transform] {
        jpeg_create_decompress(&info);
        info.mem->max_memory_to_use = MemoryLimit();
        info.src = &source;
        jpeg_read_header(&info, TRUE);
        // Checked before the library allocates anything the size of the image.
        if (!GImageLimits::Allows(info.image_width, info.image_height, static_cast<uint64_t>(info.num_components)))
            GDCTErrorManager::Fail(reinterpret_cast<j_common_ptr>(&info));
        if (!info.saw_Adobe_marker) {
            int32_t t = transform;
            if (t == GDCTEnums::cAutomatic) t = info.num_components == 3 ? GDCTEnums::cTransform : GDCTEnums::cNone;
            if (t == GDCTEnums::cNone) {
                info.jpeg_color_space = JCS_UNKNOWN;
                info.out_color_space = JCS_UNKNOWN;
            } else if (t == GDCTEnums::cTransform) {
                if (info.num_components == 3) {
                    info.jpeg_color_space = JCS_YCbCr;
                    info.out_color_space = JCS_RGB;
                } else if (info.num_components == 4) {
                    info.jpeg_color_space = JCS_YCCK;
                    info.out_color_space = JCS_CMYK;
                } else {
                    info.jpeg_color_space = JCS_UNKNOWN;
                    info.out_color_space = JCS_UNKNOWN;
                }
            }
        }
        jpeg_start_decompress(&info);
    });
    if (!started) Abandon();
    mRowBytes = static_cast<int32_t>(info.output_width) * info.output_components;
    mRow.SetRowBytes(mRowBytes);
}

void GDCTDecode::Release()
{
    if (!mLibrary) return;
    jpeg_decompress_struct& info = mLibrary->decompressor;
    // A failure while finishing changes nothing for rows that were all handed out already.
    if (info.output_scanline >= info.output_height)
        mLibrary->error.Run([&info] { jpeg_finish_decompress(&info); });
    jpeg_destroy_decompress(&info);
    delete mLibrary;
    mLibrary = nullptr;
}

void GDCTDecode::Abandon()
{
    const std::exception_ptr kept = mLibrary->error.pending;
    jpeg_destroy_decompress(&mLibrary->decompressor);
    delete mLibrary;
    mLibrary = nullptr;
    mFailed = true;
    GDCTErrorManager::Throw(kept);
}

int32_t GDCTDecode::DecodeRows(unsigned char* to, int32_t rows)
{
    if (rows > cRowsPerCall) rows = cRowsPerCall;
    JSAMPROW pointers[cRowsPerCall];
    for (int32_t i = 0; i < rows; ++i) pointers[i] = to + static_cast<size_t>(i) * mRowBytes;
    jpeg_decompress_struct& info = mLibrary->decompressor;
    JDIMENSION decoded = 0;
    // The source manager never suspends, so a call that gives no row could only repeat itself.
    if (!mLibrary->error.Run([&] { decoded = jpeg_read_scanlines(&info, pointers, static_cast<JDIMENSION>(rows)); }) ||
        decoded == 0)
        Abandon();
    return static_cast<int32_t>(decoded);
}

int32_t GDCTDecode::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    if (mFailed) throw GSimpleException(GMessageID::cJPEGLibraryFailure);
    if (!mStarted) Initialize();
    if (count <= 0) return -1;
    const jpeg_decompress_struct& info = mLibrary->decompressor;
    const __int64 rowsLeft = static_cast<__int64>(info.output_height) - info.output_scanline;
    const __int64 available = mRow.GetLeft() + rowsLeft * mRowBytes;
    const int32_t size = static_cast<int32_t>(available < count ? available : count);
    if (size <= 0) return -1;
    buffer.SetLength(size);
    unsigned char* out = buffer.GetWritePtr();
    int32_t filled = mRow.Take(out, size);
    // Whole rows go straight into the caller's buffer; only a row cut by the count goes through
    // the row buffer, whose rest waits for the next Read.
    while (size - filled >= mRowBytes) filled += mRowBytes * DecodeRows(out + filled, (size - filled) / mRowBytes);
    if (filled < size) {
        DecodeRows(mRow.GetRow(), 1);
        mRow.Cut(out + filled, size - filled);
        filled = size;
    }
    mDelivered += filled;
    return filled;
}

void GDCTDecode::Reset()
{
    Release();
    mSource->Reset();
    mStarted = false;
    mFailed = false;
    mInput.Clear();
    mRow.Clear();
    mDelivered = 0;
}
