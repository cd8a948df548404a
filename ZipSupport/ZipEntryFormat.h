// ZipSupport/ZipEntryFormat.h - how this zip layer stores an entry's name, attributes and time.
#ifndef ZIPSUPPORT_ZIPENTRYFORMAT_H
#define ZIPSUPPORT_ZIPENTRYFORMAT_H
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <unzip.h>

class QFileInfo;

namespace Harbrix {
namespace ZipEntryFormat {

/// Names and extra fields longer than this are not read.
constexpr uint32_t kMaxNameOrExtraLength = 65536;

/// The private Unicode path record: tag D3 D7, a 32-bit big-endian length, then the name in
/// UTF-8 behind the mark EF BB BF (counted by the length). It is not a standard extra-field
/// record, so standard walkers misread it.
QByteArray MakeUnicodePathField(const QString& name);
/// Scans an extra field of `length` bytes for the record; true with the decoded name.
bool ReadUnicodePathField(const char* extra, int64_t length, QString& name);

/// The DOS code page that stands in for the OEM code page here: CP437.
QString FromOemName(const QByteArray& name);
/// The header name of a written entry: normalised for the local file system, in CP437, with
/// "_" for every character the code page cannot hold.
QByteArray ToOemName(const QString& name);

/// An entry's name from its header name (read up to its first zero byte) and its central extra
/// field: the Unicode path record first, then UTF-8, then CP437; then made valid for the local
/// file system.
QString DecodeEntryName(const QByteArray& headerName, const char* extra, int64_t extraLength);

/// Reads the current entry's information and decoded name. The result is UNZ_OK, the code of
/// the failing library call (`*lengthsRead` tells whether the first call, which learns the
/// lengths, succeeded), or kEntryTooLong for a name or extra field beyond the limit.
constexpr int kEntryTooLong = 1;
int ReadCurrentEntry(unzFile archive, unz_file_info* info, QString* name, bool* lengthsRead);

/// The one check of every extraction: false for a name (with "\" read as "/") that is empty,
/// begins with "/" or a drive letter and ":", has a ".." component or ends in "." or "..".
bool IsSafeEntryName(const QString& name);

/// Unix permission bits of the high 16 bits of the external attributes, as Qt permissions.
QFile::Permissions PermissionsFromAttributes(uint32_t externalAttributes);
uint32_t AttributesFromPermissions(QFile::Permissions permissions);
/// Adds the entry's permission bits to the open item's current ones; group and others never get
/// write access from an archive.
void AddEntryPermissions(int descriptor, uint32_t externalAttributes);

/// MS-DOS attributes of a source: 0x01 read-only (no owner write bit), 0x02 hidden, 0x10 folder.
uint32_t DosAttributesOf(const QFileInfo& info);
/// The source's last-write time in local time as MS-DOS date (high 16 bits) and time; false,
/// leaving the value alone, when the item does not exist.
bool GetDosDateTime(const QString& path, uint32_t* dosDateTime);
/// Sets the open item's last-write time to the MS-DOS date and time, keeping the last-access time.
/// (This file system keeps no settable creation time.)
bool SetDosDateTime(int descriptor, uint32_t dosDateTime);

} // namespace ZipEntryFormat
} // namespace Harbrix

#endif // ZIPSUPPORT_ZIPENTRYFORMAT_H
