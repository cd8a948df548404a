/*
 * Tallies registered blocks by size and prints the tallies as a tab-separated table. Registering
 * files a block's size under its address and updates the usage record of that size; unregistering
 * finds the size by address and lowers the same record. The report copies the records into a
 * table, sorts them and fills the sizes between them with zero lines. The flag mBusy is tested on
 * entry by both registering calls, so calls that arrive during a change or a report are ignored.
 */
#include "GAllocationStatistics.h"

#include "GBuffer.h"
#include "GExceptionLocation.h"
#include "GFile.h"
#include "GPathName.h"
#include "GTable.h"

#include <algorithm>

GAllocationStatistics* GAllocationStatistics::sInstance = nullptr;

namespace {

constexpr int32_t cMegabyte = 1048576;
constexpr int32_t cLargestReportedSize = 4096;
/// Write, open or create, truncate: the parent folder is made when it is missing.
constexpr int32_t cReportMode = PWin32FileImp::cModeWrite | PWin32FileImp::cModeOpenAlways |
                                PWin32FileImp::cModeCreateAlways;

void AppendNumber(GBuffer& text, __int64 value)
{
    GBuffer number(value);
    text += number;
}

} // namespace

GAllocationStatistics::GAllocationStatistics() = default;

GAllocationStatistics::~GAllocationStatistics()
{
    // Emptying the dictionaries may free memory, and such frees must not come back into them
    // through UnRegisterBlock.
    mBusy = true;
    mUsage.RemoveAll();
    mBlocks.RemoveAll();
}

void GAllocationStatistics::SetInstance(GAllocationStatistics* statistics)
{
    if (sInstance && sInstance != statistics) {
        // sInstance still points to the old object while it is deleted, so a block freed meanwhile
        // can reach it and has to find it busy.
        sInstance->mBusy = true;
        delete sInstance;
    }
    sInstance = statistics;
}

void GAllocationStatistics::RegisterBlock(void* block, int32_t size)
{
    if (mBusy) return;
    mBusy = true;
    mBlocks.Put(block, size);
    if (GBlockUsage* usage = mUsage.GetValuePtr(size)) {
        ++usage->mCount;
        ++usage->mEverCount;
        usage->mMaxCount = std::max(usage->mMaxCount, usage->mCount);
    } else {
        mUsage.Put(size, GBlockUsage{size, 1, 1, 1});
    }
    mBytes += size;
    mMaxBytes = std::max(mMaxBytes, mBytes);
    mBytesTowardsMegabyte += size;
    // A loop, since one block may hold several megabytes: 3000000 bytes count 2 and leave 902848
    // towards the next.
    while (mBytesTowardsMegabyte > cMegabyte) {
        mBytesTowardsMegabyte -= cMegabyte;
        ++mMegabytesRequested;
    }
    mBusy = false;
}

void GAllocationStatistics::UnRegisterBlock(void* block)
{
    if (mBusy) return;
    mBusy = true;
    if (const int32_t* size = mBlocks.GetValuePtr(block)) {
        // Copied first, because the pointer leads into the entry that Remove deletes.
        const int32_t bytes = *size;
        mBlocks.Remove(block);
        if (GBlockUsage* usage = mUsage.GetValuePtr(bytes)) --usage->mCount;
        mBytes -= bytes;
    }
    mBusy = false;
}

void GAllocationStatistics::DumpAllocationStats(const GPathName& path)
{
    mBusy = true;
    const GExceptionLocation location(path);
    GFile file(path, false);
    file.Open(cReportMode);

    GTable<GBlockUsage> records;
    GDictIterator<int32_t, GBlockUsage> walk(mUsage);
    int32_t size = 0;
    GBlockUsage usage{};
    while (walk.Next(size, usage)) records.Append(usage);
    // The loop below needs ascending sizes: it stops at the first one above the limit.
    std::stable_sort(records.GetData(), records.GetData() + records.GetCount(), CompareUsageData);

    GBuffer text("Num megabytes requested: ");
    AppendNumber(text, mMegabytesRequested);
    text += "\r\nMax bytes allocated: ";
    AppendNumber(text, mMaxBytes);
    text += "\r\nSize\tMax\tNum\tMaxNumBytes\r\n";
    __int64 next = 0;
    for (int32_t i = 0; i < records.GetCount(); ++i) {
        const GBlockUsage& record = records[i];
        if (record.mSize > cLargestReportedSize) break;
        // With sizes 2 and 4 registered, this writes zero lines for 0 and 1, then for 3.
        for (; next < record.mSize; ++next) {
            AppendNumber(text, next);
            text += "\t0\t0\r\n";
        }
        AppendNumber(text, record.mSize);
        text += "\t";
        AppendNumber(text, record.mMaxCount);
        text += "\t";
        AppendNumber(text, record.mEverCount);
        text += "\t";
        // The product of two 32-bit counts needs 64 bits.
        AppendNumber(text, static_cast<__int64>(record.mMaxCount) * record.mSize);
        text += "\r\n";
        ++next;
    }
    file.Write(text);
    file.Close();
    mBusy = false;
}
