// framework/platform/tests/GFileTestSupport.h - the file, file-system and folder-walk tests: a unique
// folder as a path name, COM started as the platform set-up starts it, and the exceptions thrown.
#ifndef FRAMEWORK_PLATFORM_TESTS_GFILETESTSUPPORT_H
#define FRAMEWORK_PLATFORM_TESTS_GFILETESTSUPPORT_H

#include "GException.h"
#include "GFileSystem.h"
#include "GPathName.h"
#include "GPlatformLayer.h"
#include "GPlatformTestSupport.h"
#include "win32/PWin32SystemException.h"
#include "PWin32TestSupport.h"

#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>
#endif

// The Windows headers map CreateFile to CreateFileW, which would rename the facade's member.
#undef CreateFile

/// The Windows code of the PWin32SystemException that `action` throws; 0 when it throws
/// nothing, -1 for any other exception.
template <class Action>
int32_t SystemErrorOf(Action action)
{
    try {
        action();
    } catch (const PWin32SystemException& e) {
        return e.GetSystemErrorCode();
    } catch (...) {
        return -1;
    }
    return 0;
}

/// Makes a symbolic link; false where the system makes none, for the tests to skip.
inline bool MakeSymbolicLink(const std::u16string& link, const std::u16string& target, bool folder)
{
    const DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE | (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
    if (!CreateSymbolicLinkW(W(link), W(target), flags)) return false;
#ifdef _WIN32
    // Wine answers success and makes nothing. It shows the host's links to folders as reparse
    // points but a link to a file as that file, which its DeleteFileW then deletes: none made.
    if (folder && GetFileAttributesW(W(link)) == INVALID_FILE_ATTRIBUTES) {
        RunOnWineHost(u"ln", {u"-s", target, link});
        for (int round = 0; round < 100 && GetFileAttributesW(W(link)) == INVALID_FILE_ATTRIBUTES; ++round) Sleep(20);
    }
#endif
    const DWORD attributes = GetFileAttributesW(W(link));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

#ifndef _WIN32
/// A host mount for one test, taken down (detached) by Unmount or the destructor: a bind mount of
/// a folder, or a small tmpfs that may then turn read-only. Needs root; `Failure` says why none
/// was made, for the test to skip with.
class GHostMount
{
public:
    /// Binds the host folder `source` onto the existing host folder `point`.
    static GHostMount Bind(const std::string& source, const std::string& point)
    {
        return GHostMount(point, ::mount(source.c_str(), point.c_str(), nullptr, MS_BIND, nullptr));
    }
    /// A tmpfs of 4 MB on the existing host folder `point`.
    static GHostMount Tmpfs(const std::string& point)
    {
        return GHostMount(point, ::mount("tmpfs", point.c_str(), "tmpfs", 0, "size=4m,mode=0700"));
    }
    GHostMount(GHostMount&& other) noexcept : mPoint(std::move(other.mPoint)), mFailure(std::move(other.mFailure))
    {
        other.mPoint.clear();
    }
    GHostMount(const GHostMount&) = delete;
    GHostMount& operator=(const GHostMount&) = delete;
    ~GHostMount() { Unmount(); }

    /// Empty when the mount stands.
    const std::string& Failure() const { return mFailure; }
    /// Makes the mount read-only.
    bool MakeReadOnly()
    {
        return ::mount(nullptr, mPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    void Unmount()
    {
        if (!mPoint.empty() && mFailure.empty()) ::umount2(mPoint.c_str(), MNT_DETACH);
        mPoint.clear();
    }

private:
    GHostMount(const std::string& point, int result) : mPoint(point)
    {
        if (::geteuid() != 0) mFailure = "mounts need root";
        else if (result != 0) mFailure = std::string("mount refused: ") + std::strerror(errno);
    }

    std::string mPoint;
    std::string mFailure;
};
#endif

/// A suite with a new folder under the temporary folder for each test, removed afterwards, and
/// the platform layer (COM included) started.
class GFileTestBase : public GPlatformTestBase
{
protected:
    void SetUp() override
    {
        GPlatformLayer::Initialize();
        WCHAR temp[MAX_PATH];
        const DWORD length = GetTempPathW(MAX_PATH, temp);
        ASSERT_GT(length, 0u);
        ASSERT_LT(length, DWORD(MAX_PATH));
        static int sCount = 0;
        std::string suite = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
        for (char& c : suite) c = c == '/' ? '-' : c;
        mFolder = U(temp) + Widen(suite + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++sCount));
        RemoveTree(mFolder);
        ASSERT_TRUE(CreateDirectoryW(W(mFolder), nullptr)) << GetLastError();
        mRoot.SetNativePathString(FromUnits(mFolder));
    }

    void TearDown() override
    {
        RemoveTree(mFolder);
        GPlatformLayer::Finalize();
        GPlatformTestBase::TearDown();
    }

    /// The test folder joined with a portable relative path ("a/b.txt").
    GPathName Path(const std::string& relative) const { return mRoot / GPathName(relative.c_str()); }
    /// The Windows form of a path, for direct Windows calls and the helper program.
    static std::u16string Native(const GPathName& path) { return UnitsOf(path.GetNativePathString()); }
    /// The path as the test folder's relative portable text ("sub/a.txt").
    std::string Relative(const GPathName& path) const { return Text(path.GetRelativePathFrom(mRoot)); }

    std::u16string mFolder;
    GPathName mRoot;
};

#endif // FRAMEWORK_PLATFORM_TESTS_GFILETESTSUPPORT_H
