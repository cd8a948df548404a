// Feeds arbitrary archives to the zip reader and to the helpers' extraction. Besides not
// crashing, nothing may be written outside the extraction folder, and a name that the one check
// refuses never extracts.
#include "ZipArchive.h"
#include "ZipEntryFormat.h"
#include "ZipHelper.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

// Escapes of up to three levels would land inside the root, where the walk below sees them.
// Never destroyed: the removal at exit runs after static destructors, and an empty name would be
// the current folder.
// A private folder of this worker's own, in memory where the system has a memory-backed folder:
// extraction syncs every file it writes, which on a disk would take most of each run.
const QString& Root()
{
    static const QString* const root = [] {
        const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        QTemporaryDir* folder = new QTemporaryDir(base + QStringLiteral("/zip-archive-fuzz-XXXXXX"));
        folder->setAutoRemove(false);
        const QString* name = new QString(folder->isValid() ? folder->path()
                                                            : QDir::tempPath() + QStringLiteral("/zip-archive-fuzz-%1").arg(::getpid()));
        delete folder;
        std::atexit([] { QDir(Root()).removeRecursively(); });
        return name;
    }();
    return *root;
}

void CheckNothingOutside(const QString& root, const QString& inside)
{
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path == inside || path.startsWith(inside + QLatin1Char('/'))) continue;
        if (path.endsWith(QStringLiteral("/in.zip"))) continue;
        if (inside.startsWith(path + QLatin1Char('/'))) continue;   // the folders that hold it
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString root = Root();
    const QString level = root + QStringLiteral("/a/b/c");
    const QString destination = level + QStringLiteral("/dest");
    const QString archivePath = level + QStringLiteral("/in.zip");
    // The root itself stays, so that its name is never free for another to take.
    for (const QFileInfo& entry : QDir(root).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isDir() && !entry.isSymLink()) QDir(entry.absoluteFilePath()).removeRecursively();
        else QFile::remove(entry.absoluteFilePath());
    }
    QDir().mkpath(destination);
    {
        QFile file(archivePath);
        if (!file.open(QIODevice::WriteOnly)) return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    {
        Harbrix::ZipArchive archive(archivePath);
        archive.StartIterate();
        // A damaged directory may claim far more entries than it holds.
        for (int i = 0; i < 64 && !archive.AtEnd(); ++i, archive.Next()) {
            const QString name = archive.GetCurrentFileName();
            archive.ExtractCurrentToMemory(QString());
            archive.ExtractCurrentToMemory(QStringLiteral("pw"));
            const bool tested = archive.TestCurrent(QString());
            const bool extracted = archive.ExtractCurrent(destination, QString());
            QString slashName = name;
            slashName.replace(QLatin1Char('\\'), QLatin1Char('/'));
            if (extracted && !Harbrix::ZipEntryFormat::IsSafeEntryName(slashName)) std::abort();
            // The test is the extraction without the disk: what extracts has passed it.
            if (extracted && !tested) std::abort();
        }
    }
    CheckNothingOutside(root, destination);

    const bool lastFolderOnly = size > 0 && (data[size - 1] & 1);
    Harbrix::ZipHelper::extractFiles(archivePath, destination, false, QString(), lastFolderOnly);
    CheckNothingOutside(root, destination);
    Harbrix::ZipHelper::extractFiles(archivePath, QStringList({QStringLiteral("x"), QStringLiteral("..")}), destination,
                                     true, QStringLiteral("pw"));
    CheckNothingOutside(root, destination);
    return 0;
}
