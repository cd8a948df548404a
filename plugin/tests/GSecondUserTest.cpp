// A second real user of the host against one user's stand-in state: the sharing records, named
// objects and folders of the stand-in, where that user's preferences are read and written and
// print jobs handed to that user's printer processor. The second user is made with useradd and
// removed afterwards; its attacks run as real processes of its own.
#include "GPluginTestSupport.h"

#include "GPathName.h"
#include "GPrefFileModule.h"
#include "GUTF8Encoding.h"
#include "GUnicodeEncoding.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#endif

namespace {

#ifndef _WIN32

// The length comes from the string itself, so a zero byte inside the text does not end the buffer.
GBuffer B(const std::string& s)
{
    return GBuffer(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int32_t>(s.size()));
}

// Decodes through the shared UTF-8 encoding instance, so that instance must be set before a test
// calls this.
GString U8(const std::string& s)
{
    return GString(B(s), GUTF8Encoding::GetInstance(), true);
}

/// A host path as the stand-in names it: drive Z is the host's root.
std::string OnDriveZ(std::string path)
{
    // The path is taken by value, so the slashes are turned in a copy: "/tmp/a" comes back as
    // "Z:\tmp\a".
    for (char& c : path)
        if (c == '/') c = '\\';
    return "Z:" + path;
}

std::string ReadHostFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string and no error, so a comparison with "kept"
    // fails for a missing file too.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// A host user made for the test with useradd, removed with its group when the test ends.
class GSecondUser
{
public:
    // The process id in the name keeps test processes running side by side from asking for the
    // same user. An empty name records that useradd failed, and the destructor then removes
    // nothing.
    GSecondUser()
    {
        mName = "w32probe" + std::to_string(::getpid());
        if (std::system(("useradd -M -N -s /bin/sh " + mName + " 2>/dev/null").c_str()) != 0) {
            mName.clear();
            return;
        }
        // The record lies in storage that a later lookup may overwrite, so the id is copied out at
        // once. When the lookup finds nothing, mUid stays 0 and Exists() says no, but the name is
        // kept so that the destructor still calls userdel.
        const struct passwd* record = ::getpwnam(mName.c_str());
        if (record) mUid = record->pw_uid;
    }
    ~GSecondUser()
    {
        if (!mName.empty()) std::system(("userdel " + mName + " 2>/dev/null").c_str());
    }
    // A copy would carry the same name and run userdel for it a second time.
    GSecondUser(const GSecondUser&) = delete;
    GSecondUser& operator=(const GSecondUser&) = delete;

    // Zero marks an id that was not found. It is also root's id, and a script run as root would
    // prove nothing about what another user can reach.
    bool Exists() const { return !mName.empty() && mUid != 0; }
    uid_t Uid() const { return mUid; }

    /// Runs a shell script as the user, at most ten seconds; its exit status.
    int Run(const std::string& script) const
    {
        // The script goes through a file so that its own quotes need not survive a second shell's
        // command line. The stream is a temporary that closes at the end of its statement, so the
        // script is complete before it runs, and mode 0755 lets the other user read it.
        const std::string file = std::filesystem::temp_directory_path().string() + "/" + mName + ".sh";
        std::ofstream(file) << script;
        ::chmod(file.c_str(), 0755);
        // The group id is set to the same number as the user id, and the supplementary groups are
        // dropped; otherwise the script would keep root's groups and could reach files through
        // them. A script stopped by the time limit ends with timeout's own status, 124, so it
        // cannot pass for a success.
        const std::string line = "timeout 10 setpriv --reuid=" + std::to_string(mUid) + " --regid=" +
                                 std::to_string(mUid) + " --clear-groups -- /bin/sh " + file + " 2>/dev/null";
        const int status = std::system(line.c_str());
        std::remove(file.c_str());
        // The value from system() is a wait status, not an exit code. A shell that did not exit
        // normally gives -1, which matches no expected status.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    std::string mName;
    uid_t mUid = 0;
};

/// A folder that every user may make entries in (as /dev/shm and /tmp), removed with what is in it.
class GOpenFolder
{
public:
    // A folder left by an earlier process with the same id is cleared first. The mode is set by a
    // separate chmod because the umask would take bits away at creation. The sticky bit in 01777
    // lets each user make entries but keeps an ordinary user from renaming or deleting those of
    // others.
    GOpenFolder()
    {
        mPath = std::filesystem::temp_directory_path().string() + "/open-" + std::to_string(::getpid());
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

// The test process is root and plays the victim, while mUser runs the other side's scripts. A test
// is skipped, not failed, on a host where that user cannot be made or cannot reach the folder.
class GSecondUserTest : public GChannelTestBase
{
protected:
    // The base class is started last. Each skip returns before that point with mStarted still
    // false, and since TearDown() runs after a skip as well, the flag keeps it from ending a
    // framework that was not started.
    void SetUp() override
    {
        if (::geteuid() != 0) GTEST_SKIP() << "making a second host user needs root";
        if (std::system("command -v useradd >/dev/null && command -v setpriv >/dev/null") != 0)
            GTEST_SKIP() << "useradd or setpriv is missing";
        mUser = std::make_unique<GSecondUser>();
        if (!mUser->Exists()) GTEST_SKIP() << "useradd could not make a user";
        mOpen = std::make_unique<GOpenFolder>();
        // A build tree under a private folder (a clone made in mktemp -d) is out of its reach.
        if (mUser->Run("cd " + mOpen->File(".")) != 0) GTEST_SKIP() << "the second user cannot reach the build tree";
        GChannelTestBase::SetUp();  // the framework, for the preference files
        mStarted = true;
    }
    void TearDown() override
    {
        if (mStarted) GChannelTestBase::TearDown();
    }

    /// Writes `count` preferences through a preference file, then reads them back: how many
    /// came back as written.
    static int WriteAndReadPreferences(const std::string& path, int count)
    {
        {
            // The inner block destroys the writing module before a second one is built on the same
            // path, so the values counted below do not come from the writer's own memory. For i =
            // 3 the pair is "k3" and "v3".
            GPrefFileModule module(GPathName(OnDriveZ(path).c_str()), GUnicodeEncoding::GetInstance());
            for (int i = 0; i < count; ++i) module.Set(B("g"), B("k" + std::to_string(i)), U8("v" + std::to_string(i)));
            module.FlushPrefs();
        }
        GPrefFileModule again(GPathName(OnDriveZ(path).c_str()), GUnicodeEncoding::GetInstance());
        int same = 0;
        for (int i = 0; i < count; ++i)
            same += again.Get(B("g"), B("k" + std::to_string(i))) == U8("v" + std::to_string(i)) ? 1 : 0;
        return same;
    }

    // The folder goes before the user, whose entries are in it.
    std::unique_ptr<GSecondUser> mUser;
    // Members are destroyed in reverse order of declaration, so this one must stay below mUser.
    std::unique_ptr<GOpenFolder> mOpen;
    bool mStarted = false;
};

TEST_F(GSecondUserTest, TheSecondUserReachesNoRecordObjectOrFileAndTheVictimWorksOn)
{
    const std::string share = mOpen->File("share"), objects = mOpen->File("objects"), home = mOpen->File("home");
    GScopedSetting shareSetting("W32_SHARE_DIR", share);
    GScopedSetting objectsSetting("W32_OBJECTS", objects);
    std::filesystem::create_directories(home);
    ::chmod(home.c_str(), 0755);  // the victim's files may be seen, not written
    const std::string prefs = home + "/user.uprefs";
    GStandIn standIn;
    ASSERT_TRUE(standIn.IsRunning());
    ASSERT_EQ(81, WriteAndReadPreferences(prefs, 81));
    ::chmod(prefs.c_str(), 0600);
    // Taken after the first write and before the other user's script, so that the later comparison
    // shows whether a single byte changed.
    const std::string before = ReadHostFile(prefs);

    // The victim holds the file open, so that its sharing record exists while the other user tries.
    HANDLE held = CreateFileW(W(Wide(OnDriveZ(prefs))), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    // Each line that succeeds counts: nothing may.
    const std::string record = "$(printf %x-%x $(stat -c \"%d %i\" " + prefs + "))";
    // The record's name is the file's device and inode in hex: device 2049 and inode 300 give
    // "801-12c". The other user can work it out because stat needs no read access to the file,
    // only a way through its folder. Redirections and wildcards are wrapped in "sh -c" so that
    // they happen inside the counted command. The exit status is the number of commands that
    // succeeded: two successes give 2.
    const std::string attacks = "n=0\n"
                                "try() { if \"$@\" 2>/dev/null; then n=$((n+1)); echo \"reached: $*\" >&2; fi; }\n"
                                "try ls " + share + "\n"
                                "try ln -s " + prefs + " " + share + "/" + record + "\n"
                                "try mkfifo " + share + "/" + record + "-fifo\n"
                                "try sh -c ': > " + share + "/" + record + "'\n"
                                "try truncate -s 0 " + share + "/" + record + "\n"
                                "try ls " + objects + "/global\n"
                                "try sh -c 'cat " + objects + "/global/*'\n"
                                "try sh -c 'echo x > " + objects + "/global/Planted.map'\n"
                                "try sh -c 'echo x >> " + prefs + "'\n"
                                "try cat " + prefs + "\n"
                                "try mv " + share + " " + mOpen->File("moved") + "\n"
                                "exit $n\n";
    EXPECT_EQ(0, mUser->Run(attacks));
    // The handle shares reading only, so it is closed before the preferences are written again
    // below.
    CloseHandle(held);

    struct stat info;
    ASSERT_EQ(0, ::stat(prefs.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 07777);
    // Mode and bytes are compared before the victim's next write, which could change them by
    // itself.
    EXPECT_EQ(before, ReadHostFile(prefs));
    EXPECT_EQ(81, WriteAndReadPreferences(prefs, 81));
    // lstat looks at the entry itself, so a link put in a folder's place fails the directory
    // check. Owner 0 is the victim. The share folder must give nothing to group or others, so 0700
    // passes and 0750 fails; for the objects only the bits for others count, so 0770 passes and
    // 0771 fails.
    for (const std::string& folder : {share, objects}) {
        ASSERT_EQ(0, ::lstat(folder.c_str(), &info)) << folder;
        EXPECT_TRUE(S_ISDIR(info.st_mode) && info.st_uid == 0) << folder;
        // The objects' group bits are the mask of the access list that lets the system account in.
        EXPECT_EQ(0u, info.st_mode & (folder == share ? 077 : 07)) << folder;
    }

    const std::string pdf = home + "/a.pdf";
    std::ofstream(pdf) << "%PDF-1.4\n";
    EXPECT_EQ(0u, GChildProcess(G_SEND_PRINT_JOB_PATH, {"--send-anyway", OnDriveZ(pdf), "Parcelon"}).Finish());
    // The job file may appear after the tool has ended, so this polls for up to 250 times 20 ms,
    // five seconds, and stops as soon as the file is there.
    for (int i = 0; i < 250 && !standIn.HasFile("job-1.txt"); ++i) PSystem::MilliSleep(20);
    EXPECT_TRUE(standIn.HasFile("job-1.txt"));
    EXPECT_TRUE(standIn.IsRunning());
    EXPECT_EQ(0u, standIn.Stop());
}

// Each row has the other user make something at the path that W32_SHARE_DIR then names. The
// victim's open and deletion must both fail, and neither the victim's file nor the planted entry
// may change.
TEST_F(GSecondUserTest, FoldersTheSecondUserMadeFirstAreRefusedAndNeverUsed)
{
    const std::string home = mOpen->File("home");
    std::filesystem::create_directories(home);
    const std::string file = home + "/user.uprefs";
    std::ofstream(file) << "kept";
    ::chmod(file.c_str(), 0600);
    struct Row
    {
        const char* name;
        const char* leaf;
        std::string make;  // run as the second user, '@' being the folder
    };
    const Row rows[] = {
        {"a folder anyone may write, a link to the victim's file planted in it", "open",
         "mkdir -m 777 @ && ln -s " + file + " @/$(printf %x-%x $(stat -c \"%d %i\" " + file + "))"},
        {"a folder of the other user alone", "own", "mkdir -m 700 @"},
        {"a link to a folder of the other user's", "link", "mkdir -m 777 @-target && ln -s @-target @"},
        {"a FIFO", "fifo", "mkfifo -m 666 @"},
        {"a file", "file", "echo x > @ && chmod 666 @"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string planted = mOpen->File(row.leaf);
        std::string command = row.make;
        // The search goes on behind the inserted path, so an '@' within that path is not replaced
        // again. With "/tmp/x/link" planted, "@-target @" becomes "/tmp/x/link-target
        // /tmp/x/link".
        for (size_t at = command.find('@'); at != std::string::npos; at = command.find('@', at + planted.size()))
            command.replace(at, 1, planted);
        ASSERT_EQ(0, mUser->Run(command));
        GScopedSetting share("W32_SHARE_DIR", planted);
        // Cleared first, so that the code checked below cannot be left over from an earlier call.
        SetLastError(0);
        HANDLE handle = CreateFileW(W(Wide(OnDriveZ(file))), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(INVALID_HANDLE_VALUE, handle);
        EXPECT_EQ(DWORD(ERROR_ACCESS_DENIED), GetLastError());
        // An open that wrongly succeeded is closed here, so that it does not disturb the deletion
        // check or the rows that follow.
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        EXPECT_FALSE(DeleteFileW(W(Wide(OnDriveZ(file))))) << "a deletion went on without its record";
        struct stat info;
        ASSERT_EQ(0, ::stat(file.c_str(), &info));
        EXPECT_EQ(0600u, info.st_mode & 07777);
        EXPECT_EQ("kept", ReadHostFile(file));
        // Not following links matters for the row that plants one: the owner checked is that of
        // the link, not of its target.
        ASSERT_EQ(0, ::lstat(planted.c_str(), &info));
        EXPECT_EQ(mUser->Uid(), info.st_uid) << "the victim changed the other user's entry";
    }
}

// Here the share folder belongs to the victim, and only single records in it are the other user's.
// The refusal must therefore come from the record, and the last part shows that a file without one
// still opens.
TEST_F(GSecondUserTest, RecordsTheSecondUserLeftInAFolderOnceOpenAreRefused)
{
    // The victim's folder was open (as an older stand-in made it) while the other user planted.
    const std::string share = mOpen->File("share");
    std::filesystem::create_directories(share);
    ::chmod(share.c_str(), 01777);
    GScopedSetting shareSetting("W32_SHARE_DIR", share);
    const std::string home = mOpen->File("home");
    std::filesystem::create_directories(home);
    ::chmod(home.c_str(), 0755);
    struct Row
    {
        const char* name;
        const char* plant;  // run as the second user: @ the victim's file, # its record
    };
    const Row rows[] = {
        {"a link to the victim's file", "ln -s @ #"},
        {"a FIFO", "mkfifo -m 666 #"},
        {"a record of the other user's that anyone may write", "echo x > # && chmod 666 #"},
    };
    std::string plants;
    std::vector<std::string> files;
    for (const Row& row : rows) {
        // The number is the count before this file is added, giving f0, f1 and f2. Files and rows
        // thus share an index, which the checking loop uses to name the row.
        const std::string file = home + "/f" + std::to_string(files.size());
        files.push_back(file);
        std::ofstream(file) << "kept";
        ::chmod(file.c_str(), 0600);
        const std::string record = share + "/$(printf %x-%x $(stat -c \"%d %i\" " + file + "))";
        // '#' becomes the record's path and '@' the file's, one character at a time, so inserted
        // text is not searched again. The shell works out the record's name when the script runs.
        for (const char* c = row.plant; *c; ++c) plants += *c == '#' ? record : *c == '@' ? file : std::string(1, *c);
        // Without this only the last command's status would reach the assertion, and an earlier
        // plant could fail unnoticed.
        plants += " || exit 1\n";
    }
    // All records are planted in one run before the first open, because the victim's use of the
    // folder is expected to close it to others.
    ASSERT_EQ(0, mUser->Run(plants));
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const std::string& file = files[i];
        SetLastError(0);
        HANDLE handle = CreateFileW(W(Wide(OnDriveZ(file))), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(INVALID_HANDLE_VALUE, handle);
        EXPECT_EQ(DWORD(ERROR_ACCESS_DENIED), GetLastError());
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        struct stat info;
        ASSERT_EQ(0, ::stat(file.c_str(), &info));
        EXPECT_EQ(0600u, info.st_mode & 07777);
        EXPECT_EQ("kept", ReadHostFile(file));
    }
    struct stat info;
    ASSERT_EQ(0, ::stat(share.c_str(), &info));
    EXPECT_EQ(0u, info.st_mode & 077) << "the victim's folder stayed open";
    // Files without a planted record open as before.
    const std::string other = home + "/other";
    std::ofstream(other) << "x";
    HANDLE handle = CreateFileW(W(Wide(OnDriveZ(other))), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(INVALID_HANDLE_VALUE, handle) << GetLastError();
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
}

// Both rows open the same file and both opens must succeed. What differs is whether a share folder
// appears under the directory that XDG_RUNTIME_DIR names.
TEST_F(GSecondUserTest, TheRuntimeFolderIsUsedOnlyWhenItIsTheUsersOwn)
{
    GScopedSetting share("W32_SHARE_DIR", "");
    const std::string file = mOpen->File("a.txt");
    std::ofstream(file) << "a";
    const std::string own = mOpen->File("run-own"), others = mOpen->File("run-other");
    std::filesystem::create_directories(own);
    ::chmod(own.c_str(), 0700);
    // Made by the other user with the same mode as the first folder, 0700, so that the owner is
    // what sets the two rows apart.
    ASSERT_EQ(0, mUser->Run("mkdir -m 700 " + others));
    struct Row
    {
        const char* name;
        std::string runtime;
        bool used;
    };
    const Row rows[] = {
        {"the user's own closed folder", own, true},
        {"another user's folder", others, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GScopedSetting runtime("XDG_RUNTIME_DIR", row.runtime);
        HANDLE handle = CreateFileW(W(Wide(OnDriveZ(file))), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, handle) << GetLastError();
        struct stat info;
        // Looked up while the handle is still open. The test runs as root and can see into the
        // other user's closed folder, so a failed lookup there does not come from missing access.
        const bool made = ::lstat((row.runtime + "/w32/share").c_str(), &info) == 0;
        EXPECT_EQ(row.used, made);
        if (made) {
            EXPECT_EQ(0700u, info.st_mode & 07777);
        }
        CloseHandle(handle);
    }
    // This goes further than the lookup above: "ls -A" lists hidden names too, so an entry of any
    // name left in that folder fails the test.
    EXPECT_EQ(0, mUser->Run("test -z \"$(ls -A " + others + ")\"")) << "the other user's folder was written";
}

#else

// A plain TEST, since the fixture class exists only in the other branch. It keeps the suite's name
// in the Windows run and reports why nothing was tested.
TEST(GSecondUserTest, HostUsersExistNativelyOnly)
{
    GTEST_SKIP() << "Windows keeps its users' objects itself; the stand-in's folders and host users are native";
}

#endif

} // namespace
