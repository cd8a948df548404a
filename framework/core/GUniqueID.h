// framework/core/GUniqueID.h - time-based 16-byte identifiers.
#ifndef FRAMEWORK_CORE_GUNIQUEID_H
#define FRAMEWORK_CORE_GUNIQUEID_H

#include "GBuffer.h"

#include <cstdint>

/// Makes identifiers in the layout of a version-1 UUID (RFC 4122): the system time in
/// 100-nanosecond intervals since 1582-10-15, a clock sequence and the node, every field
/// big-endian. Each GetBin or GetHex call yields a new identifier; two made within one tick of
/// the system clock differ in the clock sequence. One thread at a time.
class GUniqueID
{
public:
    /// The node is the first Ethernet or wireless adapter's address, or six bytes of the C
    /// runtime's rand() when there is none, with the top bit set either way; the clock sequence
    /// starts at one more rand().
    GUniqueID();

    /// Sets `out` to a new identifier of 16 bytes.
    void GetBin(GBuffer& out);
    /// Sets `out` to a new identifier as 32 lower-case hex digits, two per byte in byte order.
    void GetHex(GBuffer& out);

private:
    GBuffer mNode;
    uint16_t mClockSequence;
    uint64_t mLastTimestamp = 0;
};

#endif // FRAMEWORK_CORE_GUNIQUEID_H
