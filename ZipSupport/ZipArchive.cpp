// ZipSupport/ZipArchive.cpp - reading a zip archive entry by entry.
#include "ZipArchive.h"

#include "ILogInterface.h"
#include "ZipEntryFormat.h"
#include "ZipEntryReader.h"
#include "ZipLimits.h"
#include "StagedFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>
#include <unzip.h>

namespace Harbrix {

namespace {

// Reads an archive through minizip, one current entry at a time. StartIterate opens the file and
// goes to the first entry, Next moves on, and both refresh the name and attributes that the
// extracting, testing and listing methods use. Entry data comes through ZipEntryReader under a
// size limit and goes to a staged file, to memory or nowhere. The handle, the index and the
// current name are shared state, so methods that restart the iteration disturb a walk in progress.
constexpr unsigned kCopyBufferSize = 4096;
// The folder bit of the DOS attributes, which sit in the low byte of an entry's external
// attributes.
constexpr uint32_t kDosFolder = 0x10;

// The password's bytes, or none for an empty password.
struct PasswordBytes
{
    // The object owns the bytes that get() points to, so callers keep it as a local for as long as
    // the entry is being read.
    explicit PasswordBytes(const QString& password) : bytes(password.toLatin1()), empty(password.isEmpty()) {}
    const char* get() const { return empty ? nullptr : bytes.constData(); }
    QByteArray bytes;
    bool empty;
};

// Some archives store backslashes. Turned into slashes, "a\b.txt" is checked and split as
// "a/b.txt", and not taken for one odd file name.
QString SlashName(const QString& name)
{
    QString slashName = name;
    slashName.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return slashName;
}

// A name without a leaf, or the folder attribute, makes a folder rather than a file.
bool IsFolderEntry(const QString& slashName, uint32_t externalAttributes)
{
    return slashName.endsWith(QLatin1Char('/')) || (externalAttributes & kDosFolder);
}

} // namespace

// Nothing is opened yet; a missing or damaged archive only shows at StartIterate.
ZipArchive::ZipArchive(const QString& archivePath)
    : mArchivePath(QDir::toNativeSeparators(archivePath)),
      mLastError(tr("No last error, the user should not get this message."))
{
}

ZipArchive::~ZipArchive()
{
    if (mUnzip) CloseArchive();
}

// Does nothing when the archive is already open, so StartIterate can be called again on the same
// handle.
bool ZipArchive::OpenArchive()
{
    if (mUnzip) return true;
    mUnzip = unzOpen64(QFile::encodeName(mArchivePath).constData());
    if (!mUnzip) {
        log_assert(QStringLiteral("Can't open zip archive: ") + mArchivePath,
                   QStringLiteral("Harbrix::ZipArchive::OpenArchive"));
        return false;
    }
    mLayout.Read(mArchivePath);
    return true;
}

int ZipArchive::StartIterate()
{
    // Index and count are reset before opening: if that fails, 0 >= 0 makes AtEnd true and a
    // caller's loop doesn't run.
    mCurrentIndex = 0;
    mEntryCount = 0;
    if (!OpenArchive()) return 0;
    const QString context = QStringLiteral("Harbrix::ZipArchive::StartIterate");
    unz_global_info global;
    if (unzGetGlobalInfo(mUnzip, &global) != UNZ_OK) {
        log_assert(QStringLiteral("Error with zipfile in unzGetGlobalInfo"), context);
    } else {
        // The count is kept in an int, so a larger number is cut to INT32_MAX and can't turn
        // negative.
        mEntryCount = int(qMin<uLong>(global.number_entry, uLong(INT32_MAX)));
    }
    if (mEntryCount <= 0) return mEntryCount;
    if (unzGoToFirstFile(mUnzip) != UNZ_OK) {
        log_assert(QStringLiteral("Error with zipfile in unzGoToFirstFile"), context);
    }
    ReadCurrentFileInfo();
    return mEntryCount;
}

// The index moves on even if minizip can't, so a loop that only asks AtEnd still comes to its end.
// With 3 entries the third call brings the index to 3 and returns false.
bool ZipArchive::Next()
{
    ++mCurrentIndex;
    if (mCurrentIndex >= mEntryCount) return false;
    if (unzGoToNextFile(mUnzip) != UNZ_OK) {
        log_assert(QStringLiteral("Error with zipfile in unzGoToNextFile"), QStringLiteral("Harbrix::ZipArchive::Next"));
        return false;
    }
    return ReadCurrentFileInfo();
}

bool ZipArchive::AtEnd() const
{
    return mCurrentIndex >= mEntryCount;
}

// Makes AtEnd true by putting the index at the count; the archive stays open.
void ZipArchive::StopIterate()
{
    mCurrentIndex = mEntryCount;
}

int ZipArchive::GetCurrentIndex() const
{
    return mCurrentIndex;
}

QString ZipArchive::GetCurrentFileName() const
{
    return mCurrentName;
}

// A failed read clears the name, so that the previous entry's name is not taken for this one's.
bool ZipArchive::ReadCurrentFileInfo()
{
    if (!mUnzip) {
        mCurrentName.clear();
        return false;
    }
    unz_file_info info;
    bool lengthsRead = false;
    if (ZipEntryFormat::ReadCurrentEntry(mUnzip, &info, &mCurrentName, &lengthsRead) != UNZ_OK) {
        mCurrentName.clear();
        return false;
    }
    mNameLength = uint32_t(info.size_filename);
    mExtraLength = uint32_t(info.size_file_extra);
    mExternalAttributes = uint32_t(info.external_fa);
    return true;
}

bool ZipArchive::ReadUnicodePathField(const char* extra, int length, QString& name)
{
    return ZipEntryFormat::ReadUnicodePathField(extra, length, name);
}

// Checks the name, opens the entry's folder below the destination and hands that folder's
// descriptor to ExtractCurrentInto. Whatever the outcome, LastExtraction then describes this
// attempt: the folders made on the way are recorded even if the file itself fails.
bool ZipArchive::ExtractCurrent(const QString& destinationFolder, const QString& password)
{
    mExtraction = Extraction();
    const QDir destination(destinationFolder);
    const QString slashName = SlashName(mCurrentName);
    // Checked before anything is created, so a refused name leaves no folder behind.
    if (!ZipEntryFormat::IsSafeEntryName(slashName)) {
        mLastError = tr("Can't extract %1: its name leads outside the destination folder.").arg(slashName);
        return false;
    }
    if (!destination.exists() && !QDir().mkpath(destination.absolutePath())) {
        mLastError = tr("Can't create folder %1.").arg(destination.absolutePath());
        return false;
    }
    // Every folder below the destination is entered without following a link or crossing into
    // another mount, so that no entry can write where the destination does not reach.
    QStringList parts = slashName.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const bool folderEntry = IsFolderEntry(slashName, mExternalAttributes);
    // "a/b/c.txt" gives the folders a and b and the leaf c.txt; "a/b/" gives the same folders and
    // no leaf.
    const QString leaf = folderEntry ? QString() : parts.takeLast();
    QString error;
    const int folder = OpenFolderBelow(destination.absolutePath(), parts, true, error, &mExtraction.createdFolders);
    if (folder < 0) {
        mLastError = tr("Can't create folder %1.").arg(destination.absoluteFilePath(parts.join(QLatin1Char('/')))) +
                     QLatin1Char(' ') + error;
        return false;
    }
    if (folderEntry) {
        ZipEntryFormat::AddEntryPermissions(folder, mExternalAttributes);
        ::close(folder);
        mExtraction.path = destination.absoluteFilePath(parts.join(QLatin1Char('/')));
        mExtraction.folder = true;
        return true;
    }
    // The file is created through the open descriptor; the full path only serves messages and the
    // record of the extraction.
    const bool extracted = ExtractCurrentInto(folder, leaf, destination.absoluteFilePath(slashName), password);
    ::close(folder);
    return extracted;
}

// Opens the entry first and the staged file second, so a wrong password or a refused size doesn't
// touch the folder. Every return before the commit leaves the target name alone.
bool ZipArchive::ExtractCurrentInto(int folder, const QString& leaf, const QString& targetPath, const QString& password)
{
    const PasswordBytes passwordBytes(password);
    ZipEntryReader entry;
    const int opened = entry.Open(mUnzip, passwordBytes.get(), mLayout, ZipLimits::Current().fileEntryBytes);
    if (opened != UNZ_OK) {
        mLastError = OpenError(opened);
        return false;
    }
    // The entry is written beside its name and takes it only once whole and checked: a failure
    // leaves a file that had the name as it was.
    StagedFile file;
    if (!file.OpenIn(folder, leaf, 0666)) {
        mLastError = tr("Can't write in %1.").arg(targetPath) + QLatin1Char(' ') + file.Error();
        return false;
    }
    char buffer[kCopyBufferSize];
    for (;;) {
        // Asked before each chunk of at most 4096 bytes, so a large entry can be stopped midway.
        if (mStopCheck && mStopCheck()) {
            mLastError = tr("The extraction of %1 was stopped.").arg(targetPath);
            return false;
        }
        const int n = entry.Read(buffer, kCopyBufferSize);
        if (n < 0) {
            mLastError = tr("Can't read from %1").arg(mArchivePath);
            return false;
        }
        if (n == 0) break;
        if (!file.Write(buffer, size_t(n))) {
            mLastError = tr("Can't write to %1.").arg(targetPath) + QLatin1Char(' ') + file.Error();
            return false;
        }
    }
    // Must come before the commit: minizip reports a wrong checksum only when a fully read entry
    // is closed.
    if (entry.Close() != UNZ_OK) {
        mLastError = tr("Can't close current file %1.").arg(SlashName(mCurrentName));
        return false;
    }
    // Set on the descriptor before the commit, so the file has its permissions when it appears
    // under its name.
    ZipEntryFormat::AddEntryPermissions(file.Descriptor(), mExternalAttributes);
    if (!file.Commit(mKeepReplaced ? &mExtraction.keptOld : nullptr)) {
        mLastError = tr("Can't write to %1.").arg(targetPath) + QLatin1Char(' ') + file.Error();
        return false;
    }
    // The commit gives a bare name in the target's folder; callers need a full path to restore or
    // delete the file. An empty name stays empty and means that nothing was kept.
    if (!mExtraction.keptOld.isEmpty()) mExtraction.keptOld = QFileInfo(targetPath).absolutePath() + QLatin1Char('/') + mExtraction.keptOld;
    mExtraction.path = targetPath;
    return true;
}

// With this on, an old file that gets replaced stays on disk under the name in
// LastExtraction().keptOld, and the caller has to delete it or move it back.
void ZipArchive::SetKeepReplaced(bool keep)
{
    mKeepReplaced = keep;
}

// Called on the extracting thread, and only while writing to a file; extraction to memory and
// testing don't ask it. An empty function means no check.
void ZipArchive::SetStopCheck(std::function<bool()> stop)
{
    mStopCheck = std::move(stop);
}

// Turns the codes of ZipEntryReader::Open into a text for the user; any code without its own case
// is reported as a probably corrupt archive.
QString ZipArchive::OpenError(int code) const
{
    const QString name = SlashName(mCurrentName);
    const ZipLimits limits = ZipLimits::Current();
    switch (code) {
    case ZipEntryReader::kWrongPassword:
        return tr("Can't extract %1: the password is wrong.").arg(name);
    case ZipEntryReader::kTooLarge:
        return tr("Can't extract %1: it is larger than the limit for its kind of extraction.").arg(name);
    case ZipEntryReader::kTooCompressed:
        return tr("Can't extract %1: it would expand to more than %2 times its stored size, a possible zip bomb.")
            .arg(name)
            .arg(limits.ratio);
    case ZipEntryReader::kNameDiffers:
        return tr("Can't extract %1: its local header gives another name; %2 is damaged or crafted.").arg(name, mArchivePath);
    case ZipEntryReader::kOverlaps:
        return tr("Can't extract %1: its data overlaps another entry's, a possible zip bomb.").arg(name);
    default:
        return tr("Can't read file %1 from %2. %2 is probably corrupt.").arg(name, mArchivePath);
    }
}

const ZipArchive::Extraction& ZipArchive::LastExtraction() const
{
    return mExtraction;
}

// A null array means failure, and an empty array that is not null means an entry without content.
// Callers must ask isNull() and not isEmpty() to tell them apart.
QByteArray ZipArchive::ExtractCurrentToMemory(const QString& password)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!ReadCurrent(password, &buffer, ZipLimits::Current().memoryEntryBytes,
                     QStringLiteral("Harbrix::ZipArchive::ExtractCurrentToMemory")))
        return QByteArray();
    QByteArray bytes = buffer.data();
    return bytes.isNull() ? QByteArray("") : bytes;
}

// Applies the name check and size limit of an extraction to a folder and reads the entry to its
// end without keeping the data. A folder has no data to read and passes at once.
bool ZipArchive::TestCurrent(const QString& password)
{
    const QString slashName = SlashName(mCurrentName);
    if (!ZipEntryFormat::IsSafeEntryName(slashName)) {
        mLastError = tr("Can't extract %1: its name leads outside the destination folder.").arg(slashName);
        return false;
    }
    if (IsFolderEntry(slashName, mExternalAttributes)) return true;
    return ReadCurrent(password, nullptr, ZipLimits::Current().fileEntryBytes, QStringLiteral("Harbrix::ZipArchive::TestCurrent"));
}

// The common read loop of memory extraction and testing; a null sink drops the data, but still has
// it unpacked and checked.
bool ZipArchive::ReadCurrent(const QString& password, QIODevice* sink, uint64_t sizeLimit, const QString& context)
{
    const PasswordBytes passwordBytes(password);
    ZipEntryReader entry;
    const int opened = entry.Open(mUnzip, passwordBytes.get(), mLayout, sizeLimit);
    if (opened != UNZ_OK) {
        mLastError = OpenError(opened);
        log_assert(mLastError, context);
        return false;
    }
    char chunk[kCopyBufferSize];
    for (;;) {
        const int n = entry.Read(chunk, kCopyBufferSize);
        if (n < 0) {
            log_assert(QStringLiteral("Error with zipfile in unzReadCurrentFile"), context);
            return false;
        }
        if (n == 0) break;
        // A short write counts as a failure, as the result would lack bytes.
        if (sink && sink->write(chunk, n) != n) {
            log_assert(QStringLiteral("Error in writing extracted file"), context);
            return false;
        }
    }
    if (entry.Close() != UNZ_OK) {
        log_assert(QStringLiteral("Error with zipfile in unzCloseCurrentFile"), context);
        return false;
    }
    return true;
}

// Starts again at the first entry and takes the first whose whole stored name matches; a partial
// match is not enough. The iteration stays on that entry. Without a match the result is null, as
// it is after a failed extraction.
QByteArray ZipArchive::ExtractMatchingToMemory(const QRegExp& pattern, const QString& password)
{
    StartIterate();
    while (!AtEnd()) {
        if (pattern.exactMatch(mCurrentName)) return ExtractCurrentToMemory(password);
        Next();
    }
    return QByteArray();
}

// Runs the iteration to its end, so a caller has to call StartIterate again before extracting.
// Names are listed as read, with any backslashes left in.
QStringList ZipArchive::GetFileList()
{
    QStringList names;
    StartIterate();
    while (!AtEnd()) {
        names.append(mCurrentName);
        Next();
    }
    return names;
}

const QString& ZipArchive::GetLastError() const
{
    return mLastError;
}

// May be called repeatedly: the null handle marks the archive as closed, and the next StartIterate
// opens it again.
void ZipArchive::CloseArchive()
{
    if (mUnzip) unzClose(mUnzip);
    mUnzip = nullptr;
}

} // namespace Harbrix
