/*
 * Default skipping and in-place reading for streams, both built on the derived class's Read.
 */
#include "GInStream.h"

#include "GBuffer.h"

namespace {
const __int64 cSkipPiece = 1048576;
}

__int64 GInStream::Skip(__int64 count)
{
    GBuffer piece;
    __int64 skipped = 0;
    while (skipped < count) {
        // Capping each piece also keeps the cast to 32 bits lossless for very large counts.
        const __int64 wanted = count - skipped < cSkipPiece ? count - skipped : cSkipPiece;
        const int32_t got = Read(piece, static_cast<int32_t>(wanted));
        if (got <= 0) break;
        skipped += got;
    }
    return skipped;
}

int32_t GInStream::ReadInPlace(const unsigned char*& bytes, int32_t count, GBuffer& spare)
{
    const int32_t got = Read(spare, count);
    bytes = got > 0 ? spare.GetRawData() : nullptr;
    return got;
}
