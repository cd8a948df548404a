// framework/imaging/GImageRowFilter.h - the row-by-row pull loop shared by the image filters.
#ifndef FRAMEWORK_IMAGING_GIMAGEROWFILTER_H
#define FRAMEWORK_IMAGING_GIMAGEROWFILTER_H

#include "GBuffer.h"
#include "GInStream.h"
#include "GSizeBase.h"

#include <cstdint>

/// An image filter that makes its output one row at a time. Rows of 1, 2 and 4 bits are packed
/// most significant bits first and padded with zero bits to a whole byte; 16- and 32-bit samples
/// are big-endian. Bytes made beyond what a Read asks for wait for the next Read.
class GImageRowFilter : public GInStream
{
public:
    ~GImageRowFilter() override;
    int32_t Read(GBuffer& buffer, int32_t count) override;

    /// Zero samples that complete a packed row of the samples to a whole byte (0 from 8 bits on).
    static int32_t PadSamples(int32_t samples, int32_t bits);
    /// Bytes of a packed row.
    static int32_t PackedRowBytes(int32_t samples, int32_t bits) { return RowBytes((int64_t(samples) * bits + 7) / 8); }
    /// Bytes of a row of width pixels of components samples of bytesPerSample bytes each.
    static int32_t RowBytes(int64_t width, int32_t components, int32_t bytesPerSample)
    {
        return RowBytes(width * components * bytesPerSample);
    }
    /// Appends the samples (one byte each, the low bits kept) packed to bits per sample, the last
    /// byte's unused bits zero.
    static void PackRow(const unsigned char* samples, int32_t count, int32_t bits, GBuffer& out);
    /// Unpacks count samples of bits each into one byte each.
    static void ExpandRow(const unsigned char* packed, int32_t count, int32_t bits, GBuffer& out);
    /// The largest sample of the depth: 2^bits - 1.
    static uint32_t MaximumSample(int32_t bits);

protected:
    /// The bytes, as a buffer's length; GMemoryException where no buffer holds them.
    static int32_t RowBytes(int64_t bytes);

    GImageRowFilter() = default;
    GImageRowFilter(const GImageRowFilter&) = default;
    GImageRowFilter& operator=(const GImageRowFilter&) = default;

    /// Appends the next output row in the output's layout; false at the end of the image.
    virtual bool AppendNextRow(GBuffer& out) = 0;
    /// Makes out `bytes` longer and returns where the new bytes go; GMemoryException where out
    /// would pass the largest buffer, so that no length wraps.
    static unsigned char* AppendRoom(GBuffer& out, int64_t bytes);
    /// Appends a row of one byte per sample packed to bits per sample, or as it is from 8 bits.
    static void AppendPacked(const GBuffer& row, int32_t bits, GBuffer& out);
    /// Puts a bit expander, owned, round the source; an owned source passes to it.
    void ExpandSource(const GSizeBase<int32_t>& size, int32_t components, int32_t bits);
    /// Takes over the other's source and its ownership (shared ownership when both hold one).
    void TakeSource(GImageRowFilter& other);

    /// Bytes made beyond what the Reads asked for: those from `at` on wait for the next Read.
    struct Leftover
    {
        GBuffer bytes;
        int32_t at = 0;
        void Clear()
        {
            bytes.Clear();
            at = 0;
        }
    };

    GInStream* mSource = nullptr;
    bool mOwnsSource = false;
    Leftover mLeftover;
};

#endif // FRAMEWORK_IMAGING_GIMAGEROWFILTER_H
