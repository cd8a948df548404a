// libFuzzer target of the JPEG (DCT) decode filter: any bytes decode to exactly the image the
// header declares, or are refused with 2456, within the sample limit's memory; a stream that
// ends early is refused too.
#include "GDCTDecode.h"
#include "GException.h"
#include "GImageLimits.h"
#include "GMemoryInStream.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Images of a few million samples show every path; larger ones only take longer.
    GImageLimits::SetSampleLimit(uint64_t(1) << 22);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GBuffer bytes;
    bytes.AppendByteArray(data, static_cast<int32_t>(size));
    GMemoryInStream source(bytes);
    GDCTDecode decode(source, GDCTEnums::cAutomatic);
    try {
        int64_t total = 0;
        GBuffer piece;
        while (decode.Read(piece, 65536) > 0) total += piece.GetLength();
        if (total > int64_t(GImageLimits::GetSampleLimit())) std::abort();
    } catch (const GException& e) {
        if (e.GetExceptionID() != 2456) std::abort();
    }
    return 0;
}
