#include "GUniqueID.h"

#include "win32/PWin32CoreSupport.h"

#include <cstdlib>

namespace {

/// 100-nanosecond intervals from 1582-10-15 (the Gregorian reform) to 1601-01-01 (FILETIME).
const uint64_t cGregorianToFileTime = 0x00146BF33E42C000ULL;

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
    unsigned char node[6];
    if (!PWin32CoreSupport::GetFirstEtherAddress(node)) {
        for (unsigned char& byte : node) byte = static_cast<unsigned char>(std::rand());
    }
    node[0] |= 0x80;
    mNode.Set(node, 6);
    mClockSequence = static_cast<uint16_t>(std::rand());
}

void GUniqueID::GetBin(GBuffer& out)
{
    const uint64_t timestamp = PWin32CoreSupport::GetSystemTimeAsFileTime() + cGregorianToFileTime;
    // A timestamp that does not move forward, within one clock tick or after the clock was set
    // back, would repeat an earlier identifier unless the sequence moves instead.
    if (timestamp <= mLastTimestamp) ++mClockSequence;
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
