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

ZipArchiver::~ZipArchiver()
{
    if (mZip) FinishWriting();
}

bool ZipArchiver::StartWriting(bool append, const QString& password, int level)
{
    mPassword = password;
    mHasPassword = !password.isEmpty();
    mLevel = level;
    const int mode = append && QFileInfo::exists(mArchivePath) ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE;
    mZip = zipOpen64(QFile::encodeName(mArchivePath).constData(), mode);
    if (!mZip) {
        log_assert(QStringLiteral("Error opening file: ") + mArchivePath,
                   QStringLiteral("Harbrix::ZipArchiver::StartWriting"));
        return false;
    }
    return true;
}

bool ZipArchiver::AddFile(const QString& sourcePath, const QString& nameInArchive)
{
    const QFileInfo source(sourcePath);
    const QString absolutePath = source.absoluteFilePath();
    QString name = nameInArchive;
    if (source.isDir() && !name.endsWith(QLatin1Char('/'))) name.append(QLatin1Char('/'));
    char buffer[kBufferSize];
    uint32_t crc = 0;
    if (mHasPassword) {
        ComputeFileCrc(absolutePath, buffer, kBufferSize, &crc, QStringLiteral("`anonymous-namespace'::getFileCrc"));
    }
    const QByteArray passwordBytes = mPassword.toLocal8Bit();
    return AddItemToZip(mZip, absolutePath, name, mLevel, mHasPassword ? passwordBytes.constData() : nullptr, crc,
                        buffer, kBufferSize, QStringLiteral("Harbrix::ZipArchiver::AddFile"));
}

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
            if (folder.isValid()) AddFile(folder.path(), prefix);
        }
    }
    return AddFile(sourcePath, nameInArchive);
}

bool ZipArchiver::FinishWriting()
{
    const int result = zipClose(mZip, nullptr);
    mZip = nullptr;
    if (result != ZIP_OK) {
        log_assert(QStringLiteral("Error in closing file: ") + mArchivePath,
                   QStringLiteral("Harbrix::ZipArchiver::FinishWriting"));
        return false;
    }
    return true;
}

} // namespace Harbrix
