// basicqt/tests/ScratchMount.h - mounts a test makes for itself: a small or read-only volume, or
// a second name of a folder. They need the superuser; a test without one skips with the reason.
#ifndef BASICQT_TESTS_SCRATCHMOUNT_H
#define BASICQT_TESTS_SCRATCHMOUNT_H

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

/// One mount at `at` (made if missing), taken away when the object goes.
class ScratchMount
{
public:
    /// A tmpfs of `sizeBytes` bytes; read-only when asked (then empty).
    static ScratchMount Volume(const QString& at, long sizeBytes, bool readOnly = false)
    {
        ScratchMount mount(at);
        const QByteArray options = "size=" + QByteArray::number(qlonglong(sizeBytes)) + ",mode=0755";
        mount.Mount("tmpfs", "tmpfs", readOnly ? MS_RDONLY : 0, options.constData());
        return mount;
    }
    /// `folder` seen a second time at `at`; read-only when asked.
    static ScratchMount Bind(const QString& folder, const QString& at, bool readOnly = false)
    {
        ScratchMount mount(at);
        if (mount.Mount(QFile::encodeName(folder).constData(), nullptr, MS_BIND, nullptr) && readOnly &&
            ::mount(nullptr, mount.mPath.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            mount.mWhyNot = std::string("read-only remount: ") + std::strerror(errno);
        return mount;
    }
    /// Makes a mounted volume read-only (a folder filled first, then frozen).
    bool MakeReadOnly()
    {
        return ::mount(nullptr, mPath.constData(), nullptr, MS_REMOUNT | MS_RDONLY | (mBind ? MS_BIND : 0), nullptr) == 0;
    }

    ScratchMount(ScratchMount&& other) noexcept
        : mPath(other.mPath), mMounted(other.mMounted), mBind(other.mBind), mWhyNot(other.mWhyNot)
    {
        other.mMounted = false;
    }
    ScratchMount& operator=(ScratchMount&&) = delete;
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;
    ~ScratchMount()
    {
        if (mMounted) ::umount2(mPath.constData(), MNT_DETACH);
    }

    /// Empty when mounted; otherwise why not, for the skip message.
    const std::string& WhyNot() const { return mWhyNot; }

private:
    explicit ScratchMount(const QString& at) : mPath(QFile::encodeName(at)) { QDir().mkpath(at); }
    bool Mount(const char* source, const char* type, unsigned long flags, const char* options)
    {
        if (::geteuid() != 0) {
            mWhyNot = "mounts need the superuser";
            return false;
        }
        mBind = (flags & MS_BIND) != 0;
        if (::mount(source, mPath.constData(), type, flags, options) != 0) {
            mWhyNot = std::string("mount: ") + std::strerror(errno);
            return false;
        }
        mMounted = true;
        return true;
    }

    QByteArray mPath;
    bool mMounted = false;
    bool mBind = false;
    std::string mWhyNot;
};

/// Skips the test when the mount could not be made.
#define SKIP_WITHOUT_MOUNT(mount) \
    if (!(mount).WhyNot().empty()) GTEST_SKIP() << (mount).WhyNot()

#endif // BASICQT_TESTS_SCRATCHMOUNT_H
