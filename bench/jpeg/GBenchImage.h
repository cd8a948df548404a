// bench/jpeg/GBenchImage.h - the picture the codec benchmarks encode and decode.
#ifndef BENCH_JPEG_GBENCHIMAGE_H
#define BENCH_JPEG_GBENCHIMAGE_H

#include "GBuffer.h"

#include <cmath>
#include <cstdint>

/// 8-bit RGB rows of smooth waves with some grain: compresses like a photograph, unlike noise.
inline GBuffer WavesImage(int32_t width, int32_t height)
{
    GBuffer b;
    b.SetLength(width * height * 3);
    uint32_t grain = 1;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < 3; ++c) {
                grain = grain * 1103515245u + 12345u;
                const double wave = 110 * std::sin(x / 97.0 + c) * std::cos(y / 61.0 - c);
                b[(y * width + x) * 3 + c] = static_cast<unsigned char>(128 + wave + (grain >> 28));
            }
    return b;
}

#endif // BENCH_JPEG_GBENCHIMAGE_H
