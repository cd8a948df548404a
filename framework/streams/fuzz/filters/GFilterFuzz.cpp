// Feeds arbitrary bytes to one decoding filter, the one G_FILTER_FUZZ names, so that each decoder
// gets the whole fuzzing time of its own target; the first byte picks the size of the reads, the
// sample depth of the predictors and the LZW early change. Besides not crashing, hanging or
// allocating beyond the input, a decoder must end, and every encoder's output must decode back to
// its input. Flate must also end where zlib's own inflate of the zlib format ends, with its bytes,
// and fail where zlib does not end, after handing out no byte that zlib did not make.
#include "GASCII85Decode.h"
#include "GASCII85Encode.h"
#include "GBitExpander.h"
#include "GException.h"
#include "GFlateDecode.h"
#include "GFlateEncode.h"
#include "GFuzzDrain.h"
#include "GLZWDecode.h"
#include "GMemoryInStream.h"
#include "GPNGPredictor.h"
#include "GRunLengthDecode.h"
#include "GRunLengthEncode.h"
#include "GTIFFPredictor.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Image geometry of the predictors: 5 columns of 3 colours.
const int32_t cBits[] = {1, 2, 4, 8, 16};

enum Filter { cFlate, cASCII85, cRunLength, cLZW, cPNGPredictor, cTIFFPredictor, cBitExpander };

const Filter cFilter = G_FILTER_FUZZ;

GInStream* Decoder(uint8_t control, int32_t bits, GInStream& source)
{
    switch (cFilter) {
    case cPNGPredictor: return new GPNGOptiDecode(source, 5, 3, bits);
    case cTIFFPredictor: return new GTIFFPred2Decode(source, 5, 3, bits);
    case cBitExpander: return new GBitExpander(source, bits);
    case cFlate: return new GFlateDecode(source);
    case cASCII85: return new GASCII85Decode(source);
    case cRunLength: return new GRunLengthDecode(source);
    case cLZW: return new GLZWDecode(source, (control & 0x80) != 0);
    }
    return nullptr;
}

GInStream* Encoder(int32_t bits, GInStream& source)
{
    switch (cFilter) {
    case cPNGPredictor: return new GPNGPaethEncode(source, 5, 3, bits);
    case cTIFFPredictor: return new GTIFFPred2Encode(source, 5, 3, bits);
    case cFlate: return new GFlateEncode(source, 6);
    case cASCII85: return new GASCII85Encode(source);
    case cRunLength: return new GRunLengthEncode(source);
    case cLZW:
    case cBitExpander: return nullptr;
    }
    return nullptr;
}

void CompareWithZLib(const GBuffer& input, int32_t step)
{
    z_stream z = {};
    if (inflateInit(&z) != Z_OK) abort();
    z.next_in = const_cast<unsigned char*>(input.GetPtr());
    z.avail_in = static_cast<uInt>(input.GetLength());
    std::vector<unsigned char> made;
    unsigned char out[16384];
    int result;
    do {
        z.next_out = out;
        z.avail_out = sizeof out;
        result = inflate(&z, Z_SYNC_FLUSH);
        made.insert(made.end(), out, z.next_out);
    } while (result == Z_OK);
    inflateEnd(&z);
    const bool ended = result == Z_STREAM_END;

    GMemoryInStream source(input);
    GFlateDecode decoder(source);
    GBuffer delivered, piece;
    bool failed = false;
    try {
        while (decoder.Read(piece, step) > 0) delivered += piece;
    } catch (const GSimpleException&) {
        failed = true;
    }
    const size_t n = static_cast<size_t>(delivered.GetLength());
    if (failed == ended || n > made.size() || (ended && n != made.size())) abort();
    if (n > 0 && std::memcmp(delivered.GetPtr(), made.data(), n) != 0) abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const uint8_t control = data[0];
    // Flate also in reads beyond 64 KB, for which the caller's buffer grows while zlib fills it.
    const int32_t step = (cFilter == cFlate && (control & 0x80) != 0 ? 65536 : 1) + (control % 16) * 97;
    const int32_t bits = cBits[control % 5];
    const GBuffer input(data + 1, static_cast<int32_t>(size - 1));
    // An empty source is no zlib stream for zlib, and nothing to decode for the filter.
    if (cFilter == cFlate && !input.IsEmpty()) CompareWithZLib(input, step);
    {
        GMemoryInStream source(input);
        std::unique_ptr<GInStream> decoder(Decoder(control, bits, source));
        try {
            FuzzDrain(*decoder, step);
        } catch (const GSimpleException&) {
            // Damaged data: the decoder refuses it.
        }
    }
    GMemoryInStream plain(input);
    std::unique_ptr<GInStream> encoder(Encoder(bits, plain));
    if (encoder) {
        const GBuffer coded = FuzzDrain(*encoder, step);
        GMemoryInStream source(coded);
        std::unique_ptr<GInStream> decoder(Decoder(control, bits, source));
        if (!(FuzzDrain(*decoder, step) == input)) abort();
    }
    return 0;
}
