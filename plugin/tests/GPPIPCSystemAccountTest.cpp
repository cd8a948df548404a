// A printer processor of the system account (natively the host user 18, which the stand-in takes
// for it) receives a job from a sender of another user whose umask is the usual 022: the objects
// each side makes let the other in through the DACL the creator gave, not through the umask.
#include "GPluginTestSupport.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <cstdlib>
#include <filesystem>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;
#endif

namespace {

#ifndef _WIN32

constexpr const char* cSystemUid = "18";

/// A host path as the stand-in names it: drive Z is the host's root.
std::string OnDriveZ(std::string path)
{
    for (char& c : path)
        if (c == '/') c = '\\';
    return "Z:" + path;
}

bool HostFileExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

/// The stand-in printer processor run as the system account, on a folder it may write.
class GSystemStandIn
{
public:
    GSystemStandIn()
    {
        const char* tmp = std::getenv("TMPDIR");
        mFolder = std::string(tmp && *tmp ? tmp : "/tmp") + "/system-pp-" + std::to_string(::getpid());
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
        ::chmod(mFolder.c_str(), 0777);
        const std::string folder = OnDriveZ(mFolder);
        const std::string uid = std::string("--reuid=") + cSystemUid;
        const std::string gid = std::string("--regid=") + cSystemUid;
        // Its sharing records are its own, in a folder it makes; the objects are the sender's.
        const std::string share = "W32_SHARE_DIR=" + mFolder + "/share";
        std::vector<const char*> argv = {"setpriv", uid.c_str(), gid.c_str(), "--clear-groups", "--", "env",
                                         share.c_str(), G_PRINTER_PROCESSOR_PATH, folder.c_str(), nullptr};
        if (::posix_spawnp(&mPid, "setpriv", nullptr, nullptr, const_cast<char* const*>(argv.data()), environ) != 0)
            mPid = 0;
        for (int i = 0; i < 500 && mPid != 0 && !HostFileExists(mFolder + "/ready.txt"); ++i) {
            int status = 0;
            if (::waitpid(mPid, &status, WNOHANG) == mPid) {
                mPid = 0;  // it ended without registering
                break;
            }
            PSystem::MilliSleep(20);
        }
    }
    ~GSystemStandIn()
    {
        if (mPid != 0) {
            const std::string stop = mFolder + "/stop";
            std::fclose(std::fopen(stop.c_str(), "w"));
            int status = 0;
            for (int i = 0; i < 500 && ::waitpid(mPid, &status, WNOHANG) == 0; ++i) PSystem::MilliSleep(20);
            ::kill(mPid, SIGKILL);
            ::waitpid(mPid, &status, 0);
        }
        std::filesystem::remove_all(mFolder);
    }
    GSystemStandIn(const GSystemStandIn&) = delete;
    GSystemStandIn& operator=(const GSystemStandIn&) = delete;

    bool IsReady() const { return HostFileExists(mFolder + "/ready.txt"); }
    bool HasJob() const
    {
        for (int i = 0; i < 100; ++i) {
            if (HostFileExists(mFolder + "/job-1.txt")) return true;
            PSystem::MilliSleep(20);
        }
        return false;
    }
    std::string Folder() const { return mFolder; }

private:
    std::string mFolder;
    pid_t mPid = 0;
};

class GPPIPCSystemAccountTest : public GChannelTestBase
{
};

TEST_F(GPPIPCSystemAccountTest, AProcessorOfTheSystemAccountReceivesFromASenderWithUmask022)
{
    if (::geteuid() != 0) GTEST_SKIP() << "starting a process as the system account's host user needs root";
    if (std::system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "setpriv (util-linux) is missing";
    // A build tree under a private folder (a clone made in mktemp -d) is out of another user's reach.
    const std::string reach = std::string("setpriv --reuid=") + cSystemUid + " --regid=" + cSystemUid +
                              " --clear-groups test -x '" + G_PRINTER_PROCESSOR_PATH + "'";
    if (std::system(reach.c_str()) != 0) GTEST_SKIP() << "the system account's host user cannot reach the build tree";
    const mode_t old = ::umask(022);
    {
        GSystemStandIn standIn;
        ASSERT_TRUE(standIn.IsReady()) << "the printer processor did not start as the system account";
        const std::string pdf = standIn.Folder() + "/a.pdf";
        std::fclose(std::fopen(pdf.c_str(), "w"));
        EXPECT_EQ(0u, GChildProcess(G_SEND_PRINT_JOB_PATH, {"--send-anyway", OnDriveZ(pdf), "Parcelon"}).Finish());
        EXPECT_TRUE(standIn.HasJob());
    }
    ::umask(old);
}

#else

TEST(GPPIPCSystemAccountTest, HostUsersExistNativelyOnly)
{
    GTEST_SKIP() << "the system account's processes need a Windows service; natively a host user stands for it";
}

#endif

} // namespace
