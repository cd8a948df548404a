// Who may reach the stand-in's named objects: their folder and files against the umask and
// against a real second user of the host. Windows keeps its objects itself, so these run in the
// native build only.
#include "GPlatformTestSupport.h"
#include "PWin32TestSupport.h"
#include "win32/PWin32KernelObjectSupport.h"

#include <windows.h>
#include <aclapi.h>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>
#endif

namespace {

#ifndef _WIN32

/// The host user that the stand-in takes for the system account.
constexpr uint32_t cSystemUid = 18;
/// A host user that nothing on a test machine is: the second user.
constexpr uint32_t cOtherUid = 54321;

/// The users named in a file's access list, besides its owner.
std::vector<uint32_t> NamedUsers(const std::string& path)
{
    char acl[1024];
    const ssize_t n = ::getxattr(path.c_str(), "system.posix_acl_access", acl, sizeof acl);
    std::vector<uint32_t> users;
    for (ssize_t at = 4; n > 0 && at + 8 <= n; at += 8) {
        uint16_t tag = 0;
        uint32_t id = 0;
        std::memcpy(&tag, acl + at, 2);
        std::memcpy(&id, acl + at + 4, 4);
        if (tag == 0x02) users.push_back(id);
    }
    return users;
}

/// A shell command run as the second user; its exit status.
int RunAsOtherUser(const std::string& command)
{
    const std::string line = "setpriv --reuid=" + std::to_string(cOtherUid) + " --regid=" + std::to_string(cOtherUid) +
                             " --clear-groups -- /bin/sh -c '" + command + "' 2>/dev/null";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// A fresh folder that any user may enter and make entries in (as /tmp), removed with what is in
/// it.
class GOpenFolder
{
public:
    explicit GOpenFolder(const std::string& tag)
    {
        const char* tmp = std::getenv("TMPDIR");
        mPath = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + tag + "-" + std::to_string(::getpid());
        std::filesystem::remove_all(mPath);
        std::filesystem::create_directories(mPath);
        ::chmod(mPath.c_str(), 01777);
    }
    ~GOpenFolder() { std::filesystem::remove_all(mPath); }
    GOpenFolder(const GOpenFolder&) = delete;
    GOpenFolder& operator=(const GOpenFolder&) = delete;

    std::string File(const std::string& leaf) const { return mPath + "/" + leaf; }

private:
    std::string mPath;
};

/// Sets the umask for its scope.
class GScopedUmask
{
public:
    explicit GScopedUmask(mode_t mask) : mOld(::umask(mask)) {}
    ~GScopedUmask() { ::umask(mOld); }
    GScopedUmask(const GScopedUmask&) = delete;
    GScopedUmask& operator=(const GScopedUmask&) = delete;

private:
    mode_t mOld;
};

/// The DACL of creation attributes that grants only the creating user.
struct CreatorOnly
{
    CreatorOnly()
    {
        DWORD size = 0;
        HANDLE token = nullptr;
        OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        user.resize(size);
        GetTokenInformation(token, TokenUser, user.data(), size, &size);
        CloseHandle(token);
        EXPLICIT_ACCESS_W access = {};
        access.grfAccessPermissions = GENERIC_ALL;
        access.grfAccessMode = SET_ACCESS;
        access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
        access.Trustee.TrusteeType = TRUSTEE_IS_USER;
        access.Trustee.ptstrName = static_cast<LPWSTR>(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
        SetEntriesInAclW(1, &access, nullptr, &acl);
        InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
        SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE);
        attributes.nLength = sizeof attributes;
        attributes.lpSecurityDescriptor = &descriptor;
    }
    ~CreatorOnly() { LocalFree(acl); }

    std::vector<unsigned char> user;
    PACL acl = nullptr;
    SECURITY_DESCRIPTOR descriptor;
    SECURITY_ATTRIBUTES attributes = {};
};

TEST(PWin32NamedObjectSecurityTest, FoldersAre0700AndFiles0600WhateverTheUmask)
{
    GOpenFolder base("objects-modes");
    const std::string root = base.File("objects");
    GScopedSetting objects("W32_OBJECTS", root);
    GScopedUmask mask(0);
    // A root of this user's that anyone may enter, as an older stand-in left it, is closed.
    ASSERT_EQ(0, ::mkdir(root.c_str(), 0777));
    const bool system = ::geteuid() == cSystemUid;
    CreatorOnly creatorOnly;
    struct Row
    {
        const char* name;
        LPSECURITY_ATTRIBUTES attributes;
        std::vector<uint32_t> grantees;
    };
    const Row rows[] = {
        {"default security", nullptr, system ? std::vector<uint32_t>{} : std::vector<uint32_t>{cSystemUid}},
        {"the framework's DACL", static_cast<LPSECURITY_ATTRIBUTES>(PWin32KernelObjectSupport::GetCreationSecurity()),
         system ? std::vector<uint32_t>{} : std::vector<uint32_t>{cSystemUid}},
        {"a DACL of the creator alone", &creatorOnly.attributes, {}},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string leaf = "Modes" + std::to_string(++n);
        HANDLE mapping =
            CreateFileMappingW(INVALID_HANDLE_VALUE, row.attributes, PAGE_READWRITE, 0, 64, W(u"Global\\" + std::u16string(leaf.begin(), leaf.end())));
        ASSERT_NE(nullptr, mapping) << GetLastError();
        HANDLE mutex = CreateMutexW(row.attributes, FALSE, W(u"Global\\M" + std::u16string(leaf.begin(), leaf.end())));
        ASSERT_NE(nullptr, mutex) << GetLastError();
        for (const std::string& file : {root + "/global/" + leaf + ".map", root + "/global/M" + leaf + ".mutex"}) {
            struct stat info;
            ASSERT_EQ(0, ::stat(file.c_str(), &info)) << file;
            EXPECT_EQ(::geteuid(), info.st_uid);
            EXPECT_EQ(0600u, info.st_mode & 0707) << file;  // the group's bits show the access list's mask
            EXPECT_EQ(row.grantees, NamedUsers(file)) << file;
        }
        CloseHandle(mutex);
        CloseHandle(mapping);
    }
    for (const std::string& folder : {root, root + "/global"}) {
        struct stat info;
        ASSERT_EQ(0, ::stat(folder.c_str(), &info));
        EXPECT_EQ(0700u, info.st_mode & 0707) << folder;
        EXPECT_EQ(system ? std::vector<uint32_t>{} : std::vector<uint32_t>{cSystemUid}, NamedUsers(folder)) << folder;
    }
}

TEST(PWin32NamedObjectSecurityTest, ASecondUserCanNeitherReadABlockNorPlantOne)
{
    if (::geteuid() != 0) GTEST_SKIP() << "acting as a second host user needs root";
    if (std::system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "setpriv (util-linux) is missing";
    GOpenFolder base("objects-users");
    // A build tree under a private folder (a clone made in mktemp -d) is out of a second user's reach.
    if (RunAsOtherUser("cd " + base.File(".")) != 0) GTEST_SKIP() << "a second host user cannot reach the build tree";
    const std::string victim = base.File("victim");
    {
        GScopedSetting objects("W32_OBJECTS", victim);
        GScopedUmask mask(0);
        HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, W(u"Global\\Secret"));
        ASSERT_NE(nullptr, mapping);
        char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        ASSERT_NE(nullptr, view);
        std::strcpy(view, "secret");
        const std::string file = victim + "/global/Secret.map";
        ASSERT_EQ(0, RunAsOtherUser("true")) << "the second user cannot run at all";
        EXPECT_NE(0, RunAsOtherUser("cat " + file)) << "the second user read the block";
        EXPECT_NE(0, RunAsOtherUser("ls " + victim)) << "the second user listed the objects";
        EXPECT_NE(0, RunAsOtherUser("echo x > " + victim + "/global/Planted.map")) << "the second user planted a block";
        UnmapViewOfFile(view);
        CloseHandle(mapping);
    }
    // Folders the second user made first, where the victim would later write: refused on open.
    struct Row
    {
        const char* name;
        const char* leaf;
        std::string make;
    };
    const Row rows[] = {
        {"a folder anyone may write", "open", "mkdir -m 777 @ && mkdir -m 777 @/global"},
        {"a folder of the other user alone", "own", "mkdir -m 700 @"},
        {"a link to the other user's folder", "link", "mkdir -m 777 @-target && ln -s @-target @"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string planted = base.File(row.leaf);
        std::string command = row.make;
        for (size_t at = command.find('@'); at != std::string::npos; at = command.find('@', at + planted.size()))
            command.replace(at, 1, planted);
        ASSERT_EQ(0, RunAsOtherUser(command));
        GScopedSetting objects("W32_OBJECTS", planted);
        SetLastError(0);
        EXPECT_EQ(nullptr, CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, W(u"Global\\Secret")));
        EXPECT_EQ(DWORD(ERROR_ACCESS_DENIED), GetLastError());
        EXPECT_EQ(nullptr, CreateMutexW(nullptr, FALSE, W(u"Global\\Lock")));
        EXPECT_EQ(DWORD(ERROR_ACCESS_DENIED), GetLastError());
        EXPECT_EQ(nullptr, OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, W(u"Global\\Secret")));
        EXPECT_EQ(DWORD(ERROR_ACCESS_DENIED), GetLastError());
    }
}

#else

TEST(PWin32NamedObjectSecurityTest, HostUsersExistNativelyOnly)
{
    GTEST_SKIP() << "Windows keeps its named objects itself; the stand-in's folders and host users are native";
}

#endif

} // namespace
