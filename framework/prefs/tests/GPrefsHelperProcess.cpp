// A second process for the shared preference file tests, writing through the framework's own
// GPrefSharedFileModule. Paths come in the Windows form, ASCII only; it reports by exit code.
//   add <file> <prefix> <count>: <count> times Refresh, set "<prefix>-<i>" in group "g", flush
//   rewrite <file> <count> <folder>: sets <count> keys of group "g" to the round's number and
//     flushes, round after round, making <folder>\ready after the first round; until killed
#include "../../core/tests/GBuiltInEncodings.h"
#include "GASCIIEncoding.h"
#include "GException.h"
#include "GFileSystem.h"
#include "GPathName.h"
#include "GPrefSharedFileModule.h"
#include "GUnicodeEncoding.h"
#include "GUTF8Encoding.h"

#include <cstdlib>
#include <string>

// The Windows headers map CreateFile to CreateFileW, which would rename the facade's member.
#undef CreateFile

namespace {

constexpr int cBadArguments = 10;
constexpr int cFrameworkError = 20;

GPathName Native(const char* text)
{
    GPathName path;
    path.SetNativePathString(GString(text));
    return path;
}

GBuffer Ascii(const std::string& text)
{
    return GBuffer(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int32_t>(text.size()));
}

int Add(const GPathName& file, const std::string& prefix, int count)
{
    GPrefSharedFileModule module(file, GUnicodeEncoding::GetInstance());
    for (int i = 0; i < count; ++i) {
        module.Refresh();
        module.Set(Ascii("g"), Ascii(prefix + "-" + std::to_string(i)), GString(static_cast<int32_t>(i)));
        module.FlushPrefs();
    }
    return 0;
}

int Rewrite(const GPathName& file, int count, const GPathName& folder)
{
    GPrefSharedFileModule module(file, GUnicodeEncoding::GetInstance());
    for (int32_t round = 1;; ++round) {
        const GString value(round);
        for (int i = 0; i < count; ++i) module.Set(Ascii("g"), Ascii("k" + std::to_string(i)), value);
        module.FlushPrefs();
        if (round == 1) GFileSystem::CreateFile(folder / GPathName("ready"));
    }
}

int Run(const std::string& verb, int argc, char** argv)
{
    if (verb == "add" && argc == 5) return Add(Native(argv[2]), argv[3], std::atoi(argv[4]));
    if (verb == "rewrite" && argc == 5) return Rewrite(Native(argv[2]), std::atoi(argv[3]), Native(argv[4]));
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
