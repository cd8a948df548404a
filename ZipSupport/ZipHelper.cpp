// ZipSupport/ZipHelper.cpp - packing and unpacking files and folders in one call.
#include "ZipHelper.h"

#include "ILogInterface.h"
#include "ZipEntryFormat.h"
#include "ZipEntryReader.h"
#include "ZipEntryWriter.h"
#include "ZipLimits.h"
#include "StagedFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <new>
#include <unistd.h>
#include <zip.h>

namespace Harbrix {
namespace ZipHelper {

namespace {

// Packs files and folders into an archive and unpacks them again. Packing gathers a list of items,
// walking folders where needed, and addFilesToZip names each one and writes it to a staged
// archive. Unpacking goes from extractFiles to doExtract, which visits the entries in order, and
// doExtractCurrentFile checks, reads and stages each file. The filter list reaches these steps
// through a thread-local variable, so it has to be set before the extraction and cleared after it.
constexpr int kBufferSize = 16384;
constexpr uint32_t kDosFolder = 0x10;

// Extraction state of the calling thread: the names `extractFiles` picks out, and the count of
// files written completely by the current `doExtract`.
thread_local QStringList tFilterList;
thread_local int tExtractedFiles = 0;

// The folders below the destination, made where missing, entered without following a link or
// crossing into another mount.
int openFolder(const QDir& destination, const QStringList& components, QString& error)
{
    // Only the destination itself is made by its path; the folders below it are left to
    // OpenFolderBelow. The caller owns the returned descriptor and must close it.
    if (!destination.exists() && !QDir().mkpath(destination.absolutePath())) {
        error = QStringLiteral("can't create the destination folder");
        return -1;
    }
    return OpenFolderBelow(destination.absolutePath(), components, true, error);
}

QFileInfoList listEntries(const QDir& folder)
{
    QFileInfoList entries;
    const QStringList names = folder.entryList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                               QDir::NoSort);
    for (const QString& name : names) entries.append(QFileInfo(folder.path() + QLatin1Char('/') + name));
    return entries;
}

bool compressFolder(const QString& folderPath, const QString& zipPath, bool usePassword, const QString& password,
                    int level, bool contentsOnly, const QString& topName)
{
    // Cleaning drops a trailing slash, so that absoluteDir gives the parent: "/data/photos/"
    // becomes "/data/photos" with the parent "/data", and the entries start with "photos/". With
    // the slash kept, the folder would count as its own parent.
    const QFileInfo folder(QDir::cleanPath(QFileInfo(folderPath).absoluteFilePath()));
    QFileInfoList queue = listEntries(QDir(folder.absoluteFilePath()));
    QFileInfoList collected;
    // Items leave at the front and children join at the back, so a folder is always collected
    // before anything inside it.
    while (!queue.isEmpty()) {
        const QFileInfo item = queue.takeFirst();
        collected.append(item);
        // A link to a folder is stored as a folder but not walked: it may lead back up the tree.
        if (item.isDir() && !item.isSymLink()) queue.append(listEntries(QDir(item.absoluteFilePath())));
    }
    if (contentsOnly) {
        return addFilesToZip(collected, zipPath, QDir(folder.absoluteFilePath()), usePassword, password, level, QString());
    }
    // The folder becomes the first entry, and names are taken relative to its parent so that they
    // include its own name.
    collected.prepend(folder);
    return addFilesToZip(collected, zipPath, folder.absoluteDir(), usePassword, password, level, topName);
}

QString refusal(int code)
{
    // The texts end in a colon because the caller appends the entry's name. The zip library's own
    // codes take the default.
    switch (code) {
    case ZipEntryReader::kWrongPassword: return QStringLiteral("Wrong password for entry: ");
    case ZipEntryReader::kTooLarge: return QStringLiteral("Entry larger than the extraction limit: ");
    case ZipEntryReader::kTooCompressed: return QStringLiteral("Entry expands past the ratio limit, a possible zip bomb: ");
    case ZipEntryReader::kNameDiffers: return QStringLiteral("Entry's local header gives another name: ");
    case ZipEntryReader::kOverlaps: return QStringLiteral("Entry's data overlaps another entry's, a possible zip bomb: ");
    default: return QStringLiteral("Error with zipfile in unzOpenCurrentFilePassword: ");
    }
}

QString lastComponent(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole name. A name that ends in
    // a slash gives an empty string, by which doExtractCurrentFile recognizes a folder.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

bool compressItem(const QString& itemPath, const QString& zipPath, bool usePassword, const QString& password,
                  int level, const QString& topName)
{
    const QFileInfo item(itemPath);
    if (!item.exists()) {
        log_assert(QStringLiteral("Item doesn't exist: ") + itemPath, QStringLiteral("ZipHelper::compressItem"));
        return false;
    }
    if (item.isDir()) return compressFolder(itemPath, zipPath, usePassword, password, level, false, topName);
    return addFilesToZip(QFileInfoList() << item, zipPath, item.absoluteDir(), usePassword, password, level, topName);
}

bool compressFolderContents(const QString& folderPath, const QString& zipPath, bool usePassword,
                            const QString& password, int level)
{
    if (!QFileInfo(folderPath).isDir()) {
        log_assert(QStringLiteral("Folder doesn't exist: ") + folderPath, QStringLiteral("ZipHelper::compressFolderContents"));
        return false;
    }
    return compressFolder(folderPath, zipPath, usePassword, password, level, true, QString());
}

bool addFilesToZip(const QFileInfoList& files, const QString& zipPath, QDir baseFolder, bool usePassword,
                   const QString& password, int level, const QString& topName)
{
    const QString context = QStringLiteral("ZipHelper::addFilesToZip");
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBufferSize]);
    if (!buffer) {
        log_assert(QStringLiteral("Error allocating memory: ") + zipPath, context);
        return false;
    }
    QString archiveName = zipPath;
    // The extension is looked for in the file name: a dot in a folder name is no extension.
    if (!QFileInfo(archiveName).fileName().contains(QLatin1Char('.'))) archiveName += QStringLiteral(".zip");
    StagedFile staged;
    zipFile archive = OpenStagedArchive(staged, archiveName, true, context);
    if (!archive) return false;
    // Kept in a variable for the whole loop, because AddItemToZip gets a bare pointer into it.
    const QByteArray passwordBytes = password.toLocal8Bit();
    bool ok = true;
    for (const QFileInfo& item : files) {
        const QString absolutePath = item.absoluteFilePath();
        QString name = baseFolder.relativeFilePath(absolutePath);
        // With the top name "backup", "photos/a/b.jpg" has its first separator at 6 and becomes
        // "backup/a/b.jpg". A name without a separator is replaced whole: the folder "photos"
        // becomes "backup" and gets its slash below. A name that already begins with the top name
        // is kept.
        if (!topName.isEmpty() && !name.startsWith(topName)) {
            int separator = name.indexOf(QLatin1Char('/'));
            const int backslash = name.indexOf(QLatin1Char('\\'));
            if (backslash >= 0 && (separator < 0 || backslash < separator)) separator = backslash;
            name = separator > 0 ? topName + name.mid(separator) : topName;
        }
        if (item.isDir() && !name.endsWith(QLatin1Char('/'))) name.append(QLatin1Char('/'));
        unsigned long crc = 0;
        // The encryption header precedes the data and its check bytes come from the CRC, so an
        // encrypted file is read twice. The result is not tested here: a folder leaves the CRC at
        // 0, and a file that does not open is reported by AddItemToZip.
        if (usePassword) getFileCrc(absolutePath, buffer.get(), kBufferSize, &crc);
        ok = AddItemToZip(archive, absolutePath, name, level, usePassword ? passwordBytes.constData() : nullptr,
                          uint32_t(crc), buffer.get(), kBufferSize, context);
        if (!ok) break;
    }
    // Called after a failure too, as it closes the library's handle and drops the staged file.
    return FinishStagedArchive(archive, staged, ok, archiveName, context);
}

int getFileCrc(const QString& path, void* buffer, unsigned bufferSize, unsigned long* crc)
{
    uint32_t value = 0;
    const int result = ComputeFileCrc(path, static_cast<char*>(buffer), int(bufferSize), &value,
                                      QStringLiteral("ZipHelper::getFileCrc"));
    *crc = value;
    return result;
}

bool extractFiles(const QString& zipPath, const QString& destinationFolder, bool usePassword,
                  const QString& password, bool lastFolderOnly)
{
    unzFile archive = unzOpen64(QFile::encodeName(zipPath).constData());
    if (!archive) {
        log_assert(QStringLiteral("Can't open zip archive: ") + zipPath, QStringLiteral("ZipHelper::extractFiles"));
        return false;
    }
    ZipLayout layout;
    layout.Read(zipPath);
    const QByteArray passwordBytes = password.toLocal8Bit();
    // An empty filter list means a normal extraction with folders; otherwise the chosen files go
    // straight into the destination, without their paths.
    const int result = doExtract(archive, layout, tFilterList.isEmpty() ? 0 : 1, usePassword ? passwordBytes.constData() : nullptr,
                                 QDir(destinationFolder), lastFolderOnly);
    unzClose(archive);
    return result == 0;
}

bool extractFiles(const QString& zipPath, const QStringList& fileNames, const QString& destinationFolder,
                  bool usePassword, const QString& password)
{
    // The list travels to doExtract through the thread's variable. It is cleared afterwards, or
    // the next plain extraction on this thread would be filtered too.
    tFilterList = fileNames;
    const bool result = extractFiles(zipPath, destinationFolder, usePassword, password, false);
    tFilterList.clear();
    return result;
}

int doExtract(unzFile archive, const ZipLayout& layout, int withoutPath, const char* password, const QDir& destination,
              bool lastFolderOnly)
{
    const QString context = QStringLiteral("ZipHelper::doExtract");
    unz_global_info global{};
    if (unzGetGlobalInfo(archive, &global) != UNZ_OK) {
        log_assert(QStringLiteral("Error with zipfile in unzGetGlobalInfo"), context);
        global.number_entry = 0;
    }
    QStringList folders;
    tExtractedFiles = 0;
    int result = 0;
    for (uLong i = 0; i < global.number_entry; ++i) {
        // The archive must stand on its first entry, where unzOpen64 leaves it, so moving on
        // starts with the second.
        if (i > 0) {
            result = unzGoToNextFile(archive);
            if (result != UNZ_OK) {
                log_assert(QStringLiteral("Error with zipfile in unzGoToNextFile"), context);
                break;
            }
        }
        result = doExtractCurrentFile(archive, layout, &withoutPath, password, destination, lastFolderOnly, &folders);
        if (result != 0) break;
    }
    if (result == 0) {
        // Only the leaves of the folder tree are made, each under its last name.
        folders.sort();
        // Shorter names come first, so a folder always precedes the ones below it and need only be
        // compared with later names. From "a", "c" and "a/b", "a" is dropped because "a/b" begins
        // with it, and "c" and "b" are made. Of two equal names only the last is used. The list is
        // filled only in the mode that keeps the last folder level.
        std::stable_sort(folders.begin(), folders.end(),
                         [](const QString& a, const QString& b) { return a.size() < b.size(); });
        for (int i = 0; i < folders.size(); ++i) {
            bool leaf = true;
            for (int j = i + 1; j < folders.size() && leaf; ++j) leaf = !folders.at(j).startsWith(folders.at(i));
            if (leaf) destination.mkdir(lastComponent(folders.at(i)));
        }
    }
    // The counter rises only after a file is committed, so a filter that matched nothing is
    // reported as a failure.
    if (result == 0 && !tFilterList.isEmpty() && tExtractedFiles == 0) result = -1;
    return result;
}

int doExtractCurrentFile(unzFile archive, const ZipLayout& layout, const int* withoutPath, const char* password,
                         const QDir& destination, bool lastFolderOnly, QStringList* folders)
{
    const QString context = QStringLiteral("ZipHelper::doExtractCurrentFile");
    unz_file_info info;
    QString name;
    bool lengthsRead = false;
    int result = ZipEntryFormat::ReadCurrentEntry(archive, &info, &name, &lengthsRead);
    // 0 tells doExtract to go on, so such an entry is skipped; any other code stops the whole
    // extraction.
    if (result == ZipEntryFormat::kEntryTooLong) return 0;
    if (result != UNZ_OK) {
        if (lengthsRead) log_assert(QStringLiteral("Error in zipfile in unzGetCurrentFileInfo: ") + name, context);
        return result;
    }
    if (name.startsWith(QLatin1Char('/'))) name.remove(0, 1);
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBufferSize]);
    if (!buffer) {
        log_assert(QStringLiteral("Error allocating memory"), context);
        return UNZ_INTERNALERROR;
    }
    const QString fileName = lastComponent(name);
    // Compared before the name is checked, so an entry nobody asked for cannot stop the extraction
    // with a refusal.
    if (!tFilterList.isEmpty() && !tFilterList.contains(fileName, Qt::CaseInsensitive)) return 0;
    const bool noPath = *withoutPath != 0;
    QString slashName = name;
    slashName.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString refused = QStringLiteral("Refused entry, its name leads outside the destination folder: ");
    // With noPath only the last component is used, so the full name is not judged here; the check
    // on `written` below covers that case.
    if (!noPath && !ZipEntryFormat::IsSafeEntryName(slashName)) {
        log_assert(refused + name, context);
        return UNZ_INTERNALERROR;
    }

    // An entry counts as a folder by either sign: a name that ends in a separator, or the MS-DOS
    // folder attribute.
    if (fileName.isEmpty() || (info.external_fa & kDosFolder)) {
        if (noPath) return 0;
        QString folderPath = slashName;
        while (folderPath.endsWith(QLatin1Char('/'))) folderPath.chop(1);
        if (lastFolderOnly) {
            // Only noted here: which folders are leaves is known once all entries have been seen,
            // so doExtract makes them at the end.
            folders->append(folderPath);
            return 0;
        }
        QString error;
        const int folder = openFolder(destination, folderPath.split(QLatin1Char('/'), Qt::SkipEmptyParts), error);
        if (folder < 0) {
            log_assert(QStringLiteral("Can't create directory from the archive: ") + destination.absoluteFilePath(folderPath) +
                           QStringLiteral(": ") + error, context);
            // A folder that cannot be made does not stop the extraction. A file below it tries
            // openFolder again and stops there if that still fails.
            return 0;
        }
        ZipEntryFormat::AddEntryPermissions(folder, uint32_t(info.external_fa));
        ::close(folder);
        return 0;
    }

    QString written = noPath ? fileName : slashName;
    // Keeps the file and the one folder above it. In "a/b/c.txt" the last slash is at 3 and the
    // previous one at 1, which gives "b/c.txt"; "b/c.txt" finds no previous slash (-1) and stays
    // the same. The test for `last > 0` matters because lastIndexOf takes a start of -1 as the end
    // of the string.
    if (lastFolderOnly && !noPath) {
        const int last = written.lastIndexOf(QLatin1Char('/'));
        if (last >= 0) {
            const int previous = last > 0 ? written.lastIndexOf(QLatin1Char('/'), last - 1) : -1;
            written = written.mid(previous + 1, last - previous - 1) + QLatin1Char('/') + written.mid(last + 1);
        }
    }
    // The name as it will be written, after every change above, is what must stay inside.
    if (!ZipEntryFormat::IsSafeEntryName(written)) {
        log_assert(refused + name, context);
        return UNZ_INTERNALERROR;
    }

    ZipEntryReader entry;
    // Opened before any folder or file is made, so an entry refused for its size, ratio or
    // password leaves nothing behind in the destination.
    const int opened = entry.Open(archive, password, layout, ZipLimits::Current().fileEntryBytes);
    if (opened != UNZ_OK) {
        log_assert(refusal(opened) + name, context);
        return UNZ_INTERNALERROR;
    }
    const QString target = destination.absoluteFilePath(written);
    QStringList parts = written.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // There is always a last part, since entries with an empty file name were handled as folders
    // above. "a/b.txt" gives the folder list "a" and the leaf "b.txt"; without a path the list is
    // empty and the destination itself is opened.
    const QString leaf = parts.takeLast();
    QString error;
    const int folder = openFolder(destination, parts, error);
    if (folder < 0) {
        log_assert(QStringLiteral("Error opening file: ") + target + QStringLiteral(": ") + error, context);
        return UNZ_INTERNALERROR;
    }
    // Written beside its name, the file takes it only once whole and checked.
    StagedFile file;
    const bool created = file.OpenIn(folder, leaf, 0666);
    result = created ? 0 : UNZ_INTERNALERROR;
    if (!created) log_assert(QStringLiteral("Error opening file: ") + target + QStringLiteral(": ") + file.Error(), context);
    while (result == 0) {
        // Reading goes on until 0 because the reader compares CRC and size only for an entry read
        // to its end.
        const int n = entry.Read(buffer.get(), kBufferSize);
        if (n < 0) {
            result = n;
            break;
        }
        if (n == 0) break;
        if (!file.Write(buffer.get(), size_t(n))) {
            log_assert(QStringLiteral("Error in writing extracted file: ") + file.Error(), context);
            result = -1;
        }
    }
    if (result == 0) {
        // Has to come before Commit: a checksum error found here sends the file to Discard, and
        // damaged data never takes the final name.
        result = entry.Close();
        if (result != UNZ_OK) log_assert(QStringLiteral("Error with zipfile in unzCloseCurrentFile"), context);
    }
    if (result == 0) {
        // Both are set through the descriptor before Commit, so the file appears under its name
        // with mode and time in place. The time comes after the last write, which would otherwise
        // change it again.
        ZipEntryFormat::AddEntryPermissions(file.Descriptor(), uint32_t(info.external_fa));
        ZipEntryFormat::SetDosDateTime(file.Descriptor(), uint32_t(info.dosDate));
        if (!file.Commit()) {
            log_assert(QStringLiteral("Error in writing extracted file: ") + file.Error(), context);
            result = -1;
        }
    }
    // Reached on success and failure alike. The folder's descriptor is closed only after the
    // staged file opened in it is finished with.
    file.Discard();
    ::close(folder);
    if (result != 0) return result;
    ++tExtractedFiles;
    return 0;
}

} // namespace ZipHelper
} // namespace Harbrix
