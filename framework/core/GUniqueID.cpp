#include "GUniqueID.h"

#include "GRandom.h"
#include "win32/PWin32CoreSupport.h"

#include <thread>

namespace {

/// 100-nanosecond intervals from 1582-10-15 (the Gregorian reform) to 1601-01-01 (FILETIME).
const uint64_t cGregorianToFileTime = 0x00146BF33E42C000ULL;

/// The clock sequence has 14 bits; the variant takes the top two of its 16.
const uint16_t cSequenceMask = 0x3FFF;

uint64_t Now() { return PWin32CoreSupport::GetSystemTimeAsFileTime() + cGregorianToFileTime; }

/// Two lower-case hex digits per byte, high digit first.
// The streams layer's GHexSupport does the same, but the core cannot link that layer.
void AppendHex(const GBuffer& bytes, GBuffer& out)
{
    static const char cDigits[] = "0123456789abcdef";
    for (int32_t i = 0; i < bytes.GetLength(); ++i) {
        out += static_cast<unsigned char>(cDigits[bytes[i] >> 4]);
        out += static_cast<unsigned char>(cDigits[bytes[i] & 0x0F]);
    }
}

} // namespace

GUniqueID::GUniqueID()
{
    unsigned char random[8];
    GRandom::GetSystemRandom(random, sizeof random);
    // The top bit as identifiers always had it, the multicast bit (the first byte's lowest) so
    // that the node can never be an adapter's address.
    random[0] |= 0x81;
    mNode.Set(random, 6);
    mClockSequence = static_cast<uint16_t>((random[6] << 8 | random[7]) & cSequenceMask);
}

void GUniqueID::GetBin(GBuffer& out)
{
    uint64_t timestamp = Now();
    // A coarse clock (about 16 ms on Windows) can see more identifiers in one tick than the
    // sequence has values; the next value would repeat this tick's first identifier.
    while (timestamp == mLastTimestamp && ((mClockSequence + 1) & cSequenceMask) == mTickSequence) {
        std::this_thread::yield();
        timestamp = Now();
    }
    // A timestamp that does not move forward, within one clock tick or after the clock was set
    // back, would repeat an earlier identifier unless the sequence moves instead.
    if (timestamp <= mLastTimestamp) mClockSequence = static_cast<uint16_t>((mClockSequence + 1) & cSequenceMask);
    if (timestamp != mLastTimestamp) mTickSequence = mClockSequence;
    mLastTimestamp = timestamp;

    unsigned char id[16] = {
        static_cast<unsigned char>(timestamp >> 24), static_cast<unsigned char>(timestamp >> 16),
        static_cast<unsigned char>(timestamp >> 8),  static_cast<unsigned char>(timestamp),
        static_cast<unsigned char>(timestamp >> 40), static_cast<unsigned char>(timestamp >> 32),
        static_cast<unsigned char>(timestamp >> 56), static_cast<unsigned char>(timestamp >> 48),
        static_cast<unsigned char>(mClockSequence >> 8), static_cast<unsigned char>(mClockSequence),
    };
    id[6] = static_cast<unsigned char>((id[6] & 0x0F) | 0x10);  // version 1
    id[8] = static_cast<unsigned char>((id[8] & 0x3F) | 0x80);  // the RFC 4122 variant
    for (int32_t i = 0; i < 6; ++i) id[10 + i] = mNode[i];
    out.Set(id, 16);
}

void GUniqueID::GetHex(GBuffer& out)
{
    GBuffer id, hex;
    GetBin(id);
    AppendHex(id, hex);
    out = hex;
}
