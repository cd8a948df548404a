// basicqt/FileExtensionManager.cpp - the file extension manager.
#include "FileExtensionManager.h"

#include "AppleDouble.h"
#include "ILogInterface.h"
#include "PcExchange.h"

#include <QDir>
#include <QFileInfo>

namespace Harbrix {

namespace {

// Finds a file's PC extension from its Mac type and creator codes. The AFP info is asked first and
// the AppleDouble companion second; the codes found then go through the PcExchange table.
// Appending an extension to a name and testing a type both build on that lookup. Nothing is kept
// between calls, but the table must exist before a lookup can succeed.
QString WithoutLeadingDot(const QString& text)
{
    return text.startsWith(QLatin1Char('.')) ? text.mid(1) : text;
}

} // namespace

bool FileExtensionManager::getFileInfo(const QString& path, QString& type, QString& creator)
{
    if (path.isEmpty()) {
        log_debug(QStringLiteral("Cannot get file info for the empty file path"), QStringLiteral("Harbrix::FileExtensionManager::getFileInfo"));
        return false;
    }
    if (AppleDouble::ReadAfpInfoTypeCreator(path, type, creator))
        return true;
    const QString companion = AppleDouble::getAppleDoubleFile(path);
    if (companion.isNull())
        return false;
    AppleDouble::MacFileInfo info;
    const bool read = AppleDouble::getMacFileType(companion, &info);
    // Both outputs are overwritten even when the companion could not be read, so callers must go
    // by the result.
    type = info.type;
    creator = info.creator;
    return read;
}

bool FileExtensionManager::getExtension(const QString& path, QString& extension)
{
    QString type, creator;
    if (!getFileInfo(path, type, creator))
        return false;
    // Codes made up only of null characters become empty here and count as no codes.
    type.remove(QChar(0));
    creator.remove(QChar(0));
    if (type.isEmpty() && creator.isEmpty())
        return false;
    const PcExchange* table = PcExchange::instance();
    if (!table) {
        log_assert(QStringLiteral("Mac file type correspondence table in not initialized; cannot find extension for the file: ") + path,
                   QStringLiteral("Harbrix::FileExtensionManager::getExtension"));
        return false;
    }
    const QString context = QStringLiteral("Harbrix::FileExtensionManager::getExtension");
    // A local result keeps the caller's `extension` untouched when the lookup fails.
    QString found;
    if (!table->findExtension(type, creator, found)) {
        log_debug(QStringLiteral("Cannot find extension for Mac type '%1' and creator '%2' of the file '%3'").arg(type, creator, path), context);
        return false;
    }
    extension = found;
    log_debug(QStringLiteral("Found extension '%4' for Mac type '%1' and creator '%2' of the file '%3'").arg(type, creator, path, found), context);
    return true;
}

QString FileExtensionManager::adjustNameWithExtension(const QString& path, const QString& name)
{
    const QFileInfo file(path);
    QString extension;
    if (!file.isFile() || !getExtension(path, extension))
        return name;
    // The dot matches the table's form: for "a.TXT" and ".txt" both sides become ".txt" and `name`
    // stays; without a suffix, "." differs and ".txt" is appended.
    const QString own = QLatin1Char('.') + file.suffix();
    if (own.toLower() == extension.toLower())
        return name;
    return name + extension.toLower();
}

bool FileExtensionManager::isType(const QString& path, const QString& type)
{
    // QDir takes an empty path as the working folder, which would be searched below.
    if (path.isEmpty()) {
        log_debug(QStringLiteral("Cannot check file type for the empty file path"), QStringLiteral("Harbrix::FileExtensionManager::isType"));
        return false;
    }
    const QString wanted = WithoutLeadingDot(type).toLower();
    const QFileInfo file(path);
    if (file.isFile()) {
        QString extension;
        getExtension(path, extension);
        extension = WithoutLeadingDot(extension).toLower();
        // Without the empty check, a file lacking a Mac extension would match an empty `type`
        // whatever its suffix.
        return file.suffix().toLower() == wanted || (!extension.isEmpty() && extension == wanted);
    }
    // Subfolders are not listed, so the recursion ends one level down.
    const QFileInfoList entries = QDir(path).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries)
        if (isType(entry.filePath(), type))
            return true;
    return false;
}

} // namespace Harbrix
