// Decoding a 2000 x 1500 RGB JP2 file (lossy, as print work carries them) through the JPEG 2000
// filter, read from memory and delivered in pieces of 64 KB, against OpenJPEG's own calls on the
// same bytes: a stream over the memory, the header, the decode, and the samples interleaved into
// rows of bytes, as a plain program does.
#include "GBenchImage.h"
#include "GBuffer.h"
#include "GJPXDecode.h"
#include "GJPXEncode.h"
#include "GJPXSupportLayer.h"
#include "GMemoryInStream.h"

#include <benchmark/benchmark.h>
#include <openjpeg.h>

#include <cstring>

namespace {

constexpr int32_t cWidth = 2000;
constexpr int32_t cHeight = 1500;

/// The waves picture, encoded once by the filter.
const GBuffer& File()
{
    // Both benchmarks call this ahead of their loops, which keeps the encoding out of the timing
    // and also initialises the support layer before the first GJPXDecode is made.
    static const GBuffer file = [] {
        GJPXSupportLayer::Initialize();
        const GBuffer rows = WavesImage(cWidth, cHeight);
        GSmartPtr<GJPXImageInfo> info(
            new GJPXImageInfo(3, cWidth, cHeight, 8, GSmartPtr<GTable<GJPXImageInfo::ColourSpaceInfo>>()));
        GMemoryInStream source(rows);
        GJPXEncode encode(source, info, GJPXEncOptions(1));
        GBuffer out, piece;
        while (encode.Read(piece, 1 << 20) > 0) out += piece;
        return out;
    }();
    return file;
}

void BM_JPXDecode_Ours(benchmark::State& state)
{
    const GBuffer& file = File();
    // Summed over all iterations, as SetBytesProcessed expects a total; one full decode adds 2000
    // * 1500 * 3 = 9,000,000.
    int64_t bytes = 0;
    for (auto _ : state) {
        GMemoryInStream source(file);
        GJPXDecode decode(source);
        GBuffer piece;
        while (decode.Read(piece, 65536) > 0) {
            bytes += piece.GetLength();
            benchmark::DoNotOptimize(piece.GetPtr());
        }
    }
    state.SetBytesProcessed(bytes);
}

// The encoded bytes and the read position that the stream callbacks share. The position must stay
// at or below size, since size - at is unsigned and would wrap round to a huge count.
struct Memory
{
    const unsigned char* data;
    OPJ_SIZE_T size;
    OPJ_SIZE_T at;
};

void BM_JPXDecode_Peer(benchmark::State& state)
{
    const GBuffer& file = File();
    int64_t bytes = 0;
    GBuffer rows;
    rows.SetLength(cWidth * cHeight * 3);
    for (auto _ : state) {
        Memory memory{file.GetPtr(), static_cast<OPJ_SIZE_T>(file.GetLength()), 0};
        opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
        // The stream keeps the address of memory, which therefore has to outlive it. The null free
        // function leaves the ownership here.
        opj_stream_set_user_data(stream, &memory, nullptr);
        // OpenJPEG works out from this length how many bytes are left in the stream.
        opj_stream_set_user_data_length(stream, memory.size);
        opj_stream_set_read_function(stream, [](void* to, OPJ_SIZE_T n, void* data) -> OPJ_SIZE_T {
            auto* m = static_cast<Memory*>(data);
            // OpenJPEG takes -1 as the end of the data; after a 0 it would ask again.
            if (m->at >= m->size) return static_cast<OPJ_SIZE_T>(-1);
            // Takes the smaller of the request and the rest: with 10 bytes left, a request for
            // 4096 copies 10.
            const OPJ_SIZE_T take = n < m->size - m->at ? n : m->size - m->at;
            std::memcpy(to, m->data + m->at, take);
            m->at += take;
            return take;
        });
        opj_stream_set_skip_function(stream, [](OPJ_OFF_T n, void* data) -> OPJ_OFF_T {
            auto* m = static_cast<Memory*>(data);
            const OPJ_SIZE_T take = static_cast<OPJ_SIZE_T>(n) < m->size - m->at ? static_cast<OPJ_SIZE_T>(n) : m->size - m->at;
            m->at += take;
            return static_cast<OPJ_OFF_T>(take);
        });
        opj_stream_set_seek_function(stream, [](OPJ_OFF_T n, void* data) -> OPJ_BOOL {
            auto* m = static_cast<Memory*>(data);
            // The position is absolute. One equal to size is accepted and makes the next read
            // report the end; one beyond it is refused and leaves the position as it was.
            if (n < 0 || static_cast<OPJ_SIZE_T>(n) > m->size) return OPJ_FALSE;
            m->at = static_cast<OPJ_SIZE_T>(n);
            return OPJ_TRUE;
        });
        opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_JP2);
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        opj_setup_decoder(codec, &parameters);
        // Starts as null so that opj_image_destroy below has a defined value to work on even when
        // the header cannot be read.
        opj_image_t* image = nullptr;
        // The order is fixed: the header creates the image that the decode fills. A failure skips
        // the later calls, and the iteration then adds nothing to bytes.
        if (opj_read_header(stream, codec, &image) && opj_decode(codec, stream, image) &&
            opj_end_decompress(codec, stream)) {
            unsigned char* out = rows.GetWritePtr();
            const size_t pixels = size_t(cWidth) * cHeight;
            for (int32_t c = 0; c < 3; ++c) {
                const OPJ_INT32* data = image->comps[c].data;
                // OpenJPEG delivers each component as a plane of its own, with 32-bit samples.
                // Component 1 of pixel 2 goes to byte 3 * 2 + 1 = 7. The narrowing keeps the
                // values because the file was encoded with 8-bit samples.
                for (size_t i = 0; i < pixels; ++i) out[3 * i + size_t(c)] = static_cast<unsigned char>(data[i]);
            }
            bytes += rows.GetLength();
            benchmark::DoNotOptimize(rows.GetPtr());
        }
        opj_image_destroy(image);
        opj_destroy_codec(codec);
        opj_stream_destroy(stream);
    }
    state.SetBytesProcessed(bytes);
}

} // namespace

BENCHMARK(BM_JPXDecode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JPXDecode_Peer)->Unit(benchmark::kMillisecond);
