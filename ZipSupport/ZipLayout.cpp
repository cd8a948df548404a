// ZipSupport/ZipLayout.cpp
#include "ZipLayout.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <vector>

namespace Harbrix {

namespace {

// Little reads numbers with the lowest byte first, so 0x06054b50 matches the file bytes 50 4B 05
// 06, which is "PK" followed by 5 and 6.
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr int kEndSize = 22;
constexpr int kCentralSize = 46;
constexpr int kLocalSize = 30;
// The end record with the longest comment.
constexpr qint64 kEndSearch = kEndSize + 0xFFFF;

// Builds the number from the last byte down, so the bytes 50 4B give 0x4B50 on a machine of either
// byte order. The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended over the
// higher bits.
uint64_t Little(const char* p, int bytes)
{
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | uint8_t(p[i]);
    return value;
}

bool ReadAt(QFile& file, qint64 offset, qint64 size, QByteArray& bytes)
{
    // The size is compared with what is left after the offset instead of adding the two, because a
    // sum of values taken from the archive could overflow.
    if (offset < 0 || size < 0 || offset > file.size() || size > file.size() - offset) return false;
    if (!file.seek(offset)) return false;
    bytes = file.read(size);
    return bytes.size() == size;
}

struct Record
{
    uint64_t centralOffset;
    uint64_t localOffset;
    uint64_t compressedSize;
    QByteArray name;
};

} // namespace

bool ZipLayout::Read(const QString& archivePath)
{
    // Cleared before anything can fail, so a false return leaves no faults of an earlier archive
    // behind.
    mFaults.clear();
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const qint64 size = file.size();
    QByteArray tail;
    const qint64 tailStart = std::max<qint64>(0, size - kEndSearch);
    if (!ReadAt(file, tailStart, size - tailStart, tail)) return false;
    // The last end record, as the zip library takes it.
    int end = -1;
    // Starting a full record's length before the end keeps the fixed fields read below inside the
    // tail. A file of fewer than 22 bytes starts at a negative index and is refused.
    for (int i = tail.size() - kEndSize; i >= 0 && end < 0; --i)
        if (Little(tail.constData() + i, 4) == kEndSignature) end = i;
    if (end < 0) return false;
    const char* e = tail.constData() + end;
    uint64_t count = Little(e + 10, 2);
    uint64_t directorySize = Little(e + 12, 4);
    uint64_t directoryOffset = Little(e + 16, 4);
    qint64 directoryEnd = tailStart + end;
    QByteArray locator;
    // The zip64 locator takes the 20 bytes directly in front of the end record. When it is there,
    // the 64-bit record it points to replaces the count, size and offset, and the directory then
    // has to end where that record begins.
    if (directoryEnd >= 20 && ReadAt(file, directoryEnd - 20, 20, locator) &&
        Little(locator.constData(), 4) == kZip64LocatorSignature) {
        QByteArray record;
        const qint64 at = qint64(Little(locator.constData() + 8, 8));
        if (!ReadAt(file, at, 56, record) || Little(record.constData(), 4) != kZip64EndSignature) return false;
        count = Little(record.constData() + 32, 8);
        directorySize = Little(record.constData() + 40, 8);
        directoryOffset = Little(record.constData() + 48, 8);
        directoryEnd = at;
    }
    // Bytes in front of the archive (a self-extractor) move every offset.
    if (directorySize > uint64_t(directoryEnd) || directoryOffset > uint64_t(directoryEnd) - directorySize) return false;
    // With the directory ending at 1100, a size of 100 and a recorded offset of 900, 100 bytes lie
    // in front. The check above keeps this subtraction from wrapping.
    const uint64_t before = uint64_t(directoryEnd) - directorySize - directoryOffset;
    QByteArray directory;
    if (!ReadAt(file, qint64(before + directoryOffset), qint64(directorySize), directory)) return false;

    std::vector<Record> records;
    uint64_t at = 0;
    // The count is only a claim, so the bytes present bound the loop as well. Records read before
    // a break are still checked below.
    for (uint64_t n = 0; n < count && at + kCentralSize <= uint64_t(directory.size()); ++n) {
        const char* c = directory.constData() + at;
        if (Little(c, 4) != kCentralSignature) break;
        const uint64_t nameLength = Little(c + 28, 2), extraLength = Little(c + 30, 2), commentLength = Little(c + 32, 2);
        const uint64_t length = kCentralSize + nameLength + extraLength + commentLength;
        if (at + length > uint64_t(directory.size())) break;
        // The key is the recorded offset without the bytes in front, and FaultAt must be asked
        // with the same kind of offset.
        Record record{directoryOffset + at, Little(c + 42, 4), Little(c + 20, 4),
                      QByteArray(c + kCentralSize, int(nameLength))};
        // The zip64 record holds, in this order, each of the three sizes and offsets that is all ones.
        const bool wideUncompressed = Little(c + 24, 4) == 0xFFFFFFFFu;
        const bool wideCompressed = record.compressedSize == 0xFFFFFFFFu;
        const bool wideOffset = record.localOffset == 0xFFFFFFFFu;
        const char* x = c + kCentralSize + nameLength;
        for (uint64_t k = 0; k + 4 <= extraLength;) {
            const uint64_t id = Little(x + k, 2), fieldLength = Little(x + k + 2, 2);
            if (k + 4 + fieldLength > extraLength) break;
            if (id == 0x0001) {
                const char* f = x + k + 4;
                uint64_t used = 0;
                // The position moves on even when the field is too short, so a missing value stays
                // all ones and a later one is not read from the wrong place.
                const auto take = [&](uint64_t& value) {
                    if (used + 8 <= fieldLength) value = Little(f + used, 8);
                    used += 8;
                };
                uint64_t ignored = 0;
                // The uncompressed size is not needed, but its eight bytes must be passed: with
                // both sizes wide, the compressed size lies at byte 8 of the field.
                if (wideUncompressed) take(ignored);
                if (wideCompressed) take(record.compressedSize);
                if (wideOffset) take(record.localOffset);
            }
            k += 4 + fieldLength;
        }
        records.push_back(record);
        at += length;
    }

    // Each entry must end before the next local header in file order; of several records with
    // one local header the first in directory order keeps it.
    std::vector<size_t> order(records.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Going from the highest offset down, each record's limit is the offset handled just before
    // it. With the directory at 120 and local headers at 50, 0 and 0, the limits are 120, 50 and
    // 0. The second record at 0 can't fit below its own header and counts as overlapping; the
    // stable sort makes that the later one in the directory.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return records[a].localOffset > records[b].localOffset; });
    std::vector<uint64_t> limit(records.size());
    uint64_t next = directoryOffset;
    for (const size_t i : order) {
        limit[i] = next;
        next = records[i].localOffset;
    }
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& record = records[i];
        QByteArray local;
        Fault fault = Sound;
        if (!ReadAt(file, qint64(before + record.localOffset), kLocalSize, local) ||
            Little(local.constData(), 4) != kLocalSignature) {
            fault = BadLocalHeader;
        } else {
            // The local header has lengths of its own, and its extra field may differ from the
            // directory's, so the start of the data follows from these.
            const uint64_t nameLength = Little(local.constData() + 26, 2), extraLength = Little(local.constData() + 28, 2);
            QByteArray name;
            if (!ReadAt(file, qint64(before + record.localOffset + kLocalSize), qint64(nameLength), name))
                fault = BadLocalHeader;
            else if (name != record.name)
                fault = NameDiffers;
            else {
                const uint64_t dataStart = record.localOffset + kLocalSize + nameLength + extraLength;
                // The first comparison keeps the subtraction from wrapping. A header at 0 with a
                // 5-byte name and no extra field puts the data at 35; under a limit of 50, 15
                // stored bytes pass and 16 overlap.
                if (dataStart > limit[i] || record.compressedSize > limit[i] - dataStart) fault = Overlaps;
            }
        }
        if (fault != Sound) mFaults.insert(record.centralOffset, fault);
    }
    return true;
}

ZipLayout::Fault ZipLayout::FaultAt(uint64_t centralOffset) const
{
    // Read stores faulty records alone, so an offset it never saw answers Sound too.
    return mFaults.value(centralOffset, Sound);
}

} // namespace Harbrix
