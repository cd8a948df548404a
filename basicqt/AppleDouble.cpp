// basicqt/AppleDouble.cpp - AppleDouble companions and the AFP_AfpInfo stream.
#include "AppleDouble.h"

#include "FileHandler.h"
#include "GBQCWin32Support.h"
#include "ILogInterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <windows.h>

namespace Harbrix {
namespace AppleDouble {

namespace {

// Finds, reads and moves the companions that carry a Mac file's type and creator. Companions are
// matched by name alone: "._" put before a file's name, in the same folder. getMacFileType opens a
// companion and ReadEntries walks its header with the big-endian readers at the end, logging each
// failure through Fail; the other functions report failure only by their result. The two
// "__MACOSX" functions are counterparts, one spreading a file and its companion over two folders
// and the other merging them again, both through the shared FileHandler. ReadAfpInfoTypeCreator
// gets the same two codes from a named stream instead.
const quint32 kMagic = 0x00051607;
const quint32 kVersion = 0x00020000;
const quint32 kFinderInfoEntry = 9;
const QLatin1String kPrefix("._");
const QString kMacOSX = QStringLiteral("__MACOSX");

/// Latin-1 characters of up to four bytes, ending at the first zero byte.
QString Code(const QByteArray& bytes, int from)
{
    const QByteArray four = bytes.mid(from, 4);
    // The bytes "TEXT" give "TEXT", while 'A', 'B', 0, 'D' give "AB". Past the end of the data
    // mid() returns fewer bytes or none, so the code gets shorter or empty.
    const int zero = four.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? four : four.left(zero));
}

// Returns false so that a caller can log and leave in one statement.
bool Fail(const char* message)
{
    log_assert(QString::fromLatin1(message), QStringLiteral("Harbrix::AppleDouble::getMacFileType"));
    return false;
}

// Reads strictly in sequence from the start of an open file: 4 bytes magic, 4 version, 16 filler
// and 2 for the count make 26, then 12 bytes per descriptor, so the second descriptor is at 38.
// `info` may be null; the descriptors are then only checked for being complete.
bool ReadEntries(QFile& file, MacFileInfo* info)
{
    quint32 magic = 0, version = 0;
    quint16 count = 0;
    if (!readUInt32(&file, magic) || magic != kMagic)
        return Fail("Can't read magic number from appledouble file");
    if (!readUInt32(&file, version) || version != kVersion)
        return Fail("Invalid version of appledouble file");
    if (file.read(16).size() != 16)
        return Fail("Invalid filler in the appledouble file");
    if (!readUInt16(&file, count))
        return Fail("Can't read entries number in the appledouble file");
    for (quint16 i = 0; i < count; ++i) {
        quint32 id = 0, offset = 0, length = 0;
        if (!readUInt32(&file, id))
            return Fail("Can't read version number of the entry");
        if (!readUInt32(&file, offset))
            return Fail("Can't read offset of the entry");
        if (!readUInt32(&file, length))
            return Fail("Can't read version number of the entry");
        if (id != kFinderInfoEntry || !info)
            continue;
        // The entry's data lies elsewhere in the file. Without returning to this position, the
        // next descriptor would be read from the middle of that data.
        const qint64 resume = file.pos();
        // Type and creator need 8 bytes. A shorter entry is passed over without an error and
        // leaves `info` as it was.
        if (length >= 8 && file.seek(offset)) {
            // The length comes from the file: never reserve more than the file can still give.
            const qint64 left = qMax<qint64>(0, file.size() - qint64(offset));
            info->finderInfo = file.read(qMin<qint64>(length, left));
            info->type = Code(info->finderInfo, 0);
            info->creator = Code(info->finderInfo, 4);
        }
        file.seek(resume);
    }
    return true;
}

/// The Windows form of a Qt path; the stand-in shows the host's root as drive Z, as Wine does.
QString WindowsPath(const QString& path)
{
    const QString absolute = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
#ifdef _WIN32
    return absolute;
#else
    // "/tmp/a" becomes "Z:/tmp/a".
    return QStringLiteral("Z:") + absolute;
#endif
}

/// The absolute path of the entry beside the file whose name is `name`.
QString Beside(const QFileInfo& file, const QString& name)
{
    return QDir(file.absolutePath()).absoluteFilePath(name);
}

} // namespace

QString getAppleDoubleFile(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return QString();
    // A companion gets no special treatment here: for "._a" this looks for "._._a". getCounterpart
    // therefore tests for the prefix first.
    const QString companion = Beside(file, kPrefix + file.fileName());
    return QFileInfo::exists(companion) ? companion : QString();
}

// Looks only at the name; the file need not exist or hold AppleDouble data.
bool isAppleDoubleFile(const QString& path)
{
    return QFileInfo(path).fileName().startsWith(kPrefix);
}

QString getCounterpart(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return QString();
    if (!isAppleDoubleFile(path))
        return getAppleDoubleFile(path);
    // Cuts off the prefix, so "._a.txt" leads to "a.txt".
    const QString counterpart = Beside(file, file.fileName().mid(kPrefix.size()));
    return QFileInfo::exists(counterpart) ? counterpart : QString();
}

// `info` is not cleared first: without a Finder-information entry it keeps the caller's values,
// and it may already be filled when a later descriptor fails.
bool getMacFileType(const QString& appleDoublePath, MacFileInfo* info)
{
    QFile file(appleDoublePath);
    if (!file.open(QIODevice::ReadOnly))
        return Fail("Can't open file for reading");
    return ReadEntries(file, info);
}

bool copyToFolderWithMacOSX(const QString& path, const QString& folder)
{
    // Checked before anything is created, so a file without a companion leaves the target folder
    // unchanged.
    const QString companion = getAppleDoubleFile(path);
    if (companion.isNull())
        return false;
    // A plain make-folder call: an existing "__MACOSX" is a failure, so that one call owns it.
    QDir target(folder);
    if (!target.mkdir(kMacOSX))
        return false;
    FileHandler* files = FileHandler::GetInstance();
    const QString name = QFileInfo(path).fileName(), companionName = QFileInfo(companion).fileName();
    if (!files->copy(path, target.absoluteFilePath(name), nullptr))
        return false;
    // The copy brought the companion along beside the file; it belongs below "__MACOSX".
    files->remove(target.absoluteFilePath(companionName), false);
    // Copies from the source folder again, since the copy beside the file has just been removed.
    // For "doc" the result is "doc" and "__MACOSX/._doc".
    return files->copy(companion, QDir(target.absoluteFilePath(kMacOSX)).absoluteFilePath(companionName), nullptr);
}

// Walks the tree with a work list instead of recursion. A file at "__MACOSX/sub/._a" goes to
// "sub/._a" below the folder, its relative path being kept.
void restoreFromMacOSXFolder(const QString& folder)
{
    const QDir target(folder);
    const QDir macOSX(target.absoluteFilePath(kMacOSX));
    if (!QFileInfo(macOSX.absolutePath()).isDir())
        return;
    const QDir::Filters filter = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    FileHandler* files = FileHandler::GetInstance();
    QFileInfoList work = macOSX.entryInfoList(filter);
    while (!work.isEmpty()) {
        const QFileInfo entry = work.takeFirst();
        // Folders are only entered, not moved. A link to a folder matches neither branch, so the
        // walk cannot leave the tree through it.
        if (entry.isDir() && !entry.isSymLink())
            work.append(QDir(entry.absoluteFilePath()).entryInfoList(filter));
        else if (!entry.isDir())
            files->rename(entry.absoluteFilePath(), target.absoluteFilePath(macOSX.relativeFilePath(entry.absoluteFilePath())), true, nullptr);
    }
    // Has to come last, because the work list holds paths inside this folder. It also clears away
    // the emptied subfolders.
    files->remove(macOSX.absolutePath(), true);
}

bool ReadAfpInfoTypeCreator(const QString& path, QString& type, QString& creator)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    file.close();
    const QString streamPath = WindowsPath(path) + QStringLiteral(":AFP_AfpInfo");
    // OPEN_EXISTING makes a file without the stream fail here instead of getting an empty one.
    HANDLE stream = ::CreateFileW(GBQCWide(streamPath), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (stream == INVALID_HANDLE_VALUE)
        return false;
    char bytes[8];
    DWORD got = 0;
    LARGE_INTEGER start, position;
    start.QuadPart = 16;
    // Bytes 16 to 19 hold the type and 20 to 23 the creator. The result is kept in a variable so
    // that the handle is closed on success and failure alike.
    const bool read = ::SetFilePointerEx(stream, start, &position, FILE_BEGIN) && position.QuadPart == 16
                      && ::ReadFile(stream, bytes, sizeof bytes, &got, nullptr) && got == sizeof bytes;
    ::CloseHandle(stream);
    if (!read)
        return false;
    // Both codes have exactly four characters here, zero bytes included, unlike those from Code,
    // which end at the first zero.
    type = QString::fromLatin1(bytes, 4);
    creator = QString::fromLatin1(bytes + 4, 4);
    return true;
}

bool readUInt16(QIODevice* device, quint16& value)
{
    uchar bytes[2];
    if (device->read(reinterpret_cast<char*>(bytes), 2) != 2)
        return false;
    // The bytes 1 and 2 give 258. After a short read `value` is unchanged, but the bytes that were
    // read are consumed.
    value = quint16(bytes[0] << 8 | bytes[1]);
    return true;
}

bool readUInt32(QIODevice* device, quint32& value)
{
    uchar bytes[4];
    if (device->read(reinterpret_cast<char*>(bytes), 4) != 4)
        return false;
    // The casts come before the shifts because a uchar is promoted to int, where a first byte of
    // 0x80 or more shifted by 24 would not fit.
    value = quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3];
    return true;
}

bool readString(QIODevice* device, int length, QString& text)
{
    // A length of 0 is valid and gives an empty text.
    if (length < 0)
        return false;
    const QByteArray bytes = device->read(length);
    if (bytes.size() != length)
        return false;
    text = QString::fromLatin1(bytes.constData(), bytes.size());
    return true;
}

bool writeUInt16(QIODevice* device, quint16 value)
{
    // High byte first, the reverse of readUInt16: 258 is written as 1, 2.
    const char bytes[2] = {char(value >> 8), char(value)};
    return device->write(bytes, 2) == 2;
}

bool writeUInt32(QIODevice* device, quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return device->write(bytes, 4) == 4;
}

} // namespace AppleDouble
} // namespace Harbrix
