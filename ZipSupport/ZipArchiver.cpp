// ZipSupport/ZipArchiver.cpp - writing a zip archive file by file.
#include "ZipArchiver.h"

#include "ILogInterface.h"
#include "ZipEntryWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zip.h>

namespace Harbrix {

namespace {

constexpr int kBufferSize = 4096;

} // namespace

ZipArchiver::ZipArchiver(const QString& archivePath) : mArchivePath(QDir::toNativeSeparators(archivePath)) {}

// An archive already finished has a null mZip, so it is not finished a second time here.
ZipArchiver::~ZipArchiver()
{
    if (mZip) FinishWriting();
}

bool ZipArchiver::StartWriting(bool append, const QString& password, int level)
{
    mPassword = password;
    mHasPassword = !password.isEmpty();
    mLevel = level;
    // The flag clears only here. One failed AddFile sets it for the rest of the archive, and later
    // successes do not undo that.
    mFailed = false;
    mZip = OpenStagedArchive(mStaged, mArchivePath, append, QStringLiteral("Harbrix::ZipArchiver::StartWriting"));
    return mZip != nullptr;
}

bool ZipArchiver::AddFile(const QString& sourcePath, const QString& nameInArchive)
{
    const QFileInfo source(sourcePath);
    const QString absolutePath = source.absoluteFilePath();
    QString name = nameInArchive;
    if (source.isDir() && !name.endsWith(QLatin1Char('/'))) name.append(QLatin1Char('/'));
    char buffer[kBufferSize];
    uint32_t crc = 0;
    // The encryption header comes before the entry's data, so the CRC has to be known before the
    // copy starts. Without a password it stays 0.
    if (mHasPassword) {
        ComputeFileCrc(absolutePath, buffer, kBufferSize, &crc, QStringLiteral("`anonymous-namespace'::getFileCrc"));
    }
    // The array is a local of its own because the pointer passed below has to outlive the
    // expression that makes it. The bytes follow the local 8-bit encoding, so a password beyond
    // ASCII depends on the locale.
    const QByteArray passwordBytes = mPassword.toLocal8Bit();
    const bool added = AddItemToZip(mZip, absolutePath, name, mLevel, mHasPassword ? passwordBytes.constData() : nullptr, crc,
                        buffer, kBufferSize, QStringLiteral("Harbrix::ZipArchiver::AddFile"));
    if (!added) mFailed = true;
    return added;
}

// The name "a\b\c.txt" adds "a/", then "a/b/", then the file. For "a/b/" only "a/" counts as a
// parent, since empty parts are dropped and the last part is left to the final AddFile.
bool ZipArchiver::AddFileWithFolders(const QString& sourcePath, const QString& nameInArchive)
{
    QString slashName = nameInArchive;
    slashName.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = slashName.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() > 1) {
        // A real, empty folder of our own gives the folder entries their date and attributes.
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/ZipArchiver-XXXXXX"));
        QString prefix;
        for (int i = 0; i + 1 < parts.size(); ++i) {
            prefix += parts.at(i) + QLatin1Char('/');
            // Without a temporary folder the parent entries are left out and the item is still
            // added. A parent that fails to be added does not show in this method's result, but it
            // sets mFailed and so makes FinishWriting fail.
            if (folder.isValid()) AddFile(folder.path(), prefix);
        }
    }
    return AddFile(sourcePath, nameInArchive);
}

bool ZipArchiver::FinishWriting()
{
    if (!mZip) return false;
    const bool finished = FinishStagedArchive(mZip, mStaged, !mFailed, mArchivePath,
                                              QStringLiteral("Harbrix::ZipArchiver::FinishWriting"));
    // Cleared on success and on failure alike, so a second call returns false and the destructor
    // does nothing.
    mZip = nullptr;
    return finished;
}

} // namespace Harbrix
