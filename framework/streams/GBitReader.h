// framework/streams/GBitReader.h - bit fields of any width, most significant bit first, read from
// an input stream or written into an output stream.
#ifndef FRAMEWORK_STREAMS_GBITREADER_H
#define FRAMEWORK_STREAMS_GBITREADER_H

#include "GBasicTypes.h"
#include "GBuffer.h"

#include <cstdint>

class GInStream;
class GOutStream;

/// Two bit functions on 32-bit values.
class GBitUtils
{
public:
    /// The n lowest bits set; all 32 for n of 32 or more.
    static uint32_t Mask(unsigned char n);
    /// The take bits of value that lie just below bit position available, shifted down.
    static uint32_t RangeValue(uint32_t value, unsigned char available, unsigned char take);
};

/// Reads bit fields from a borrowed source, fetched 1 MB at a time.
class GBitReader
{
public:
    explicit GBitReader(GInStream& source);
    GBitReader(const GBitReader&) = delete;
    GBitReader& operator=(const GBitReader&) = delete;

    /// The next n bits (up to 32) into value; false at the end of the source, value then holding
    /// the bits read so far.
    bool ReadNBits(uint32_t n, uint32_t& value);
    /// The next n bits, up to 64.
    bool ReadNBits(uint32_t n, unsigned __int64& value);
    /// Drops the rest of the current byte.
    void NextByteBoundary();

private:
    bool Refresh();

    GInStream& mSource;
    GBuffer mBuffer;
    int32_t mAt = -1;
    unsigned char mBitsLeft = 0;
};

/// Writes bit fields into a borrowed target in blocks of 1024 bytes; the last, partly filled bytes
/// reach the target when the writer is destroyed.
class GBitWriter
{
public:
    explicit GBitWriter(GOutStream& target);
    /// Writes what is held, up to and including the current byte.
    ~GBitWriter();
    GBitWriter(const GBitWriter&) = delete;
    GBitWriter& operator=(const GBitWriter&) = delete;

    /// The low n bits (up to 32) of value, most significant first.
    void WriteNBits(uint32_t value, uint32_t n);
    /// The low n bits, up to 64.
    void WriteNBits(unsigned __int64 value, uint32_t n);
    /// n copies of a bit, 0 or 1.
    void WriteNIdenticalBits(uint32_t bit, uint32_t n);
    /// Leaves the rest of the current byte 0.
    void NextByteBoundary();

private:
    static const int32_t cBlock = 1024;

    void Refresh();

    GOutStream& mTarget;
    GBuffer mBuffer;
    int32_t mAt = -1;
    unsigned char mBitsFree = 0;
};

#endif // FRAMEWORK_STREAMS_GBITREADER_H
