// basicqt/FileHandler.cpp
#include "FileHandler.h"

#include "ILogInterface.h"
#include "StagedFile.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QTime>
#include <QUrl>
#include <QWaitCondition>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <dirent.h>
#include <unistd.h>
#include <vector>
#include <sys/statvfs.h>

namespace Harbrix {

namespace {

const QString cCompanion = QStringLiteral("._");
const QString cDeletion = QStringLiteral(".~#~_del_");

std::atomic<int> sWaitScale{1000};

const QDir::Filters cVisible = QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot;
const QDir::Filters cEveryEntry = QDir::Dirs | QDir::Files | QDir::Drives | QDir::NoDotAndDotDot;
const QDir::Filters cEveryHidden =
    QDir::Dirs | QDir::Files | QDir::Drives | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
const QDir::Filters cRawEntries = QDir::Dirs | QDir::Files | QDir::Drives | QDir::Hidden | QDir::System;
const QDir::Filters cAllFiles = QDir::Files | QDir::Hidden | QDir::System;
const QDir::Filters cAllFolders = QDir::AllDirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
const QDir::Filters cAllEntries = QDir::Files | QDir::AllDirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// A link is asked about first: its answer, one look at the entry, also holds everything else
// about an entry that is not a link.
bool Exists(const QFileInfo& info)
{
    return info.isSymLink() || info.exists();
}

bool IsRealFolder(const QFileInfo& info)
{
    return info.isDir() && !info.isSymLink();
}

bool HasCompanion(const QFileInfo& info)
{
    return !info.fileName().startsWith(cCompanion);
}

QString CompanionPath(const QFileInfo& info)
{
    const QString folder = info.absolutePath();
    return folder + (folder.endsWith(QLatin1Char('/')) ? cCompanion : QLatin1Char('/') + cCompanion) +
           info.fileName();
}

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// The entry itself, links not followed.
bool StatEntry(const QString& path, struct stat& status)
{
    return ::lstat(Native(path).constData(), &status) == 0;
}

// A folder is expanded once per walk: a link that leads back into the tree ends there.
class VisitedFolders
{
public:
    bool FirstVisit(const QFileInfo& folder)
    {
        const QString canonical = folder.canonicalFilePath();
        if (canonical.isEmpty()) return false;
        if (mSeen.contains(canonical)) return false;
        mSeen.insert(canonical);
        return true;
    }

private:
    QSet<QString> mSeen;
};

// Breadth-first over the visible entries below `folder`; `visit` returns true to stop, and the
// walk expands every folder it has not seen before.
template <class Visit>
void WalkBreadthFirst(const QString& folder, QDir::Filters filters, Visit visit)
{
    VisitedFolders visited;
    visited.FirstVisit(QFileInfo(folder));
    QFileInfoList queue = QDir(folder).entryInfoList(filters, QDir::NoSort);
    for (int i = 0; i < queue.size(); ++i) {
        const QFileInfo entry = queue.at(i);
        if (visit(entry)) return;
        if (entry.isDir() && visited.FirstVisit(entry))
            queue.append(QDir(entry.absoluteFilePath()).entryInfoList(filters, QDir::NoSort));
    }
}

// A folder's descriptor that closes itself.
class FolderDescriptor
{
public:
    explicit FolderDescriptor(int descriptor = -1) : mDescriptor(descriptor) {}
    ~FolderDescriptor()
    {
        if (mDescriptor >= 0) ::close(mDescriptor);
    }
    FolderDescriptor(const FolderDescriptor&) = delete;
    FolderDescriptor& operator=(const FolderDescriptor&) = delete;
    int Get() const { return mDescriptor; }

private:
    int mDescriptor;
};

// A file for the system calls: a name inside an open folder, or a path from the working folder.
struct Place
{
    int folder;
    QByteArray name;
};

Place PathPlace(const QString& path)
{
    return Place{AT_FDCWD, Native(path)};
}

// An entry of a folder's one listing: whether it is a link, whether it leads to a folder, and
// whether the listing holds its companion.
struct ListedEntry
{
    QByteArray name;
    bool link = false;
    bool folder = false;
    bool companion = false;
};

// Lists a folder once through its descriptor, in the system's order. The entry type the listing
// gives saves a look at each entry; only links (followed, to tell whether they lead to a folder)
// and entries of a file system that gives no type are looked at.
bool ListFolder(int folder, std::vector<ListedEntry>& entries)
{
    const int own = ::dup(folder);
    if (own < 0) return false;
    DIR* listing = ::fdopendir(own);
    if (!listing) {
        ::close(own);
        return false;
    }
    errno = 0;
    while (const struct dirent* entry = ::readdir(listing)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        ListedEntry listed;
        listed.name = QByteArray(name);
        unsigned char type = entry->d_type;
        struct stat status;
        if (type == DT_UNKNOWN && ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0)
            type = S_ISLNK(status.st_mode) ? DT_LNK : S_ISDIR(status.st_mode) ? DT_DIR : DT_REG;
        listed.link = type == DT_LNK;
        listed.folder = type == DT_DIR || (listed.link && ::fstatat(folder, name, &status, 0) == 0 &&
                                           S_ISDIR(status.st_mode));
        entries.push_back(std::move(listed));
        errno = 0;
    }
    const bool complete = errno == 0;
    ::closedir(listing);
    return complete;
}

// The hidden folder that a folder copy on this thread is filling: it was made empty for the copy
// and takes its final name only once complete, so a file copied into it needs no hidden name of
// its own. The one listing of the source folder answers what each of its entries is, and whether
// a file has a companion; files are opened and made relative to the two folders' descriptors.
class FillingFolder
{
public:
    FillingFolder(const QString& target, int targetFolder, const QString& source, int sourceFolder,
                  const QHash<QString, ListedEntry>& sourceEntries)
        : mTarget(target), mTargetPrefix(target + QLatin1Char('/')), mTargetDir(target),
          mTargetFolder(targetFolder), mSourcePrefix(source + QLatin1Char('/')), mSourceFolder(sourceFolder),
          mSourceEntries(sourceEntries), mPrevious(sCurrent)
    {
        sCurrent = this;
    }
    ~FillingFolder() { sCurrent = mPrevious; }
    FillingFolder(const FillingFolder&) = delete;
    FillingFolder& operator=(const FillingFolder&) = delete;

    static bool Fills(const QString& folder) { return sCurrent && sCurrent->mTarget == folder; }
    // The folder being filled when `path` names a bare name in it, else null.
    static const FillingFolder* Into(const QString& path)
    {
        return sCurrent && IsBareNameIn(path, sCurrent->mTargetPrefix) ? sCurrent : nullptr;
    }
    const QString& Target() const { return mTarget; }
    const QDir& TargetDir() const { return mTargetDir; }
    QString NameIn(const QString& path) const { return path.mid(mTargetPrefix.size()); }
    QString TargetPath(const QString& name) const { return mTargetPrefix + name; }
    // The entry the folder copy hands on now, under its path as the copy made it.
    void SetEntry(const QString& path, const ListedEntry* entry)
    {
        mEntryPath = path;
        mEntry = entry;
    }
    // The listed entry of `path` when it lies in the source folder, else null.
    static const ListedEntry* Listed(const QString& path)
    {
        if (!sCurrent) return nullptr;
        // The path the folder copy made shares its characters with the one handed on.
        if (sCurrent->mEntry && path.constData() == sCurrent->mEntryPath.constData()) return sCurrent->mEntry;
        if (!IsBareNameIn(path, sCurrent->mSourcePrefix)) return nullptr;
        const auto found = sCurrent->mSourceEntries.constFind(path.mid(sCurrent->mSourcePrefix.size()));
        return found == sCurrent->mSourceEntries.constEnd() ? nullptr : &found.value();
    }
    // Whether `path`, a file or folder, exists, from the listing when it lies in the source folder.
    static bool EntryExists(const QString& path)
    {
        if (sCurrent && IsBareNameIn(path, sCurrent->mSourcePrefix)) return Listed(path) != nullptr;
        struct stat status;
        return StatEntry(path, status);
    }
    // Where the system finds a listed entry.
    static Place SourcePlace(const ListedEntry& listed) { return Place{sCurrent->mSourceFolder, listed.name}; }
    // Where the system makes a file of that name in the folder being filled.
    static Place TargetPlace(const QString& name) { return Place{sCurrent->mTargetFolder, Native(name)}; }

private:
    // True when `path` is `prefix` and a name that is neither "." nor "..".
    static bool IsBareNameIn(const QString& path, const QString& prefix)
    {
        if (path.size() <= prefix.size() || !path.startsWith(prefix)) return false;
        const QStringRef name = path.midRef(prefix.size());
        return !name.contains(QLatin1Char('/')) && name != QLatin1String(".") && name != QLatin1String("..");
    }

    const QString& mTarget;
    const QString mTargetPrefix;
    const QDir mTargetDir;
    const int mTargetFolder;
    const QString mSourcePrefix;
    const int mSourceFolder;
    const QHash<QString, ListedEntry>& mSourceEntries;
    QString mEntryPath;
    const ListedEntry* mEntry = nullptr;
    FillingFolder* mPrevious;
    static thread_local FillingFolder* sCurrent;
};

thread_local FillingFolder* FillingFolder::sCurrent = nullptr;

QString FiveHexDigits()
{
    return QStringLiteral("_%1").arg(QRandomGenerator::global()->bounded(32768), 5, 16, QLatin1Char('0'));
}

// The nearest existing folder at or above an absolute path.
QString ExistingAncestor(QString path)
{
    while (!path.isEmpty() && !QFileInfo(path).exists()) {
        const QString up = QFileInfo(path).absolutePath();
        if (up == path) return QString();
        path = up;
    }
    return path;
}

// True when `inner` is `outer` itself or lies below it. Folders are compared by identity (device
// and inode), so that no second name of a folder, a link or another mount of the same volume,
// hides that the one lies inside the other.
bool IsInside(const QString& inner, const QString& outer)
{
    struct stat target;
    if (::stat(Native(outer).constData(), &target) != 0) return false;
    QString existing = ExistingAncestor(QFileInfo(inner).absoluteFilePath());
    if (existing.isEmpty()) return false;
    existing = QFileInfo(existing).canonicalFilePath();
    while (!existing.isEmpty()) {
        struct stat status;
        if (::stat(Native(existing).constData(), &status) == 0 && status.st_dev == target.st_dev &&
            status.st_ino == target.st_ino)
            return true;
        const QString up = QFileInfo(existing).absolutePath();
        if (up == existing) break;
        existing = up;
    }
    return false;
}

// True when a mount lies at or below the folder: removing its content would empty another
// volume, and the folder itself cannot go.
bool HoldsMountPoint(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty()) return false;
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5) continue;
        // Blanks and the like in the mount point are written as octal escapes.
        QByteArray point;
        const QByteArray& raw = fields.at(4);
        for (int i = 0; i < raw.size(); ++i) {
            if (raw.at(i) == '\\' && i + 3 < raw.size()) {
                point.append(char(raw.mid(i + 1, 3).toInt(nullptr, 8)));
                i += 3;
            } else {
                point.append(raw.at(i));
            }
        }
        const QString mount = QFile::decodeName(point);
        if (mount == canonical || mount.startsWith(canonical + QStringLiteral("/"))) return true;
    }
    return false;
}

// Whether the entry's folder lets it go: checked before a move across volumes copies anything,
// so that a source on a read-only volume never costs the destination its old content.
bool CanRemove(const QString& path)
{
    return ::access(Native(QFileInfo(path).absolutePath()).constData(), W_OK) == 0;
}

// The hidden name of this process's own under which a file or folder is made beside its final name.
QString HiddenName(const QString& name)
{
    return StagedFile::TemporaryName(name);
}

// True when `second` names the very entry `first` is, under a spelling that may differ in case:
// the same file in the same folder, not another link to it.
bool IsSameEntry(const QString& first, const QString& second)
{
    struct stat a, b;
    if (!StatEntry(first, a) || !StatEntry(second, b)) return false;
    if (a.st_dev != b.st_dev || a.st_ino != b.st_ino) return false;
    const QFileInfo firstInfo(first), secondInfo(second);
    return QFileInfo(firstInfo.absolutePath()).canonicalFilePath() ==
               QFileInfo(secondInfo.absolutePath()).canonicalFilePath() &&
           firstInfo.fileName().compare(secondInfo.fileName(), Qt::CaseInsensitive) == 0;
}

// Copies a file's content and permission bits to a new file that must not exist yet: one open of
// each, one look at the source, the content in one call to the kernel (which copies within the
// file system where it can) and one close of each. On failure `error` tells why, `cause` is the
// system's code, and no part of the new file stays.
bool CopyContent(const Place& source, const Place& target, QString& error, int& cause)
{
    cause = 0;
    // Without waiting: a pipe's open would wait for a writer, and a device's content never ends.
    const int in = ::openat(source.folder, source.name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) {
        cause = errno;
        error = QString::fromLocal8Bit(std::strerror(cause));
        return false;
    }
    struct stat status;
    int out = -1;
    if (::fstat(in, &status) != 0) {
        cause = errno;
    } else if (!S_ISREG(status.st_mode)) {
        cause = EINVAL;
        error = QStringLiteral("not a regular file");
        ::close(in);
        return false;
    } else {
        out = ::openat(target.folder, target.name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                       status.st_mode & 07777);
        if (out < 0) cause = errno;
    }
    if (out < 0) {
        error = QString::fromLocal8Bit(std::strerror(cause));
        ::close(in);
        return false;
    }
    // A large file's blocks are reserved at once, which spares the file system a reservation
    // for each page written; a volume without room for them says so before a byte is written.
    bool done = status.st_size < (1 << 20) ||
                ::fallocate(out, FALLOC_FL_KEEP_SIZE, 0, status.st_size) == 0 || errno != ENOSPC;
    bool kernel = true;
    // The size seen at the start ends the copy without a last call that finds the end; a file
    // that reports no size is read to its end.
    off_t copied = 0;
    while (done && (status.st_size == 0 || copied < status.st_size)) {
        ssize_t count = -1;
        if (kernel) {
            const size_t rest = status.st_size == 0 ? size_t(1) << 30 : size_t(status.st_size - copied);
            count = ::copy_file_range(in, nullptr, out, nullptr, rest, 0);
            if (count < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernel = false;
                continue;
            }
        } else {
            static thread_local std::vector<char> buffer(1 << 20);
            count = ::read(in, buffer.data(), buffer.size());
            for (ssize_t written = 0; count > 0 && written < count;) {
                const ssize_t part = ::write(out, buffer.data() + written, static_cast<size_t>(count - written));
                if (part < 0 && errno == EINTR) continue;
                if (part <= 0) {
                    count = -1;
                    break;
                }
                written += part;
            }
        }
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            done = false;
            break;
        }
        copied += count;
    }
    if (!done) {
        cause = errno;
        error = QString::fromLocal8Bit(std::strerror(cause));
    }
    if (::close(out) != 0 && done) {
        cause = errno;
        error = QString::fromLocal8Bit(std::strerror(cause));
        done = false;
    }
    ::close(in);
    if (!done) ::unlinkat(target.folder, target.name.constData(), 0);
    return done;
}

} // namespace

std::unique_ptr<FileHandler> FileHandler::sInstance;

FileHandler* FileHandler::GetInstance()
{
    if (!sInstance) sInstance.reset(new FileHandler());
    return sInstance.get();
}

FileHandler::FileHandler() = default;

FileHandler::~FileHandler() = default;

void FileHandler::SetWaitScale(int millisecondsPerSecond)
{
    sWaitScale = millisecondsPerSecond;
}

void FileHandler::Wait(int milliseconds)
{
    QMutex mutex;
    QWaitCondition condition;
    const QMutexLocker locker(&mutex);
    condition.wait(&mutex, static_cast<unsigned long>(milliseconds) * sWaitScale / 1000);
}

void FileHandler::setLogInterface(void* logContext)
{
    mLogContext = logContext;
}

void FileHandler::syncLog(void*& logContext)
{
    if (!logContext) logContext = mLogContext;
}

void FileHandler::LogAssert(const QString& text, const QString& context)
{
    log_assert(text, context);
}

void FileHandler::LogDebug(const QString& text, const QString& context)
{
    log_debug(text, context);
}

bool FileHandler::UpdateFileDestination(QString&, const QFileInfo&, const QDir&, const QString&, void*)
{
    return true;
}

bool FileHandler::UpdateFolderDestination(QString&, const QDir&, const QString&, const QString&, void*)
{
    return true;
}

void FileHandler::LockFolder(const QString&) {}

void FileHandler::UnlockFolder(const QString&) {}

QString FileHandler::ConvertPath(const QString& path)
{
    return path;
}

void FileHandler::PrepareAccess(const QString& path, bool write, const QString& message,
                                const QString& context)
{
    // One question to the system for the common case of an item that allows what is needed.
    if (::access(Native(path).constData(), write ? (R_OK | W_OK) : R_OK) == 0) return;
    const QFile::Permissions needed = write ? (QFile::ReadUser | QFile::WriteUser) : QFile::ReadUser;
    const QFile::Permissions current = QFile::permissions(path);
    QFile file(path);
    if (!file.setPermissions(current | needed))
        LogAssert(message + path + QStringLiteral(". ") + file.errorString(), context);
}

// ---- Path and text utilities

bool FileHandler::isUncPath(const QString& path)
{
    return (path.startsWith(QStringLiteral("//")) || path.startsWith(QStringLiteral("\\\\"))) &&
           path.size() > 2 && path.at(2) != QLatin1Char('.');
}

QString FileHandler::longFileName(const QString& path)
{
    QString native = path;
    native.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (native.startsWith(QStringLiteral("\\\\.\\"))) return native;
    // Windows' own notion of an absolute path, as the form is for its calls.
    const bool absolute = (native.size() >= 3 && native.at(1) == QLatin1Char(':') &&
                           native.at(2) == QLatin1Char('\\')) ||
                          native.startsWith(QStringLiteral("\\\\")) || native.startsWith(QLatin1Char('\\'));
    if (!absolute) return native;
    if (isUncPath(native)) return QStringLiteral("\\\\?\\UNC\\") + native.mid(2);
    return QStringLiteral("\\\\?\\") + native;
}

QString FileHandler::splitOffSlashesFromPath(const QString& path, bool leading, bool trailing, bool toSlashes)
{
    QString result = path;
    if (toSlashes) result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (leading) {
        while (result.startsWith(QLatin1Char('/'))) result.remove(0, 1);
        if (!toSlashes)
            while (result.startsWith(QLatin1Char('\\'))) result.remove(0, 1);
    }
    if (trailing) {
        while (result.endsWith(QLatin1Char('/'))) result.chop(1);
        if (!toSlashes)
            while (result.endsWith(QLatin1Char('\\'))) result.chop(1);
    }
    return result;
}

bool FileHandler::checkSameVolume(const QString& firstPath, const QString& secondPath)
{
    QRegExp first(QStringLiteral("^(\\w\\:).*"));
    QRegExp second(QStringLiteral("^(\\w\\:).*"));
    const bool firstDrive = first.exactMatch(firstPath);
    const bool secondDrive = second.exactMatch(secondPath);
    if (firstDrive || secondDrive)
        return firstDrive && secondDrive && first.cap(1).toLower() == second.cap(1).toLower();
    // Paths without drive letters: the device of the nearest existing folder decides. UNC and
    // relative paths are never on the same volume.
    auto rooted = [](const QString& path) {
        return path.startsWith(QLatin1Char('/')) && !path.startsWith(QStringLiteral("//"));
    };
    if (!rooted(firstPath) || !rooted(secondPath)) return false;
    struct stat a, b;
    const QString firstFolder = ExistingAncestor(firstPath), secondFolder = ExistingAncestor(secondPath);
    if (firstFolder.isEmpty() || secondFolder.isEmpty()) return false;
    if (::stat(Native(firstFolder).constData(), &a) != 0 || ::stat(Native(secondFolder).constData(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev;
}

bool FileHandler::hasDiskInDrive(const QString&)
{
    // No drive of this system reports removable media that may be absent.
    return true;
}

QString FileHandler::formatSize(int64_t byteCount)
{
    double v = static_cast<double>(byteCount);
    if (v < 1999.5) return QStringLiteral("%1 bytes").arg(v, 0, 'g', 6);
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    for (const char* unit : units) {
        v /= 1024;
        if (v < 1999.5)
            return QStringLiteral("%1 %2").arg(v, 0, 'g', v < 999.5 ? 3 : 4).arg(QLatin1String(unit));
    }
    return QStringLiteral("%1 TB").arg(v, 0, 'f', 0);
}

// ---- Copy and rename

bool FileHandler::copy(const QString& source, const QString& destination, void* logContext)
{
    QString resultPath;
    return copy(source, destination, resultPath, QString(), logContext);
}

bool FileHandler::copy(const QString& source, const QString& destination, QString& resultPath,
                       const QString& hookText, void* logContext)
{
    syncLog(logContext);
    // An entry of a folder being copied was seen in the folder's listing.
    const ListedEntry* listed = FillingFolder::Listed(source);
    bool link = false, folder = false;
    if (listed) {
        link = listed->link;
        folder = listed->folder;
    } else {
        const QFileInfo info(source);
        if (!Exists(info)) {
            LogAssert(QStringLiteral("File does not exists: ") + source, QStringLiteral("FileHandler::copy"));
            return false;
        }
        link = info.isSymLink();
        folder = info.isDir();
    }
    // A listed file's want of read access shows when its copy opens it, which then prepares it.
    if (!link && (folder || !listed))
        PrepareAccess(source, false, QStringLiteral("Failed to set permissions for the file: "),
                      QStringLiteral("FileHandler::copy"));
    if (!folder || link) return copyFile(source, destination, resultPath, hookText, logContext);
    return copyFolder(source, destination, resultPath, hookText, logContext);
}

bool FileHandler::copyFile(const QString& source, const QString& destination, QString& resultPath,
                           const QString& hookText, void* logContext)
{
    syncLog(logContext);
    const QString context = QStringLiteral("FileHandler::copyFile");
    const QFileInfo destinationInfo(destination);
    // Into a folder being filled, its folder and the name come from the folder copy.
    const FillingFolder* filling = FillingFolder::Into(destination);
    const QDir folder = filling ? filling->TargetDir() : QDir(destinationInfo.absolutePath());
    QString name = filling ? filling->NameIn(destination) : destinationInfo.fileName();
    if (!UpdateFileDestination(name, destinationInfo, folder, hookText, logContext)) return false;
    // A name that the hook left bare stays in the folder being filled.
    const QString inFilling = filling ? filling->TargetPath(name) : QString();
    const bool bare = filling && FillingFolder::Into(inFilling) == filling;
    const QString finalPath = bare ? inFilling : folder.absoluteFilePath(name);
    const QString finalName = bare ? name : QFileInfo(finalPath).fileName();
    const QString finalFolderPath = bare ? filling->Target() : QFileInfo(finalPath).absolutePath();
    resultPath = finalPath;

    QString error;
    int cause = 0;
    const ListedEntry* listed = FillingFolder::Listed(source);
    const Place from = listed ? FillingFolder::SourcePlace(*listed) : PathPlace(source);
    const auto copyContent = [&](const Place& target) {
        if (CopyContent(from, target, error, cause)) return true;
        if (cause != EACCES || !listed || listed->link) return false;
        PrepareAccess(source, false, QStringLiteral("Failed to set permissions for the file: "),
                      QStringLiteral("FileHandler::copy"));
        return CopyContent(from, target, error, cause);
    };
    // In a folder being filled the final name is free, unless a companion copied beside its file
    // or a renaming hook took it already; then the copy goes the hidden way.
    if (bare || FillingFolder::Fills(finalFolderPath)) {
        if (copyContent(FillingFolder::TargetPlace(finalName))) {
            copyCompanion(source, resultPath, hookText, logContext);
            return true;
        }
        if (cause != EEXIST) {
            LogAssert(QStringLiteral("Can't copy file: ") + finalPath + error, context);
            return false;
        }
    }
    // The hidden name is this process's own: copies of other processes onto the same name
    // each have theirs, and the last one complete holds the name.
    const QDir finalFolder(finalFolderPath);
    QString temporary = finalFolder.absoluteFilePath(HiddenName(finalName));
    bool copied = copyContent(PathPlace(temporary));
    for (int attempt = 0; !copied && cause == EEXIST && attempt < 8; ++attempt) {
        LogDebug(QStringLiteral("Temporary 'hidden' file already exists: ") + temporary, context);
        temporary = finalFolder.absoluteFilePath(HiddenName(finalName));
        copied = copyContent(PathPlace(temporary));
    }
    if (!copied) {
        LogAssert(QStringLiteral("Can't copy file: ") + temporary + error, context);
        return false;
    }
    // An existing file is replaced in one step, so that it stays whole until the copy takes its
    // name; a folder of that name has to go first.
    LockFolder(finalFolder.absolutePath());
    bool renamed = ::rename(Native(temporary).constData(), Native(finalPath).constData()) == 0;
    UnlockFolder(finalFolder.absolutePath());
    if (!renamed && (errno == EISDIR || errno == ENOTEMPTY || errno == EEXIST)) {
        // A folder of the name steps aside, and comes back should the copy not get the name.
        const QString aside = finalFolder.absoluteFilePath(HiddenName(finalName));
        if (!renameFE(finalPath, aside) && !finalName.startsWith(cCompanion)) {
            ::unlink(Native(temporary).constData());
            LogAssert(QStringLiteral("Can't copy file, a file with the same name existed: ") + finalPath, context);
            return false;
        }
        LockFolder(finalFolder.absolutePath());
        renamed = ::rename(Native(temporary).constData(), Native(finalPath).constData()) == 0;
        UnlockFolder(finalFolder.absolutePath());
        if (renamed) remove(aside, true);
        else renameFE(aside, finalPath);
    }
    if (!renamed) {
        ::unlink(Native(temporary).constData());
        LogAssert(QStringLiteral("Can't create destination file: ") + finalPath, context);
        return false;
    }
    copyCompanion(source, resultPath, hookText, logContext);
    return true;
}

void FileHandler::copyCompanion(const QString& source, const QString& resultPath, const QString& hookText,
                                void* logContext)
{
    // A file of a folder being copied: its listing told whether the companion is there.
    const ListedEntry* listed = FillingFolder::Listed(source);
    if (listed && !listed->companion) return;
    const QFileInfo sourceInfo(source);
    if (HasCompanion(sourceInfo) && (listed || FillingFolder::EntryExists(CompanionPath(sourceInfo)))) {
        QString discarded;
        copy(CompanionPath(sourceInfo), CompanionPath(QFileInfo(resultPath)), discarded, hookText, logContext);
    }
}

bool FileHandler::copyFromReadonlyAddPrefix(const QString& source, const QString& destination, void* logContext)
{
    syncLog(logContext);
    const QString context = QStringLiteral("FileHandler::copyFromReadonlyAddPrefix");
    if (!Exists(QFileInfo(source))) {
        LogAssert(QStringLiteral("File or folder does not exists: ") + source, context);
        return false;
    }
    PrepareAccess(source, true, QStringLiteral("Failed to set permissions for the file or folder: "), context);
    return copy(source, destination, logContext);
}

bool FileHandler::rename(const QString& source, const QString& destination, bool flag, void* logContext)
{
    QString resultPath;
    return rename(source, destination, resultPath, QString(), flag, logContext);
}

bool FileHandler::rename(const QString& source, const QString& destination, QString& resultPath,
                         const QString& hookText, bool, void* logContext)
{
    syncLog(logContext);
    const QString context = QStringLiteral("FileHandler::rename");
    const QFileInfo info(source);
    if (!Exists(info)) {
        LogAssert(QStringLiteral("File does not exists: ") + source, context);
        return false;
    }
    if (!info.isSymLink())
        PrepareAccess(source, true, QStringLiteral("Failed to set permissions for the file: "), context);
    bool result = IsRealFolder(info) ? renameFolder(source, destination, resultPath, hookText, logContext)
                                     : renameFile(source, destination, resultPath, hookText, logContext);
    // A rename onto the source's own entry leaves it where it is, rightly.
    if (result && Exists(QFileInfo(source)) && !IsSameEntry(source, resultPath)) {
        LogAssert(QStringLiteral("File still exists after successful renaming: ") + source, context);
        result = remove(source, true);
    }
    return result;
}

bool FileHandler::RenameInPlace(const QString& source, const QString& target)
{
    if (QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath()) return true;
    const QFileInfo info(source);
    const QString hidden = QDir(info.absolutePath()).absoluteFilePath(HiddenName(info.fileName()));
    if (Exists(QFileInfo(hidden)) || !renameFE(source, hidden)) return false;
    if (renameFE(hidden, target)) return true;
    renameFE(hidden, source);
    return false;
}

bool FileHandler::MoveAcrossVolumes(const QString& source, const QString& destination, QString& resultPath,
                                    const QString& hookText, void* logContext, const QString& context)
{
    // Nothing is copied for a source that could not go afterwards (a read-only volume).
    if (!CanRemove(source)) {
        LogAssert(QStringLiteral("Failed to remove file: ") + source + QStringLiteral(". ") +
                      QString::fromLocal8Bit(std::strerror(errno)),
                  context);
        return false;
    }
    // The destination's old file is kept under a second name until the move stands: the copy
    // replaces it in one step, and a source that then cannot go gets it back in one step.
    const QFileInfo destinationInfo(destination);
    QString kept;
    struct stat status;
    if (StatEntry(destinationInfo.absoluteFilePath(), status) && S_ISREG(status.st_mode)) {
        kept = QDir(destinationInfo.absolutePath()).absoluteFilePath(HiddenName(destinationInfo.fileName()));
        if (::link(Native(destinationInfo.absoluteFilePath()).constData(), Native(kept).constData()) != 0) kept.clear();
    }
    if (!copy(source, destination, resultPath, hookText, logContext)) {
        if (!kept.isEmpty()) ::unlink(Native(kept).constData());
        LogAssert(QStringLiteral("Failed to copy file: ") + source, context);
        return false;
    }
    if (remove(source, true)) {
        if (!kept.isEmpty()) ::unlink(Native(kept).constData());
        return true;
    }
    LogAssert(QStringLiteral("Failed to remove file: ") + source, context);
    if (IsSameEntry(source, resultPath)) return false;
    if (!kept.isEmpty() && QFileInfo(resultPath).absoluteFilePath() == destinationInfo.absoluteFilePath())
        ::rename(Native(kept).constData(), Native(resultPath).constData());
    else
        remove(resultPath, true);
    return false;
}

bool FileHandler::ReplaceEntry(const QString& source, const QString& target, bool& otherVolume)
{
    otherVolume = false;
    errno = 0;
    struct stat status;
    const bool targetIsFolder = StatEntry(target, status) && S_ISDIR(status.st_mode);
    if (!Exists(QFileInfo(target))) {
        if (renameFE(source, target)) return true;
        otherVolume = errno == EXDEV;
        return false;
    }
    if (!targetIsFolder) {
        // A file or link of the name is replaced in one step.
        if (::rename(Native(source).constData(), Native(target).constData()) == 0) return true;
        otherVolume = errno == EXDEV;
        return false;
    }
    // A folder of the name steps aside and goes only once the entry holds its name.
    const QFileInfo info(target);
    const QString aside = QDir(info.absolutePath()).absoluteFilePath(HiddenName(info.fileName()));
    if (!renameFE(target, aside)) return false;
    if (renameFE(source, target)) {
        remove(aside, true);
        return true;
    }
    otherVolume = errno == EXDEV;
    renameFE(aside, target);
    return false;
}

bool FileHandler::renameFile(const QString& source, const QString& destination, QString& resultPath,
                             const QString& hookText, void* logContext)
{
    syncLog(logContext);
    const QString context = QStringLiteral("FileHandler::renameFile");
    const QFileInfo sourceInfo(source);
    const QFileInfo destinationInfo(destination);
    if (!checkSameVolume(sourceInfo.absolutePath(), destinationInfo.absolutePath()))
        return MoveAcrossVolumes(source, destination, resultPath, hookText, logContext, context);
    const QDir folder(destinationInfo.absolutePath());
    QString name = destination;
    if (!UpdateFileDestination(name, destinationInfo, folder, hookText, logContext)) return false;
    const QFileInfo target(folder.filePath(name));
    resultPath = target.absoluteFilePath();
    const bool sameEntry = IsSameEntry(source, resultPath);
    bool renamed = false;
    for (int i = 0; i < 20 && !renamed; ++i) {
        bool otherVolume = false;
        LockFolder(source);
        renamed = sameEntry ? RenameInPlace(source, resultPath) : ReplaceEntry(source, resultPath, otherVolume);
        UnlockFolder(source);
        // Two mounts of one volume share its device, yet a rename between them is refused.
        if (otherVolume) return MoveAcrossVolumes(source, destination, resultPath, hookText, logContext, context);
        if (!renamed) {
            LogAssert(QStringLiteral("Failed to rename file. Will try again after an interval. ( Attempt number ") +
                          QString::number(i) + QStringLiteral(") : ") + source + QStringLiteral("."),
                      context);
            Wait(1000);
        }
    }
    if (!renamed) {
        LogAssert(QStringLiteral("Can't create destination file: ") + name, context);
        return false;
    }
    if (HasCompanion(sourceInfo) && Exists(QFileInfo(CompanionPath(sourceInfo))))
        rename(QFileInfo(CompanionPath(sourceInfo)).absoluteFilePath(), CompanionPath(QFileInfo(resultPath)),
               true, logContext);
    return true;
}

bool FileHandler::renameFE(const QString& source, const QString& destination)
{
    if (Exists(QFileInfo(destination))) return false;
    return ::rename(Native(source).constData(), Native(destination).constData()) == 0;
}

bool FileHandler::renameAddPrefix(const QString& path, const QString& newName, void* logContext)
{
    syncLog(logContext);
    const QString context = QStringLiteral("FileHandler::renameAddPrefix");
    const QFileInfo info(path);
    if (!Exists(info)) {
        LogAssert(QStringLiteral("File or folder does not exists: ") + path, context);
        return false;
    }
    // The new name stays inside the entry's own folder: a separator, "." or ".." would reach
    // another folder, and the removal of an existing entry of that name would take it away.
    if (newName.isEmpty() || newName.contains(QLatin1Char('/')) || newName.contains(QLatin1Char('\\')) ||
        newName == QStringLiteral(".") || newName == QStringLiteral("..")) {
        LogAssert(QStringLiteral("Not a bare file or folder name: ") + newName, context);
        return false;
    }
    PrepareAccess(path, true, QStringLiteral("Failed to set permissions for the file or folder: "), context);
    if (!IsRealFolder(info)) {
        if (!rename(path, QDir(info.absolutePath()).absoluteFilePath(newName), true, nullptr)) return false;
    } else {
        QDir folder(path);
        if (!folder.exists()) return false;
        QDir parent = folder;
        if (!parent.cdUp()) {
            LogAssert(QStringLiteral("Can't make cdUp: ") + parent.absolutePath(), context);
            return false;
        }
        const QString target = parent.absoluteFilePath(newName);
        if (IsSameEntry(path, target)) {
            if (!RenameInPlace(info.absoluteFilePath(), target)) {
                LogAssert(QStringLiteral("Can't create destination dir: ") + newName, context);
                return false;
            }
            return true;
        }
        if (Exists(QFileInfo(target))) {
            LogDebug(QStringLiteral("Destination directory already exists: ") + target, context);
            remove(target, true);
        }
        if (!parent.rename(folder.dirName(), newName)) {
            LogAssert(QStringLiteral("Can't create destination dir: ") + newName, context);
            return false;
        }
    }
    const QString newPath = QDir(info.absolutePath()).absoluteFilePath(newName);
    if (Exists(QFileInfo(path)) && !IsSameEntry(path, newPath)) {
        LogAssert(QStringLiteral("File still exists after successful renaming: ") + path, context);
        remove(path, true);
    }
    return true;
}

QString FileHandler::getVersionName(const QString& path, const QString& separator, int width)
{
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix();
    for (int n = 2;; ++n) {
        QString candidate = base + separator + QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
        if (!suffix.isEmpty()) candidate += QStringLiteral(".") + suffix;
        if (!folder.exists(candidate)) return candidate;
    }
}

void FileHandler::CopyDateTimeInfo(const QFileInfo& source, const QFileInfo& target)
{
    if (!source.exists() || !target.exists()) return;
    // This system's files keep no creation time that can be set; the modification time is
    // copied, and the access time with it.
    const QDateTime modified = source.lastModified();
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = modified.toSecsSinceEpoch();
    times[0].tv_nsec = times[1].tv_nsec = (modified.toMSecsSinceEpoch() % 1000) * 1000000;
    if (::utimensat(AT_FDCWD, Native(target.absoluteFilePath()).constData(), times, 0) != 0)
        LogAssert(QStringLiteral("Cannot copy the datetime info for folder '") +
                      QDir::toNativeSeparators(target.absoluteFilePath()) + QStringLiteral("': ") +
                      QString::fromLocal8Bit(std::strerror(errno)),
                  QStringLiteral("FileHandler::CopyDateTimeInfo"));
}

QByteArray FileHandler::readFile(const QString& path, bool* ok)
{
    *ok = true;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) return file.readAll();
    *ok = false;
    LogAssert(file.errorString(), QStringLiteral("FileHandler::readFile"));
    return QByteArray();
}

bool FileHandler::setRWPermissions(const QString& path)
{
    const QFileInfo info(path);
    if (!Exists(info)) return false;
    bool success = true;
    if (IsRealFolder(info)) {
        for (const QFileInfo& entry : QDir(path).entryInfoList(cEveryEntry, QDir::NoSort))
            success = setRWPermissions(entry.absoluteFilePath()) && success;
    }
    if (!QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadUser | QFile::WriteUser)) return false;
    return success;
}

bool FileHandler::removeDotUnderscore(const QString& path)
{
    const QFileInfo info(path);
    if (HasCompanion(info) && Exists(QFileInfo(CompanionPath(info)))) return remove(CompanionPath(info), true);
    return false;
}

int64_t FileHandler::getDotUnderscoreByteCount(const QString& path)
{
    const QFileInfo info(path);
    const QFileInfo companion(CompanionPath(info));
    if (HasCompanion(info) && companion.exists()) return companion.size();
    return 0;
}

QString FileHandler::getExtensionFromLink(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) return QFileInfo(info.symLinkTarget()).suffix();
    return info.suffix();
}

// ---- Removal, temporary names, recycle bin

bool FileHandler::remove(const QString& path, bool)
{
    const QString context = QStringLiteral("FileHandler::remove");
    const QFileInfo info(path);
    if (!Exists(info)) {
        LogDebug(QStringLiteral("File does not exists: ") + path, context);
        return true;
    }
    if (!info.isSymLink())
        PrepareAccess(path, true, QStringLiteral("Failed to set permissions for the file: "), context);
    return IsRealFolder(info) ? removeFolder(path) : removeFile(path);
}

bool FileHandler::removeFile(const QString& path)
{
    const QString context = QStringLiteral("FileHandler::removeFile");
    bool removed = false;
    for (int i = 0; i < 20; ++i) {
        QFile file(path);
        if (file.remove() || !Exists(QFileInfo(path))) {
            removed = true;
            break;
        }
        Wait(500);
        LogAssert(QStringLiteral("Failed to delete file. Will try again after an interval. ( Attempt number ") +
                      QString::number(i) + QStringLiteral(") : ") + path + QStringLiteral(". ") +
                      file.errorString(),
                  context);
    }
    if (!removed) LogAssert(QStringLiteral("Failed to remove file: ") + path, context);
    const QFileInfo info(path);
    if (HasCompanion(info) && Exists(QFileInfo(CompanionPath(info)))) remove(CompanionPath(info), true);
    return removed;
}

bool FileHandler::moveToRecycleBin(const QString& path)
{
    // The desktop's trash folder: the entry moves into its files folder beside a record of
    // where it came from, so that a file manager can put it back.
    const QFileInfo info(path);
    if (!Exists(info)) return false;
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                          QStringLiteral("/Trash");
    QDir().mkpath(trash + QStringLiteral("/files"));
    QDir().mkpath(trash + QStringLiteral("/info"));
    if (!checkSameVolume(info.absolutePath(), trash)) return false;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString name = attempt == 0 ? info.fileName() : info.fileName() + FiveHexDigits();
        QFile record(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
        if (!record.open(QIODevice::WriteOnly | QIODevice::NewOnly)) continue;
        record.write("[Trash Info]\nPath=" + QUrl::toPercentEncoding(info.absoluteFilePath(), "/") +
                     "\nDeletionDate=" +
                     QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + "\n");
        record.close();
        if (renameFE(info.absoluteFilePath(), trash + QStringLiteral("/files/") + name)) return true;
        record.remove();
        return false;
    }
    return false;
}

QString FileHandler::getTempFilePath(const QString& baseName, const QString& folder)
{
    const QMutexLocker locker(&mNameLock);
    const QDir directory(folder.isEmpty() ? QDir::tempPath() : folder);
    for (int attempt = 0; attempt < 32768; ++attempt) {
        const QString candidate = directory.filePath(baseName + FiveHexDigits());
        QFile file(candidate);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return candidate;
        if (!Exists(QFileInfo(candidate))) break;
    }
    return QString();
}

QString FileHandler::createTempFolderForFile(const QString& filePath, const QString& folder)
{
    const QDir directory(folder.isEmpty() ? QDir::tempPath() : folder);
    const QString name = QFileInfo(filePath).fileName();
    const QMutexLocker locker(&mFolderLock);
    for (int attempt = 0; attempt < 32768; ++attempt) {
        const QString candidate = name + FiveHexDigits();
        if (Exists(QFileInfo(directory.filePath(candidate)))) continue;
        if (!directory.mkdir(candidate)) return QString();
        return directory.absoluteFilePath(candidate);
    }
    return QString();
}

uint64_t FileHandler::getFreeSpace(const QString& path)
{
    struct statvfs status;
    if (::statvfs(Native(path).constData(), &status) != 0) return ~uint64_t(0);
    return static_cast<uint64_t>(status.f_bavail) * status.f_frsize;
}

bool FileHandler::checkAccess(const QString& path)
{
    QFileInfoList queue{QFileInfo(path)};
    VisitedFolders visited;
    for (int i = 0; i < queue.size(); ++i) {
        const QFileInfo item = queue.at(i);
        if (item.isFile()) {
            QFile file(item.absoluteFilePath());
            if (!file.open(QIODevice::ReadOnly)) return false;
        } else if (IsRealFolder(item) && visited.FirstVisit(item)) {
            queue.append(QDir(item.absoluteFilePath()).entryInfoList(cVisible, QDir::NoSort));
        }
    }
    return true;
}

// ---- Folders

bool FileHandler::copyFolder(const QString& source, const QString& destination, QString& resultPath,
                             const QString& hookText, void* logContext)
{
    syncLog(logContext);
    const QString context = QStringLiteral("FileHandler::copyFolder");
    const QFileInfo sourceInfo(source);
    const QDir sourceFolder(source);
    const QDir destinationFolder(destination);
    if (!sourceFolder.exists()) return false;
    QString name = destinationFolder.dirName();
    QDir parent = destinationFolder;
    if (!parent.cdUp()) {
        LogAssert(QStringLiteral("Can't make cdUp: ") + parent.absolutePath(), context);
        return false;
    }
    if (!UpdateFolderDestination(name, parent, destination, hookText, logContext)) return false;
    const QString finalName = name;
    resultPath = parent.absoluteFilePath(finalName);
    // A copy inside the tree it copies would take itself in again, level after level; a folder
    // made inside a copy's own new folder lies outside the source as that one does.
    if (!FillingFolder::Fills(parent.absolutePath()) && IsInside(QFileInfo(resultPath).absolutePath(), source)) {
        LogAssert(QStringLiteral("Can't copy a folder into itself: ") + resultPath, context);
        return false;
    }
    const QString hiddenName = HiddenName(finalName);
    const QString temporary = parent.absoluteFilePath(hiddenName);
    const FolderDescriptor from(::open(Native(sourceInfo.absoluteFilePath()).constData(),
                                       O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::vector<ListedEntry> entries;
    if (from.Get() < 0 || !ListFolder(from.Get(), entries)) {
        LogAssert(QStringLiteral("Can't read dir: ") + source + QStringLiteral(". ") +
                      QString::fromLocal8Bit(std::strerror(errno)),
                  context);
        return false;
    }
    if (!parent.mkdir(hiddenName)) {
        LogAssert(QStringLiteral("Can't create 'hidden' directory: ") + hiddenName, context);
        return false;
    }
    const FolderDescriptor into(
        ::open(Native(temporary).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (into.Get() < 0) {
        LogAssert(QStringLiteral("Can't create 'hidden' directory: ") + hiddenName + QStringLiteral(". ") +
                      QString::fromLocal8Bit(std::strerror(errno)),
                  context);
        remove(temporary, true);
        return false;
    }
    // Files first, then folders, each in the listing's order.
    const QString workingPath = QDir(temporary).absolutePath();
    const QString sourcePath = sourceInfo.absoluteFilePath();
    const QString sourcePrefix = sourcePath + QLatin1Char('/');
    const QString workingPrefix = workingPath + QLatin1Char('/');
    QHash<QString, ListedEntry> listed;
    listed.reserve(static_cast<int>(entries.size()));
    QStringList files, folders;
    for (ListedEntry& entry : entries) {
        const QString name = QFile::decodeName(entry.name);
        (entry.folder ? folders : files).append(name);
        listed.insert(name, std::move(entry));
    }
    entries.clear();
    for (auto entry = listed.begin(); entry != listed.end(); ++entry)
        entry->companion = !entry.key().startsWith(cCompanion) && listed.contains(cCompanion + entry.key());
    {
        FillingFolder filling(workingPath, into.Get(), sourcePath, from.Get(), listed);
        for (const QStringList* names : {&files, &folders}) {
            for (const QString& entry : *names) {
                QString discarded;
                const QString entryPath = sourcePrefix + entry;
                filling.SetEntry(entryPath, &listed.constFind(entry).value());
                if (!copy(entryPath, workingPrefix + entry, discarded, hookText, logContext)) {
                    LogAssert((names == &files ? QStringLiteral("Can't copy file: ")
                                               : QStringLiteral("Can't copy dir: ")) +
                                  sourcePrefix + entry,
                              context);
                    remove(temporary, true);
                    return false;
                }
            }
        }
    }
    // An existing folder of the final name steps aside under a deletion name and goes only once
    // the copy holds the name; should the copy not get it, the old folder takes it back.
    LockFolder(parent.absolutePath());
    QString displaced;
    const QFileInfo existing(resultPath);
    if (Exists(existing)) {
        displaced = parent.absoluteFilePath(cDeletion + finalName.right(3) + FiveHexDigits());
        if (!renameFE(resultPath, displaced)) displaced.clear();
    }
    const bool renamed = renameFE(temporary, resultPath);
    if (!renamed && !displaced.isEmpty()) renameFE(displaced, resultPath);
    UnlockFolder(parent.absolutePath());
    if (!renamed) {
        remove(temporary, true);
        if (Exists(QFileInfo(resultPath)) && displaced.isEmpty() && !finalName.startsWith(cCompanion))
            LogAssert(QStringLiteral("Can't copy file, a file with the same name existed: ") + resultPath, context);
        else
            LogAssert(QStringLiteral("Can't create destination dir: ") + finalName, context);
        return false;
    }
    if (!displaced.isEmpty()) remove(displaced, true);
    if (HasCompanion(sourceInfo) && Exists(QFileInfo(CompanionPath(sourceInfo)))) {
        QString discarded;
        copy(CompanionPath(sourceInfo), CompanionPath(QFileInfo(resultPath)), discarded, hookText, logContext);
    }
    CopyDateTimeInfo(sourceInfo, QFileInfo(resultPath));
    return true;
}

bool FileHandler::renameFolder(const QString& source, const QString& destination, QString& resultPath,
                               const QString& hookText, void* logContext)
{
    syncLog(logContext);
    const QString context = QStringLiteral("FileHandler::renameFolder");
    const QFileInfo sourceInfo(source);
    const QFileInfo destinationInfo(destination);
    if (!checkSameVolume(source, destinationInfo.absolutePath()))
        return MoveAcrossVolumes(source, destination, resultPath, hookText, logContext, context);
    const QDir folder(destinationInfo.absolutePath());
    QString name = destination;
    if (!UpdateFileDestination(name, destinationInfo, folder, hookText, logContext)) return false;
    const QFileInfo target(folder.filePath(name));
    const bool sameEntry = IsSameEntry(source, target.absoluteFilePath());
    if (!sameEntry && IsInside(target.absoluteFilePath(), source)) {
        LogAssert(QStringLiteral("Can't move a folder into itself: ") + target.absoluteFilePath(), context);
        return false;
    }
    resultPath = folder.absoluteFilePath(name);
    bool renamed = false;
    for (int i = 0; i < 20 && !renamed; ++i) {
        bool otherVolume = false;
        LockFolder(source);
        renamed = sameEntry ? RenameInPlace(sourceInfo.absoluteFilePath(), resultPath)
                            : ReplaceEntry(sourceInfo.absoluteFilePath(), resultPath, otherVolume);
        UnlockFolder(source);
        if (otherVolume) return MoveAcrossVolumes(source, destination, resultPath, hookText, logContext, context);
        if (!renamed) {
            LogAssert(QStringLiteral("Failed to rename folder. Will try again after an interval. ( Attempt number ") +
                          QString::number(i) + QStringLiteral(") : ") + source + QStringLiteral("."),
                      context);
            Wait(1000);
        }
    }
    if (!renamed) {
        LogAssert(QStringLiteral("Can't create destination folder: ") + name, context);
        return false;
    }
    if (HasCompanion(sourceInfo) && Exists(QFileInfo(CompanionPath(sourceInfo))))
        rename(QFileInfo(CompanionPath(sourceInfo)).absoluteFilePath(), CompanionPath(QFileInfo(resultPath)),
               true, logContext);
    return true;
}

bool FileHandler::removeFolder(const QString& path)
{
    const QString context = QStringLiteral("FileHandler::removeFolder");
    QDir folder(path);
    if (!folder.exists()) return true;
    if (HoldsMountPoint(path)) {
        LogAssert(QStringLiteral("Can't remove a folder that holds a mounted volume: ") + path, context);
        return false;
    }
    if (folder.entryList(cRawEntries, QDir::NoSort).size() < 3) {
        const QString name = folder.dirName();
        if (!folder.cdUp()) {
            LogAssert(QStringLiteral("Can't make cdUp from empty subfolder: ") + folder.absolutePath(), context);
            return false;
        }
        LockFolder(folder.absolutePath());
        const bool removed = folder.rmdir(name);
        if (!removed) LogAssert(QStringLiteral("Can't remove empty subfolder: ") + name, context);
        UnlockFolder(folder.absolutePath());
        return removed;
    }
    const QString name = folder.dirName();
    if (!folder.cdUp()) {
        LogAssert(QStringLiteral("Can't make cdUp: ") + folder.absolutePath(), context);
        return false;
    }
    QString shortName = name;
    shortName.remove(cDeletion);
    if (shortName.size() > 3) shortName = shortName.right(3);
    const QString deletion =
        cDeletion + shortName + QStringLiteral("_") + QString::number(QRandomGenerator::global()->bounded(1000));
    if (Exists(QFileInfo(folder.absoluteFilePath(deletion)))) {
        LogDebug(QStringLiteral("Hidden dir already exists: ") + folder.absoluteFilePath(deletion), context);
        remove(folder.absoluteFilePath(deletion), true);
    }
    LockFolder(folder.absolutePath());
    const bool renamed = renameFE(folder.absoluteFilePath(name), folder.absoluteFilePath(deletion));
    UnlockFolder(folder.absolutePath());
    if (!renamed) {
        LogAssert(QStringLiteral("Can't rename dir: ") + deletion, context);
        return false;
    }
    QDir hidden(folder.absoluteFilePath(deletion));
    for (const QString& entry : hidden.entryList(cAllFiles, QDir::NoSort)) {
        if (!remove(hidden.absoluteFilePath(entry), true))
            LogAssert(QStringLiteral("Can't remove file: ") + entry, context);
    }
    for (const QString& entry : hidden.entryList(cAllFolders, QDir::NoSort)) {
        if (!remove(hidden.absoluteFilePath(entry), true))
            LogAssert(QStringLiteral("Can't remove subfolder: ") + hidden.absoluteFilePath(entry), context);
    }
    LockFolder(folder.absolutePath());
    if (!folder.rmdir(deletion)) LogAssert(QStringLiteral("Can't remove subfolder: ") + deletion, context);
    UnlockFolder(folder.absolutePath());
    return true;
}

bool FileHandler::cleanupFolder(const QString& folder, const QRegExp& filter)
{
    const QString context = QStringLiteral("FileHandler::cleanupFolder");
    const QDir directory(folder);
    if (!directory.exists()) {
        LogAssert(QStringLiteral("Can't find folder: ") + folder, context);
        return false;
    }
    QStringList names = directory.entryList(cAllEntries, QDir::NoSort);
    if (!filter.isEmpty()) names = names.filter(filter);
    bool success = true;
    for (const QString& name : names) {
        if (!remove(directory.absoluteFilePath(name), true)) {
            LogAssert(QStringLiteral("File can not be removed: ") + directory.absoluteFilePath(name), context);
            success = false;
        }
    }
    return success;
}

bool FileHandler::cleanupFolder(const QString& folder)
{
    return cleanupFolder(folder, QRegExp());
}

// ---- Finding, counting and measuring

QString FileHandler::findFile(const QString& folder, const QString& name)
{
    if (!QDir(folder).exists()) return QString();
    const QString wanted = name.toLower();
    QString found;
    WalkBreadthFirst(folder, cVisible, [&](const QFileInfo& entry) {
        if (entry.fileName().toLower() != wanted) return false;
        found = entry.absoluteFilePath();
        return true;
    });
    return found;
}

QString FileHandler::findFileByWildcard(const QString& folder, const QString& pattern)
{
    if (!QDir(folder).exists()) return QString();
    const QRegExp expression(pattern, Qt::CaseInsensitive, QRegExp::Wildcard);
    QString found;
    WalkBreadthFirst(folder, cVisible, [&](const QFileInfo& entry) {
        if (!expression.exactMatch(entry.fileName())) return false;
        found = entry.absoluteFilePath();
        return true;
    });
    return found;
}

QString FileHandler::findFileDepthFirst(const QString& folder, const QString& name, int maximumDepth, int depth)
{
    const QDir directory(folder);
    if (!directory.exists()) return QString();
    const QString wanted = name.toLower();
    for (const QFileInfo& entry : directory.entryInfoList(QDir::Files, QDir::NoSort))
        if (entry.fileName().toLower() == wanted) return entry.absoluteFilePath();
    if (maximumDepth > 0 && depth >= maximumDepth) return QString();
    // A folder that is one of its own ancestors (through a link) is not entered again.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    for (const QFileInfo& entry : directory.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort)) {
        const QString below = entry.canonicalFilePath();
        if (entry.isSymLink() && (canonical == below || canonical.startsWith(below + QStringLiteral("/"))))
            continue;
        const QString found = findFileDepthFirst(entry.absoluteFilePath(), name, maximumDepth, depth + 1);
        if (!found.isEmpty()) return found;
    }
    return QString();
}

int FileHandler::getTopLevelFileCount(const QString& path)
{
    if (QFileInfo(path).isFile()) return 1;
    return QDir(path).entryList(cVisible, QDir::NoSort).size();
}

int FileHandler::getFileCount(const QString& path)
{
    if (QFileInfo(path).isFile()) return 1;
    int count = 0;
    WalkBreadthFirst(path, cVisible, [&](const QFileInfo& entry) {
        if (entry.isFile()) ++count;
        return false;
    });
    return count;
}

int FileHandler::countFolderItems(const QString& path)
{
    QFileInfoList queue{QFileInfo(path)};
    int count = 0;
    for (int i = 0; i < queue.size(); ++i) {
        ++count;
        if (IsRealFolder(queue.at(i)))
            queue.append(QDir(queue.at(i).absoluteFilePath()).entryInfoList(cVisible, QDir::NoSort));
    }
    return count;
}

QStringList FileHandler::getFileList(const QString& path, bool files, bool folders, bool relative)
{
    const int cut = path.size() + 1;
    const QFileInfo info(path);
    QStringList list;
    if (info.isFile()) {
        if (files) list.append(ConvertPath(relative ? info.fileName() : path));
        return list;
    }
    WalkBreadthFirst(path, cVisible, [&](const QFileInfo& entry) {
        const bool isFile = entry.isFile();
        if ((isFile && files) || (!isFile && folders)) {
            const QString absolute = entry.absoluteFilePath();
            list.append(relative ? absolute.mid(cut) : absolute);
        }
        return false;
    });
    return list;
}

int64_t FileHandler::getByteCount(const QString& path, bool withCompanion)
{
    const QFileInfo info(path);
    if (info.isFile()) return info.size() + (withCompanion ? getDotUnderscoreByteCount(path) : 0);
    if (!info.exists()) return 0;
    int64_t total = 0;
    WalkBreadthFirst(path, cEveryHidden, [&](const QFileInfo& entry) {
        if (entry.isFile()) total += entry.size();
        return false;
    });
    return total;
}

} // namespace Harbrix
