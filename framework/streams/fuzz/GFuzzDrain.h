// framework/streams/fuzz/GFuzzDrain.h - the read loop every stream filter fuzz target checks.
#ifndef FRAMEWORK_STREAMS_FUZZ_GFUZZDRAIN_H
#define FRAMEWORK_STREAMS_FUZZ_GFUZZDRAIN_H

#include "GBuffer.h"
#include "GInStream.h"

#include <cstdint>
#include <cstdlib>

/// Everything the stream delivers, in reads of the given size. Aborts when a read gives more
/// than asked or a count that is not its buffer's length, or when an ended stream gives more.
inline GBuffer FuzzDrain(GInStream& in, int32_t step)
{
    GBuffer all, out;
    int32_t got;
    while ((got = in.Read(out, step)) > 0) {
        if (got > step || got != out.GetLength()) abort();
        all += out;
    }
    if (in.Read(out, step) > 0) abort();  // an ended decoder stays ended
    return all;
}

#endif // FRAMEWORK_STREAMS_FUZZ_GFUZZDRAIN_H
