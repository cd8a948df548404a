// framework/imaging/tests/GImageTestSupport.h - image sources and limits for the filter tests.
#ifndef FRAMEWORK_IMAGING_TESTS_GIMAGETESTSUPPORT_H
#define FRAMEWORK_IMAGING_TESTS_GIMAGETESTSUPPORT_H

#include "GBuffer.h"
#include "GImageLimits.h"
#include "GInStream.h"
#include "GMemoryLimitTestSupport.h"

#include <cstdint>
#include <vector>

/// Moves the image sample limit for the scope's life.
class GSampleLimitScope
{
public:
    explicit GSampleLimitScope(uint64_t samples) : mPrevious(GImageLimits::SetSampleLimit(samples)) {}
    ~GSampleLimitScope() { GImageLimits::SetSampleLimit(mPrevious); }
    GSampleLimitScope(const GSampleLimitScope&) = delete;
    GSampleLimitScope& operator=(const GSampleLimitScope&) = delete;

private:
    uint64_t mPrevious;
};

/// Serves its bytes in reads of at most the asked count, counting the bytes it handed out;
/// clones share nothing but the bytes. Cloning can be refused.
class GCountingSource : public GInStream
{
public:
    /// With `lends`, ReadInPlace hands out the bytes where they are, as a memory stream does.
    explicit GCountingSource(std::vector<uint8_t> bytes, bool clonable = true, bool lends = false)
        : mBytes(std::move(bytes)), mClonable(clonable), mLends(lends)
    {
    }
    GInStream* CreateClone() const override
    {
        if (!mClonable) return nullptr;
        GCountingSource* clone = new GCountingSource(mBytes, true, mLends);
        clone->mPosition = mPosition;
        return clone;
    }
    int32_t ReadInPlace(const unsigned char*& bytes, int32_t count, GBuffer& spare) override
    {
        if (!mLends) return GInStream::ReadInPlace(bytes, count, spare);
        const size_t left = mBytes.size() - mPosition;
        const size_t n = count < 0 ? 0 : (static_cast<size_t>(count) < left ? count : left);
        bytes = n > 0 ? mBytes.data() + mPosition : nullptr;
        mPosition += n;
        return n > 0 ? static_cast<int32_t>(n) : -1;
    }
    /// Whether bytes lie in the source's own storage.
    bool Holds(const unsigned char* p) const { return p >= mBytes.data() && p < mBytes.data() + mBytes.size(); }
    int32_t Read(GBuffer& buffer, int32_t count) override
    {
        buffer.Clear();
        const size_t left = mBytes.size() - mPosition;
        const size_t n = count < 0 ? 0 : (static_cast<size_t>(count) < left ? count : left);
        if (n == 0) return -1;
        buffer.Set(mBytes.data() + mPosition, static_cast<int32_t>(n));
        mPosition += n;
        return static_cast<int32_t>(n);
    }
    void Reset() override { mPosition = 0; }
    size_t GetConsumed() const { return mPosition; }

private:
    std::vector<uint8_t> mBytes;
    bool mClonable;
    bool mLends;
    size_t mPosition = 0;
};

/// Everything a stream delivers, read in pieces of the given size.
inline std::vector<uint8_t> ReadAll(GInStream& in, int32_t piece = 1000)
{
    std::vector<uint8_t> all;
    GBuffer b;
    while (in.Read(b, piece) > 0) all.insert(all.end(), b.GetRawData(), b.GetRawData() + b.GetLength());
    return all;
}

/// Pseudo-random bytes, the same for a seed on every run.
inline std::vector<uint8_t> NoiseBytes(size_t n, uint32_t seed)
{
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return bytes;
}

/// Sample k of pixel (px, py) of an image of 1- or 2-byte samples, big-endian; beyond the edges
/// the outermost pixels and rows repeat.
inline uint32_t EdgeSample(const std::vector<uint8_t>& image, int32_t width, int32_t height, int32_t components,
                           int32_t bytes, int32_t px, int32_t py, int32_t k)
{
    px = px < 0 ? 0 : (px >= width ? width - 1 : px);
    py = py < 0 ? 0 : (py >= height ? height - 1 : py);
    const size_t at = ((static_cast<size_t>(py) * width + px) * components + k) * bytes;
    uint32_t v = 0;
    for (int32_t b = 0; b < bytes; ++b) v = v << 8 | image[at + b];
    return v;
}

#endif // FRAMEWORK_IMAGING_TESTS_GIMAGETESTSUPPORT_H
