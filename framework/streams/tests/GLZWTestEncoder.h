// framework/streams/tests/GLZWTestEncoder.h - an LZW encoder that makes test and benchmark data.
#ifndef FRAMEWORK_STREAMS_TESTS_GLZWTESTENCODER_H
#define FRAMEWORK_STREAMS_TESTS_GLZWTESTENCODER_H

#include "GBuffer.h"

#include <cstdint>
#include <unordered_map>

/// LZW codes of 9 to 12 bits, most significant bit first, as PDF's LZWDecode reads them: a clear
/// code first, a clear code again before the dictionary fills, the end code last. With early
/// change the width grows one code sooner. The decoder adds its dictionary entry one code after
/// the encoder does, so the width of the next code follows the entries the decoder will have.
inline GBuffer LZWTestEncode(const GBuffer& data, bool earlyChange)
{
    const int32_t clear = 256, end = 257, firstFree = 258, clearAt = 4093;
    const int32_t early = earlyChange ? 1 : 0;
    GBuffer out;
    uint64_t bits = 0;
    int32_t count = 0;
    // The entries the decoder holds when it reads the next code, and whether that code is the
    // first after a clear code, for which it enters nothing.
    int32_t decoderNext = firstFree;
    bool first = true;
    auto put = [&](int32_t code) {
        int32_t width = 9;
        while (decoderNext + early >= (1 << width)) ++width;
        bits = bits << width | static_cast<uint32_t>(code);
        count += width;
        while (count >= 8) {
            count -= 8;
            out += static_cast<unsigned char>(bits >> count);
        }
        if (code == clear) {
            decoderNext = firstFree;
            first = true;
        } else if (code != end) {
            if (!first) ++decoderNext;
            first = false;
        }
    };
    std::unordered_map<uint32_t, int32_t> table;
    int32_t next = firstFree;
    put(clear);
    int32_t w = -1;
    for (int32_t i = 0; i < data.GetLength(); ++i) {
        const unsigned char c = data[i];
        if (w < 0) {
            w = c;
            continue;
        }
        const uint32_t key = static_cast<uint32_t>(w) << 8 | c;
        const auto found = table.find(key);
        if (found != table.end()) {
            w = found->second;
            continue;
        }
        put(w);
        table.emplace(key, next++);
        w = c;
        if (next >= clearAt) {
            put(w);
            put(clear);
            table.clear();
            next = firstFree;
            w = -1;
        }
    }
    if (w >= 0) put(w);
    put(end);
    if (count > 0) out += static_cast<unsigned char>(bits << (8 - count));
    return out;
}

#endif // FRAMEWORK_STREAMS_TESTS_GLZWTESTENCODER_H
