// Feeds arbitrary bytes to every decoding filter; the first byte picks the filter and the size of
// the reads. Besides not crashing, hanging or allocating beyond the input, a decoder must end, and
// every encoder's output must decode back to its input.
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

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

const int32_t cFilters = 8;
// Image geometry of the predictors: 5 columns of 3 colours.
const int32_t cBits[] = {1, 2, 4, 8, 16};

GInStream* Decoder(int32_t which, int32_t bits, GInStream& source)
{
    switch (which) {
    case 5: return new GPNGOptiDecode(source, 5, 3, bits);
    case 6: return new GTIFFPred2Decode(source, 5, 3, bits);
    case 7: return new GBitExpander(source, bits);
    case 0: return new GFlateDecode(source);
    case 1: return new GASCII85Decode(source);
    case 2: return new GRunLengthDecode(source);
    case 3: return new GLZWDecode(source, true);
    case 4: return new GLZWDecode(source, false);
    default: return nullptr;
    }
}

GInStream* Encoder(int32_t which, int32_t bits, GInStream& source)
{
    switch (which) {
    case 5: return new GPNGPaethEncode(source, 5, 3, bits);
    case 6: return new GTIFFPred2Encode(source, 5, 3, bits);
    case 0: return new GFlateEncode(source, 6);
    case 1: return new GASCII85Encode(source);
    case 2: return new GRunLengthEncode(source);
    default: return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const int32_t which = data[0] % cFilters;
    const int32_t step = 1 + (data[0] / cFilters) * 97;
    const int32_t bits = cBits[data[0] % 5];
    const GBuffer input(data + 1, static_cast<int32_t>(size - 1));
    {
        GMemoryInStream source(input);
        std::unique_ptr<GInStream> decoder(Decoder(which, bits, source));
        try {
            FuzzDrain(*decoder, step);
        } catch (const GSimpleException&) {
            // Damaged data: the decoder refuses it.
        }
    }
    GMemoryInStream plain(input);
    std::unique_ptr<GInStream> encoder(Encoder(which, bits, plain));
    if (encoder) {
        const GBuffer coded = FuzzDrain(*encoder, step);
        GMemoryInStream source(coded);
        std::unique_ptr<GInStream> decoder(Decoder(which, bits, source));
        if (!(FuzzDrain(*decoder, step) == input)) abort();
    }
    return 0;
}
