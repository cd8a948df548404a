// basicqt/StagedFile.cpp
#include "StagedFile.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace Harbrix {

namespace {

// Writes a file under a temporary name in its final folder, then renames it into place. Open or
// OpenIn creates the temporary, CopyFinalContent and Write fill it, and Commit syncs where needed,
// closes and renames; Discard undoes whatever is left and also runs from the destructor and before
// each new opening. Once opened, the file operations go through one folder descriptor, so moving
// the folder meanwhile does not redirect them. OpenFolderBelow yields such a descriptor, walking
// down from a root and refusing links and other mounts on the way.
const QString cHiddenPrefix = QStringLiteral(".~#~");

QString Reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The mount an open folder lies on; a bind mount of the same volume is a mount of its own.
bool MountOf(int folder, uint64_t& mount, dev_t& device)
{
    struct statx status;
    if (::statx(folder, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &status) != 0) return false;
    device = makedev(status.stx_dev_major, status.stx_dev_minor);
    // Zero stands for a kernel that reports no mount id; both sides then compare as 0 and the
    // device number alone decides.
    mount = (status.stx_mask & STATX_MNT_ID) ? status.stx_mnt_id : 0;
    return true;
}

bool CopyAll(int in, int out)
{
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t count = ::read(in, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        if (count == 0) return true;
        // A write may take less than asked: of 65536 bytes read, 40000 may go first and the
        // remaining 25536 on the next pass.
        for (ssize_t written = 0; written < count;) {
            const ssize_t part = ::write(out, buffer.data() + written, size_t(count - written));
            if (part < 0 && errno == EINTR) continue;
            if (part <= 0) return false;
            written += part;
        }
    }
}

} // namespace

QString StagedFile::TemporaryName(const QString& name)
{
    return cHiddenPrefix + QString::number(::getpid()) + QStringLiteral("_") +
           QString::number(QRandomGenerator::global()->bounded(1u << 30), 36) + QStringLiteral("_") + name;
}

StagedFile::~StagedFile()
{
    Discard();
}

bool StagedFile::Fail(const char* call)
{
    // Taken before any Qt call can change it, and put back at the end so that callers can still
    // test errno after the false return.
    const int error = errno;
    mError = QString::fromLatin1(call) + QStringLiteral(": ") + Reason(error);
    errno = error;
    return false;
}

bool StagedFile::Open(const QString& finalPath, mode_t mode)
{
    Discard();
    const int slash = finalPath.lastIndexOf(QLatin1Char('/'));
    // For "/a/b.txt" the slash is at 2, giving folder "/a" and name "b.txt"; for "b.txt" it is -1,
    // giving "." and the whole name.
    mFolderPath = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : finalPath.left(slash);
    const int folder = ::open(QFile::encodeName(mFolderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return Fail("open folder");
    if (!Create(folder, finalPath.mid(slash + 1), mode)) {
        ::close(folder);
        return false;
    }
    // Set only now, since Create resets it; on failure the folder was closed above and this object
    // holds nothing.
    mOwnsFolder = true;
    return true;
}

bool StagedFile::OpenIn(int folder, const QString& name, mode_t mode)
{
    Discard();
    mFolderPath.clear();
    return Create(folder, name, mode);
}

bool StagedFile::Create(int folder, const QString& name, mode_t mode)
{
    mFolder = folder;
    mOwnsFolder = false;
    mName = QFile::encodeName(name);
    // O_EXCL refuses a name already present, which brings a new random one; any other error ends
    // the loop at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        mTemporary = QFile::encodeName(TemporaryName(name));
        mFile = ::openat(folder, mTemporary.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (mFile >= 0 || errno != EEXIST) break;
    }
    if (mFile < 0) {
        mFolder = -1;
        mTemporary.clear();
        return Fail("create temporary");
    }
    return true;
}

bool StagedFile::CopyFinalContent()
{
    const int old = ::openat(mFolder, mName.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // No old file is a success with nothing copied. The copy lands at the temporary's current
    // position, so it belongs before the first Write.
    if (old < 0) return errno == ENOENT ? true : Fail("open");
    const bool copied = CopyAll(old, mFile);
    const int error = errno;
    ::close(old);
    errno = error;
    if (!copied) return Fail("copy");
    return true;
}

QString StagedFile::TemporaryPath() const
{
    if (mFile < 0 || mFolderPath.isEmpty()) return QString();
    return mFolderPath + QStringLiteral("/") + QFile::decodeName(mTemporary);
}

bool StagedFile::Write(const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t part = ::write(mFile, data, size);
        if (part < 0 && errno == EINTR) continue;
        if (part <= 0) {
            // A write of 0 bytes sets no errno, so a reason is supplied for Fail to report.
            if (part == 0) errno = ENOSPC;
            return Fail("write");
        }
        data += part;
        size -= size_t(part);
    }
    return true;
}

bool StagedFile::Commit(QString* keptOld)
{
    if (keptOld) keptOld->clear();
    if (mFile < 0) {
        mError = QStringLiteral("no file is being written");
        return false;
    }
    // Where a file is replaced, its new data reaches the disk before the rename, so that a crash
    // of the system cannot leave the name with neither file; a new name risks nothing of the
    // user's and is not synced (a sync per file would make extracting many files slow).
    struct stat status;
    const bool replaces = ::fstatat(mFolder, mName.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    if (replaces && ::fsync(mFile) != 0) return Fail("fsync");
    // Closing can still report a failed write, so it is checked before the rename. The descriptor
    // counts as gone either way, or Discard would close the number a second time.
    if (::close(mFile) != 0) {
        mFile = -1;
        return Fail("close");
    }
    mFile = -1;
    if (keptOld) {
        // A hard link keeps the old file under a name of its own, while the final name always
        // holds one whole file.
        if (replaces && S_ISREG(status.st_mode)) {
            // Only a regular file is linked; for a symbolic link or another kind keptOld stays
            // empty.
            const QByteArray kept = QFile::encodeName(TemporaryName(QFile::decodeName(mName) + QStringLiteral(".old")));
            if (::linkat(mFolder, mName.constData(), mFolder, kept.constData(), 0) != 0) return Fail("link");
            *keptOld = mFolderPath.isEmpty() ? QFile::decodeName(kept)
                                             : mFolderPath + QStringLiteral("/") + QFile::decodeName(kept);
        }
    }
    if (::renameat(mFolder, mTemporary.constData(), mFolder, mName.constData()) != 0) {
        // Recorded first, while errno is still the rename's. The final name still holds the old
        // file, so its extra link is removed too.
        Fail("rename");
        if (keptOld && !keptOld->isEmpty()) {
            ::unlinkat(mFolder, QFile::encodeName(keptOld->mid(keptOld->lastIndexOf(QLatin1Char('/')) + 1)).constData(), 0);
            keptOld->clear();
        }
        Discard();
        return false;
    }
    // The folder is not synced: until the new name reaches the disk the old one stays valid.
    mTemporary.clear();
    if (mOwnsFolder) ::close(mFolder);
    mFolder = -1;
    mOwnsFolder = false;
    return true;
}

void StagedFile::Discard()
{
    // Each part is reset once released, so repeated calls do nothing; the folder closes last
    // because unlinkat needs it.
    if (mFile >= 0) ::close(mFile);
    mFile = -1;
    if (mFolder >= 0 && !mTemporary.isEmpty()) ::unlinkat(mFolder, mTemporary.constData(), 0);
    mTemporary.clear();
    if (mOwnsFolder && mFolder >= 0) ::close(mFolder);
    mFolder = -1;
    mOwnsFolder = false;
}

int OpenFolderBelow(const QString& root, const QStringList& components, bool create, QString& error,
                    QStringList* created)
{
    // The root itself may be a link; only the components below it are opened with O_NOFOLLOW.
    int folder = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        error = root + QStringLiteral(": ") + Reason(errno);
        return -1;
    }
    uint64_t rootMount = 0;
    dev_t rootDevice = 0;
    if (!MountOf(folder, rootMount, rootDevice)) {
        error = root + QStringLiteral(": ") + Reason(errno);
        ::close(folder);
        return -1;
    }
    QString relative;
    for (const QString& component : components) {
        relative += (relative.isEmpty() ? QString() : QStringLiteral("/")) + component;
        const QByteArray name = QFile::encodeName(component);
        int next = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && create) {
            // EEXIST means someone else made the folder in between: it is opened like the rest but
            // not listed in created.
            if (::mkdirat(folder, name.constData(), 0777) == 0) {
                if (created) created->append(relative);
            } else if (errno != EEXIST) {
                error = relative + QStringLiteral(": ") + Reason(errno);
                ::close(folder);
                return -1;
            }
            next = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0) {
            // O_NOFOLLOW on a link to a folder answers "not a folder"; name the real cause.
            struct stat status;
            // Saved before fstatat, which could overwrite it.
            const int cause = errno;
            const bool link = ::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                              S_ISLNK(status.st_mode);
            error = relative + QStringLiteral(": ") + Reason(link ? ELOOP : cause);
            ::close(folder);
            errno = link ? ELOOP : cause;
            return -1;
        }
        ::close(folder);
        // One descriptor is held between steps; the last one passes to the caller, who closes it.
        // With no components that is the root's.
        folder = next;
        uint64_t mount = 0;
        dev_t device = 0;
        if (!MountOf(folder, mount, device) || mount != rootMount || device != rootDevice) {
            error = relative + QStringLiteral(": ") + Reason(EXDEV);
            ::close(folder);
            errno = EXDEV;
            return -1;
        }
    }
    return folder;
}

} // namespace Harbrix
