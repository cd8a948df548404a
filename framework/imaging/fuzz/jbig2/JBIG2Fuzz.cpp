// Feeds arbitrary bytes to the JBIG2 decoder: with its first byte odd, the next two bytes split
// the rest into global segments and page segments. Besides not crashing, hanging or allocating
// beyond the decoder's limits, the page must have whole rows and decoding it again must give
// the same page.
#include "GImageLimits.h"
#include "JBIG2FuzzSupport.h"
#include "JBIG2Stream.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Pages of a million pixels show every path; larger ones only take longer.
    JBIG2Bitmap::SetMaxPixels(uint64_t(1) << 20);
    // And all the bitmaps held at once four times that.
    GImageLimits::SetSampleLimit(uint64_t(1) << 22);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* globals = nullptr;
    size_t globalSize = 0;
    if (size >= 3 && (data[0] & 1)) {
        globalSize = ((size_t(data[1]) << 8) | data[2]) % (size - 2);
        globals = data + 3;
        data += 3 + globalSize;
        size -= 3 + globalSize;
    }
    JBIG2Stream decoder(new JBIG2FuzzInput(data, size),
                        globals ? new JBIG2FuzzInput(globals, globalSize) : nullptr);
    decoder.Restart();
    std::vector<uint8_t> first;
    for (int32_t c; (c = decoder.GetPageByte()) >= 0;) first.push_back(uint8_t(c));
    const JBIG2Bitmap* page = decoder.GetPage();
    if (page ? first.size() != size_t(page->GetLineLength()) * page->GetHeight() : !first.empty()) abort();
    decoder.Restart();
    for (uint8_t b : first)
        if (decoder.GetPageByte() != b) abort();
    if (decoder.GetPageByte() != -1) abort();
    return 0;
}
