// ZipSupport/ZipEntryFormat.cpp - entry names, attributes and times of this zip layer.
#include "ZipEntryFormat.h"

#include "GBQCEncode.h"

#include <QDataStream>
#include <QDateTime>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

namespace Harbrix {
namespace ZipEntryFormat {

namespace {

const char kTag[2] = {'\xD3', '\xD7'};
const char kUtf8Mark[3] = {'\xEF', '\xBB', '\xBF'};

// CP437 from 0x80 up; below it the page is ASCII.
const char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Unix mode bit, Qt permission: the nine permission bits in both directions.
struct PermissionBit { uint32_t mode; QFile::Permission permission; };
// Both conversions below walk this one table, so they stay exact inverses for these nine bits.
const PermissionBit kPermissionBits[] = {
    {0400, QFile::ReadOwner}, {0200, QFile::WriteOwner}, {0100, QFile::ExeOwner},
    {0040, QFile::ReadGroup}, {0020, QFile::WriteGroup}, {0010, QFile::ExeGroup},
    {0004, QFile::ReadOther}, {0002, QFile::WriteOther}, {0001, QFile::ExeOther},
};

// Cuts at the first zero byte, which also drops the spare terminator that ReadCurrentEntry leaves
// at the end of its buffer.
QByteArray UpToZero(const QByteArray& bytes)
{
    const int zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}

bool IsAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

} // namespace

// For "a.txt" the length is 8, three bytes of mark and five of text, and the whole field takes 14
// bytes.
QByteArray MakeUnicodePathField(const QString& name)
{
    const QByteArray text = GBQCEncode::toUtf8(name, true);
    QByteArray field;
    field.append(kTag, 2);
    const uint32_t n = uint32_t(text.size());
    // The high byte goes first whatever the machine's byte order: a length of 300 is written as 00
    // 00 01 2C.
    const char length[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    field.append(length, 4);
    field.append(text);
    return field;
}

// Walks records of tag, length and data until one has both the tag and the mark. The name is
// assigned only on success, and the caller's bytes are wrapped without a copy, so they must stay
// valid during the call.
bool ReadUnicodePathField(const char* extra, int64_t length, QString& name)
{
    if (!extra || length <= 0) return false;
    QDataStream stream(QByteArray::fromRawData(extra, int(length)));
    stream.setByteOrder(QDataStream::BigEndian);
    while (!stream.atEnd()) {
        char tag[2];
        if (stream.readRawData(tag, 2) < 2) return false;
        qint32 n = 0;
        stream >> n;   // a short read leaves 0
        // The bound is the whole field less the tag; a record that claims more than remains
        // fails at the read below.
        if (int64_t(uint32_t(n)) > length - 2) return false;
        QByteArray data(int(uint32_t(n)), Qt::Uninitialized);
        if (stream.readRawData(data.data(), data.size()) < data.size()) return false;
        // A record with the tag but without the mark is passed over like a foreign one, and the
        // scan goes on behind it.
        if (tag[0] == kTag[0] && tag[1] == kTag[1] && data.startsWith(QByteArray::fromRawData(kUtf8Mark, 3))) {
            // The three bytes of the mark are not part of the name. A record holding nothing else
            // gives true with an empty name, which DecodeEntryName replaces with the header name.
            name = GBQCEncode::fromUtf8(data.constData() + 3, data.size() - 3);
            return true;
        }
    }
    return false;
}

// Each byte becomes exactly one character: 0x82 takes index 2 of the table and gives U+00E9. No
// byte can fail to decode.
QString FromOemName(const QByteArray& name)
{
    QString result;
    result.reserve(name.size());
    for (const char byte : name) {
        const uint8_t b = uint8_t(byte);
        result.append(b < 0x80 ? QChar(b) : QChar(kCp437High[b - 0x80]));
    }
    return result;
}

QByteArray ToOemName(const QString& name)
{
    const QString normal = GBQCEncode::normalizeFilepathForLocal(name);
    QByteArray result;
    result.reserve(normal.size());
    for (int i = 0; i < normal.size(); ++i) {
        const char16_t u = normal.at(i).unicode();
        if (u < 0x80) { result.append(char(u)); continue; }
        char byte = '_';
        // A search of the same table backwards: U+00E9 is found at index 2 and becomes 0x82. A
        // character that is not found keeps the "_".
        for (int k = 0; k < 128; ++k) {
            if (kCp437High[k] == u) { byte = char(0x80 + k); break; }
        }
        result.append(byte);
        // A character outside the Basic Multilingual Plane is one character, given one "_".
        if (normal.at(i).isHighSurrogate() && i + 1 < normal.size() && normal.at(i + 1).isLowSurrogate()) ++i;
    }
    return result;
}

// CP437 has to come last because it accepts any bytes, while the UTF-8 test can refuse. A lone
// 0x82 is not valid UTF-8 and so is read as CP437.
QString DecodeEntryName(const QByteArray& headerName, const char* extra, int64_t extraLength)
{
    const QByteArray header = UpToZero(headerName);
    QString name;
    if (ReadUnicodePathField(extra, extraLength, name)) {
        if (name.isEmpty()) name = GBQCEncode::fromUtf8(header);
    } else if (GBQCEncode::isValidUtf8(header)) {
        name = GBQCEncode::fromUtf8(header);
    } else {
        name = FromOemName(header);
    }
    // Normalising comes after the choice, so names from all three sources get the same treatment.
    return GBQCEncode::normalizeFilepathForLocal(name);
}

// Asks the library twice: first for the lengths alone, then for the name and extra field in
// buffers of that size. The name is empty when the first call fails or a length is over the limit.
int ReadCurrentEntry(unzFile archive, unz_file_info* info, QString* name, bool* lengthsRead)
{
    name->clear();
    *lengthsRead = false;
    int result = unzGetCurrentFileInfo(archive, info, nullptr, 0, nullptr, 0, nullptr, 0);
    if (result != UNZ_OK) return result;
    *lengthsRead = true;
    // Checked before the buffers are allocated, since both lengths come from the archive.
    if (info->size_filename > kMaxNameOrExtraLength || info->size_file_extra > kMaxNameOrExtraLength) return kEntryTooLong;
    QByteArray header(int(info->size_filename) + 1, '\0');
    QByteArray extra(int(info->size_file_extra) + 1, '\0');
    // When this second call fails, its code is still returned, but the name is decoded from
    // whatever the header buffer holds, with the extra field ignored.
    result = unzGetCurrentFileInfo(archive, info, header.data(), uLong(header.size()), extra.data(),
                                   uLong(extra.size()), nullptr, 0);
    *name = DecodeEntryName(header, extra.constData(), result == UNZ_OK ? int64_t(info->size_file_extra) : 0);
    return result;
}

bool IsSafeEntryName(const QString& name)
{
    QString slashName = name;
    slashName.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (slashName.isEmpty() || slashName.startsWith(QLatin1Char('/'))) return false;
    // This refuses "C:x" as well as "C:/x".
    if (slashName.size() >= 2 && IsAsciiLetter(slashName.at(0)) && slashName.at(1) == QLatin1Char(':')) return false;
    const QStringList parts = slashName.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        // Only a whole component counts: "a/../b" is refused and "a/..b" passes.
        if (part == QLatin1String("..")) return false;
    }
    // A final "." would name the folder itself instead of an item in it. A folder entry such as
    // "a/" ends in an empty part and passes.
    return parts.last() != QLatin1String(".");
}

// External attributes of 0x81A40000 give mode 0100644, of which the file type is ignored and 0644
// is kept. An entry without Unix mode bits gives no permissions at all.
QFile::Permissions PermissionsFromAttributes(uint32_t externalAttributes)
{
    const uint32_t mode = externalAttributes >> 16;
    QFile::Permissions result;
    for (const PermissionBit& bit : kPermissionBits) {
        if (mode & bit.mode) result |= bit.permission;
    }
    return result;
}

// Only permission bits are set, no file type: 0755 becomes 0x01ED0000.
uint32_t AttributesFromPermissions(QFile::Permissions permissions)
{
    uint32_t mode = 0;
    for (const PermissionBit& bit : kPermissionBits) {
        if (permissions & bit.permission) mode |= bit.mode;
    }
    return mode << 16;
}

void AddEntryPermissions(int descriptor, uint32_t externalAttributes)
{
    struct stat status;
    if (::fstat(descriptor, &status) != 0) return;
    // The item keeps its own special bits, while the entry can add only the nine permission bits.
    // An item at 0600 with an entry of 0666 becomes 0644. Write access for group and others is
    // removed even where the item already had it.
    const mode_t current = status.st_mode & 07777;
    const mode_t wanted = mode_t(current | ((externalAttributes >> 16) & 0777)) & ~mode_t(022);
    if (wanted != current) ::fchmod(descriptor, wanted);
}

uint32_t DosAttributesOf(const QFileInfo& info)
{
    uint32_t attributes = 0;
    // Read-only is a property of the item, as on the systems that define the attribute, not
    // of the caller's access (which is always granted to the superuser).
    if (!(info.permissions() & QFile::WriteOwner)) attributes |= 0x01;
    if (info.isHidden()) attributes |= 0x02;
    if (info.isDir()) attributes |= 0x10;
    return attributes;
}

// 15 March 2024, 10:30:45 packs to date 0x586F and time 0x53D6, together 0x586F53D6. Seconds are
// kept in steps of two, so 45 reads back as 44. A time before 1980 becomes midnight on 1 January
// 1980.
bool GetDosDateTime(const QString& path, uint32_t* dosDateTime)
{
    const QFileInfo info(path);
    if (!info.exists()) return false;
    const QDateTime local = info.lastModified().toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    // MS-DOS dates hold the years 1980 to 2107.
    if (date.year() < 1980) {
        *dosDateTime = (1u << 21) | (1u << 16);
        return true;
    }
    // The year has seven bits, so the offset must not exceed 127; a later year would spill out of
    // the 16-bit date. Month and day stay as they are.
    const uint32_t year = uint32_t(qMin(date.year(), 2107) - 1980);
    const uint32_t dosDate = (year << 9) | (uint32_t(date.month()) << 5) | uint32_t(date.day());
    const uint32_t dosTime = (uint32_t(time.hour()) << 11) | (uint32_t(time.minute()) << 5) | uint32_t(time.second() / 2);
    *dosDateTime = (dosDate << 16) | dosTime;
    return true;
}

namespace {

bool DosTimes(uint32_t dosDateTime, struct timespec times[2])
{
    const uint32_t dosDate = dosDateTime >> 16;
    const uint32_t dosTime = dosDateTime & 0xFFFF;
    const QDate date(int(1980 + (dosDate >> 9)), int((dosDate >> 5) & 0x0F), int(dosDate & 0x1F));
    const QTime time(int(dosTime >> 11), int((dosTime >> 5) & 0x3F), int((dosTime & 0x1F) * 2));
    // The packed fields can hold values that are no date, such as month 0 in an all-zero stamp, or
    // no time, such as hour 31.
    if (!date.isValid() || !time.isValid()) return false;
    const QDateTime local(date, time, Qt::LocalTime);
    times[0].tv_sec = 0;
    // The first element is the access time, and this value tells futimens to leave it unchanged.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(local.toSecsSinceEpoch());
    times[1].tv_nsec = 0;
    return true;
}

} // namespace

bool SetDosDateTime(int descriptor, uint32_t dosDateTime)
{
    struct timespec times[2];
    // An invalid stamp ends here before the item is touched.
    return DosTimes(dosDateTime, times) && ::futimens(descriptor, times) == 0;
}

} // namespace ZipEntryFormat
} // namespace Harbrix
