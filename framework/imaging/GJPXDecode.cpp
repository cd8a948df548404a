// framework/imaging/GJPXDecode.cpp
#include "GJPXDecode.h"

#include "GAllocator.h"
#include "GException.h"
#include "GImageLimits.h"
#include "GImageRowFilter.h"
#include "GJPXLibrary.h"
#include "GJPXParser.h"
#include "GMessageIDs.h"

#include <climits>
#include <cstring>

namespace {

/// What the library keeps for each tile of the grid before decoding any (its coding parameters
/// and tile records), counted in samples against the image limit.
const uint64_t cSamplesPerTile = 16384;

uint32_t BigEndian(const unsigned char* p, int32_t bytes)
{
    uint32_t value = 0;
    for (int32_t i = 0; i < bytes; ++i) value = value << 8 | p[i];
    return value;
}

/// The code stream's SIZ marker, read before the library sees it: the library sizes its tile
/// grid as it reads the header and the image as it decodes, both from these fields. True when
/// the image, the largest tile and the grid stay within the sample limit.
bool SizeMarkerFits(GInStream& codeStream)
{
    // SOC, SIZ, Lsiz, Rsiz, Xsiz, Ysiz, XOsiz, YOsiz, XTsiz, YTsiz, XTOsiz, YTOsiz, Csiz.
    const int32_t cFixed = 42;
    GBuffer head;
    codeStream.Reset();
    const int32_t got = codeStream.Read(head, cFixed);
    codeStream.Reset();
    if (got != cFixed) return false;
    const unsigned char* p = head.GetRawData();
    if (BigEndian(p, 4) != 0xFF4FFF51u) return false;
    const uint64_t right = BigEndian(p + 8, 4), bottom = BigEndian(p + 12, 4);
    const uint64_t left = BigEndian(p + 16, 4), top = BigEndian(p + 20, 4);
    const uint64_t tileWidth = BigEndian(p + 24, 4), tileHeight = BigEndian(p + 28, 4);
    const uint64_t tileLeft = BigEndian(p + 32, 4), tileTop = BigEndian(p + 36, 4);
    const uint64_t components = BigEndian(p + 40, 2);
    if (right <= left || bottom <= top || tileWidth == 0 || tileHeight == 0 || components == 0) return false;
    if (tileLeft > left || tileTop > top) return false;
    if (!GImageLimits::Allows(right - left, bottom - top, components)) return false;
    // Tiles are cut to the image, so the largest is no larger than it; a grid of more than one
    // tile costs apart.
    const uint64_t across = (right - tileLeft + tileWidth - 1) / tileWidth;
    const uint64_t down = (bottom - tileTop + tileHeight - 1) / tileHeight;
    const uint64_t widest = tileWidth < right - left ? tileWidth : right - left;
    const uint64_t tallest = tileHeight < bottom - top ? tileHeight : bottom - top;
    return GImageLimits::Allows(widest, tallest, components) &&
           (across * down == 1 || GImageLimits::Allows(across, down, cSamplesPerTile));
}

/// Every component the filter hands out has the header's depth, unsigned, at the header's size.
bool ComponentsMatch(const opj_image_t& image, const GJPXImageInfo& info)
{
    if (image.numcomps < info.mComponents) return false;
    for (uint32_t c = 0; c < info.mComponents; ++c) {
        const opj_image_comp_t& component = image.comps[c];
        if (component.w != info.mWidth || component.h != info.mHeight || component.prec != info.mBitsPerComponent ||
            component.sgnd != 0)
            return false;
    }
    return true;
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "InterleaveBytes stores samples as little-endian words");

/// The 8-bit samples of one row of 1, 3 or 4 planes, interleaved in one pass that writes the row
/// in order, a pixel a store (a pass per plane would store every third or fourth byte alone).
void InterleaveBytes(const opj_image_comp_t* comps, int32_t components, size_t first, size_t width,
                     unsigned char* out)
{
    const OPJ_INT32* a = comps[0].data + first;
    if (components == 1) {
        for (size_t x = 0; x < width; ++x) out[x] = static_cast<unsigned char>(a[x]);
        return;
    }
    const OPJ_INT32* b = comps[1].data + first;
    const OPJ_INT32* c = comps[2].data + first;
    if (components == 4) {
        const OPJ_INT32* d = comps[3].data + first;
        for (size_t x = 0; x < width; ++x) {
            const uint32_t pixel = (uint32_t(a[x]) & 0xFF) | (uint32_t(b[x]) & 0xFF) << 8 |
                                   (uint32_t(c[x]) & 0xFF) << 16 | uint32_t(d[x]) << 24;
            std::memcpy(out + 4 * x, &pixel, 4);
        }
        return;
    }
    // Each word's fourth byte is overwritten by the next pixel; the last pixel goes byte by byte,
    // so that nothing is written past the row.
    for (size_t x = 0; x + 1 < width; ++x) {
        const uint32_t pixel = (uint32_t(a[x]) & 0xFF) | (uint32_t(b[x]) & 0xFF) << 8 | (uint32_t(c[x]) & 0xFF) << 16;
        std::memcpy(out + 3 * x, &pixel, 4);
    }
    const size_t last = width - 1;
    out[3 * last] = static_cast<unsigned char>(a[last]);
    out[3 * last + 1] = static_cast<unsigned char>(b[last]);
    out[3 * last + 2] = static_cast<unsigned char>(c[last]);
}

} // namespace

struct GJPXDecode::Image
{
    GJPXLibrary::Image decoded;
};

GJPXDecode::GJPXDecode(GInStream& source) : mSource(&source), mOwnsSource(false) {}

GJPXDecode::GJPXDecode(GInStream* source) : mSource(source), mOwnsSource(true) {}

GJPXDecode::~GJPXDecode()
{
    if (mOwnsSource) delete mSource;
    mImage.reset();
    mInfo = nullptr;
    mStream = nullptr;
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

void GJPXDecode::Decode()
{
    const GJPXImageInfo& info = *mInfo;
    const int32_t bits = info.mBitsPerComponent;
    // Varying depths, and depths past what the rows carry, are not supported.
    if (bits < 1 || bits > 16 || info.mComponents == 0 || info.mWidth == 0 || info.mHeight == 0)
        throw GSimpleException(GMessageID::cInvalidDataToDecode);

    // OpenJPEG accepts a tile-part count (TNsot) one too small by itself, so one attempt
    // decides: there is no second way to read the code stream.
    if (!SizeMarkerFits(*mStream)) throw GSimpleException(GMessageID::cInvalidDataToDecode);
    GJPXLibrary::Codec codec = GJPXLibrary::CreateCodec(true);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    GJPXLibrary::Stream stream = GJPXLibrary::CreateReadStream(*mStream);
    if (!codec || !stream || !opj_setup_decoder(codec.get(), &parameters))
        throw GSimpleException(GMessageID::cInvalidDataToDecode);
    opj_image_t* header = nullptr;
    const bool read = opj_read_header(stream.get(), codec.get(), &header);
    GJPXLibrary::Image image(header);
    // The header's size, depth and sign hold for every component: a subsampled or differently
    // sized one would be read past its end, another depth or a sign would give every sample
    // wrong. Checked before decoding, so a forged size costs no memory, and again after it.
    if (!read || !image || !ComponentsMatch(*image, info)) throw GSimpleException(GMessageID::cInvalidDataToDecode);
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
        throw GSimpleException(GMessageID::cInvalidDataToDecode);
    if (!ComponentsMatch(*image, info)) throw GSimpleException(GMessageID::cInvalidDataToDecode);
    for (uint32_t c = 0; c < info.mComponents; ++c)
        if (!image->comps[c].data) throw GSimpleException(GMessageID::cInvalidDataToDecode);

    mImage.reset(new Image{std::move(image)});
    const int64_t samplesPerRow = int64_t(info.mWidth) * info.mComponents;
    const bool packed = bits == 1 || bits == 2 || bits == 4;
    const int64_t rowBytes = packed ? (samplesPerRow * bits + 7) / 8 : samplesPerRow * (bits > 8 ? 2 : 1);
    if (rowBytes > INT32_MAX / 2) throw GSimpleException(GMessageID::cInvalidDataToDecode);
    mRowBytes = static_cast<int32_t>(rowBytes);
}

void GJPXDecode::ConvertRow(uint32_t y, unsigned char* to)
{
    const GJPXImageInfo& info = *mInfo;
    const int32_t bits = info.mBitsPerComponent;
    const int32_t components = info.mComponents;
    const size_t width = info.mWidth;
    const bool packed = bits == 1 || bits == 2 || bits == 4;
    // Packed depths go through a row of byte samples; the others are written in place.
    unsigned char* samples = to;
    if (packed) {
        mSamples.SetLength(static_cast<int32_t>(width) * components);
        samples = mSamples.GetWritePtr();
    }
    const size_t first = static_cast<size_t>(y) * width;
    const opj_image_comp_t* comps = mImage->decoded->comps;
    if (bits == 8 && (components == 1 || components == 3 || components == 4)) {
        InterleaveBytes(comps, components, first, width, samples);
        return;
    }
    for (int32_t c = 0; c < components; ++c) {
        const OPJ_INT32* data = mImage->decoded->comps[c].data + first;
        if (bits > 8) {
            unsigned char* out = samples + 2 * c;
            for (size_t x = 0; x < width; ++x, out += 2 * components) {
                const uint32_t value = static_cast<uint32_t>(data[x]);
                out[0] = static_cast<unsigned char>(value >> 8);
                out[1] = static_cast<unsigned char>(value);
            }
        } else {
            unsigned char* out = samples + c;
            for (size_t x = 0; x < width; ++x, out += components) *out = static_cast<unsigned char>(data[x]);
        }
    }
    if (packed) {
        mPacked.Clear();
        GImageRowFilter::PackRow(samples, static_cast<int32_t>(width) * components, bits, mPacked);
        std::memcpy(to, mPacked.GetRawData(), static_cast<size_t>(mRowBytes));
    }
}

void GJPXDecode::Init()
{
    GetImageInfo();
    if (!mStream.Get()) throw GSimpleException(GMessageID::cInvalidDataToDecode);
    Decode();
    mStream = nullptr;
    mRow.SetRowBytes(mRowBytes);
    mDecoded = true;
}

int32_t GJPXDecode::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    if (!mDecoded) Init();
    if (count <= 0) return -1;
    const int64_t left = mRow.GetLeft() + (int64_t(mInfo->mHeight) - mNextRow) * mRowBytes;
    const int32_t size = static_cast<int32_t>(left < count ? left : count);
    if (size <= 0) return -1;
    buffer.SetLength(size);
    unsigned char* out = buffer.GetWritePtr();
    int32_t filled = mRow.Take(out, size);
    // Whole rows go straight into the caller's buffer; a row cut by the count goes through the
    // row buffer, whose rest waits for the next Read.
    while (size - filled >= mRowBytes) {
        ConvertRow(mNextRow++, out + filled);
        filled += mRowBytes;
    }
    if (filled < size) {
        ConvertRow(mNextRow++, mRow.GetRow());
        mRow.Cut(out + filled, size - filled);
    }
    return size;
}

void GJPXDecode::Reset()
{
    mNextRow = 0;
    mRow.Clear();
}
