// framework/imaging/GImageRowFilter.cpp
#include "GImageRowFilter.h"

#include "GException.h"
#include "GImageBitExpander.h"

#include <cstdint>

// Serves Reads of any size from rows of a fixed make: Read calls the subclass's AppendNextRow
// until the count is reached and parks the surplus in mLeftover, which the next Read drains first.
// The static helpers pack and unpack samples of less than a byte and check lengths in 64 bits
// before a buffer grows. mOwnsSource decides whether mSource is deleted here, and ExpandSource and
// TakeSource change the two together.
GImageRowFilter::~GImageRowFilter()
{
    if (mOwnsSource) delete mSource;
}

void GImageRowFilter::ExpandSource(const GSizeBase<int32_t>& size, int32_t components, int32_t bits)
{
    // Checked here, where the source is still this filter's alone to delete.
    RowBytes(size.GetWidth(), components, 1);
    mSource = mOwnsSource ? new GImageBitExpander(mSource, size, components, bits)
                          : new GImageBitExpander(*mSource, size, components, bits);
    mOwnsSource = true;
}

void GImageRowFilter::TakeSource(GImageRowFilter& other)
{
    // When both filters hold the same source, deleting it here would leave the pointer taken below
    // dangling.
    if (mOwnsSource && mSource != other.mSource) delete mSource;
    mOwnsSource = other.mOwnsSource || (mOwnsSource && mSource == other.mSource);
    other.mOwnsSource = false;
    mSource = other.mSource;
}

int32_t GImageRowFilter::Read(GBuffer& buffer, int32_t count)
{
    // A count of zero or less takes the first branch: it returns -1 and leaves the waiting bytes
    // untouched.
    if (count < 0) count = 0;
    buffer.Clear();
    GBuffer& made = mLeftover.bytes;
    const int32_t waiting = made.GetLength() - mLeftover.at;
    if (waiting >= count) {
        // Enough made already: the rest stays where it is, for the Reads to come.
        buffer.Set(made.GetRawData() + mLeftover.at, count);
        mLeftover.at += count;
        return buffer.IsEmpty() ? -1 : count;
    }
    // The caller's storage is kept where nothing waits: a Read of a whole image into a buffer
    // made that size writes straight into it.
    if (waiting > 0 && mLeftover.at == 0)
        buffer.Swap(made);
    else if (waiting > 0)
        buffer.Set(made.GetRawData() + mLeftover.at, waiting);
    // The waiting bytes are in buffer by now, so the leftover starts afresh.
    mLeftover.Clear();
    while (buffer.GetLength() < count && AppendNextRow(buffer)) {
    }
    const int32_t beyond = buffer.GetLength() - count;
    if (beyond > count) {
        // Copying out what was asked for moves fewer bytes than copying what is left.
        made.Swap(buffer);
        mLeftover.at = count;
        buffer.Set(made.GetRawData(), count);
    } else if (beyond > 0) {
        // With 8-byte rows and a count of 10, two rows make 16 bytes; the last 6 are saved here
        // before SetLength cuts them off.
        buffer.GetSubBuffer(made, count, beyond);
        buffer.SetLength(count);
    }
    return buffer.IsEmpty() ? -1 : buffer.GetLength();
}

int32_t GImageRowFilter::PadSamples(int32_t samples, int32_t bits)
{
    if (bits >= 8) return 0;
    const int64_t rowBits = static_cast<int64_t>(samples) * bits;
    // Ten 1-bit samples put 2 bits in the last byte, so 6 more fill it; the outer % 8 turns 8 into
    // 0 for a full byte.
    return static_cast<int32_t>(((8 - rowBits % 8) % 8) / bits);
}

uint32_t GImageRowFilter::MaximumSample(int32_t bits)
{
    // Shifting a 32-bit value by 32 is undefined, so that depth is answered apart.
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
}

void GImageRowFilter::PackRow(const unsigned char* samples, int32_t count, int32_t bits, GBuffer& out)
{
    // bits must divide 8, since a byte goes out when used is exactly 8.
    const unsigned mask = (1u << bits) - 1u;
    unsigned acc = 0;
    int32_t used = 0;
    for (int32_t i = 0; i < count; ++i) {
        acc = (acc << bits) | (samples[i] & mask);
        used += bits;
        if (used == 8) {
            out += static_cast<unsigned char>(acc);
            acc = 0;
            used = 0;
        }
    }
    // Samples 1, 2, 3 of 2 bits leave acc at 0x1B with 6 bits used; the shift by 2 gives 0x6C.
    if (used > 0) out += static_cast<unsigned char>(acc << (8 - used));
}

int32_t GImageRowFilter::RowBytes(int64_t bytes)
{
    if (bytes > INT32_MAX) throw GMemoryException();
    return static_cast<int32_t>(bytes);
}

unsigned char* GImageRowFilter::AppendRoom(GBuffer& out, int64_t bytes)
{
    const int32_t start = out.GetLength();
    out.SetLength(RowBytes(start + bytes));
    return out.GetWritePtr() + start;
}

void GImageRowFilter::ExpandRow(const unsigned char* packed, int32_t count, int32_t bits, GBuffer& out)
{
    unsigned char* p = AppendRoom(out, count);
    const unsigned mask = (1u << bits) - 1u;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t bit = i * bits;
        p[i] = static_cast<unsigned char>((packed[bit / 8] >> (8 - bits - bit % 8)) & mask);
    }
}

void GImageRowFilter::AppendPacked(const GBuffer& row, int32_t bits, GBuffer& out)
{
    if (bits >= 8)
        out += row;
    else
        PackRow(row.GetRawData(), row.GetLength(), bits, out);
}
