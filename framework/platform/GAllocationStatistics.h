// framework/platform/GAllocationStatistics.h - an optional registry of allocated blocks with a
// report by block size.
#ifndef FRAMEWORK_PLATFORM_GALLOCATIONSTATISTICS_H
#define FRAMEWORK_PLATFORM_GALLOCATIONSTATISTICS_H

#include "GDict.h"

#include <cstdint>

class GPathName;

/// Counts the blocks a module registers, by size, and writes a text report of them. Nothing in
/// the framework makes one; a module that links against it installs one with SetInstance and
/// registers its own allocations. It lives in the platform layer because its report is written
/// through the framework's file object.
///
/// No lock. A busy flag, set while the object changes itself or writes its report, stops it from
/// counting the allocations it makes itself; a report that fails leaves the flag set, and the
/// object then ignores further registrations.
class GAllocationStatistics
{
public:
    /// The usage of one block size.
    struct GBlockUsage
    {
        int32_t mSize;
        /// The most blocks of this size registered at one time.
        int32_t mMaxCount;
        int32_t mCount;
        int32_t mEverCount;
    };

    GAllocationStatistics();
    GAllocationStatistics(const GAllocationStatistics& other) = default;
    GAllocationStatistics& operator=(const GAllocationStatistics& other) = default;
    ~GAllocationStatistics();

    /// The installed object, or null; never makes one.
    static GAllocationStatistics* GetInstance() { return sInstance; }
    /// Deletes the installed object (busy from then on) and installs the given one, or none.
    static void SetInstance(GAllocationStatistics* statistics);

    /// Counts the block; a block already registered takes the new size and is counted again.
    void RegisterBlock(void* block, int32_t size);
    /// Forgets a registered block; any other block changes nothing.
    void UnRegisterBlock(void* block);

    /// Writes the report to the file, made or emptied, its folder made when missing: the
    /// megabytes requested, the peak of bytes registered, then a line per block size from 0 up to
    /// the largest registered size of at most 4096, each line ending with CR LF. File errors are
    /// thrown with the path as context.
    void DumpAllocationStats(const GPathName& path);

private:
    /// Orders the records by block size.
    static bool CompareUsageData(const GBlockUsage& a, const GBlockUsage& b) { return a.mSize < b.mSize; }

    GDict<void*, int32_t> mBlocks;
    GDict<int32_t, GBlockUsage> mUsage;
    bool mBusy = false;
    /// Bytes counted towards the next megabyte.
    int32_t mBytesTowardsMegabyte = 0;
    int32_t mMegabytesRequested = 0;
    int32_t mMaxBytes = 0;
    int32_t mBytes = 0;

    static GAllocationStatistics* sInstance;
};

#endif // FRAMEWORK_PLATFORM_GALLOCATIONSTATISTICS_H
