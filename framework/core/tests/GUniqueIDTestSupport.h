// framework/core/tests/GUniqueIDTestSupport.h - the timestamps of identifiers, for the suites
// that check them in one process and across processes.
#ifndef FRAMEWORK_CORE_TESTS_GUNIQUEIDTESTSUPPORT_H
#define FRAMEWORK_CORE_TESTS_GUNIQUEIDTESTSUPPORT_H

#include <cstdint>
#include <string>

/// The timestamp fields in RFC 4122 order (low, mid, high with the version nibble cleared).
inline uint64_t TimestampOf(const std::string& id)
{
    auto byte = [&](int i) { return static_cast<uint64_t>(static_cast<unsigned char>(id[static_cast<size_t>(i)])); };
    const uint64_t low = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    const uint64_t mid = byte(4) << 8 | byte(5);
    const uint64_t high = (byte(6) & 0x0F) << 8 | byte(7);
    return high << 48 | mid << 32 | low;
}

/// The same from the hex form.
inline uint64_t TimestampOfHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return TimestampOf(bytes);
}

#endif // FRAMEWORK_CORE_TESTS_GUNIQUEIDTESTSUPPORT_H
