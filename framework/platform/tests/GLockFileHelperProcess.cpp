// A second process for the lock-file tests. It locks through the framework's own GLockFile and
// reports by exit code. Paths come in the Windows form, ASCII only.
//   try <lock file> <type>: 0 when the lock was taken, 1 when it was refused
//   hold <lock file> <type> <folder>: takes the lock, makes <folder>\ready, waits for
//     <folder>\go, a short while later makes <folder>\released and only then releases
//   abandon <lock file> <type>: takes the lock and dies without releasing it
#include "../../core/tests/GBuiltInEncodings.h"
#include "GASCIIEncoding.h"
#include "GException.h"
#include "GFileSystem.h"
#include "GLockFile.h"
#include "GPathName.h"
#include "GUnicodeEncoding.h"
#include "PSystem.h"

#include <windows.h>

#include <string>

// The Windows headers map CreateFile to CreateFileW, which would rename the facade's member.
#undef CreateFile

namespace {

constexpr int cRefused = 1;
constexpr int cGaveUp = 5;
constexpr int cBadArguments = 10;
constexpr int cFrameworkError = 20;

/// How long `hold` waits for its go, in polls of 10 ms.
constexpr int cHoldPolls = 6000;
/// How long `hold` keeps the lock after the go, so that a waiting test finds it still held.
constexpr int32_t cReleaseDelayMilliseconds = 300;

GPathName Native(const char* text)
{
    GPathName path;
    path.SetNativePathString(GString(text));
    return path;
}

GLockFile::LockType Type(const char* text)
{
    return static_cast<GLockFile::LockType>(text[0] - '0');
}

int Hold(const GPathName& lockFile, GLockFile::LockType type, const GPathName& folder)
{
    GLockFile lock(lockFile);
    if (!lock.Lock(type)) return cRefused;
    GFileSystem::CreateFile(folder / GPathName("ready"));
    const GPathName go = folder / GPathName("go");
    int polls = 0;
    while (!GFileSystem::FileExists(go)) {
        if (++polls > cHoldPolls) return cGaveUp;
        PSystem::MilliSleep(10);
    }
    PSystem::MilliSleep(cReleaseDelayMilliseconds);
    GFileSystem::CreateFile(folder / GPathName("released"));
    lock.UnLock();
    return 0;
}

int Run(const std::string& verb, int argc, char** argv)
{
    if (verb == "try" && argc == 4) return GLockFile(Native(argv[2])).Lock(Type(argv[3])) ? 0 : cRefused;
    if (verb == "hold" && argc == 5) return Hold(Native(argv[2]), Type(argv[3]), Native(argv[4]));
    if (verb == "abandon" && argc == 4) {
        auto* lock = new GLockFile(Native(argv[2]));  // never released: the process dies
        if (!lock->Lock(Type(argv[3]))) return cRefused;
        ::ExitProcess(0);
    }
    return cBadArguments;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return cBadArguments;
    StartBuiltInEncodings();
    int result = cFrameworkError;
    try {
        result = Run(argv[1], argc, argv);
    } catch (const GException&) {
    }
    StopBuiltInEncodings();
    return result;
}
