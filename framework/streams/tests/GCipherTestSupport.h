// framework/streams/tests/GCipherTestSupport.h - hex bytes and streams for the cipher tests.
#ifndef FRAMEWORK_STREAMS_TESTS_GCIPHERTESTSUPPORT_H
#define FRAMEWORK_STREAMS_TESTS_GCIPHERTESTSUPPORT_H

#include "GBuffer.h"
#include "GInStream.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

/// The bytes of a text of hex digits ("00ff").
inline GBuffer Hex(const std::string& digits)
{
    GBuffer bytes;
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        bytes += static_cast<unsigned char>(std::stoi(digits.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

inline std::string HexOf(const GBuffer& bytes)
{
    std::string text;
    char two[3];
    for (int32_t i = 0; i < bytes.GetLength(); ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        text += two;
    }
    return text;
}

/// Reads the whole stream with requests of `chunk` bytes.
inline GBuffer ReadAll(GInStream& stream, int32_t chunk = 4096)
{
    GBuffer all, piece;
    while (stream.Read(piece, chunk) > 0) all += piece;
    return all;
}

/// Reads the whole stream with requests of sizes from 1 to `largest`, from a fixed sequence.
inline GBuffer ReadAllInRandomSizes(GInStream& stream, uint32_t seed, int32_t largest = 37)
{
    GBuffer all, piece;
    uint32_t state = seed * 2654435761u + 1;
    for (;;) {
        state = state * 1664525u + 1013904223u;
        const int32_t size = 1 + static_cast<int32_t>((state >> 8) % static_cast<uint32_t>(largest));
        if (stream.Read(piece, size) <= 0) break;
        all += piece;
    }
    return all;
}

/// A stream over bytes that gives at most `step` bytes a read and ends with 0, not -1: the
/// shape of sources that end in either form or deliver less than asked.
class GTrickleInStream : public GInStream
{
public:
    GTrickleInStream(const GBuffer& bytes, int32_t step) : mBytes(bytes), mStep(step) {}
    GInStream* CreateClone() const override
    {
        auto* clone = new GTrickleInStream(mBytes, mStep);
        clone->mPosition = mPosition;
        return clone;
    }
    int32_t Read(GBuffer& buffer, int32_t count) override
    {
        buffer.Clear();
        const int32_t n = std::min(std::min(count, mStep), mBytes.GetLength() - mPosition);
        if (n <= 0) return 0;
        buffer.Set(mBytes.GetPtr() + mPosition, n);
        mPosition += n;
        return n;
    }
    void Reset() override { mPosition = 0; }

private:
    GBuffer mBytes;
    int32_t mStep;
    int32_t mPosition = 0;
};

#endif // FRAMEWORK_STREAMS_TESTS_GCIPHERTESTSUPPORT_H
