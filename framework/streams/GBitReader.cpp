/*
 * Moves bit fields between integers and byte streams, splitting each field at byte boundaries.
 * Reader and writer both keep an index into a block and a count of bits left in the current byte;
 * when that count is 0, Refresh steps to the next byte and fetches or writes a block as needed.
 * Fields over 32 bits are handled as a high part followed by the low 32 bits.
 */
#include "GBitReader.h"

#include "GInStream.h"
#include "GOutStream.h"

#include <cstring>

namespace {
const int32_t cReadChunk = 1048576;
}

uint32_t GBitUtils::Mask(unsigned char n)
{
    // Shifting a 32-bit value by 32 is undefined in C++, so full width is a separate case.
    return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1;
}

uint32_t GBitUtils::RangeValue(uint32_t value, unsigned char available, unsigned char take)
{
    const int shift = available - take;
    if (shift < 0 || shift >= 32) return 0;
    // For value 0xB4, available 6 and take 3, the mask leaves 110100 and the shift gives 110,
    // which is 6.
    return (value & Mask(available)) >> shift;
}

GBitReader::GBitReader(GInStream& source) : mSource(source) {}

bool GBitReader::Refresh()
{
    ++mAt;
    if (mAt < 0 || mAt >= mBuffer.GetLength()) {
        if (mSource.Read(mBuffer, cReadChunk) <= 0) {
            mBuffer.Clear();
            // With the index back at -1 and the buffer empty, a later call asks the source again.
            mAt = -1;
            mBitsLeft = 0;
            return false;
        }
        mAt = 0;
    }
    mBitsLeft = 8;
    return true;
}

bool GBitReader::ReadNBits(uint32_t n, uint32_t& value)
{
    value = 0;
    if (n > 32) n = 32;
    uint32_t wanted = n;
    while (wanted > 0) {
        if (mBitsLeft == 0 && !Refresh()) return false;
        const unsigned char take = static_cast<unsigned char>(wanted < mBitsLeft ? wanted : mBitsLeft);
        const uint32_t bits = GBitUtils::RangeValue(mBuffer[mAt], mBitsLeft, take);
        mBitsLeft = static_cast<unsigned char>(mBitsLeft - take);
        wanted -= take;
        // Each piece lands above the bits still wanted: 12 bits from 0xAB 0xCD give 0xAB0, then
        // 0xABC. If the source ends after 0xAB, value stays 0xAB0.
        value |= bits << wanted;
    }
    return true;
}

bool GBitReader::ReadNBits(uint32_t n, unsigned __int64& value)
{
    value = 0;
    if (n > 64) n = 64;
    uint32_t high = 0, low = 0;
    if (n > 32) {
        const bool ok = ReadNBits(n - 32, high);
        value = static_cast<unsigned __int64>(high) << 32;
        if (!ok) return false;
        n = 32;
    }
    const bool ok = ReadNBits(n, low);
    value |= low;
    return ok;
}

void GBitReader::NextByteBoundary()
{
    mBitsLeft = 0;
}

GBitWriter::GBitWriter(GOutStream& target) : mTarget(target) {}

GBitWriter::~GBitWriter()
{
    if (mAt < 0) return;
    try {
        GBuffer held(mBuffer.GetPtr(), mAt + 1);
        mTarget.Write(held);
    } catch (...) {
        // A destructor cannot report the target's failure.
    }
}

void GBitWriter::Refresh()
{
    if (mAt < 0) {
        mBuffer.SetLength(cBlock);
    } else if (mAt + 1 >= cBlock) {
        // A full block is written only when another byte is needed. If the target throws, mAt and
        // mBitsFree are unchanged, so the next call tries the same block again.
        mTarget.Write(mBuffer);
        mAt = -1;
    }
    ++mAt;
    // WriteNBits ORs bits in, so whatever a reused block held here must be cleared first.
    mBuffer.GetWritePtr()[mAt] = 0;
    mBitsFree = 8;
}

void GBitWriter::WriteNBits(uint32_t value, uint32_t n)
{
    if (n > 32) n = 32;
    while (n > 0) {
        if (mBitsFree == 0) Refresh();
        const unsigned char put = static_cast<unsigned char>(n < mBitsFree ? n : mBitsFree);
        // Takes the highest remaining bits first: the 12-bit value 0xABC on a fresh byte puts 0xAB
        // there and 0xC0 into the next one.
        const uint32_t bits = (value >> (n - put)) & GBitUtils::Mask(put);
        mBuffer.GetWritePtr()[mAt] |= static_cast<unsigned char>(bits << (mBitsFree - put));
        mBitsFree = static_cast<unsigned char>(mBitsFree - put);
        n -= put;
    }
}

void GBitWriter::WriteNBits(unsigned __int64 value, uint32_t n)
{
    if (n > 64) n = 64;
    if (n > 32) {
        WriteNBits(static_cast<uint32_t>(value >> 32), n - 32);
        n = 32;
    }
    WriteNBits(static_cast<uint32_t>(value), n);
}

void GBitWriter::WriteNIdenticalBits(uint32_t bit, uint32_t n)
{
    const uint32_t all = bit ? 0xFFFFFFFFu : 0;
    while (n > 0) {
        const uint32_t piece = n < 32 ? n : 32;
        WriteNBits(all, piece);
        n -= piece;
    }
}

void GBitWriter::NextByteBoundary()
{
    mBitsFree = 0;
}
