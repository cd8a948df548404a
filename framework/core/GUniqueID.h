// framework/core/GUniqueID.h - time-based 16-byte identifiers.
#ifndef FRAMEWORK_CORE_GUNIQUEID_H
#define FRAMEWORK_CORE_GUNIQUEID_H

#include "GBuffer.h"

#include <cstdint>

/// Makes identifiers in the layout of a version-1 UUID (RFC 4122): the system time in
/// 100-nanosecond intervals since 1582-10-15, a clock sequence and the node, every field
/// big-endian. Each GetBin or GetHex call yields a new identifier; two made within one tick of
/// the system clock differ in the clock sequence, and a tick whose 16,384 sequence values are
/// used up waits for the clock. One thread at a time.
///
/// Every generator has a node of its own, random, with the multicast bit set as RFC 4122 asks
/// of nodes that are no adapter's address: the adapter's address is the same in every process
/// of a machine, so two processes reading the same tick would make the same identifier. Not
/// copyable: a copy would repeat the original's identifiers.
class GUniqueID
{
public:
    /// Draws the node and the first clock sequence from the system's random generator; throws
    /// GSimpleException 40073 when the system refuses.
    GUniqueID();
    GUniqueID(const GUniqueID&) = delete;
    GUniqueID& operator=(const GUniqueID&) = delete;

    /// Sets `out` to a new identifier of 16 bytes.
    void GetBin(GBuffer& out);
    /// Sets `out` to a new identifier as 32 lower-case hex digits, two per byte in byte order.
    void GetHex(GBuffer& out);

private:
    GBuffer mNode;
    uint16_t mClockSequence;
    uint64_t mLastTimestamp = 0;
    /// The clock sequence of the first identifier of the last timestamp's tick.
    uint16_t mTickSequence = 0;
};

#endif // FRAMEWORK_CORE_GUNIQUEID_H
