// Prints unique identifiers as hex text for the outside checks.
//   (no arguments): five identifiers to standard output, one a line
//   race <count> <folder> <index>: makes <folder>\<index>.ready, waits for <folder>\go, makes <count> identifiers and then one
//     unique folder from <folder>\names\XXXXXXXXX, and writes <folder>\<index>.txt: the unique
//     folder's leaf, then the identifiers, one a line. Paths in the Windows form, ASCII only.
#include "GASCIIEncoding.h"
#include "GException.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GPathName.h"
#include "GString.h"
#include "GUnicodeEncoding.h"
#include "GUniqueID.h"
#include "PSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The Windows headers map CreateFile to CreateFileW, which would rename the facade's member.
#undef CreateFile

namespace {

constexpr int cBadArguments = 10;
constexpr int cGaveUp = 5;
constexpr int cFrameworkError = 20;

GPathName Native(const std::string& text)
{
    GPathName path;
    path.SetNativePathString(GString(text.c_str()));
    return path;
}

int Race(int count, const std::string& folder, const std::string& index)
{
    GUniqueID generator;
    GFileSystem::CreateFile(Native(folder) / GPathName((index + ".ready").c_str()));
    const GPathName go = Native(folder) / GPathName("go");
    for (int polls = 0; !GFileSystem::FileExists(go); ++polls) {
        if (polls > 60000) return cGaveUp;
        PSystem::MilliSleep(1);
    }
    // Made first and written afterwards, so that the processes make theirs at the same time.
    std::vector<std::string> ids;
    ids.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        GBuffer hex;
        generator.GetHex(hex);
        ids.emplace_back(static_cast<const char*>(hex), static_cast<size_t>(hex.GetLength()));
    }
    GPathName unique;
    GFileSystem::CreateUniqueFolder(Native(folder) / GPathName("names") / GPathName("XXXXXXXXX"), unique);

    std::string text;
    const GString leaf = unique.GetLeaf();
    for (int32_t i = 0; i < leaf.GetLength(); ++i) text += static_cast<char>(leaf[i]);
    text += "\n";
    for (const std::string& id : ids) text += id + "\n";
    GFile file(Native(folder) / GPathName((index + ".txt").c_str()), false);
    file.Open(PWin32FileImp::cModeWrite | PWin32FileImp::cModeOpenAlways | PWin32FileImp::cModeCreateAlways);
    file.Write(GBuffer(text.c_str()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "race") == 0) {
        GUnicodeEncoding::Initialize();
        GASCIIEncoding::SetInstance(new GASCIIEncoding);
        GUnicodeEncoding::SetInstance(new GUnicodeEncoding);
        int result = cFrameworkError;
        try {
            result = Race(std::atoi(argv[2]), argv[3], argv[4]);
        } catch (const GException&) {
        }
        GUnicodeEncoding::Finalize();
        GUnicodeEncoding::SetInstance(nullptr);
        GASCIIEncoding::SetInstance(nullptr);
        return result;
    }
    if (argc != 1) return cBadArguments;
    GUniqueID generator;
    for (int i = 0; i < 5; ++i) {
        GBuffer hex;
        generator.GetHex(hex);
        std::printf("%s\n", static_cast<const char*>(hex));
    }
    return 0;
}
