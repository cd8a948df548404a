// ZipSupport/ZipLayout.h - where an archive's entries lie, checked as a careful reader checks them.
#ifndef ZIPSUPPORT_ZIPLAYOUT_H
#define ZIPSUPPORT_ZIPLAYOUT_H
#include <QHash>
#include <QString>
#include <cstdint>

namespace Harbrix {

/// Reads an archive's central directory once and checks every record against the local header
/// it points at, as Python's zipfile does before it reads an entry: the local header must carry
/// the record's name, and the entry's data (from the end of its local header, for its stored size)
/// must end before the next local header in file order (or the central directory). Of records
/// that point at one local header only the first in directory order passes. Records are found
/// by the offset that the zip library reports for its current entry (`unzGetOffset64`).
class ZipLayout
{
public:
    enum Fault { Sound, NameDiffers, Overlaps, BadLocalHeader };

    /// False when the directory cannot be read here; every entry then counts as sound and the
    /// zip library's own checks decide.
    bool Read(const QString& archivePath);
    /// The fault of the record at this offset in the central directory.
    Fault FaultAt(uint64_t centralOffset) const;

private:
    QHash<uint64_t, Fault> mFaults;
};

} // namespace Harbrix

#endif // ZIPSUPPORT_ZIPLAYOUT_H
