// ZipSupport/ZipLimits.h - how much one archive entry may make the zip layer write or hold.
#ifndef ZIPSUPPORT_ZIPLIMITS_H
#define ZIPSUPPORT_ZIPLIMITS_H
#include <cstdint>

namespace Harbrix {

/// The bounds every read of an entry checks against the entry's recorded sizes before it reads
/// anything (what is read never passes the recorded size). The defaults fit real packages and
/// documents; an application or a test moves them with Set, for every thread at once.
struct ZipLimits
{
    /// An entry read into memory (a package's preferences, a few kilobytes in practice): 8 MiB.
    uint64_t memoryEntryBytes = uint64_t(8) << 20;
    /// An entry extracted to a file: 2 GiB.
    uint64_t fileEntryBytes = uint64_t(2) << 30;
    /// Uncompressed bytes per stored byte that an entry larger than `ratioFreeBytes` may reach:
    /// real data rarely passes 100, a crafted bomb reaches 1000.
    uint64_t ratio = 250;
    uint64_t ratioFreeBytes = uint64_t(1) << 20;

    static ZipLimits Current();
    static void Set(const ZipLimits& limits);
};

} // namespace Harbrix

#endif // ZIPSUPPORT_ZIPLIMITS_H
