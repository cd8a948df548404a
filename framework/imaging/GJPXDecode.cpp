// framework/imaging/GJPXDecode.cpp
#include "GJPXDecode.h"

#include "GAllocator.h"
#include "GException.h"
#include "GFileInStream.h"
#include "GFileOutStream.h"
#include "GImageRowFilter.h"
#include "GJPXLibrary.h"
#include "GJPXParser.h"
#include "GMessageIDs.h"

namespace {

/// Rows are written in pieces of about this many bytes.
const int32_t cWritePiece = 65536;

} // namespace

GJPXDecode::GJPXDecode(GInStream& source) : mSource(&source), mOwnsSource(false) {}

GJPXDecode::GJPXDecode(GInStream* source) : mSource(source), mOwnsSource(true) {}

GJPXDecode::~GJPXDecode()
{
    if (mOwnsSource) delete mSource;
    mInfo = nullptr;
    mStream = nullptr;  // the last reader of the temporary file removes it
    GAllocator::GetInstance().ReleaseFreeLists(-1);
}

GInStream* GJPXDecode::CreateClone() const
{
    return nullptr;
}

GSmartPtr<GJPXImageInfo> GJPXDecode::GetImageInfo()
{
    if (mDescribed) return mInfo;
    GJPXParser parser(*mSource, mStream);
    if (!parser.IsValid()) throw GSimpleException(GMessageID::cInvalidDataToDecode);
    mInfo = parser.GetImageInfo();
    mDescribed = true;
    return mInfo;
}

void GJPXDecode::DecodeInto(GOutStream& out) const
{
    const GJPXImageInfo& info = *mInfo;
    const int32_t bits = info.mBitsPerComponent;
    // Varying depths, and depths past what the rows carry, are not supported.
    if (bits < 1 || bits > 16 || info.mComponents == 0 || info.mWidth == 0 || info.mHeight == 0)
        throw GSimpleException(GMessageID::cInvalidDataToDecode);

    // OpenJPEG accepts a tile-part count (TNsot) one too small by itself, so one attempt
    // decides: there is no second way to read the code stream.
    GJPXLibrary::Codec codec = GJPXLibrary::CreateCodec(true);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    GJPXLibrary::Stream stream = GJPXLibrary::CreateReadStream(*mStream);
    if (!codec || !stream || !opj_setup_decoder(codec.get(), &parameters))
        throw GSimpleException(GMessageID::cInvalidDataToDecode);
    opj_image_t* header = nullptr;
    const bool read = opj_read_header(stream.get(), codec.get(), &header);
    GJPXLibrary::Image image(header);
    if (!read || !image || image->numcomps < info.mComponents) throw GSimpleException(GMessageID::cInvalidDataToDecode);
    // The header's size holds for every component: a subsampled or differently sized one would
    // be read past its end. Checked before decoding, so a forged size costs no memory.
    for (uint32_t c = 0; c < info.mComponents; ++c)
        if (image->comps[c].w != info.mWidth || image->comps[c].h != info.mHeight)
            throw GSimpleException(GMessageID::cInvalidDataToDecode);
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
        throw GSimpleException(GMessageID::cInvalidDataToDecode);
    for (uint32_t c = 0; c < info.mComponents; ++c)
        if (!image->comps[c].data) throw GSimpleException(GMessageID::cInvalidDataToDecode);

    const int32_t width = static_cast<int32_t>(info.mWidth);
    const int32_t components = info.mComponents;
    const int32_t samplesPerRow = width * components;
    GBuffer samples, piece;
    samples.SetLength(bits > 8 ? 2 * samplesPerRow : samplesPerRow);
    for (uint32_t y = 0; y < info.mHeight; ++y) {
        unsigned char* to = samples.GetWritePtr();
        for (int32_t x = 0; x < width; ++x) {
            const size_t at = static_cast<size_t>(y) * info.mWidth + static_cast<size_t>(x);
            for (int32_t c = 0; c < components; ++c) {
                const uint32_t value = static_cast<uint32_t>(image->comps[c].data[at]);
                if (bits > 8) *to++ = static_cast<unsigned char>(value >> 8);
                *to++ = static_cast<unsigned char>(value);
            }
        }
        // The row format packs 1, 2 and 4 bits; other depths below 8 keep a byte per sample.
        if (bits == 1 || bits == 2 || bits == 4)
            GImageRowFilter::PackRow(samples.GetRawData(), samplesPerRow, bits, piece);
        else
            piece += samples;
        if (piece.GetLength() >= cWritePiece || y + 1 == info.mHeight) {
            if (out.Write(piece) != piece.GetLength()) throw GSimpleException(GMessageID::cCouldNotOpenFileToStream);
            piece.Clear();
        }
    }
}

void GJPXDecode::Init()
{
    GetImageInfo();
    if (!mStream.Get()) throw GSimpleException(GMessageID::cInvalidDataToDecode);
    GSmartPtr<GFile> file = GJPXLibrary::CreateTemporaryFile("jpxDecode_XXX");
    {
        GFileOutStream out(file.Get());
        DecodeInto(out);
    }
    mStream = new GFileInStream(file);
    mDecoded = true;
}

int32_t GJPXDecode::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    if (!mDecoded) Init();
    return mStream->Read(buffer, count);
}

void GJPXDecode::Reset()
{
    if (mStream.Get()) mStream->Reset();
}
